#include "core/Bookmarks.h"

#include <algorithm>
#include <cmath>

#include "platform/device/directories.h"
#include "platform/device/runtime.h"

namespace {

std::unique_ptr<Bookmarks>& slot() {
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

}  // namespace

Bookmarks& Bookmarks::instance() {
  auto& instance = slot();
  if (!instance) instance.reset(new Bookmarks(storageDir()));
  return *instance;
}

void Bookmarks::resetForTesting() {
  slot().reset();
}

Bookmarks::Bookmarks(const std::filesystem::path& storageDir) : mStore(openStore(storageDir)) {
  if (auto stops = mStore.getObject("bus_stops"); stops && stops->is_array()) {
    for (const auto& code : *stops) {
      if (code.is_string() &&
          std::find(bus_stops.begin(), bus_stops.end(), code) == bus_stops.end())
        bus_stops.push_back(code);
    }
  }
  if (auto services = mStore.getObject("bus_services"); services && services->is_object())
    bus_services = std::move(*services);
  // The store's own open never writes over a file it could not read (it sets it aside).
  mStore.flush();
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
  if (!hasBusStop(code)) bus_stops.push_back(code);
  return save();
}

bool Bookmarks::removeBusStop(const std::string& code) {
  auto it = std::find(bus_stops.begin(), bus_stops.end(), code);
  if (it != bus_stops.end()) bus_stops.erase(it);
  return save();
}

bool Bookmarks::hasBusService(const std::string& serviceNumber, int direction,
                              const std::string& stopCode) const {
  auto it = bus_services.find(serviceKey(serviceNumber, direction, stopCode));
  return it != bus_services.end() && isRecord(*it);
}

bool Bookmarks::addBusService(const nlohmann::json& record) {
  if (!isRecord(record)) return false;
  bus_services_array.reset();
  std::string key = keyPart(record, "SVC_NUM") + "_" + keyPart(record, "SVC_DIR") + "_" +
                    keyPart(record, "BS_CODE");
  bus_services[key] = record;
  return save();
}

bool Bookmarks::removeBusService(const std::string& serviceNumber, int direction,
                                 const std::string& stopCode) {
  bus_services_array.reset();
  bus_services.erase(serviceKey(serviceNumber, direction, stopCode));
  return save();
}

bool Bookmarks::save() {
  mStore.setObject("bus_stops", bus_stops);
  mStore.setObject("bus_services", bus_services);
  // A failed flush leaves the stored copy as it was; the caller learns of it.
  return mStore.flush();
}
