// One Polars call timed in this fresh process, as scripts/bench measures each side.
//
// Usage: NODE_PATH=build/bench/node/node_modules node bench/peer/first_call.js NAME ROWS FOLDER
//
// FOLDER holds data<ROWS>.csv, the benchmark table written once by report.py; it is read before the timing.
// The saves write into FOLDER (polars<ROWS>.csv), and a load reads what the save of the same rows left there; a
// sequence's load reads data<ROWS>.csv.
// Prints the seconds of the call, or nothing and status 2 when NAME has no Polars counterpart.
"use strict";
const path = require("path");
const pl = require("nodejs-polars");

const [name, rowsText, folder] = process.argv.slice(2);
const rows = Number(rowsText);
const source = path.join(folder, `data${rows}.csv`);
const table = pl.readCSV(source);
const file = path.join(folder, `polars${rows}.csv`);
const numbers = ["C0", "C2", "C4", "C6", "C8"];
const categories = ["cat3", "cat14", "cat25", "cat36", "cat47", "cat58", "cat69", "cat70", "cat81", "cat92"];

// The same derived tables as the pandas peer: C4 one more in every 100th row; the other table of the merge.
function changed() {
  const c4 = table.getColumn("C4").toArray();
  return table.withColumns(pl.Series("C4", c4.map((v, r) => ((r + 1) % 100 === 0 ? v + 1.0 : v))));
}
function other() {
  const columns = [];
  for (let k = 5; k < 10; ++k) columns.push(table.getColumn(`C${k}`));
  for (let k = 0; k < 5; ++k) columns.push(table.getColumn(`C${k}`).rename(`D${k}`));
  return pl.DataFrame(columns);
}

const prepare = {
  save: () => () => table.writeCSV(file),
  xml_save: () => () => table.writeCSV(file),
  load: () => () => pl.readCSV(file),
  xml_load: () => () => pl.readCSV(file),
  Merge: () => {
    const o = other();
    return () => table.withColumns(...o.getColumns());
  },
  Append: () => () => pl.concat([table, table]),
  Select: () => () => table.select("C1", "C3", "C5", "C7", "C9").rename({C5: "Group"}),
  Filter: () => () => table.filter(pl.col("C1").isIn(categories)),
  SortTwoKeys: () => () => table.sort({by: ["C5", "C2"], maintainOrder: true}),
  Transpose: () => () => table.transpose(),
  save_sorted: () => {
    const sorted = table.sort({by: ["C5", "C2"], maintainOrder: true});
    return () => sorted.writeCSV(file);
  },
  // The sequences of files_bench: a load, Filter, SortTwoKeys, the numbers added to themselves, a save; and the
  // table appended to itself, the sum of C4, a save, one cell changed.
  load_filter_sort_add_save: () => () => {
    const sorted = pl
      .readCSV(source)
      .filter(pl.col("C1").isIn(categories))
      .sort({by: ["C5", "C2"], maintainOrder: true});
    sorted.withColumns(...numbers.map((n) => sorted.getColumn(n).add(sorted.getColumn(n)))).writeCSV(file);
  },
  append_sum_save_change: () => () => {
    const appended = pl.concat([table, table]);
    const total = appended.getColumn("C4").sum();
    appended.writeCSV(file);
    const changed = appended.getColumn("C4");
    changed.scatter([4], total);
    return appended.withColumns(changed);
  },
  Add: () => {
    const c = changed();
    return () => table.withColumns(...numbers.map((n) => table.getColumn(n).add(c.getColumn(n))));
  },
};

if (!(name in prepare)) process.exit(2);
const call = prepare[name]();
const start = process.hrtime.bigint();
call();
const seconds = Number(process.hrtime.bigint() - start) / 1e9;
console.log(seconds.toFixed(9));
