// An app file that reads a file and parses a descriptor itself.
#include <fstream>
#include <pugixml.hpp>
