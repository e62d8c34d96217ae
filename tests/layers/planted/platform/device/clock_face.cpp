// A bottom-tier file that reaches up into the frame loop.
#include "platform/host/frame_loop.h"
