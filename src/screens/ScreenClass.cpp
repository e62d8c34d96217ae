#include "screens/ScreenClass.h"

#include "screens/Screen.h"

std::shared_ptr<Screen> ScreenClass::create() const {
  if (empty()) return nullptr;
  std::shared_ptr<Screen> screen = factory_();
  if (!screen) return nullptr;
  screen->setName(qualifiedName_);
  screen->createScreen();
  return screen;
}
