// A foundation that reaches up into the features.
#include "core/Maps.h"
