// Cell-wise operations under a template, templates, sums; and walks through a table that contains
// itself.
#include "table/tests/AlgebraTables.h"

using namespace algebra_test;

// The "%D" cells of the template choose the positions that get left plus right; every other
// position keeps the left table's cell. Index 0 gives 1+10=11 at item 1 and keeps 2 at item 2.
// Index 1 gives 3+30=33, and "x"+40 at item 2. The result's name is the operator followed by "
// operation ".
TEST(AlgebraOperation, ComputesTheMarkedPositionsAndSharesTheRest) {
  Ptr<Table> left = make("L", {{"A", 1.0, 2.0}, {"B", 3.0, "x"}});
  Ptr<Table> right = make("R", {{"A", 10.0, 20.0}, {"B", 30.0, 40.0}});
  Ptr<Table> marks = make("P", {{Cell(), "%D", Cell()}, {Cell(), "%D", "%D"}});
  Ptr<Table> result;
  ASSERT_TRUE(left->operation(right, "+", marks, result).ok());
  EXPECT_EQ(result->name(), Str("+ operation "));
  EXPECT_EQ(show(*result).substr(0, 14), "A,11,2 | B,33,");
  EXPECT_EQ(result->at(1, 2).isA(), ErrorCell);  // a text does not add: what Cell::operation gives
  EXPECT_EQ(result->at(0, 2).number().value, 2.0);

  // Without a marker: the left table, cells shared.
  ASSERT_TRUE(left->operation(right, "*", make("P", {{"a", "b", "c"}, {"d", "e", "f"}}), result).ok());
  EXPECT_EQ(result->name(), Str("* operation "));
  EXPECT_EQ(show(result), "A,1,2 | B,3,x");
  // Identical objects show that the unmarked cell is shared with the left table, not copied.
  EXPECT_EQ(result->at(1, 2).object(), left->at(1, 2).object());
}

// A template cell that holds a table applies its marks inside the nested tables at that position.
// Here item 1 of X and Y gives 1-5=-4, and the nested result takes the same generated name.
TEST(AlgebraOperation, NestedTemplatesWalkNestedTables) {
  Ptr<Table> left = make("L", {{"A", Cell(make("X", {{"k", 1.0}}))}});
  Ptr<Table> right = make("R", {{"A", Cell(make("Y", {{"k", 5.0}}))}});
  Ptr<Table> marks = make("P", {{Cell(), Cell(make("Q", {{Cell(), "%D"}}))}});
  Ptr<Table> result;
  ASSERT_TRUE(left->operation(right, "-", marks, result).ok());
  Ptr<Table> nested;
  ASSERT_TRUE(result->at(0, 1).get(nested).ok());
  EXPECT_EQ(show(nested), "k,-4");
  EXPECT_EQ(nested->name(), Str("- operation "));

  // A nested template over a number.
  Ptr<Table> flat = make("L", {{"A", 1.0}});
  // The earlier template expects a table at index 0 item 1, but the left table holds a number
  // there, so the walk refuses before it computes anything.
  EXPECT_EQ(refusal([&] { flat->operation(right, "+", marks, result).ignore(); }),
            "Mismatched table structure - expected table at index 0 item 1");
}

// The order of the cases shows that the operands are checked before the template, and items before
// indices. W has as many indices as L but three items, so the items message comes first. O with
// the W template still fails on the operands.
TEST(AlgebraOperation, ShapeRefusalsInOrder) {
  Ptr<Table> left = make("L", {{"A", 1.0}, {"B", 2.0}});
  Ptr<Table> same = make("S", {{"A", 1.0}, {"B", 2.0}});
  Ptr<Table> wide = make("W", {{"A", 1.0, 2.0}, {"B"}});
  Ptr<Table> single = make("O", {{"A", 1.0}});
  struct Case {
    Ptr<Table> right, pattern;
    char const* message;
  } const cases[] = {
      {wide, same, "Left and Right operands do not have matching items"},
      {single, same, "Left and Right operands do not have matching indices"},
      {single, wide, "Left and Right operands do not have matching indices"},
      {same, single, "Template and operands do not have matching indices"},
      {same, wide, "Template and operands do not have matching items"},
  };
  for (Case const& c : cases) {
    Ptr<Table> result;
    EXPECT_EQ(refusal([&] { left->operation(c.right, "+", c.pattern, result).ignore(); }), c.message);
    // No refusal assigns a result.
    EXPECT_TRUE(result.isNull());
  }
}

// Every position where both tables hold numbers is marked, key items included. Index 0 compares 1
// with 5 at item 1, the only pair of numbers. Index 1 compares 2 with 7 and 4 with 8; "y" breaks
// the middle pair.
TEST(AlgebraTemplate, MarksWhereBothHoldNumbers) {
  Ptr<Table> left = make("L", {{"A", 1.0, "x"}, {2.0, 3.0, 4.0}});
  Ptr<Table> source = make("S", {{"B", 5.0, 6.0}, {7.0, "y", 8.0}});
  Ptr<Table> result;
  ASSERT_TRUE(left->makeTemplate(source, result).ok());
  EXPECT_EQ(result->name(), Str(""));
  EXPECT_EQ(show(result), "~,%D,~ | %D,~,%D");

  // Nested tables give nested templates; a nested mismatch stops with an empty cell written there.
  Ptr<Table> nestedLeft = make("L", {{"A", Cell(make("X", {{1.0}})), 1.0}});
  ASSERT_TRUE(nestedLeft->makeTemplate(make("S", {{"B", Cell(make("Y", {{2.0}})), 2.0}}), result).ok());
  Ptr<Table> nested;
  ASSERT_TRUE(result->at(0, 1).get(nested).ok());
  EXPECT_EQ(show(nested), "%D");
  // Item 2 of the top-level index holds 1 against 2, so it is marked after the nested template.
  EXPECT_EQ(show(result).substr(show(result).size() - 2), "%D");

  Status status = nestedLeft->makeTemplate(make("S", {{"B", Cell(make("Y", {{2.0, 3.0}})), 2.0}}), result);
  EXPECT_EQ(status.text, Str("do not have matching items"));
  // Only two items appear, so the walk never reaches the top-level item 2.
  EXPECT_EQ(show(result), "~,~");

  // A shape mismatch at the top leaves the result as it was.
  Table* before = result.get();
  status = left->makeTemplate(make("S", {{"B", 5.0}, {7.0, 8.0}}), result);
  EXPECT_EQ(status.text, Str("do not have matching items"));
  EXPECT_EQ(status.state, Status::error);
  EXPECT_EQ(result.get(), before);
  status = left->makeTemplate(make("S", {{"B", 5.0, 6.0}}), result);
  EXPECT_EQ(status.text, Str("do not have matching indices"));
}

