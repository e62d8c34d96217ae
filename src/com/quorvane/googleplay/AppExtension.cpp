#include "com/quorvane/googleplay/AppExtension.h"

#include "platform/ext/extension_host.h"
#include "platform/runtime/runtime.h"

namespace {

std::unique_ptr<AppExtension>& slot() {
  static std::unique_ptr<AppExtension> sInstance;
  return sInstance;
}

}  // namespace

AppExtension& AppExtension::getInstance() {
  auto& instance = slot();
  if (!instance) {
    // A private constructor, which make_unique cannot reach; the unique_ptr owns the object
    // from its first line.
    // NOLINTNEXTLINE(cppcoreguidelines-owning-memory)
    instance.reset(new AppExtension());
    // Attaches the listener at once, so notices can arrive before the first call is made.
    instance->host();
  }
  return *instance;
}

void AppExtension::resetForTesting() {
  slot().reset();
}

AppExtension::AppExtension() : ads(*this) {}

AppExtension::~AppExtension() {
  // The host may already be gone (a test's runtime ends first); the expired life token is
  // what keeps its notices from reaching this object, so the host is not touched here.
}

platform::ext::ExtensionHost* AppExtension::host() {
  if (!platform::Runtime::installed()) return nullptr;
  platform::ext::ExtensionHost* current = platform::Runtime::current().extension;
  if (current != nullptr && current != attached_) {
    const platform::Lifetime::Token life = life_.token();
    current->setStatusListener([this, life](const std::string& code, const std::string& level) {
      if (!life.alive()) return;
      dispatchEventWith(code, false, level);
    });
  }
  // A null host is recorded too, so one that returns later gets its listener set again.
  attached_ = current;
  return current;
}

nlohmann::json AppExtension::call(std::string_view name, nlohmann::json args) {
  platform::ext::ExtensionHost* extension = host();
  if (extension == nullptr) return nullptr;
  // A lone value is wrapped, so "abc" is sent as ["abc"].
  if (!args.is_array()) args = nlohmann::json::array({std::move(args)});
  auto result = extension->call(name, args);
  return result.ok() ? std::move(result.value) : nlohmann::json();
}

platform::SecretText AppExtension::getAppData() {
  auto value = call("getAppData");
  if (!value.is_string()) return {};
  auto& answer = value.get_ref<std::string&>();
  platform::SecretText text(answer);
  platform::wipe(answer);
  return text;
}

int AppExtension::getAPILevel() {
  auto value = call("getAPILevel");
  return value.is_number_integer() ? value.get<int>() : 0;
}

void AppExtension::checkLocation() {
  call("checkLocation");
}

void AppExtension::muteLocation() {
  call("muteLocation");
}

void AppExtension::getAddressFromLocation(double latitude, double longitude) {
  call("getAddressFromLocation", nlohmann::json::array({latitude, longitude}));
}

void AppExtension::getLocationFromAddress(const std::string& address) {
  call("getLocationFromAddress", nlohmann::json::array({address}));
}

void AppExtension::toast(const std::string& message) {
  call("toast", nlohmann::json::array({message}));
}
