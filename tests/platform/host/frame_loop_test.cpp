/*
 * Drives a headless FrameLoop over a real queue, juggler and stage, and checks what a step does:
 * input is heard first, then come posted work, the clock, the enter-frame event and drawing. Input
 * enters through the loop's own calls, such as touch and keyDown, or as SDL events that a step
 * takes from SDL's queue. The drawable is half the stage in each direction, so mouse coordinates
 * double on the way in. Later tests check when a frame is drawn again and how long run sleeps
 * between steps.
 */
#include "platform/host/frame_loop.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/device/main_queue.h"
#include "platform/display/input_events.h"
#include "platform/display/juggler.h"
#include "platform/display/quad.h"
#include "platform/display/stage.h"

namespace {

using namespace platform;
using display::Event;
using display::TouchPhase;

// Records when it is drawn.
class Probe : public display::Quad {
public:
  explicit Probe(std::vector<std::string>& log) : Quad(10, 10), log_(log) {}
  // The method is const, yet it may append to the log because log_ is a reference to a vector held
  // elsewhere. Calling the base afterwards keeps the quad really drawn.
  void render(display::Painter& painter, const display::RenderState& state) const override {
    log_.push_back("render");
    Quad::render(painter, state);
  }

private:
  // Not owned: the vector must outlive the probe. In the fixture log_ is declared before stage_,
  // so it is destroyed after the stage that holds the probes.
  std::vector<std::string>& log_;
};

class FrameLoopTest : public ::testing::Test {
protected:
  FrameLoopTest() : stage_(320, 480), loop_(options(), queue_, juggler_, stage_) {
    EXPECT_TRUE(loop_.ok()) << loop_.error();
    // SDL keeps one event queue for the whole process. Events left by an earlier test or by
    // starting the loop would otherwise be taken as input by the first step.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  static FrameLoop::Options options() {
    FrameLoop::Options o;
    o.headless = true;
    o.width = 160;  // half the stage: two stage points per pixel
    o.height = 240;
    return o;
  }
  std::vector<std::string> log_;
  MainQueue queue_;
  display::Juggler juggler_;
  display::Stage stage_;
  // Declared last because its constructor is handed the queue, the juggler and the stage; they
  // exist before it and are destroyed after it.
  FrameLoop loop_;
};

TEST_F(FrameLoopTest, OneFrameRunsInputQueueClockFrameEventAndRenderInOrder) {
  stage_.addChild(std::make_shared<Probe>(log_));
  stage_.addEventListener(display::event_type::kTouch, this,
                          [&](Event&) { log_.push_back("touch"); });
  // std::to_string gives "0.250000"; the first four characters leave the "0.25" expected below.
  stage_.addEventListener(display::event_type::kEnterFrame, this, [&](Event& e) {
    log_.push_back(
        "enterFrame " +
        std::to_string(static_cast<display::EnterFrameEvent&>(e).passedTime()).substr(0, 4));
  });
  juggler_.delayCall([&] { log_.push_back("juggler"); }, 0.0);
  // Posted before the touch and after the delayed call is added, yet it runs between them: the
  // order in the log comes from the loop, not from the order of these lines.
  queue_.post([&] { log_.push_back("queue"); });
  loop_.touch(0, TouchPhase::kBegan, 5, 5);
  loop_.step(0.25);
  EXPECT_EQ(log_,
            (std::vector<std::string>{"touch", "queue", "juggler", "enterFrame 0.25", "render"}));
  EXPECT_EQ(loop_.frameCount(), 1u);
  EXPECT_DOUBLE_EQ(loop_.elapsed(), 0.25);
}

TEST_F(FrameLoopTest, StoppedDisplayHoldsTheClockButDrainsTheQueue) {
  stage_.addChild(std::make_shared<Probe>(log_));
  int ticks = 0, frames = 0, drained = 0;
  juggler_.delayCall([&] { ++ticks; }, 1.0, 0);
  stage_.addEventListener(display::event_type::kEnterFrame, this, [&](Event&) { ++frames; });
  loop_.stop();
  queue_.post([&] { ++drained; });
  // Five seconds go by, enough for the one-second call to fire if the time were passed on. The
  // posted closure runs once, so work from the queue does not wait for the display to start.
  for (int i = 0; i < 5; ++i) loop_.step(1.0);
  EXPECT_EQ(ticks, 0);
  EXPECT_EQ(frames, 0);
  EXPECT_EQ(drained, 1);
  EXPECT_TRUE(log_.empty()) << "rendering is suspended";
  loop_.start();
  loop_.step(1.0);
  // One tick after one step of 1.0: the five seconds spent stopped are dropped, not caught up.
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(frames, 1);
  EXPECT_EQ(log_.size(), 1u);
}

TEST_F(FrameLoopTest, ActivationNoticesAndFingersLiftedOnLeaving) {
  std::vector<std::string> notices;
  loop_.addEventListener(display::event_type::kActivate, this,
                         [&](Event&) { notices.push_back("on"); });
  loop_.addEventListener(display::event_type::kDeactivate, this,
                         [&](Event&) { notices.push_back("off"); });
  std::vector<TouchPhase> phases;
  stage_.addEventListener(display::event_type::kTouch, this, [&](Event& e) {
    for (const auto* t : static_cast<display::TouchEvent&>(e).getTouches(&stage_))
      phases.push_back(t->phase());
  });
  // The finger is left down on purpose. Deactivation has to end it, since the phases below include
  // kEnded although no release is ever sent.
  loop_.touch(0, TouchPhase::kBegan, 5, 5);
  loop_.step(0.1);
  loop_.setActive(false);
  // Repeating the current state sends no second notice, which is why the expected list holds a
  // single "off".
  loop_.setActive(false);
  EXPECT_FALSE(loop_.isActive());
  loop_.setActive(true);
  EXPECT_EQ(notices, (std::vector<std::string>{"off", "on"}));
  EXPECT_EQ(phases, (std::vector<TouchPhase>{TouchPhase::kBegan, TouchPhase::kEnded}));
  loop_.setFrameRate(1);
  EXPECT_EQ(loop_.frameRate(), 1);
  loop_.setFrameRate(0);
  EXPECT_EQ(loop_.frameRate(), 1) << "a rate of 0 is ignored";
}

TEST_F(FrameLoopTest, BackKeyConsumedOrLeftToTheSystem) {
  // The listener captures this by reference, so changing it later switches the same listener from
  // consuming Back to letting it through.
  bool consume = true;
  std::vector<int> keys;
  stage_.addEventListener(display::event_type::kKeyDown, this, [&](Event& e) {
    auto& key = static_cast<display::KeyboardEvent&>(e);
    keys.push_back(key.keyCode());
    if (consume && key.keyCode() == display::key_code::kBack) {
      e.preventDefault();
      e.stopImmediatePropagation();
    }
  });
  loop_.keyDown(display::key_code::kBack);
  EXPECT_TRUE(loop_.isActive()) << "a consumed Back key does nothing else";
  consume = false;
  loop_.keyDown('a');
  EXPECT_TRUE(loop_.isActive());
  loop_.keyDown(display::key_code::kBack);
  EXPECT_TRUE(loop_.isActive()) << "unconsumed, a desktop window stays as it is";
  EXPECT_FALSE(loop_.quitRequested());
  // All three presses reached the stage, the consumed one included: the listener is asked first
  // and the loop decides afterwards.
  EXPECT_EQ(keys, (std::vector<int>{display::key_code::kBack, 'a', display::key_code::kBack}));

  int handled = 0;
  loop_.setActive(true);
  // With a handler set, an unconsumed Back goes to it, and the loop still stays active. The flag
  // is false by now, so the next press is unconsumed.
  loop_.setUnconsumedBackHandler([&] { ++handled; });
  loop_.keyDown(display::key_code::kBack);
  EXPECT_EQ(handled, 1);
  EXPECT_TRUE(loop_.isActive());
}

TEST_F(FrameLoopTest, CtrlQQuitsAndAPlainQIsAKey) {
  std::vector<int> keys;
  stage_.addEventListener(display::event_type::kKeyDown, this, [&](Event& e) {
    keys.push_back(static_cast<display::KeyboardEvent&>(e).keyCode());
  });
  loop_.keyDown('q');
  // The second argument is Shift and the third is Ctrl. Only Ctrl without Shift quits, as the call
  // with false, true below shows.
  loop_.keyDown('q', true, true);
  EXPECT_FALSE(loop_.quitRequested()) << "q and Ctrl+Shift+Q are keys for the app";
  loop_.keyDown('q', false, true);
  EXPECT_TRUE(loop_.quitRequested());
  // Two entries for three presses: the Ctrl+Q that quits is not passed on to the stage.
  EXPECT_EQ(keys, (std::vector<int>{'q', 'q'}));
}

TEST_F(FrameLoopTest, WheelReachesTheObjectUnderThePointer) {
  auto list = std::make_shared<display::Quad>(100, 100);
  stage_.addChild(list);
  std::vector<std::string> heard;
  list->addEventListener(display::event_type::kScrollWheel, this, [&](Event& e) {
    heard.push_back("list " + std::to_string(static_cast<int>(
                                  static_cast<display::ScrollWheelEvent&>(e).deltaY())));
  });
  stage_.addEventListener(display::event_type::kScrollWheel, this,
                          [&](Event&) { heard.push_back("stage"); });
  // This point lies on the list, so the list hears the event and it then bubbles to the stage. The
  // second point misses the 100 by 100 quad, and the stage alone hears it.
  loop_.scrollWheel(0, -40, 50, 50);
  loop_.scrollWheel(0, 40, 200, 200);
  EXPECT_EQ(heard, (std::vector<std::string>{"list -40", "stage", "stage"}));
}

// SDL events, as the OS would deliver them, pushed into SDL's queue.
class SdlInputTest : public FrameLoopTest {
protected:
  // SDL copies the event, so the address of a parameter is enough. SDL_PushEvent returns 1 on
  // success, 0 when a filter drops the event and a negative number on error. A failed ASSERT
  // leaves only this helper, not the test that called it.
  void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  void mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    // SDL_Event is a union, and motion and button events are laid out differently, so the
    // coordinates must go into the member that fits the type.
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x, e.motion.y = y;
      // A motion event carries the buttons held during it; this makes the move a drag with the
      // left button.
      e.motion.state = SDL_BUTTON_LMASK;
    } else {
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = x, e.button.y = y;
    }
    push(e);
  }
  // "id:phase@x,y" for each touch of each event on the stage.
  std::vector<std::string> touches_;
  void listen() {
    stage_.addEventListener(display::event_type::kTouch, &touches_, [&](Event& e) {
      // Indexed by the numeric value of TouchPhase, so the order here must follow the enum.
      static const char* names[] = {"began", "moved", "stationary", "ended"};
      std::string line;
      for (const auto& t : static_cast<display::TouchEvent&>(e).touches()) {
        if (!line.empty()) line += ' ';
        line += std::to_string(t.id()) + ":" + names[static_cast<int>(t.phase())] + "@" +
                std::to_string(static_cast<int>(t.globalX())) + "," +
                std::to_string(static_cast<int>(t.globalY()));
      }
      // One entry per event, not per touch: touches delivered together share a line, separated by
      // a space.
      touches_.push_back(line);
    });
  }
};

