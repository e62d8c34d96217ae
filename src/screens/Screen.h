#pragma once
// The base of every screen: the transition constants, the parameters and the life-cycle hooks
// the application calls. Screens are made once, through their ScreenClass, and live for the
// whole run; a screen that slid out stays in the display tree, hidden.

#include <string_view>

#include "platform/display/sprite.h"
#include "screens/ScreenClass.h"
#include "screens/ScreenParams.h"

class Screen : public platform::display::Sprite {
public:
  static constexpr int TRANSIT_NONE = 0;
  static constexpr int TRANSIT_SLIDE_FROM_LEFT = 1;
  static constexpr int TRANSIT_SLIDE_FROM_RIGHT = 2;
  // Dispatched by a screen, with a ScreenClass as data, to ask for another screen.
  static constexpr std::string_view CHANGE = "change";

  Screen() = default;
  ~Screen() override = default;

  // Set by setScreen before restart(); values of earlier visits stay until overwritten.
  ScreenParams params;

  // Builds the display tree; called once, right after construction (ScreenClass::create).
  virtual void createScreen() {}
  // Each time the screen becomes active, after the parameters were copied.
  virtual void restart() {}
  // When another screen replaces this one, before the new one's restart.
  virtual void exit() {}
  // Every frame while active; dt in seconds.
  virtual void update(double dt) { (void)dt; }
  virtual void pause() {}
  virtual void sleep() {}
  virtual void resume() {}
  // The stage took a new size (Application::STAGE_WIDTH and STAGE_HEIGHT hold it): lay the
  // display tree out again, keeping what the screen shows.
  virtual void stageResized() {}
  // The asset registry was replaced by one of another scale (its pictures already moved over
  // to the shown parts): draw afresh what is drawn by name.
  virtual void assetsReplaced() {}
};
