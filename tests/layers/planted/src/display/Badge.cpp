// A widget may price a ride with a client, but reaches up into the trip planner.
#include "core/trip/TripPlan.h"
#include "net/API.h"
