#pragma once
// How the generator's steps report failure without throwing: a value or the readable reason
// there is none.

#include "platform/device/expected.h"

namespace gen_assets {

using platform::Error;
using platform::Expected;

// For steps that give nothing back but may fail.
using Status = Expected<bool>;
inline Status success() {
  return Status(true);
}

}  // namespace gen_assets
