/*
 * Records each call and then answers it from the tables the test filled, while notices go straight
 * to the listener that was set.
 */
#include "tests/support/fake_extension_host.h"

#include <algorithm>

namespace testing_support {

platform::ext::CallResult FakeExtensionHost::call(std::string_view name,
                                                  const nlohmann::json& args) {
  calls.push_back({std::string(name), args});
  // The call is already recorded here, so failing calls count too. A name in both tables fails,
  // because this check comes before the answers.
  if (std::find(failing.begin(), failing.end(), name) != failing.end())
    return platform::ext::CallResult::failure("failing on purpose");
  auto it = answers.find(name);
  return platform::ext::CallResult::success(it != answers.end() ? it->second : nullptr);
}

bool FakeExtensionHost::notify(const std::string& code, const std::string& level) {
  if (!listener_) return false;
  listener_(code, level);
  return true;
}

int FakeExtensionHost::count(std::string_view name) const {
  return static_cast<int>(
      std::count_if(calls.begin(), calls.end(), [&](const Call& c) { return c.name == name; }));
}

}  // namespace testing_support
