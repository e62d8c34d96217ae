// An app-library file that reaches into the scripted runs.
#include "scripted/ScriptedRun.h"
