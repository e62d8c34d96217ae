/*
 * Checks a display tree of sprites and quads: how transforms combine, which object a point hits,
 * how child order and parenthood change, and when stage events fire. All tests but the last attach
 * their objects to a local stage and compare the outcome with values worked out by hand.
 * Coordinates pass through the chain of parents, so a place on the stage depends on the position,
 * scale and rotation of each ancestor. The last test needs no stage: it uses lone quads and a
 * juggler whose clock is advanced by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "platform/display/juggler.h"
#include "platform/display/quad.h"
#include "platform/display/sprite.h"
#include "platform/display/stage.h"

namespace {

using namespace platform::display;

constexpr double kPi = std::numbers::pi;

// Compares with a tolerance because the sine and cosine of a rounded kPi are not exactly 0 or 1,
// so turned edges land a tiny fraction off whole numbers.
void expectNear(const Rectangle& actual, const Rectangle& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-9);
  EXPECT_NEAR(actual.y, expected.y, 1e-9);
  EXPECT_NEAR(actual.width, expected.width, 1e-9);
  EXPECT_NEAR(actual.height, expected.height, 1e-9);
}

TEST(SceneGraph, BoundsOfNestedScaledAndRotatedObjects) {
  struct Case {
    const char* what;
    double parentX, parentY, parentScale, parentRotation;
    double childX, childY, childW, childH, pivotX, pivotY, childRotation;
    Rectangle expectedGlobal;
  };
  // A quarter turn maps (x, y) to (-y, x). In the third case the 20 by 10 child therefore spans
  // -10 to 0 across and 0 to 20 down, and the parent's x of 100 moves it to {90, 0, 10, 20}. In
  // the last case the half turn puts the scaled 20 by 10 box to the left of and above (200, 200).
  const Case cases[] = {
      {"scaled parent", 100, 50, 2, 0, 5, 5, 10, 10, 0, 0, 0, {110, 60, 20, 20}},
      {"child turned a quarter about its centre",
       0,
       0,
       1,
       0,
       50,
       50,
       20,
       10,
       10,
       5,
       kPi / 2,
       {45, 40, 10, 20}},
      {"parent turned a quarter", 100, 0, 1, kPi / 2, 0, 0, 20, 10, 0, 0, 0, {90, 0, 10, 20}},
      {"turned half and scaled", 200, 200, 0.5, kPi, 0, 0, 40, 20, 0, 0, 0, {180, 190, 20, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Stage stage(480, 800);
    auto parent = std::make_shared<Sprite>();
    parent->setPosition(c.parentX, c.parentY);
    parent->setScale(c.parentScale);
    parent->setRotation(c.parentRotation);
    auto child = std::make_shared<Quad>(c.childW, c.childH);
    child->setPosition(c.childX, c.childY);
    // The pivot is the point of the child that lands on its position. In the second case (10, 5)
    // sits at (50, 50), so the turned box reaches 5 to each side and 10 up and down, which gives
    // {45, 40, 10, 20}.
    child->setPivot(c.pivotX, c.pivotY);
    child->setRotation(c.childRotation);
    parent->addChild(child);
    stage.addChild(parent);

    expectNear(child->boundsIn(&stage), c.expectedGlobal);
    expectNear(child->boundsIn(nullptr), c.expectedGlobal);
    // The sprite's bounds come from its only child, so the same rectangle is expected for both.
    expectNear(parent->boundsIn(&stage), c.expectedGlobal);
    // Round trip through the child's space.
    Point global = child->localToGlobal({3, 4});
    Point back = child->globalToLocal(global);
    EXPECT_NEAR(back.x, 3, 1e-9);
    EXPECT_NEAR(back.y, 4, 1e-9);
  }
}

TEST(SceneGraph, LocalToGlobalThroughSeveralLevels) {
  Stage stage;
  auto grand = std::make_shared<Sprite>();
  auto parent = std::make_shared<Sprite>();
  auto child = std::make_shared<Quad>(1, 1);
  grand->setPosition(100, 0);
  grand->setRotation(kPi / 2);
  parent->setScale(0.5);
  child->setPosition(20, 0);
  stage.addChild(grand);
  grand->addChild(parent);
  parent->addChild(child);

  // Worked from the inside out: (20, 0) is halved to (10, 0), the quarter turn makes it (0, 10),
  // and the outermost position moves it to (100, 10).
  Point p = child->localToGlobal({0, 0});
  EXPECT_NEAR(p.x, 100, 1e-9);
  EXPECT_NEAR(p.y, 10, 1e-9);

  // From one branch into a sibling branch.
  auto other = std::make_shared<Sprite>();
  other->setPosition(10, 10);
  other->setScale(2);
  stage.addChild(other);
  // The path goes up to the common ancestor and down again through the inverse of the other
  // branch: (100, 10) less (10, 10), divided by 2, is (45, 0).
  Point inOther = child->transformationMatrixTo(other.get()).transform({0, 0});
  EXPECT_NEAR(inOther.x, 45, 1e-9);
  EXPECT_NEAR(inOther.y, 0, 1e-9);
}

TEST(SceneGraph, HitTestsFollowShapesVisibilityAndTouchability) {
  Stage stage(200, 200);
  auto bottom = std::make_shared<Quad>(100, 100);
  bottom->setName("bottom");
  auto diamond = std::make_shared<Quad>(40, 40);  // turned 45 degrees about its centre
  diamond->setName("diamond");
  diamond->setPivot(20, 20);
  diamond->setPosition(50, 50);
  diamond->setRotation(kPi / 4);
  auto group = std::make_shared<Sprite>();
  group->addChild(bottom);
  group->addChild(diamond);
  stage.addChild(group);

  // The stage is recognised by its address, as it gets no name here. Points must hit something,
  // since the result is dereferenced.
  auto nameAt = [&](double x, double y) {
    DisplayObject* hit = stage.hitTest({x, y}, true);
    return hit == &stage ? std::string("stage") : hit->name();
  };
  // Half the diamond's diagonal is about 28.3, so a point 26 away on both axes is inside its
  // bounding box. It is outside the shape, though, where the two distances may add up to 28.3 at
  // most.
  EXPECT_EQ(nameAt(50, 50), "diamond");
  // Inside the diamond's bounding box but outside the diamond itself.
  EXPECT_EQ(nameAt(50 - 26, 50 - 26), "bottom");
  EXPECT_EQ(nameAt(150, 150), "stage");

  diamond->setVisible(false);
  EXPECT_EQ(nameAt(50, 50), "bottom");
  diamond->setVisible(true);
  diamond->setTouchable(false);
  EXPECT_EQ(nameAt(50, 50), "bottom");
  group->setTouchable(false);
  EXPECT_EQ(nameAt(50, 50), "stage") << "an untouchable container hides all it holds";
  // Both the diamond and its group are untouchable at this point, yet the diamond is found.
  EXPECT_EQ(stage.hitTest({50, 50}, false), diamond.get())
      << "a hit test not made for a touch ignores touchability";

  // With the touch group on, a touch that lands on a quad inside is reported as the group itself.
  // The point (10, 10) is covered by the bottom quad alone.
  group->setTouchable(true);
  group->setTouchGroup(true);
  EXPECT_EQ(stage.hitTest({10, 10}, true), group.get());
}

TEST(SceneGraph, ChildOrderWithIndexZeroAtTheBottom) {
  Stage stage(100, 100);
  // All quads keep the default position and so overlap fully, which leaves the child order alone
  // to decide a hit at (5, 5).
  auto make = [](const char* name) {
    auto q = std::make_shared<Quad>(10, 10);
    q->setName(name);
    return q;
  };
  auto a = make("a"), b = make("b"), c = make("c"), d = make("d");
  stage.addChild(a);
  stage.addChild(b);
  stage.addChildAt(c, 0);
  stage.addChildAt(d, 99);  // clamped to the top
  // Reads the children afresh on each call, from the bottom to the top, so one string shows the
  // whole order.
  auto order = [&] {
    std::string s;
    for (const auto& child : stage.children()) s += child->name();
    return s;
  };
  EXPECT_EQ(order(), "cabd");
  EXPECT_EQ(stage.hitTest({5, 5}, true), d.get()) << "the top-most child is hit first";

  // Moving d to the bottom pushes the others up by one, which leaves b at index 3.
  stage.setChildIndex(d.get(), 0);
  EXPECT_EQ(order(), "dcab");
  EXPECT_EQ(stage.childIndex(b.get()), 3);
  EXPECT_EQ(stage.childByName("a"), a.get());
  EXPECT_EQ(stage.childByName("zz"), nullptr);

  // Adding a child again moves it instead of adding it twice.
  stage.addChildAt(b, 0);
  EXPECT_EQ(order(), "bdca");
  // Adding it to another parent takes it from this one.
  auto other = std::make_shared<Sprite>();
  other->addChild(c);
  EXPECT_EQ(order(), "bda");
  EXPECT_EQ(c->parent(), other.get());

  auto removed = stage.removeChildAt(0);
  EXPECT_EQ(removed, b);
  EXPECT_EQ(b->parent(), nullptr);
  // b has already left the stage, so removing it again changes nothing and gives null.
  EXPECT_EQ(stage.removeChild(b.get()), nullptr);
  stage.removeChildren();
  EXPECT_EQ(stage.numChildren(), 0);
}

TEST(SceneGraph, StageEventsReachWholeSubtrees) {
  Stage stage;
  auto outer = std::make_shared<Sprite>();
  auto inner = std::make_shared<Quad>(1, 1);
  outer->addChild(inner);
  std::vector<std::string> heard;
  for (auto* o : std::initializer_list<DisplayObject*>{outer.get(), inner.get()}) {
    // Copied into each listener by value, because this string ends with its loop pass while the
    // listeners run later.
    const std::string who = o == outer.get() ? "outer" : "inner";
    o->addEventListener(event_type::kAddedToStage, &heard,
                        [&heard, who](Event&) { heard.push_back("on:" + who); });
    o->addEventListener(event_type::kRemovedFromStage, &heard,
                        [&heard, who](Event&) { heard.push_back("off:" + who); });
  }
  // Only the outer sprite is added, but the event goes down to the child it already holds, parent
  // first. Removal keeps the same order.
  stage.addChild(outer);
  EXPECT_EQ(inner->stage(), &stage);
  outer->removeFromParent();
  EXPECT_EQ(inner->stage(), nullptr);
  EXPECT_EQ(heard, (std::vector<std::string>{"on:outer", "on:inner", "off:outer", "off:inner"}));
}

TEST(SceneGraph, ClipRectangleCutsBoundsAndTouches) {
  Stage stage(320, 480);
  auto view = std::make_shared<Sprite>();
  // The clip runs from 88 to 480 down the view, so the quad's bounds lose their top 88 points and
  // a touch at y 40 falls through to the stage.
  view->setClipRect(Rectangle{0, 88, 320, 392});
  auto big = std::make_shared<Quad>(320, 480);
  view->addChild(big);
  stage.addChild(view);
  expectNear(view->bounds(), {0, 88, 320, 392});
  EXPECT_EQ(stage.hitTest({100, 40}, true), &stage) << "above the clip: not the clipped child";
  EXPECT_EQ(stage.hitTest({100, 200}, true), big.get());
}

TEST(SceneGraph, SizeSettersScaleAndTweensReachProperties) {
  Quad quad(10, 20);
  quad.setWidth(30);
  EXPECT_DOUBLE_EQ(quad.scaleX(), 3);
  EXPECT_DOUBLE_EQ(quad.width(), 30);
  // After the quarter turn the unscaled height of 20 lies along the parent's x axis, so it becomes
  // the width.
  quad.setRotation(kPi / 2);
  EXPECT_NEAR(quad.width(), 20, 1e-9) << "the width is the bounds' width in the parent";

  Juggler juggler;
  Quad moving(1, 1);
  moving.setX(100);
  juggler.add(Tween(moving, 0.3, Transition::kEaseOut)
                  .animate(DisplayProperty::kX, 0)
                  .animate(DisplayProperty::kAlpha, 0));
  // Half of the 0.3 seconds has passed, so the easing is evaluated at 0.5.
  juggler.advanceTime(0.15);
  EXPECT_DOUBLE_EQ(moving.x(), 100 - 100 * applyTransition(Transition::kEaseOut, 0.5));
  EXPECT_TRUE(juggler.containsTweens(&moving));
  juggler.removeTweens(&moving);
  // This step goes far past the tween's end. A tween still running would have brought x to 0, so a
  // value above 0 shows that it was removed.
  juggler.advanceTime(1);
  EXPECT_GT(moving.x(), 0);
}

}  // namespace
