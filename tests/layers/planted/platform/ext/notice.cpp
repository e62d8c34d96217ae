// A service that reaches up into the runtime that gathers it.
#include "platform/runtime/runtime.h"
