// A reader of an arrival record with its field misspelt: a compile error (its twin compiles).
#include "net/ArrivalRecords.h"

double nextEstimateOf(const records::ServiceArrival& service) {
  return service.NextBus ? service.NextBus->EstimatedArival.value_or(0) : 0;
}
