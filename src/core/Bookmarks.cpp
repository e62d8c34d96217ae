#include "core/Bookmarks.h"

#include <algorithm>
#include <cmath>

#include "platform/device/directories.h"
#include "platform/device/store_lock.h"
#include "platform/runtime/runtime.h"

namespace {

std::unique_ptr<Bookmarks>& bookmarksSlot() {
  static std::unique_ptr<Bookmarks> sInstance;
  return sInstance;
}

// A field of a record as the text a key is built from: texts as they are, whole numbers in
// decimal (a direction of 1 or 1.0 gives "1").
std::string keyPart(const nlohmann::json& record, const char* field) {
  auto it = record.find(field);
  if (it == record.end()) return {};
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number_integer()) return it->dump();
  if (it->is_number_float()) {
    double value = it->get<double>();
    if (std::isfinite(value) && value == std::trunc(value) && std::abs(value) < 1e15)
      return std::to_string(static_cast<long long>(value));
    return it->dump();
  }
  return {};
}

// A stored value counts as a bookmark only when it is a record with something in it.
bool isRecord(const nlohmann::json& value) {
  return value.is_object() && !value.empty();
}

std::filesystem::path storageDir() {
  if (!platform::Runtime::installed() || platform::Runtime::current().directories == nullptr)
    return {};
  return platform::Runtime::directories().storageDir();
}

// Without a storage folder the bookmarks live for the run only: a store under a name that is
// no store name holds entries in memory and never saves.
platform::LocalStore openStore(const std::filesystem::path& dir) {
  platform::LocalStore::setExcludedFromBackup(true);
  if (dir.empty()) return platform::LocalStore::open({}, "");
  return platform::LocalStore::open(dir, Bookmarks::STORE_NAME);
}

// The entries as this version writes them: the stops a list of texts, the services a map
// of maps. Anything else was not written by us and is not ours to write over.
bool wellTyped(const platform::LocalStore& store) {
  for (const char* key : {"bus_stops", "bus_services"}) {
    if (store.contains(key) && !store.getObject(key)) return false;  // bytes
  }
  if (auto stops = store.getObject("bus_stops")) {
    if (!stops->is_array()) return false;
    for (const auto& code : *stops) {
      if (!code.is_string()) return false;
    }
  }
  if (auto services = store.getObject("bus_services")) {
    if (!services->is_object()) return false;
    for (const auto& [key, record] : services->items()) {
      if (!record.is_object()) return false;
    }
  }
  return true;
}

}  // namespace

Bookmarks& Bookmarks::instance() {
  auto& instance = bookmarksSlot();
  // A private constructor, which make_unique cannot reach; the unique_ptr owns the object
  // from its first line.
  // NOLINTNEXTLINE(cppcoreguidelines-owning-memory)
  if (!instance) instance.reset(new Bookmarks(storageDir()));
  return *instance;
}

void Bookmarks::resetForTesting() {
  bookmarksSlot().reset();
}

Bookmarks::Bookmarks(const std::filesystem::path& storageDir)
    : mDir(storageDir), mStore(openStore({})) {
  // Read and first saved under the lock, so that this save never writes over another
  // process's.
  platform::StoreLock lock(storageDir.empty()
                               ? std::filesystem::path{}
                               : platform::LocalStore::fileFor(storageDir, Bookmarks::STORE_NAME));
  reload();
  // The store's own open never writes over a file it could not read (it sets it aside).
  mStore.flush();
}

void Bookmarks::reload() {
  if (!mDir.empty()) mStore = openStore(mDir);
  if (!wellTyped(mStore)) mStore.setAsideAsUnreadable();
  if (!mStore.setAsideFile().empty()) mSetAside = mStore.setAsideFile();
  bus_stops = nlohmann::json::array();
  bus_services = nlohmann::json::object();
  bus_services_array.reset();
  if (auto stops = mStore.getObject("bus_stops")) {
    for (const auto& code : *stops) {
      if (std::find(bus_stops.begin(), bus_stops.end(), code) == bus_stops.end())
        bus_stops.push_back(code);
    }
  }
  if (auto services = mStore.getObject("bus_services")) bus_services = std::move(*services);
  mSavedStops = bus_stops;
  mSavedServices = bus_services;
}

