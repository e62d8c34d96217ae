#pragma once
// A resizable, high-DPI aware SDL window with the app's title and icon, shared by the window
// backends. Making one loads no graphics library: a backend that draws with OpenGL asks for
// it when it makes its renderer.

#include <string>

struct SDL_Window;

namespace platform::render {

struct WindowOptions {
  std::string title = "Velombar";
  std::string iconFile;  // the window's icon (PNG); a missing or bad file leaves SDL's own
  int width = 480;       // window size in screen units (pixels without high-DPI scaling)
  int height = 800;
};

// Null with `error` set when SDL cannot make it. SDL's video must be initialised.
SDL_Window* createSdlWindow(const WindowOptions& options, std::string* error);

}  // namespace platform::render
