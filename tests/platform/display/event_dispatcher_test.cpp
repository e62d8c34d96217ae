/*
 * Dispatches events to listeners that are keyed by event type and owner pointer and run in the
 * order they were added. A bubbling event then climbs the chain that bubbleParent() gives, which
 * Node provides here without a display tree. Owners serve purely as addresses, so local ints,
 * containers or the dispatcher itself will do. The stop and prevent flags travel on the Event, so
 * one object can be dispatched repeatedly, each dispatch starting with cleared flags. Several
 * cases change or destroy the dispatcher from inside a listener, to fix what the running dispatch
 * may still do.
 */
#include "platform/display/event_dispatcher.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace {

using platform::display::Event;
using platform::display::EventDispatcher;

// A dispatcher with a parent, standing in for a display tree.
class Node : public EventDispatcher {
public:
  // The parent is not owned and must outlive any dispatch that bubbles through it, so the tests
  // declare ancestors before their children.
  explicit Node(Node* parent = nullptr) : parent_(parent) {}

protected:
  EventDispatcher* bubbleParent() const override { return parent_; }

private:
  Node* parent_;
};

TEST(EventDispatcher, SameOwnerAddedTwiceRunsOnce) {
  EventDispatcher d;
  int calls = 0;
  int owner = 0;
  d.addEventListener("ping", &owner, [&](Event&) { ++calls; });
  // The second add for the same type and owner is ignored and does not replace the first:
  // replacing would give 100 calls, keeping both 101.
  d.addEventListener("ping", &owner, [&](Event&) { calls += 100; });
  d.dispatchEventWith("ping");
  EXPECT_EQ(calls, 1);

  d.removeEventListener("ping", &owner);
  EXPECT_FALSE(d.hasEventListener("ping"));
  d.dispatchEventWith("ping");
  EXPECT_EQ(calls, 1);
}

TEST(EventDispatcher, OwnersAndTypesAreKeptApart) {
  EventDispatcher d;
  std::vector<std::string> heard;
  int a = 0, b = 0;
  d.addEventListener("x", &a, [&](Event& e) { heard.push_back("a:" + e.type()); });
  d.addEventListener("x", &b, [&](Event& e) { heard.push_back("b:" + e.type()); });
  d.addEventListener("y", &a, [&](Event& e) { heard.push_back("a:" + e.type()); });
  d.dispatchEventWith("x");
  d.dispatchEventWith("y");
  EXPECT_EQ(heard, (std::vector<std::string>{"a:x", "b:x", "a:y"}));

  // Without a type, removal covers all types of that owner, so "y" has no listener left while b
  // still hears "x".
  d.removeEventListeners(&a);
  EXPECT_TRUE(d.hasEventListener("x", &b));
  EXPECT_FALSE(d.hasEventListener("x", &a));
  EXPECT_FALSE(d.hasEventListener("y"));
}

TEST(EventDispatcher, PayloadKeepsTextAndRecords) {
  EventDispatcher d;
  std::string text;
  nlohmann::json record;
  d.addEventListener("text", &d, [&](Event& e) {
    // On failure ASSERT_NE returns from this lambda alone; the test body goes on, and its later
    // checks on the copied text catch it.
    ASSERT_NE(e.dataAs<std::string>(), nullptr);
    text = *e.dataAs<std::string>();
  });
  d.addEventListener("record", &d, [&](Event& e) {
    ASSERT_NE(e.dataAs<nlohmann::json>(), nullptr);
    record = *e.dataAs<nlohmann::json>();
    // Asking for a type other than the stored one yields null, not a conversion.
    EXPECT_EQ(e.dataAs<std::string>(), nullptr);
  });
  // The payload is passed as a string literal but must be readable as std::string, so the listener
  // owns no dangling pointer concerns and can copy it.
  d.dispatchEventWith("text", false, "LOCATION_CHANGED");
  // A key holding null is still present, so contains() can tell it apart from a key that was not
  // sent.
  d.dispatchEventWith("record", false, nlohmann::json{{"BS_CODE", "01012"}, {"X", nullptr}});
  EXPECT_EQ(text, "LOCATION_CHANGED");
  EXPECT_EQ(record["BS_CODE"], "01012");
  EXPECT_TRUE(record.contains("X"));
  EXPECT_FALSE(record.contains("Y"));
}

TEST(EventDispatcher, BubblesUpWithTargetAndCurrentTarget) {
  Node root;
  Node middle(&root);
  Node leaf(&middle);
  std::vector<std::pair<EventDispatcher*, EventDispatcher*>> seen;  // (target, current)
  auto listen = [&](Node& n) {
    n.addEventListener("tap", &seen,
                       [&](Event& e) { seen.emplace_back(e.target(), e.currentTarget()); });
  };
  listen(root);
  listen(middle);
  listen(leaf);

  // The second argument makes the event bubble. The target stays the leaf all the way, while the
  // current target moves from leaf to middle to root.
  leaf.dispatchEventWith("tap", true);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].first, &leaf);
  EXPECT_EQ(seen[0].second, &leaf);
  EXPECT_EQ(seen[1].second, &middle);
  EXPECT_EQ(seen[2].second, &root);
  EXPECT_EQ(seen[2].first, &leaf);

  seen.clear();
  leaf.dispatchEventWith("tap", false);
  EXPECT_EQ(seen.size(), 1u) << "a non-bubbling event stays on its target";
}

