// A foundation that reaches up into the services.
#include "core/Maps.h"
