// A platform file that reaches up into the app.
#include "platform/display/widget.h"
#include "core/Maps.h"
