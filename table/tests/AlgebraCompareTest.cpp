// Compare and match.
#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "table/TableCopy.h"
#include "table/tests/AlgebraTables.h"

using namespace algebra_test;

namespace {

Ptr<Table> differences(Ptr<Table> const& self, Ptr<Table> const& other, bool caseless = false) {
  Ptr<Table> result;
  EXPECT_TRUE(self->compare(other, result, caseless).ok());
  return result;
}

}  // namespace

TEST(AlgebraCompare, NoDifferenceGivesAnEmptyTable) {
  Ptr<Table> self = make("A", {{"K", "x", "Y"}, {"L", 1.0, Cell(make("N", {{"k", 1.0}}))}});
  Ptr<Table> other = make("B", {{"K", "x", "Y"}, {"L", 1.0, Cell(make("M", {{"k", 1.0}}))}});
  Ptr<Table> result = differences(self, other);
  EXPECT_EQ(result->name(), Str("A and B"));
  EXPECT_EQ(result->indices(), 0u);
  EXPECT_TRUE(self->match(other, false));
  EXPECT_TRUE(self->match(other, true));
  EXPECT_TRUE(self->match(self, true));
}

TEST(AlgebraCompare, Cases) {
  Ptr<Table> inner1 = make("I", {{"K", "a"}});
  Ptr<Table> inner2 = make("J", {{"K", "b"}});
  struct Case {
    char const* what;
    Ptr<Table> self, other;
    bool caseless;
    char const* expected;
  } const cases[] = {
      {"case", make("A", {{"K", "x", "Y"}}), make("B", {{"K", "x", "y"}}), false, "Xpath,/K[2] | Left,Y | Right,y"},
      {"caseless", make("A", {{"K", "x", "Y"}}), make("B", {{"K", "x", "y"}}), true, ""},
      // Indices found on one side only; the other side's rows come after every first-pass row.
      {"one side", make("A", {{"K", "x"}, {"M", "m1", Cell()}}), make("B", {{"N", "n1"}, {"K", "x"}}), false,
       "Xpath,/M[0],/M[1],/N[0],/N[1] | Left,M,m1,missing,missing | Right,missing,missing,N,n1"},
      {"nested", make("A", {{"N", 1.0, Cell(inner1)}}), make("B", {{"N", 1.0, Cell(inner2)}}), false,
       "Xpath,/N[2]/K[1] | Left,a | Right,b"},
      {"table and number", make("A", {{"N", Cell(inner1)}}), make("B", {{"N", 5.0}}), false,
       "Xpath,/N[1] | Left,{I} | Right,5"},
      // Empty keys pair by position, and their paths are the item number alone, nested or not.
      {"empty keys", make("A", {{text(""), "a"}}), make("B", {{text(""), "b"}}), false, "Xpath,[1] | Left,a | Right,b"},
      {"nested empty keys", make("A", {{"N", Cell(make("I", {{text(""), "a"}}))}}),
       make("B", {{"N", Cell(make("J", {{text(""), "b"}}))}}), false, "Xpath,[1] | Left,a | Right,b"},
      // Beyond the other table's width: missing; beyond the partner's own length: an empty cell.
      {"widths", make("A", {{"K", "a", "b"}}), make("B", {{"K", "a"}}), false, "Xpath,/K[2] | Left,b | Right,missing"},
      {"lengths", make("A", {{"K", "a", "b"}, {"L", "l"}}), make("B", {{"K", "a"}, {"L", "l", "m"}}), false,
       "Xpath,/K[2],/L[2] | Left,b,~ | Right,~,m"},
      // The k-th index with a key (its text and kind) meets the k-th with that key in the other table; paths name
      // the key alone.
      {"repeated key", make("A", {{"A", 1.0}, {"A", 2.0}}), make("B", {{"A", 1.0}, {"A", 3.0}}), false,
       "Xpath,/A[1] | Left,2 | Right,3"},
      {"repeat missing on the right", make("A", {{"A", 1.0}, {"K", "k"}, {"A", 2.0}}),
       make("B", {{"A", 1.0}, {"K", "k"}}), false, "Xpath,/A[0],/A[1] | Left,A,2 | Right,missing,missing"},
      {"repeat missing on the left", make("A", {{"A", 1.0}}), make("B", {{"A", 1.0}, {"A", 2.0}}), false,
       "Xpath,/A[0],/A[1] | Left,missing,missing | Right,A,2"},
      {"repeats in another order", make("A", {{"A", 1.0}, {"B", "b"}, {"A", 2.0}}),
       make("B", {{"B", "b"}, {"A", 1.0}, {"A", 2.0}}), false, ""},
      // A date and its day number are two keys, each meeting its own, though each one's text finds the other.
      {"a day and its date", make("A", {{text("05-Mar-2021"), "g"}, {44260.0, "h"}}),
       make("B", {{text("05-Mar-2021"), "g"}, {44260.0, "x"}}), false, "Xpath,/44260[1] | Left,h | Right,x"},
      // A key left over meets the first left-over index its text finds, when that one's text finds it back.
      {"a key spelled apart", make("A", {{12.0, "a"}, {12.0, "b"}}), make("B", {{std::nextafter(12.0, 13.0), "a"}}),
       false, "Xpath,/12[0],/12[1] | Left,12,b | Right,missing,missing"},
      // Keys without a text pair by position, among repeated texts too.
      {"table keys", make("A", {{"A", 1.0}, {Cell(inner1), "v"}, {"A", 2.0}}),
       make("B", {{"A", 1.0}, {Cell(inner2), "v"}, {"A", 2.0}}), false, "Xpath,[0]/K[1] | Left,a | Right,b"},
  };
  for (Case const& c : cases) {
    Ptr<Table> result = differences(c.self, c.other, c.caseless);
    EXPECT_EQ(result->name(), Str("A and B"));
    EXPECT_EQ(show(result), c.expected) << c.what;
    if (!c.caseless) {
      EXPECT_EQ(c.self->match(c.other, false), !*c.expected) << c.what;
    }
  }
}