TEST_F(SdlInputTest, MouseIsOneTouchAndCtrlDragPinchesAroundTheCentre) {
  listen();
  mouse(SDL_MOUSEBUTTONDOWN, 10, 20);
  mouse(SDL_MOUSEMOTION, 15, 20);
  mouse(SDL_MOUSEBUTTONUP, 15, 20);
  // A single step takes all three events and still reports three phases in order, so a quick click
  // is not lost between frames. Pixel (10, 20) becomes stage point (20, 40).
  loop_.step(0.1);
  EXPECT_EQ(touches_,
            (std::vector<std::string>{"0:began@20,40", "0:moved@30,40", "0:ended@30,40"}));
  touches_.clear();

  // Sets the modifier state SDL keeps for the process, since no key is really held. It has to be
  // in place before the step that handles the button press.
  SDL_SetModState(KMOD_LCTRL);
  mouse(SDL_MOUSEBUTTONDOWN, 40, 60);  // stage (80, 120): the mirror is (240, 360)
  loop_.step(0.1);
  SDL_SetModState(KMOD_NONE);  // letting go of Ctrl mid-drag keeps the pinch
  // Pixel (30, 50) is stage point (60, 100). The second touch mirrors it through the centre: 320 -
  // 60 = 260 and 480 - 100 = 380.
  mouse(SDL_MOUSEMOTION, 30, 50);
  loop_.step(0.1);
  mouse(SDL_MOUSEBUTTONUP, 30, 50);
  loop_.step(0.1);
  EXPECT_EQ(touches_, (std::vector<std::string>{"0:began@80,120 1:began@240,360",
                                                "0:moved@60,100 1:moved@260,380",
                                                "0:ended@60,100 1:ended@260,380"}));
}