TEST(EventDispatcher, StopPropagationFinishesTheCurrentObjectOnly) {
  struct Case {
    bool immediate;
    std::vector<std::string> expected;
  };
  // A plain stop lets the leaf's second listener run and then keeps the event from the root; the
  // immediate stop skips that second listener too.
  for (const Case& c : {Case{false, {"leaf1", "leaf2"}}, Case{true, {"leaf1"}}}) {
    Node root;
    Node leaf(&root);
    std::vector<std::string> heard;
    int o1 = 0, o2 = 0;
    leaf.addEventListener("tap", &o1, [&](Event& e) {
      heard.push_back("leaf1");
      if (c.immediate) {
        e.stopImmediatePropagation();
      } else {
        e.stopPropagation();
      }
    });
    leaf.addEventListener("tap", &o2, [&](Event&) { heard.push_back("leaf2"); });
    root.addEventListener("tap", &o1, [&](Event&) { heard.push_back("root"); });
    Event event("tap", true);
    leaf.dispatchEvent(event);
    EXPECT_EQ(heard, c.expected) << "immediate=" << c.immediate;
    // Dispatching the same event object again starts with fresh flags.
    heard.clear();
    leaf.dispatchEvent(event);
    EXPECT_EQ(heard, c.expected);
  }
}

TEST(EventDispatcher, ListenerChangesDuringDispatchApplyAfterIt) {
  EventDispatcher d;
  std::vector<std::string> heard;
  int a = 0, b = 0, late = 0;
  d.addEventListener("go", &a, [&](Event&) {
    heard.push_back("a");
    d.removeEventListener("go", &a);  // itself
    d.removeEventListener("go", &b);  // a later one: must not run any more
    // Removals count at once, even for a listener whose turn is still to come, but an added one
    // waits for the next dispatch. The second round therefore hears "late" alone.
    d.addEventListener("go", &late, [&](Event&) { heard.push_back("late"); });
  });
  d.addEventListener("go", &b, [&](Event&) { heard.push_back("b"); });
  d.dispatchEventWith("go");
  EXPECT_EQ(heard, (std::vector<std::string>{"a"}));
  d.dispatchEventWith("go");
  EXPECT_EQ(heard, (std::vector<std::string>{"a", "late"}));
}

TEST(EventDispatcher, DispatcherDestroyedByItsListenerIsLeftAlone) {
  Node root;
  auto leaf = std::make_unique<Node>(&root);
  int rootHeard = 0, afterHeard = 0;
  int o1 = 0, o2 = 0;
  // This frees the dispatcher while its own dispatch is running. The leaf's second listener must
  // not run, and the way up to the root cannot be read from the dead leaf any more.
  leaf->addEventListener("tap", &o1, [&](Event&) { leaf.reset(); });
  leaf->addEventListener("tap", &o2, [&](Event&) { ++afterHeard; });
  root.addEventListener("tap", &o1, [&](Event&) { ++rootHeard; });
  leaf->dispatchEventWith("tap", true);
  EXPECT_EQ(leaf, nullptr);
  EXPECT_EQ(afterHeard, 0);
  EXPECT_EQ(rootHeard, 1) << "the living parent still hears the bubbling event";
}

TEST(EventDispatcher, SeveralPathsReachASharedAncestorOnce) {
  Node stage;
  Node left(&stage);
  Node right(&stage);
  std::vector<EventDispatcher*> order;
  for (Node* n : {&stage, &left, &right}) {
    n->addEventListener("touch", &order, [&](Event& e) { order.push_back(e.currentTarget()); });
  }
  Event event("touch", true);
  // The paths are left, stage and right, stage. The first is walked to its end before the second
  // starts, and the stage is skipped when it comes up again.
  EventDispatcher::dispatchAlongPaths(event, {left.bubblePath(), right.bubblePath()});
  EXPECT_EQ(order, (std::vector<EventDispatcher*>{&left, &stage, &right}));

  order.clear();
  // The owner is the stage because &order already holds a "touch" listener on this node, and a
  // second add under that key would be ignored. That earlier listener still records left, since
  // both are on the same object.
  left.addEventListener("touch", &stage, [](Event& e) { e.stopPropagation(); });
  EventDispatcher::dispatchAlongPaths(event, {left.bubblePath(), right.bubblePath()});
  EXPECT_EQ(order, (std::vector<EventDispatcher*>{&left}))
      << "stopping propagation ends the whole dispatch";
}

TEST(EventDispatcher, DefaultPreventedIsVisibleToTheDispatcher) {
  EventDispatcher d;
  d.addEventListener("keyDown", &d, [](Event& e) { e.preventDefault(); });
  Event event("keyDown");
  d.dispatchEvent(event);
  EXPECT_TRUE(event.isDefaultPrevented());
  d.removeAllEventListeners();
  // The flag is cleared by the dispatch itself, even when no listener is left to hear the event.
  d.dispatchEvent(event);
  EXPECT_FALSE(event.isDefaultPrevented());
}

}  // namespace