// A table meets itself and its copy wherever its keys repeat: in a header, as a date and its day, as texts that
// read as a number, a unit in the last place apart, beside keys without a text, in nested tables, and among enough
// indices to be hashed.
TEST(AlgebraCompare, ATableMatchesItselfAndItsCopy) {
  Ptr<Table> repeated = make("R", {{"K", "x", "y"}, {"A", 1.0, 3.0}, {"A", 2.0, 4.0}});
  Ptr<TableImplementation> storage = makePtr<TableImplementation>(Str("M"));
  for (int i = 0; i < 40; ++i) storage->appendIndex({Cell(Str(i % 3 ? "A" : "B")), Cell(double(i))});
  Ptr<Table> many = makePtr<Table>(storage);
  struct Case {
    char const* what;
    Ptr<Table> table;
  } const cases[] = {
      {"repeated header", repeated},
      {"a day and its date", make("D", {{text("05-Mar-2021"), "g"}, {44260.0, "h"}})},
      {"a key its text does not find", make("S", {{text("0.5"), "a"}})},
      {"a unit apart", make("U", {{12.0, "a"}, {std::nextafter(12.0, 13.0), "b"}, {12.0, "c"}})},
      {"table keys", make("T", {{Cell(repeated), "v"}, {"A", 1.0}, {Cell(make("I", {{"k", 1.0}})), "w"}, {"A", 2.0}})},
      {"nested", make("N", {{"N", Cell(repeated), Cell(make("J", {{"B", "b"}, {"B", "c"}}))}, {"N", Cell(repeated)}})},
      {"many", many},
  };
  for (Case const& c : cases) {
    Ptr<Table> copy = deepCopy(*c.table);
    EXPECT_TRUE(c.table->match(c.table, false)) << c.what;
    EXPECT_TRUE(c.table->match(copy, false)) << c.what;
    EXPECT_TRUE(c.table->match(copy, true)) << c.what;
    EXPECT_EQ(show(differences(c.table, copy)), "") << c.what;
  }
  // One change in the seventh "A" is one difference, under the key's path.
  Ptr<Table> changed = deepCopy(*many);
  changed->at(10, 1) = Cell(Str("seventh"));
  EXPECT_EQ(show(differences(many, changed)), "Xpath,/A[1] | Left,10 | Right,seventh");
}

