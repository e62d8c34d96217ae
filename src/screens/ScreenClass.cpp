#include "screens/ScreenClass.h"

#include "platform/device/verify.h"
#include "screens/Screen.h"

std::shared_ptr<Screen> ScreenClass::create() const {
  if (empty()) return nullptr;
  std::shared_ptr<Screen> screen = factory_();
  // A factory is code, not data: one that makes nothing would leave a hole in the
  // application's registry.
  platform::verify(screen != nullptr, "the factory of {} made no screen", qualifiedName_);
  screen->setName(qualifiedName_);
  screen->createScreen();
  return screen;
}
