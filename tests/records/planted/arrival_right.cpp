// The twin of arrival_misspelt.cpp: the same reader with the field's right name, which compiles.
#include "net/ArrivalRecords.h"

double nextEstimateOf(const records::ServiceArrival& service) {
  return service.NextBus ? service.NextBus->EstimatedArrival.value_or(0) : 0;
}
