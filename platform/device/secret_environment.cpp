#include "platform/device/secret_environment.h"

#include <sys/resource.h>

#include <cstdlib>
#include <cstring>

namespace platform {

std::optional<SecretText> takeSecretVariable(const char* name) {
  char* value = std::getenv(name);
  std::optional<SecretText> taken;
  if (value != nullptr && *value != '\0') taken.emplace(std::string_view(value));
  // getenv points into the environment block itself: the bytes /proc/PID/environ shows for
  // a variable the process started with. Overwritten before the entry is dropped.
  if (value != nullptr) std::memset(value, 'x', std::strlen(value));
  ::unsetenv(name);
  return taken;
}

void forbidCoreDumps() {
  rlimit none{};
  ::getrlimit(RLIMIT_CORE, &none);
  none.rlim_cur = 0;
  ::setrlimit(RLIMIT_CORE, &none);
}

}  // namespace platform