TEST_F(SdlInputTest, FingersAreSeparateTouches) {
  listen();
  // SDL gives finger positions as fractions of the window, so they scale by the stage size: 0.25
  // of 320 is 80 and 0.5 of 480 is 240.
  auto finger = [&](Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    push(e);
  };
  finger(SDL_FINGERDOWN, 77, 0.25f, 0.5f);
  finger(SDL_FINGERDOWN, 78, 0.75f, 0.5f);
  loop_.step(0.1);
  finger(SDL_FINGERMOTION, 78, 0.5f, 0.5f);
  finger(SDL_FINGERUP, 77, 0.25f, 0.5f);
  loop_.step(0.1);
  // SDL's ids 77 and 78 arrive as 10 and 11, apart from the 0 and 1 used by the mouse and its
  // mirror. Changes to different fingers within one step share one event, here with 10 listed
  // first although the motion of 11 was pushed before it.
  EXPECT_EQ(touches_, (std::vector<std::string>{"10:began@80,240 11:began@240,240",
                                                "10:ended@80,240 11:moved@160,240"}));
}

TEST_F(SdlInputTest, KeysWheelAndWindowNotices) {
  std::vector<int> keys;
  stage_.addEventListener(display::event_type::kKeyDown, this, [&](Event& e) {
    keys.push_back(static_cast<display::KeyboardEvent&>(e).keyCode());
    e.preventDefault();
  });
  double wheel = 0;
  stage_.addEventListener(display::event_type::kScrollWheel, this, [&](Event& e) {
    wheel += static_cast<display::ScrollWheelEvent&>(e).deltaY();
  });
  int deactivations = 0;
  loop_.addEventListener(display::event_type::kDeactivate, this, [&](Event&) { ++deactivations; });

  // Escape and the system Back key both arrive as kBack, and q arrives as its character. F5 is
  // pushed too but produces no key event on the stage.
  for (SDL_Keycode k : {SDLK_ESCAPE, SDLK_AC_BACK, SDLK_q, SDLK_F5}) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = k;
    push(e);
  }
  SDL_Event w{};
  w.type = SDL_MOUSEWHEEL;
  w.wheel.y = 1;
  // The precise value wins over the whole notch: 1.5 notches give the 60 expected below, at 40
  // points each, where the whole value of 1 would give 40.
  w.wheel.preciseY = 1.5f;
  push(w);
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  // Losing the focus counts as deactivation; no call to setActive is needed.
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  push(focus);
  loop_.step(0.1);
  EXPECT_EQ(keys, (std::vector<int>{display::key_code::kBack, display::key_code::kBack, 'q'}));
  EXPECT_DOUBLE_EQ(wheel, 60);
  EXPECT_EQ(deactivations, 1);

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  push(quit);
  loop_.step(0.1);
  EXPECT_TRUE(loop_.quitRequested());
}

