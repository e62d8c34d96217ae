#pragma once
// The scripted run itself may use the runtime's automation.
#include "platform/automation/scenario.h"
