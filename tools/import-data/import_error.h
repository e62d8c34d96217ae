#pragma once
// Errors of the importer are values: every step returns either its result or a message that
// names the file and record at fault, and main() prints it and stops.

#include "platform/device/expected.h"

namespace import_data {

using ImportError = platform::Error;
using platform::Expected;

}  // namespace import_data
