// The nowcast feed's reply parser may use the XML parser.
#include <pugixml.hpp>