TEST_F(FrameLoopTest, ScreenshotOfTheDrawableAndRunUntilQuit) {
  stage_.setColor(0x336699);
  loop_.setFrameRate(200);
  // Quitting from a delayed call lets run end by itself, from inside one of its own steps.
  juggler_.delayCall([&] { loop_.requestQuit(); }, 0.02);
  EXPECT_EQ(loop_.run(), 0);
  EXPECT_GE(loop_.frameCount(), 2u);
  auto frame = loop_.screenshot();
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->width, 160);
  EXPECT_EQ(frame->height, 240);
  // The colour was given without alpha; the frame stores it opaque, with FF in the lowest byte.
  EXPECT_EQ(frame->pixel(80, 120), 0x336699FFu);

  // The PNG of a shot, written from the renderer's own frame, holds the same pixels.
  auto quad = std::make_shared<display::Quad>(30, 50, 0xFF8800);
  // In stage points the quad covers 10 to 40 by 20 to 70, which is pixels 5 to 20 by 10 to 35.
  // Pixel (15, 30) is therefore on the quad and (80, 120) on the bare stage. No step runs after it
  // is added, so the shots themselves must pick it up.
  quad->setPosition(10, 20);
  stage_.addChild(quad);
  const std::vector<std::uint8_t> png = loop_.screenshotPng();
  const auto decoded = platform::decodeImage(png);
  ASSERT_TRUE(decoded);
  const auto drawn = loop_.screenshot();
  ASSERT_TRUE(drawn);
  EXPECT_EQ(decoded->width, 160);
  EXPECT_EQ(decoded->height, 240);
  EXPECT_EQ(decoded->rgba, drawn->rgba);
  EXPECT_NE(decoded->pixel(80, 120), decoded->pixel(15, 30)) << "the quad is in the shot";
}

}  // namespace

