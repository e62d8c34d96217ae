// A data file that reaches up into the map overlay beside it in core/.
#include "core/Maps.h"
