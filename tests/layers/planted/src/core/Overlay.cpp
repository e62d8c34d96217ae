// A service that reaches up into the screens.
#include "screens/AppScreen.h"
