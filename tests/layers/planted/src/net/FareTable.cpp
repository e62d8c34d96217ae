// A client that reaches up into the rail map.
#include "display/MRTMap.h"