namespace {

// A frame that would look like the one last drawn is not drawn again; any change to what
// the stage shows (a move, a colour, another picture, the drawable's size), or a window that
// asks, draws it.
TEST_F(FrameLoopTest, DrawsOnlyFramesThatDifferFromTheLastOne) {
  auto quad = std::make_shared<display::Quad>(40, 40, 0x336699);
  stage_.addChild(quad);
  loop_.step(1.0 / 30);
  EXPECT_EQ(loop_.presentedCount(), 1u) << "the first frame";
  for (int i = 0; i < 5; ++i) loop_.step(1.0 / 30);
  // The two counters part here: presentedCount rises when a frame is drawn, frameCount with every
  // step, giving 1 and 6 after six steps.
  EXPECT_EQ(loop_.presentedCount(), 1u) << "nothing moved";
  EXPECT_EQ(loop_.frameCount(), 6u) << "the frames still ran";

  struct Change {
    const char* what;
    std::function<void()> apply;
  };
  // The changes run in order on the same stage and pile up, so each is judged against the picture
  // left by the one before. The second colour differs from the first by one in blue, the smallest
  // change there is. The last entry alters nothing visible and must draw all the same.
  const Change changes[] = {
      {"a move", [&] { quad->setX(1); }},
      {"a colour", [&] { quad->setColor(0x336698); }},
      {"the stage colour", [&] { stage_.setColor(0x010101); }},
      {"a new child", [&] { stage_.addChild(std::make_shared<display::Quad>(4, 4, 0xFFFFFF)); }},
      {"the drawable's size", [&] { loop_.drawableResized(200, 240); }},
      {"an exposed window", [&] { loop_.forceRedraw(); }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    // Read before the change, so the checks count only what this entry causes.
    const auto before = loop_.presentedCount();
    change.apply();
    loop_.step(1.0 / 30);
    EXPECT_EQ(loop_.presentedCount(), before + 1);
    loop_.step(1.0 / 30);
    EXPECT_EQ(loop_.presentedCount(), before + 1) << "and then it rests again";
  }
  auto frame = loop_.screenshot();
  ASSERT_TRUE(frame.has_value());
  EXPECT_EQ(frame->width, 200) << "drawn at the new size";
}

}  // namespace

namespace {

// With nothing moving the loop sleeps until the next delayed call instead of stepping 30
// frames a second: three calls over 0.9 s take a handful of frames, not 27. Under load the
// count can only fall.
TEST_F(FrameLoopTest, RunSleepsUntilTheNextCallIsDue) {
  int calls = 0;
  // Due at 0.3, 0.6 and 0.9 seconds; the third call asks the loop to quit, which is what lets run
  // return.
  juggler_.delayCall(
      [&] {
        if (++calls == 3) loop_.requestQuit();
      },
      0.3, 3);
  EXPECT_EQ(loop_.run(), 0);
  EXPECT_EQ(calls, 3);
  EXPECT_LE(loop_.frameCount(), 8u);
  // Time spent asleep must still reach the clock: if a long sleep were counted as one short frame,
  // the elapsed time would fall below 0.9.
  EXPECT_GE(loop_.elapsed(), 0.9);
}

// A post from another thread wakes a loop that has nothing due; the call an hour away would
// otherwise be the next thing it wakes for (or its one-second look round).
TEST_F(FrameLoopTest, APostFromAnotherThreadWakesTheSleepingLoop) {
  juggler_.delayCall([&] { loop_.requestQuit(); }, 3600);
  // Needs no lock: the posted closure that sets it runs when the loop drains the queue, on the
  // same thread that reads it after run returns.
  bool ran = false;
  // Declared outside the callback because the thread outlives it. Destroying a std::thread that is
  // still joinable ends the program, hence the join after run.
  std::thread poster;
  juggler_.delayCall(
      [&] {
        // Started from a call 0.05 seconds in, so the post comes while run is already going rather
        // than waiting in the queue before the first step.
        poster = std::thread([&] {
          queue_.post([&] {
            ran = true;
            loop_.requestQuit();
          });
        });
      },
      0.05);
  EXPECT_EQ(loop_.run(), 0);
  poster.join();
  EXPECT_TRUE(ran);
  EXPECT_LE(loop_.frameCount(), 6u);
  // Woken, not found at the look round a second on.
  EXPECT_LT(loop_.elapsed(), 1.0);
}

}  // namespace
