// The desktop wiring may install the services into the runtime beside it.
#include "platform/runtime/runtime.h"
