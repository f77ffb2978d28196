/*
 * Checks the display tree: child order, ownership, and how position, scale, alpha and visibility
 * pass from parent to child. The fixture fills one group with three named rectangles, the tests
 * move or remove them, and order() turns the result into a short string to compare. Children are
 * shared pointers held by their group, so several tests use weak or extra strong pointers to see
 * who keeps an object alive. The later tests build nested groups, where a result depends on the
 * whole chain of parents.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/display/group.h"
#include "platform/display/shapes.h"

namespace hv {
namespace {

// A group with children named "a", "b", "c", bottom to top.
class DisplayTreeTest : public ::testing::Test {
 public:
  void SetUp() override {
    // r goes out of scope on each pass, which leaves the group as sole owner; the test that
    // removeSelf frees an object depends on this.
    for (const char* n : {"a", "b", "c"}) {
      auto r = make<Rect>(&group, 10.f, 10.f);
      r->name = n;
    }
  }
  std::string order() const {
    std::string s;
    for (const auto& c : group.children()) s += c->name;
    return s;
  }
  // Dereferences the lookup without a check, so the name must be in the group.
  DisplayObject& named(const char* n) { return *group.findByName(n); }
  Group group;
};

TEST_F(DisplayTreeTest, ZOrderOperations) {
  struct Case {
    const char* what;
    std::function<void(DisplayTreeTest&)> op;
    const char* order;
  };
  // Each case starts from "abc". Inserting a child that is already there moves it and adds no
  // copy: putting "c" at 0 gives "cab", still three long.
  const Case cases[] = {
      {"toFront of the bottom", [](DisplayTreeTest& t) { t.named("a").toFront(); }, "bca"},
      {"toFront of the top", [](DisplayTreeTest& t) { t.named("c").toFront(); }, "abc"},
      {"toBack of the top", [](DisplayTreeTest& t) { t.named("c").toBack(); }, "cab"},
      {"toBack of the middle", [](DisplayTreeTest& t) { t.named("b").toBack(); }, "bac"},
      {"insert a new one at 1",
       [](DisplayTreeTest& t) {
         auto d = std::make_shared<Rect>(1.f, 1.f);
         d->name = "d";
         t.group.insert(1, d);
       },
       "adbc"},
      {"insert at 0 moves a child to the bottom",
       [](DisplayTreeTest& t) { t.group.insert(0, t.named("c").shared_from_this()); }, "cab"},
      {"insert at a far index clamps to the top",
       [](DisplayTreeTest& t) { t.group.insert(99, t.named("a").shared_from_this()); }, "bca"},
      {"insert at a negative index clamps to the bottom",
       [](DisplayTreeTest& t) { t.group.insert(-5, t.named("b").shared_from_this()); }, "bac"},
      {"insert of a child again puts it on top",
       [](DisplayTreeTest& t) { t.group.insert(t.named("a").shared_from_this()); }, "bca"},
  };
  for (const auto& c : cases) {
    // Every case reorders the group, so it is emptied and refilled before the next one.
    group.removeAll();
    SetUp();
    c.op(*this);
    EXPECT_EQ(order(), c.order) << c.what;
    // The stored index has to follow each move: after "bca", b is 0, c is 1 and a is 2.
    for (int i = 0; i < group.numChildren(); ++i) EXPECT_EQ(group.child(i)->index(), i) << c.what;
  }
}

TEST_F(DisplayTreeTest, InsertTakesAChildFromItsOldParent) {
  Group other;
  // A copy of the pointer, not a reference into the list, because the insert below takes the entry
  // out of that list.
  auto moved = group.children()[0];
  other.insert(moved);
  EXPECT_EQ(moved->parent(), &other);
  EXPECT_EQ(order(), "bc");
  EXPECT_EQ(other.numChildren(), 1);
  group.insert(std::shared_ptr<DisplayObject>());  // null is ignored
  EXPECT_EQ(order(), "bc");
}

// A group inside itself would own itself and be its own parent, so it would not be freed and a
// walk up the parents would not end.
TEST_F(DisplayTreeTest, AGroupCannotHoldItself) {
  auto g = make<Group>(&group);
  g->insert(g);
  EXPECT_EQ(g->numChildren(), 0);
}

TEST_F(DisplayTreeTest, RemoveSelfFreesAnObjectNobodyHolds) {
  // A weak pointer watches the object without keeping it alive.
  std::weak_ptr<DisplayObject> weak = group.children()[1];
  named("b").removeSelf();
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(order(), "ac");
}

TEST_F(DisplayTreeTest, RemoveSelfKeepsAnObjectSomebodyHolds) {
  std::shared_ptr<DisplayObject> held = group.children()[1];
  held->removeSelf();
  EXPECT_EQ(held->parent(), nullptr);
  EXPECT_EQ(held->index(), -1);
  EXPECT_EQ(held->name, "b");
  EXPECT_EQ(order(), "ac");
  held->removeSelf();  // detached already: nothing happens
  // With no parent there is no order to change, so this too must do nothing; the insert then adds
  // b on top.
  held->toFront();
  group.insert(held);
  EXPECT_EQ(order(), "acb");
}

TEST_F(DisplayTreeTest, FreedGroupLeavesHeldChildrenDetached) {
  auto inner = make<Group>(&group);
  auto child = make<Rect>(inner.get(), 1.f, 1.f);
  std::weak_ptr<Group> weakInner = inner;
  // Now the outer group alone keeps inner alive, and removeAll frees it. The child is still held
  // here, so its link to the freed parent has to be cleared.
  inner.reset();
  group.removeAll();
  EXPECT_TRUE(weakInner.expired());
  EXPECT_EQ(child->parent(), nullptr);
  EXPECT_EQ(child->stage(), nullptr);
}

TEST_F(DisplayTreeTest, TransformsAndVisibilityChainThroughParents) {
  Stage stage({640, 1136});
  auto outer = make<Group>(&stage);
  outer->x = 100;
  outer->xScale = outer->yScale = 2;
  outer->alpha = 0.5f;
  auto r = make<Rect>(outer.get(), 20.f, 10.f);
  r->x = 10;
  r->alpha = 0.5f;
  // The child's offset is scaled by the parent, then shifted: 100 + 2 * 10 = 120.
  const Point p = r->localToContent({0, 0});
  EXPECT_FLOAT_EQ(p.x, 120);
  EXPECT_FLOAT_EQ(p.y, 0);
  EXPECT_FLOAT_EQ(r->effectiveAlpha(), 0.25f);
  const Bounds b = r->contentBounds();
  EXPECT_FLOAT_EQ(b.width(), 40);
  EXPECT_FLOAT_EQ(b.height(), 20);
  EXPECT_EQ(r->stage(), &stage);
  outer->isVisible = false;
  EXPECT_FALSE(r->isVisibleInTree());
  // The way back undoes both steps: (120 - 100) / 2 - 10 = 0. Hiding the parent does not affect
  // it.
  const Point back = r->contentToLocal({120, 0});
  EXPECT_NEAR(back.x, 0, 1e-4);
}

TEST_F(DisplayTreeTest, FindByNameAndTagSearchTheSubtree) {
  auto inner = make<Group>(&group);
  auto deep = make<Rect>(inner.get(), 1.f, 1.f);
  deep->name = "deep";
  deep->tag = "piece";
  named("a").tag = "piece";
  EXPECT_EQ(group.findByName("deep"), deep.get());
  EXPECT_EQ(group.findByName("nothing"), nullptr);
  EXPECT_EQ(group.findAllByTag("piece").size(), 2u);
}

}  // namespace
}  // namespace hv
