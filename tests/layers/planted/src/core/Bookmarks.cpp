// A store that reaches up into a peer's client.
#include "net/API.h"
