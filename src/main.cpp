// Entry point of the desktop build.
#include <cstdio>

int main() {
  std::puts("velombar: the app is not assembled yet");
  return 0;
}
