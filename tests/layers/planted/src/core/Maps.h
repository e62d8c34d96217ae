#pragma once
// The map overlay may use the widgets, the clients and the data below it.
#include "core/SQL.h"
#include "display/ImageButton.h"
#include "net/API.h"
