#include "sim/well_known_addresses.h"

#include <array>
#include <string>
#include <string_view>

namespace sim {

namespace {

struct Address {
  std::string_view postcode;
  double lat, lng;
};

// Approximate entrances of public buildings, by their published postal codes.
constexpr std::array kAddresses{
    Address{"018956", 1.2834, 103.8607},  // 10 Bayfront Avenue (Marina Bay Sands)
    Address{"178957", 1.2903, 103.8515},  // 1 St Andrew's Road (National Gallery)
    Address{"188064", 1.2977, 103.8543},  // 100 Victoria Street (National Library)
    Address{"259569", 1.3138, 103.8159},  // 1 Cluny Road (Botanic Gardens)
    Address{"039593", 1.2950, 103.8585},  // 3 Temasek Boulevard (Suntec City)
    Address{"098269", 1.2565, 103.8210},  // 8 Sentosa Gateway (Resorts World Sentosa)
};

}  // namespace

void addWellKnownAddresses(TransitData& data) {
  for (const Address& address : kAddresses) {
    if (data.postcode(address.postcode)) continue;
    data.addPostcode(std::string(address.postcode), {address.lat, address.lng});
  }
}

}  // namespace sim
