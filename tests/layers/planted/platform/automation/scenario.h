#pragma once
// Scripted-run tooling may use the frame loop below it.
#include "platform/host/frame_loop.h"
