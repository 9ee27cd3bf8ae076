/*
 * Checks the starting state and copying of LibraryBase, and how a plain Moniker and a derived one
 * answer names and texts. A LibraryBase lists its id as text followed by a space, and
 * checkInterface accepts only that id.
 */
#include <gtest/gtest.h>

#include "table/LibraryBase.h"
#include "table/Moniker.h"

TEST(LibraryBase, StartsWithItsIdAndNoName) {
  VX::LibraryBase base(1);
  EXPECT_TRUE(base.name().empty());
  EXPECT_EQ(base.version(), 0.0);
  EXPECT_EQ(base.interfaces(), VX::Str("1 "));
  EXPECT_TRUE(base.checkInterface(1));
  EXPECT_FALSE(base.checkInterface(2));
  EXPECT_EQ(VX::LibraryBase(-3).interfaces(), VX::Str("-3 "));

  base.name("PlainText");
  base.version(2);
  VX::LibraryBase copy(7);
  // Assignment carries the id along with name and version, so copy then answers interfaces "1 "
  // and refuses its own 7.
  copy = base;
  EXPECT_EQ(copy.name(), VX::Str("PlainText"));
  EXPECT_EQ(copy.version(), 2.0);
  EXPECT_EQ(copy.interfaces(), VX::Str("1 "));
  EXPECT_FALSE(copy.checkInterface(7));
}

namespace {

// A handle-like moniker: keeps the base name() and builds its own text on the base moniker().
class Handle : public VX::Moniker {
public:
  using Moniker::Moniker;
  // Builds on the base text, which for a plain Moniker is its name, so a name set later by create
  // shows through with the suffix.
  VX::Str moniker() override { return VX::Moniker::moniker() + "::[H]"; }
  void trySetter(VX::Str const& text) { VX::Moniker::moniker(text); }
};

}  // namespace

TEST(Moniker, BaseAnswersItsNameAndAcceptsAnyText) {
  VX::Moniker empty;
  EXPECT_TRUE(empty.name().empty());
  EXPECT_TRUE(empty.moniker().empty());

  VX::Moniker named("x");
  EXPECT_EQ(named.name(), VX::Str("x"));
  EXPECT_EQ(named.moniker(), VX::Str("x"));
  EXPECT_TRUE(named.checkMoniker("anything"));
  EXPECT_TRUE(named.checkMoniker(""));
  EXPECT_EQ(named.create("y"), VX::Str("y"));
  EXPECT_EQ(named.name(), VX::Str("y"));
}

TEST(Moniker, CreateAnswersThroughTheOverriddenForm) {
  Handle handle("t");
  handle.trySetter("ignored");  // the base setter stores nothing
  EXPECT_EQ(handle.moniker(), VX::Str("t::[H]"));
  VX::Moniker& base = handle;
  // create stores the new name and answers through the virtual moniker(), so the base reference
  // still gets the derived suffix.
  EXPECT_EQ(base.create("u"), VX::Str("u::[H]"));
  EXPECT_EQ(base.name(), VX::Str("u"));
  Handle copy(handle);
  EXPECT_EQ(copy.name(), VX::Str("u"));
}
