#pragma once
// The process environment a web engine starts in. It is the process's, so it is set while the
// process is still single-threaded, long before the engine itself is loaded.

namespace platform {

// Keeps GTK and WebKit from starting a session bus or the accessibility bridge when none is
// running (a bus the desktop already provides is left alone). Call before other threads start.
void prepareWebEnvironment();

}  // namespace platform
