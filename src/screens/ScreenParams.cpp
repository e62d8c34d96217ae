/*
 * Overlays one set of screen parameters on another, field by field.
 */
#include "screens/ScreenParams.h"

void ScreenParams::copyFrom(const ScreenParams& other) {
  if (other.DATA) DATA = other.DATA;
  if (other.HISTORY) HISTORY = other.HISTORY;
}
