// An app file that calls a system library directly.
#include <SDL.h>
#include <sqlite3.h>
#include "core/Maps.h"
