// Lays out, in the home folder given as the one argument, what a workbook that validates expects: the arena
// definitions ("Local" selected, "Schemas" the dictionary arena, both folder arenas under the home), the genre
// "Prices" of class "Curves" at revision 1 whose validation schema is "PriceSchema" (edition 0), that schema in
// the dictionary arena, and a Types genre there with the type "Currency" (EUR or USD).
// Exit code 0 on success; a failure is printed on standard error.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "dataservices/propertyservice/DataServices.h"
#include "dataservices/propertyservice/Properties.h"
#include "stream/Stream.h"
#include "table/Cell.h"
#include "table/Table.h"

using namespace VX;

namespace {

using TablePtr = Ptr<Table>;

bool check(Status const& status, char const* step) {
  if (status.ok()) return true;
  std::cerr << step << ": " << status.message(false) << "\n";
  return false;
}

// Columns and rows of texts (text cells as written) in a table named name.
TablePtr rows(char const* name, std::initializer_list<char const*> columns,
              std::initializer_list<std::initializer_list<char const*>> data) {
  TablePtr table = makePtr<Table>(Str(name));
  std::size_t c = 0;
  for (char const* column : columns) table->at(c++, 0, Cell(Str(column)));
  std::size_t k = 1;
  for (auto const& row : data) {
    c = 0;
    for (char const* value : row) table->at(c++, k, Cell::ofText(Str(value)));
    ++k;
  }
  return table;
}

TablePtr arenas(std::string const& home) {
  TablePtr table = makePtr<Table>(Str("Stream"));
  struct Row {
    char const* name;
    char const* selection;
  };
  std::size_t item = 1;
  for (Row row : {Row{"Local", "Selected"}, Row{"Schemas", "Dictionary"}}) {
    std::string const base = home + "/arenas/" + row.name;
    std::filesystem::create_directories(base);
    table->at(Str("Arena"), item) = Cell(Str(row.name));
    table->at(Str("Base"), item) = Cell::ofText(Str(base));
    table->at(Str("Protocol"), item) = Cell(Str("PlainText"));
    table->at(Str("EndPoint"), item) = Cell(Str("Folder"));
    table->at(Str("Protocol Revision"), item) = Cell(2.0);
    table->at(Str("EndPoint Revision"), item) = Cell(1.0);
    table->at(Str("Selection"), item) = Cell(Str(row.selection));
    table->at(Str("Fallback Arena"), item) = Cell();
    ++item;
  }
  return table;
}

// The genre's attribute object as the folder end point keeps it: no category levels, one validation row.
Status saveGenre(std::string const& home) {
  TablePtr attributes;
  Status status = Stream::setupPersistenceAttributes(makePtr<Table>(Str("Categories")), attributes, Str("Curves"),
                                                     Str("Prices"), Str("Prices"), Str("Attributes"), 1, -1, true);
  if (!status.ok()) return status;
  TablePtr persistence, genre;
  attributes->get(Str("Persistence"), 1).get(persistence).ignore();
  if (persistence.isNull() || !persistence->get(Str("Genre"), 1).get(genre).ok() || genre.isNull())
    return Status::makeError("No genre table in the persistence attributes");
  TablePtr validation = makePtr<Table>(Str("Validation"));
  validation->at(Str("Genre Revision"), 1) = Cell(1.0);
  validation->at(Str("Validation Schema"), 1) = Cell(Str("PriceSchema"));
  validation->at(Str("Schema Edition"), 1) = Cell(0.0);
  genre->at(Str("Validation"), 1) = Cell(validation);
  Stream stream(Str("Local"), Str(home + "/arenas/Local"), Str("PlainText"), Str("Folder"), 1, 2);
  TablePtr object = makePtr<Table>(Str("Prices"));
  return stream.save(object, attributes);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: xlgrid_arena_setup <home>\n";
    return 2;
  }
  std::string const home = argv[1];
  ::setenv("HOME", home.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
  try {
    TablePtr stored;
    if (!check(Properties::setDefaults(arenas(home), stored, Str(), Str("Stream")), "arenas")) return 1;
    if (!check(saveGenre(home), "genre")) return 1;

    TablePtr schema = makePtr<Table>(Str("PriceSchema"));
    schema->at(Str("Dictionary"), 1) =
        Cell(rows("Schema", {"Index", "Type", "Mandatory"},
                  {{"Tenor", "String", "TRUE"}, {"Rate", "Integer", "FALSE"}, {"Ccy", "Currency", "FALSE"}}));
    if (!check(tableSave(TablePtr(), Str(R"(Schemas:\\Dictionary\Curves)"), Str("PriceSchema"), schema), "schema"))
      return 1;

    TablePtr currencies = rows("Currencies", {"Type", "Underlying"}, {{"Currency", "String"}});
    TablePtr listed = makePtr<Table>(Str("List"));
    listed->at(std::size_t(0), 0) = Cell::ofText(Str("EUR"));
    listed->at(std::size_t(0), 1) = Cell::ofText(Str("USD"));
    currencies->at(Str("Definition"), 1) = Cell(listed);
    if (!check(tableSave(TablePtr(), Str(R"(Schemas:\\Types)"), Str("Currencies"), currencies), "types")) return 1;
  } catch (std::exception const& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  return 0;
}
