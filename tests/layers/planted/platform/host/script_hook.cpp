// The runtime's top tier reaching up into the scripted runs' tooling.
#include "platform/automation/scenario.h"
