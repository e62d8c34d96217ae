#pragma once
// A few well-known addresses the shipped postal-code table lacks, so that the geocoder has
// codes to find that the app can only learn from it (and then keeps in its own table).

#include "sim/transit_data.h"

namespace sim {

// Adds each address whose postal code `data` does not hold yet.
void addWellKnownAddresses(TransitData& data);

}  // namespace sim
