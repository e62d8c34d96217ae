#include "core/AppSettings.h"

#include "platform/codec/length_prefixed.h"
#include "platform/codec/zlib_stream.h"
#include "platform/device/directories.h"
#include "platform/device/local_store.h"
#include "platform/device/move_once.h"
#include "platform/device/store_lock.h"
#include "platform/runtime/runtime.h"

namespace {

// The settings text is at most 65,535 bytes; more than that inflated is no settings entry.
constexpr std::size_t kMaxInflated = 2 + 0xFFFF;

// The settings' folder; on the first run of a release that keeps them there, the store is
// moved once from the data folder, where earlier releases kept it.
std::optional<std::filesystem::path> runtimeStorageDir() {
  if (!platform::Runtime::installed() || platform::Runtime::current().directories == nullptr)
    return std::nullopt;
  const platform::Directories& directories = platform::Runtime::directories();
  if (directories.settingsDir() != directories.storageDir()) {
    platform::moveFileOnce(
        platform::LocalStore::fileFor(directories.storageDir(), AppSettings::STORE_NAME),
        platform::LocalStore::fileFor(directories.settingsDir(), AppSettings::STORE_NAME));
  }
  return directories.settingsDir();
}

}  // namespace

nlohmann::json AppSettings::load(std::filesystem::path* setAside) {
  auto dir = runtimeStorageDir();
  // With no storage directory setAside is not written, so the caller's path keeps its earlier
  // value.
  return dir ? load(*dir, setAside) : nlohmann::json::object();
}

nlohmann::json AppSettings::load(const std::filesystem::path& storageDir,
                                 std::filesystem::path* setAside) {
  platform::LocalStore::setExcludedFromBackup(true);
  platform::StoreLock lock(platform::LocalStore::fileFor(storageDir, STORE_NAME));
  auto store = platform::LocalStore::open(storageDir, STORE_NAME);
  std::optional<nlohmann::json> appData;
  if (auto bytes = store.getBytes(ENTRY_NAME)) appData = decode(*bytes);
  // An entry that is there but is no settings map (an array, an object where bytes belong,
  // bytes that do not decode) is not ours to write over.
  if (!appData && store.contains(ENTRY_NAME)) store.setAsideAsUnreadable();
  if (setAside) *setAside = store.setAsideFile();
  store.flush();
  return appData ? std::move(*appData) : nlohmann::json::object();
}

bool AppSettings::save(const nlohmann::json& appData) {
  auto dir = runtimeStorageDir();
  return dir && save(*dir, appData);
}

bool AppSettings::save(const std::filesystem::path& storageDir, const nlohmann::json& appData) {
  auto bytes = encode(appData);
  if (!bytes) return false;
  // Other entries of the store, written by another process meanwhile, are kept.
  platform::StoreLock lock(platform::LocalStore::fileFor(storageDir, STORE_NAME));
  auto store = platform::LocalStore::open(storageDir, STORE_NAME);
  store.setBytes(ENTRY_NAME, std::move(*bytes));
  return store.flush();
}

std::optional<std::vector<std::uint8_t>> AppSettings::encode(const nlohmann::json& appData) {
  std::string text;
  try {
    text = appData.dump();
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;  // a text that is not UTF-8
  }
  auto prefixed = platform::codec::writeLengthPrefixed(text);
  if (!prefixed) return std::nullopt;
  return platform::codec::deflateZlib(*prefixed);
}

std::optional<nlohmann::json> AppSettings::decode(std::span<const std::uint8_t> stored) {
  auto inflated = platform::codec::inflateZlib(stored, kMaxInflated);
  // Bytes that do not inflate are read as they are, so an uncompressed length-prefixed entry loads
  // too.
  std::span<const std::uint8_t> bytes =
      inflated ? std::span<const std::uint8_t>(*inflated) : stored;
  auto text = platform::codec::readLengthPrefixed(bytes);
  if (!text) return std::nullopt;
  // The false makes malformed text come back as a discarded value instead of an exception.
  auto json = nlohmann::json::parse(*text, nullptr, false);
  // Only a map can be the settings; anything else reads as none.
  if (json.is_discarded() || !json.is_object()) return std::nullopt;
  return json;
}

bool AppSettings::flag(const nlohmann::json& appData, std::string_view name) {
  if (!appData.is_object()) return false;
  auto it = appData.find(name);
  // Only a JSON true counts; 1 or "true" reads as false.
  return it != appData.end() && it->is_boolean() && it->get<bool>();
}

void AppSettings::toggle(nlohmann::json& appData, std::string_view name) {
  if (!appData.is_object()) appData = nlohmann::json::object();
  // An absent or non-boolean entry reads as false, so its first toggle stores true.
  appData[std::string(name)] = !flag(appData, name);
}