TEST(AlgebraUnary, SumsTheMarkedNumbers) {
  Ptr<Table> data = make("D", {{"A", 1.0, 2.0, "t"}, {"B", 3.0, Cell(make("N", {{"x", 10.0, 20.0}}))}});
  // The nested Q template marks items 1 and 2 of the nested N table, so its 10 and 20 join the
  // sum.
  Ptr<Table> marks = make("P", {{Cell(), "%D", Cell(), "%D"}, {Cell(), "%D", Cell(make("Q", {{Cell(), "%D", "%D"}}))}});
  double total = -1;
  ASSERT_TRUE(data->unaryOperation("+", marks, total).ok());
  EXPECT_EQ(total, 34.0);  // 1 + 0 (a text) + 3 + 10 + 20

  // A smaller template sums only what it covers.
  ASSERT_TRUE(data->unaryOperation("+", make("P", {{Cell(), Cell(), "%D"}}), total).ok());
  EXPECT_EQ(total, 2.0);

  // The operator is only looked at where something is marked.
  ASSERT_TRUE(data->unaryOperation("-", make("P", {{"a"}}), total).ok());
  // The total is set to 0, not left at the previous 2, when nothing is marked.
  EXPECT_EQ(total, 0.0);
  EXPECT_EQ(refusal([&] { data->unaryOperation("-", marks, total).ignore(); }), "Unsupported Unary operation");

  struct Case {
    Ptr<Table> pattern;
    char const* message;
  } const cases[] = {
      {make("P", {{"a"}, {"b"}, {"c"}}), "Number of indices in template exceeds original data set"},
      {make("P", {{"a", "b", "c", "d", "e"}}), "Number of items in template exceeds original data set"},
      {make("P", {{Cell(), Cell(make("Q", {{"%D"}}))}}), "Mismatched table structure"},
  };
  // The first two cases exceed D's 2 indices and 4 items. The third places a nested template over
  // the number 3.
  for (Case const& c : cases)
    EXPECT_EQ(refusal([&] { data->unaryOperation("+", c.pattern, total).ignore(); }), c.message);
}

TEST(AlgebraWalks, StopAtATableThatContainsItself) {
  Ptr<Table> loop = make("T", {{"A", 1.0}});
  // Item 2 of index 0 now holds the table itself.
  loop->at(0, 2, Cell(loop));
  Ptr<Table> result;
  Ptr<Table> plain = make("S", {{"A", 1.0, 2.0}});
  char const* const recurs = "Table contains itself";

  // Each of the five walks meets the cycle. Compare and makeTemplate return the refusal as a
  // status; the others raise it.
  EXPECT_EQ(refusal([&] { plain->overlay(loop, result, false, false, false).ignore(); }), recurs);
  Status status = loop->compare(loop, result, false);
  EXPECT_EQ(status.text, Str(recurs));
  EXPECT_EQ(refusal([&] { loop->operation(loop, "+", loop, result).ignore(); }), recurs);
  status = loop->makeTemplate(loop, result);
  EXPECT_EQ(status.text, Str(recurs));
  double total = 0;
  EXPECT_EQ(refusal([&] { loop->unaryOperation("+", loop, total).ignore(); }), recurs);

  result.release();
  loop->at(0, 2, Cell());  // let the table go
}

// An index the template leaves alone is shared whole with the result; a later change to either table, or a
// growth of one, stays in that table.
TEST(AlgebraOperation, SharedIndicesStayApartWhenEitherChanges) {
  // Only index 1 is marked, so index 0 of the result is the left table's index, shared whole.
  Ptr<Table> left = make("L", {{"A", 1.0, 2.0}, {"B", 3.0, 4.0}});
  Ptr<Table> right = make("R", {{"A", 10.0, 20.0}, {"B", 30.0, 40.0}});
  Ptr<Table> marks = make("P", {{Cell(), Cell(), Cell()}, {Cell(), "%D", "%D"}});
  Ptr<Table> result;
  ASSERT_TRUE(left->operation(right, "+", marks, result).ok());
  EXPECT_EQ(show(result), "A,1,2 | B,33,44");
  left->at(0, 1) = Cell(5.0);
  result->at(0, 2) = Cell(7.0);
  left->at(0, 3) = Cell(9.0);
  EXPECT_EQ(show(left), "A,5,2,9 | B,3,4");
  // Index 1 shows 3+30=33 and 4+40=44. The left table's edits at items 1 and 3 and the result's
  // edit at item 2 each stay in their own table.
  EXPECT_EQ(show(result), "A,1,7 | B,33,44");
}
