// Scenario files of scripted runs.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/automation/scenario.h"

// Hands the raw bytes to the scenario parser and drops the outcome, a rejected text being as
// welcome.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)platform::automation::parseScenario({reinterpret_cast<const char*>(data), size},
                                            "fuzz.txt");
  return 0;
}
