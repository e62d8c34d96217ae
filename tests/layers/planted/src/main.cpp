// The entry point may hand over to the scripted run.
#include "scripted/ScriptedRun.h"
