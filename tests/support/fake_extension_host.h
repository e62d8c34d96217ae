#pragma once
// An extension host for tests of the app's calling side: it records every call, answers
// from a table, and delivers status notices when the test says so (on the calling thread,
// as the real host does on the main thread).

#include <map>
#include <string>
#include <vector>

#include "platform/ext/extension_host.h"

namespace testing_support {

class FakeExtensionHost : public platform::ext::ExtensionHost {
public:
  struct Call {
    std::string name;
    nlohmann::json args;
  };

  platform::ext::CallResult call(std::string_view name, const nlohmann::json& args) override;
  void setStatusListener(StatusListener listener) override { listener_ = std::move(listener); }

  // Delivers one notice; false when no listener is set.
  bool notify(const std::string& code, const std::string& level);

  // How many times the call of this name was made.
  int count(std::string_view name) const;

  std::vector<Call> calls;
  // Answers by call name; a call without one answers null. A name mapped to a failure.
  std::map<std::string, nlohmann::json, std::less<>> answers;
  std::vector<std::string> failing;

private:
  StatusListener listener_;
};

}  // namespace testing_support