// Each index meets at most one index of the other table, and that one meets it: what is left over is missing, on
// either side, so the two orders list the same rows and a table with more than the other never matches it.
TEST(AlgebraCompare, IndicesMeetOneToOne) {
  struct Case {
    char const* what;
    Ptr<Table> self, other;
    char const* forth;  // compare(self, other)
    char const* back;   // compare(other, self)
  } const cases[] = {
      // Empty keys pair by position, and only with an index left over.
      {"two empty keys against one", make("A", {{Cell(), 1.0}, {Cell(), 1.0}, {"h", 1.0}}),
       make("B", {{Cell(), 1.0}, {"h", 1.0}}), "Xpath,[1] | Left,1 | Right,missing",
       "Xpath,[1] | Left,missing | Right,1"},
      {"an empty key beside a key", make("A", {{Cell(), "x"}, {2460341.0, 44.0}}), make("B", {{2460341.0, 44.0}}),
       "Xpath,[1] | Left,x | Right,missing", "Xpath,[1] | Left,missing | Right,x"},
      {"an empty key against a key", make("A", {{Cell(), "x"}}), make("B", {{"K", "x"}}),
       "Xpath,[1],/K[0],/K[1] | Left,x,missing,missing | Right,missing,K,x",
       "Xpath,/K[0],/K[1],[1] | Left,K,x,missing | Right,missing,missing,x"},
      // A key its text finds meets only an index left over, and only one.
      {"a number and its text", make("A", {{1.0, "y"}}), make("B", {{text("1"), "x"}, {1.0, "y"}}),
       "Xpath,/1[0],/1[1] | Left,missing,missing | Right,1,x", "Xpath,/1[0],/1[1] | Left,1,x | Right,missing,missing"},
      {"a key spelled apart, once more", make("A", {{12.0, "a"}}),
       make("B", {{12.0, "a"}, {std::nextafter(12.0, 13.0), "a"}}),
       "Xpath,/12.000000000000002[0],/12.000000000000002[1] | Left,missing,missing | Right,12,a",
       "Xpath,/12.000000000000002[0],/12.000000000000002[1] | Left,12,a | Right,missing,missing"},
      {"keys spelled apart, each once more", make("A", {{12.0, "a"}, {std::nextafter(12.0, 13.0), "b"}}),
       make("B", {{12.0, "a"}, {std::nextafter(std::nextafter(12.0, 13.0), 13.0), "b"}}), "", ""},
  };
  for (Case const& c : cases) {
    EXPECT_EQ(show(differences(c.self, c.other)), c.forth) << c.what;
    EXPECT_EQ(show(differences(c.other, c.self)), c.back) << c.what;
    EXPECT_EQ(c.self->match(c.other, false), !*c.forth) << c.what;
    EXPECT_EQ(c.other->match(c.self, false), !*c.back) << c.what;
    EXPECT_EQ(c.self->match(c.other, true), c.other->match(c.self, true)) << c.what;
  }
}

namespace {

// Random tables drawn from a small pool of keys and values that meet in every way compare knows: empty keys,
// repeats, a number and its text, numbers a unit in the last place apart, a date and its day number, and nested
// tables, in tables small enough to scan and large enough to hash. (An empty text and an empty cell are left out:
// compare takes the one for the other in one order only, as cells compare.)
class Tables {
public:
  struct Spec {
    struct Entry {
      Cell cell;
      int nested = -1;  // a table of nested, built afresh for each table
    };
    std::vector<std::vector<Entry>> indices;
    std::vector<Spec> nested;
  };

  std::size_t below(std::size_t n) { return engine() % n; }  // std's distributions differ between libraries

  Spec table(int depth = 0) {
    Spec spec;
    std::size_t const count = depth == 0 && below(4) == 0 ? 13 + below(8) : below(6);
    for (std::size_t i = 0; i < count; ++i) spec.indices.push_back(index(spec, depth));
    return spec;
  }

