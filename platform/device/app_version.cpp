/*
 * Returns a view of the build's VELOMBAR_VERSION text, copying nothing.
 */
#include "platform/device/app_version.h"

namespace platform {

std::string_view appVersion() {
  return VELOMBAR_VERSION;
}

}  // namespace platform