void Bookmarks::mergeStored() {
  if (mDir.empty()) return;
  // A store file that is gone was written by nobody since: what this run holds stands.
  std::error_code ec;
  if (!std::filesystem::exists(std::filesystem::symlink_status(mStore.file(), ec))) return;
  // This run's changes since its last save (those that failed to save included)...
  nlohmann::json stops = std::move(bus_stops);
  nlohmann::json services = std::move(bus_services);
  const nlohmann::json savedStops = std::move(mSavedStops);
  const nlohmann::json savedServices = std::move(mSavedServices);
  auto cached = std::move(bus_services_array);
  reload();
  // ...made again on what the file holds now.
  auto holds = [](const nlohmann::json& list, const nlohmann::json& code) {
    return std::find(list.begin(), list.end(), code) != list.end();
  };
  nlohmann::json merged = nlohmann::json::array();
  for (const auto& code : bus_stops) {
    if (holds(stops, code) || !holds(savedStops, code)) merged.push_back(code);
  }
  for (const auto& code : stops) {
    if (!holds(savedStops, code) && !holds(merged, code)) merged.push_back(code);
  }
  bus_stops = std::move(merged);
  for (const auto& [key, record] : savedServices.items()) {
    if (!services.contains(key)) bus_services.erase(key);
  }
  for (const auto& [key, record] : services.items()) {
    auto saved = savedServices.find(key);
    if (saved == savedServices.end() || *saved != record) bus_services[key] = record;
  }
  // The list handed out stays the same (and keeps its order) while the services do.
  if (bus_services == services) bus_services_array = std::move(cached);
}

bool Bookmarks::change(const std::function<void()>& apply) {
  // Another process on this folder may have saved since: under the lock, its changes are
  // read again and this run's made on top of them.
  platform::StoreLock lock(mStore.file());
  mergeStored();
  apply();
  if (!save()) return false;
  mSavedStops = bus_stops;
  mSavedServices = bus_services;
  return true;
}

std::string Bookmarks::serviceKey(const std::string& serviceNumber, int direction,
                                  const std::string& stopCode) {
  return serviceNumber + "_" + std::to_string(direction) + "_" + stopCode;
}

nlohmann::json Bookmarks::getBusStops() const {
  return bus_stops;
}

std::shared_ptr<nlohmann::json> Bookmarks::getBusServices() {
  if (!bus_services_array) {
    auto list = std::make_shared<nlohmann::json>(nlohmann::json::array());
    for (const auto& [key, value] : bus_services.items()) {
      if (isRecord(value)) list->push_back(value);
    }
    bus_services_array = std::move(list);
  }
  return bus_services_array;
}

bool Bookmarks::hasBusStop(const std::string& code) const {
  return std::find(bus_stops.begin(), bus_stops.end(), code) != bus_stops.end();
}

bool Bookmarks::addBusStop(const std::string& code) {
  return change([&] {
    if (!hasBusStop(code)) bus_stops.push_back(code);
  });
}

bool Bookmarks::removeBusStop(const std::string& code) {
  return change([&] {
    auto it = std::find(bus_stops.begin(), bus_stops.end(), code);
    if (it != bus_stops.end()) bus_stops.erase(it);
  });
}

bool Bookmarks::hasBusService(const std::string& serviceNumber, int direction,
                              const std::string& stopCode) const {
  auto it = bus_services.find(serviceKey(serviceNumber, direction, stopCode));
  return it != bus_services.end() && isRecord(*it);
}

bool Bookmarks::addBusService(const nlohmann::json& record) {
  if (!isRecord(record)) return false;
  std::string key = keyPart(record, "SVC_NUM") + "_" + keyPart(record, "SVC_DIR") + "_" +
                    keyPart(record, "BS_CODE");
  return change([&] {
    bus_services_array.reset();
    bus_services[key] = record;
  });
}

bool Bookmarks::removeBusService(const std::string& serviceNumber, int direction,
                                 const std::string& stopCode) {
  return change([&] {
    bus_services_array.reset();
    bus_services.erase(serviceKey(serviceNumber, direction, stopCode));
  });
}

bool Bookmarks::save() {
  mStore.setObject("bus_stops", bus_stops);
  mStore.setObject("bus_services", bus_services);
  // A failed flush leaves the stored copy as it was; the caller learns of it.
  return mStore.flush();
}