  // One to three changes: a key, a cell, an index dropped, added or moved, a cell more or less, a nested table's.
  Spec changed(Spec spec, int depth = 0) {
    for (std::size_t n = 1 + below(3); n > 0; --n) {
      auto& indices = spec.indices;
      std::size_t const at = indices.empty() ? 0 : below(indices.size());
      switch (indices.empty() ? 3 : below(7)) {
        case 0: indices[at][0] = {key()}; break;
        case 1: {
          auto& index = indices[at];
          std::size_t const item = 1 + below(index.size());
          if (item == index.size()) index.emplace_back();
          index[item] = entry(spec, depth);
          break;
        }
        case 2: indices.erase(indices.begin() + at); break;
        case 3: indices.insert(indices.begin() + at, index(spec, depth)); break;
        case 4: std::swap(indices[at], indices[below(indices.size())]); break;
        case 5:
          if (indices[at].size() > 1) indices[at].pop_back();
          break;
        default:
          if (!spec.nested.empty()) {
            std::size_t const which = below(spec.nested.size());
            spec.nested[which] = changed(spec.nested[which], depth + 1);
          }
      }
    }
    return spec;
  }

  static Ptr<Table> build(Spec const& spec, char const* name) {
    Ptr<TableImplementation> storage = makePtr<TableImplementation>(Str(name));
    for (auto const& index : spec.indices) {
      TableImplementation::Index cells;
      for (auto const& entry : index)
        cells.push_back(entry.nested < 0 ? entry.cell : Cell(build(spec.nested[entry.nested], "N")));
      storage->appendIndex(std::move(cells));
    }
    return makePtr<Table>(storage);
  }

  Cell key() { return keys[below(keys.size())]; }

private:
  std::vector<Spec::Entry> index(Spec& spec, int depth) {
    std::vector<Spec::Entry> index{{below(12) ? key() : Cell(), -1}};
    if (depth < 2 && below(12) == 0) index[0] = nestedEntry(spec, depth);
    for (std::size_t n = below(4); n > 0; --n) index.push_back(entry(spec, depth));
    return index;
  }
  Spec::Entry entry(Spec& spec, int depth) {
    if (depth < 2 && below(8) == 0) return nestedEntry(spec, depth);
    return {values[below(values.size())]};
  }
  Spec::Entry nestedEntry(Spec& spec, int depth) {
    spec.nested.push_back(table(depth + 1));
    return {Cell(), static_cast<int>(spec.nested.size() - 1)};
  }

  std::mt19937 engine{78};
  std::vector<Cell> const keys{Cell(),
                               text("A"),
                               text("B"),
                               text("1"),
                               Cell(1.0),
                               Cell(12.0),
                               Cell(12.0),
                               Cell(std::nextafter(12.0, 13.0)),
                               text("05-Mar-2021"),
                               Cell(44260.0)};
  std::vector<Cell> const values{Cell(),    Cell(1.0),     text("1"),          text("x"),
                                 text("y"), Cell(44260.0), text("05-Mar-2021")};
};

// The rows of a difference table as "path|this|other" with this table's side first, sorted; a path names a key by
// its own table's text, so a key met by one its text finds is read as that one.
std::vector<std::string> rows(Ptr<Table> const& result, bool swapped) {
  std::vector<std::string> rows;
  if (result.isNull() || result->indices() < 3) return rows;
  for (std::size_t r = 1; r < result->items(); ++r) {
    std::string path = show(result->at(0, r));
    for (auto [from, to] : {std::pair<std::string, std::string>{"/12.000000000000002[", "/12["},
                            std::pair<std::string, std::string>{"/44260[", "/05-Mar-2021["}})
      for (std::size_t at = path.find(from); at != std::string::npos; at = path.find(from, at))
        path.replace(at, from.size(), to);
    std::string const left = show(result->at(1, r)), right = show(result->at(2, r));
    rows.push_back(path + "|" + (swapped ? right + "|" + left : left + "|" + right));
  }
  std::sort(rows.begin(), rows.end());
  return rows;
}

}  // namespace

