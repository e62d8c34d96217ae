// A bottom-tier file that reaches up into the runtime for its main queue.
#include "platform/runtime/runtime.h"
