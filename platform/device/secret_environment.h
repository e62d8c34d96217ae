#pragma once
// Secrets handed to a process through its environment (the data text, account keys): read
// once at start, then overwritten where they stand and removed, so that neither a child
// process nor a reader of /proc/PID/environ finds them. While a process holds secrets, it
// writes no core dump (RLIMIT_CORE 0); /proc/PID stays readable for the tools that use it.

#include <optional>

#include "platform/device/secret_text.h"

namespace platform {

// The value of `name`, now gone from the environment; none when it was not set or empty.
std::optional<SecretText> takeSecretVariable(const char* name);

// No core dump from here on: one would hold the secrets in memory.
void forbidCoreDumps();

}  // namespace platform
