/*
 * Holds the process-wide alias registry, built on the first call.
 */
#include "platform/codec/class_aliases.h"

namespace platform::codec {

ClassAliases& classAliases() {
  static ClassAliases registry;
  return registry;
}

}  // namespace platform::codec