// Either order lists the same differences and answers the same match, for drawn pairs: a table and a few
// changes of it, or two drawn alike; and a table never matches itself with an index or a cell more.
TEST(AlgebraCompare, BothOrdersAgree) {
  Tables draw;
  std::size_t matched = 0;
  for (int n = 0; n < 2000; ++n) {
    Tables::Spec const spec = draw.table();
    Tables::Spec const otherSpec = draw.below(4) ? draw.changed(spec) : draw.table();
    Ptr<Table> a = Tables::build(spec, "A"), b = Tables::build(otherSpec, "B");
    std::string const what = "pair " + std::to_string(n) + ": " + show(a) + " against " + show(b);
    Ptr<Table> forth = differences(a, b), back = differences(b, a);
    ASSERT_EQ(rows(forth, false), rows(back, true)) << what;
    for (bool exact : {false, true}) ASSERT_EQ(a->match(b, exact), b->match(a, exact)) << what;
    matched += a->match(b, false);

    Tables::Spec more = spec;
    more.indices.insert(more.indices.begin() + draw.below(more.indices.size() + 1), {{draw.key()}, {text("x")}});
    std::vector<Tables::Spec> bigger{more};
    if (!spec.indices.empty()) {
      bigger.push_back(spec);
      bigger.back().indices[draw.below(spec.indices.size())].push_back({text("x")});
    }
    for (Tables::Spec const& grown : bigger) {
      Ptr<Table> c = Tables::build(grown, "C");
      ASSERT_FALSE(a->match(c, false)) << what << " and " << show(c);
      ASSERT_FALSE(c->match(a, false)) << what << " and " << show(c);
    }
  }
  // The pairs are near enough to match now and then.
  EXPECT_GT(matched, 100u) << matched;
}

TEST(AlgebraCompare, NestedRowsKeepThisTableOnTheLeft) {
  // In the nested second pass the other table is walked first; its cells still go under "Right".
  Ptr<Table> self = make("A", {{"N", Cell(make("I", {{"K", "a"}}))}});
  Ptr<Table> other = make("B", {{"N", Cell(make("J", {{"K", "a"}, {"Q", "q"}}))}});
  EXPECT_EQ(show(differences(self, other)), "Xpath,/N[1]/Q[0],/N[1]/Q[1] | Left,missing,missing | Right,Q,q");
}

TEST(AlgebraMatch, ExactAlsoWantsTheSameShapeAndKeyOrder) {
  Ptr<Table> self = make("A", {{"K", 1.0}, {"L", 2.0}});
  Ptr<Table> swapped = make("B", {{"L", 2.0}, {"K", 1.0}});
  EXPECT_TRUE(self->match(swapped, false));
  EXPECT_FALSE(self->match(swapped, true));
  // Compare sees no difference in an index the other table has as an empty-valued extra item.
  Ptr<Table> longer = make("B", {{"K", 1.0, Cell()}, {"L", 2.0}});
  EXPECT_TRUE(self->match(longer, false));
  EXPECT_FALSE(self->match(longer, true));
  EXPECT_FALSE(self->match(Ptr<Table const>(), true));
  EXPECT_TRUE(make("E", {})->match(Ptr<Table const>(), true));
}

TEST(AlgebraMatch, ATableThatContainsItselfMatchesNothing) {
  // The comparison stops at the first nested walk into itself, before the texts that differ.
  Ptr<Table> self = make("A", {{"K", Cell()}, {"L", "x"}});
  Ptr<Table> other = make("B", {{"K", Cell()}, {"L", "y"}});
  self->at(Str("K"), 1) = Cell(self);
  other->at(Str("K"), 1) = Cell(other);
  Ptr<Table> result;
  EXPECT_EQ(self->compare(other, result, false).text, Str("Table contains itself"));
  EXPECT_FALSE(self->match(other, false));
  EXPECT_FALSE(self->match(other, true));
  self->at(Str("K"), 1) = Cell();  // the cycles would keep both alive
  other->at(Str("K"), 1) = Cell();
}
