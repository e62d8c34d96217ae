/*
 * Gives two variables of the process environment a default value, treating one that is set but
 * empty as unset and overwriting it.
 */
#include "platform/web/web_environment.h"

#include <cstdlib>

namespace platform {

namespace {

void setWhenUnset(const char* name, const char* value) {
  const char* current = std::getenv(name);
  if (current == nullptr || *current == '\0') setenv(name, value, 1);
}

}  // namespace

void prepareWebEnvironment() {
  setWhenUnset("DBUS_SESSION_BUS_ADDRESS", "disabled:");
  setWhenUnset("NO_AT_BRIDGE", "1");
}

}  // namespace platform
