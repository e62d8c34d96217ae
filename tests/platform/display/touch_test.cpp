/*
 * Feeds hand-made finger reports to a stage's touch processor and checks which touch events come
 * out and who hears them. report() only queues a sample; nothing is dispatched until frame()
 * processes the queue at the next time value. Listeners on the two quads and on the stage turn
 * each event into one string, and take() empties a log, so a check sees just what arrived since
 * the last one. The tests also read the processor's own touch list, where a finger stays until its
 * end has been processed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/display/quad.h"
#include "platform/display/sprite.h"
#include "platform/display/stage.h"

namespace {

using namespace platform::display;

// What one listener heard in one event: for each touch it is given (by getTouches on the
// listener's object), "id:phase".
struct Log {
  // One entry per event, not per touch: two fingers in the same event share a string, as in
  // "1:stationary 2:began".
  std::vector<std::string> events;
  // The listener keeps references to both the log and the object, so both must outlive any event
  // dispatched to it.
  void listen(DisplayObject& object) {
    object.addEventListener(event_type::kTouch, this, [this, &object](Event& e) {
      auto& te = static_cast<TouchEvent&>(e);
      std::string line;
      for (const Touch* t : te.getTouches(&object)) {
        // Indexed by the numeric value of the phase, so the names must stay in the order of the
        // enum.
        static const char* names[] = {"began", "moved", "stationary", "ended"};
        if (!line.empty()) line += ' ';
        line += std::to_string(t->id()) + ":" + names[static_cast<int>(t->phase())];
      }
      events.push_back(line);
    });
  }
  std::vector<std::string> take() { return std::exchange(events, {}); }
};

class TouchTest : public ::testing::Test {
protected:
  // The left quad covers x 0 to 100 and the right one 200 to 300, both y 0 to 100, so x alone
  // decides which quad a finger hits.
  TouchTest() : stage_(320, 480) {
    left_ = std::make_shared<Quad>(100, 100);
    right_ = std::make_shared<Quad>(100, 100);
    right_->setX(200);
    stage_.addChild(left_);
    stage_.addChild(right_);
    leftLog_.listen(*left_);
    rightLog_.listen(*right_);
    stageLog_.listen(stage_);
  }
  void report(int id, TouchPhase phase, double x, double y) {
    stage_.touchProcessor().enqueue(id, phase, x, y);
  }
  void frame() { stage_.touchProcessor().process(++time_); }

  Stage stage_;
  std::shared_ptr<Quad> left_, right_;
  Log leftLog_, rightLog_, stageLog_;
  double time_ = 0;
};

using V = std::vector<std::string>;

TEST_F(TouchTest, TwoFingersReachTheirTargetsWithTheirPhases) {
  report(1, TouchPhase::kBegan, 50, 50);
  frame();
  EXPECT_EQ(leftLog_.take(), V{"1:began"});
  EXPECT_EQ(rightLog_.take(), V{});
  EXPECT_EQ(stageLog_.take(), V{"1:began"});

  report(2, TouchPhase::kBegan, 250, 50);
  frame();
  // Finger 1 had no report in this frame, yet it is still listed, as stationary, because the new
  // finger caused an event.
  EXPECT_EQ(leftLog_.take(), V{"1:stationary"});
  EXPECT_EQ(rightLog_.take(), V{"2:began"});
  EXPECT_EQ(stageLog_.take(), V{"1:stationary 2:began"}) << "the stage hears the event once";

  report(1, TouchPhase::kMoved, 60, 55);
  report(2, TouchPhase::kMoved, 240, 45);
  frame();
  EXPECT_EQ(stageLog_.take(), V{"1:moved 2:moved"});
  const auto& touches = stage_.touchProcessor().touches();
  ASSERT_EQ(touches.size(), 2u);
  EXPECT_EQ(touches[0].movement(nullptr), (Point{10, 5}));
  // The right quad starts at x 200, so stage x 250 and 240 become 50 and 40 in its own space.
  EXPECT_EQ(touches[1].previousLocation(right_.get()), (Point{50, 50}));
  EXPECT_EQ(touches[1].location(right_.get()), (Point{40, 45}));
  leftLog_.take();
  rightLog_.take();

  report(1, TouchPhase::kEnded, 60, 55);
  frame();
  EXPECT_EQ(leftLog_.take(), V{"1:ended"});
  EXPECT_EQ(rightLog_.take(), V{"2:stationary"});
  EXPECT_EQ(stage_.touchProcessor().touches().size(), 1u);

  // The second finger slides off its object onto the other one and lifts there: it still
  // belongs to the object it began on.
  report(2, TouchPhase::kMoved, 50, 50);
  frame();
  report(2, TouchPhase::kEnded, 50, 50);
  frame();
  EXPECT_EQ(rightLog_.take(), (V{"2:moved", "2:ended"}));
  EXPECT_EQ(leftLog_.take(), V{});
  EXPECT_TRUE(stage_.touchProcessor().touches().empty());
}

TEST_F(TouchTest, PressAndReleaseInOneFrameArriveAsTwoEvents) {
  report(7, TouchPhase::kBegan, 10, 10);
  report(7, TouchPhase::kMoved, 12, 10);
  report(7, TouchPhase::kEnded, 12, 10);
  frame();
  // Reports of one finger within a frame are not merged: each phase gets its own event, in the
  // order queued.
  EXPECT_EQ(leftLog_.take(), (V{"7:began", "7:moved", "7:ended"}));
}

TEST_F(TouchTest, MovementInTheSpaceOfAScaledObject) {
  auto map = std::make_shared<Sprite>();
  map->setScale(2);
  map->setPosition(0, 200);
  auto content = std::make_shared<Quad>(100, 100);
  map->addChild(content);
  stage_.addChild(map);
  report(1, TouchPhase::kBegan, 20, 220);
  frame();
  report(1, TouchPhase::kMoved, 30, 240);
  frame();
  const Touch& t = stage_.touchProcessor().touches().front();
  EXPECT_EQ(t.target(), content.get());
  // The map is drawn at twice its size, so the stage movement of (10, 20) is (5, 10) in its space.
  EXPECT_EQ(t.movement(map.get()), (Point{5, 10}));
  EXPECT_EQ(t.movement(nullptr), (Point{10, 20}));
}

TEST_F(TouchTest, StoppingTheEventKeepsItFromTheStage) {
  // Added after the log's listener on the same quad, so the log has its entry before the event is
  // stopped.
  left_->addEventListener(event_type::kTouch, left_.get(), [](Event& e) { e.stopPropagation(); });
  report(1, TouchPhase::kBegan, 10, 10);
  report(2, TouchPhase::kBegan, 210, 10);
  frame();
  EXPECT_EQ(leftLog_.take(), V{"1:began"});
  EXPECT_EQ(rightLog_.take(), V{}) << "stopping ends the whole dispatch of the event";
  EXPECT_EQ(stageLog_.take(), V{});
}

TEST_F(TouchTest, TargetDestroyedMidTouchIsDropped) {
  auto temporary = std::make_shared<Quad>(50, 50);
  temporary->setPosition(100, 300);
  stage_.addChild(temporary);
  report(3, TouchPhase::kBegan, 110, 310);
  frame();
  EXPECT_EQ(stage_.touchProcessor().touches().front().target(), temporary.get());
  // The stage and the local pointer hold the quad; dropping both destroys it between two frames
  // while the finger is still down.
  stage_.removeChild(temporary.get());
  temporary.reset();
  report(3, TouchPhase::kMoved, 120, 310);
  frame();
  EXPECT_EQ(stage_.touchProcessor().touches().front().target(), nullptr);
  report(3, TouchPhase::kEnded, 120, 310);
  frame();
  EXPECT_TRUE(stage_.touchProcessor().touches().empty());
}

TEST_F(TouchTest, EndingAllTouchesLiftsEveryFinger) {
  report(1, TouchPhase::kBegan, 10, 10);
  report(2, TouchPhase::kBegan, 210, 10);
  frame();
  leftLog_.take();
  // Dispatches the endings at once, with no report() or frame(); the time still has to advance as
  // it does in frame().
  stage_.touchProcessor().endAll(++time_);
  EXPECT_EQ(leftLog_.take(), V{"1:ended"});
  EXPECT_TRUE(stage_.touchProcessor().touches().empty());
}

}  // namespace
