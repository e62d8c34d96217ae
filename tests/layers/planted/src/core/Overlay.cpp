// A data file that reaches up into the screens.
#include "screens/AppScreen.h"
