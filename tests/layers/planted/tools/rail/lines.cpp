// A tool that reaches into the app's display.
#include "src/display/MRTLines.h"
