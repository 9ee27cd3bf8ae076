// Compare and match.
#include <cmath>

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
      // A key the other table lacks meets what its text finds there, at its first turn only.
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
