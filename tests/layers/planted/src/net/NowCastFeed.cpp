// The nowcast feed's reply parser may use the XML parser, and the data below it.
#include <pugixml.hpp>
#include "core/Location.h"
