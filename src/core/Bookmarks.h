#pragma once
// The rider's bookmarked bus stops (codes, in the order they were added) and bookmarked bus
// services (one service direction as seen from one stop, keyed "<SVC_NUM>_<SVC_DIR>_<BS_CODE>",
// e.g. "12_1_01012"), kept in the local store "bookmarks" under the entries "bus_stops" and
// "bus_services". Every change is written through and flushed at once; a flush writes the
// store atomically, so a crash during a save leaves the previous contents. A store file that
// cannot be read, or holds entries of the wrong types (the stops not a list of texts, the
// services not a map of records), is set aside (see LocalStore) and the bookmarks start
// empty; setAsideFile() then names where it went, so the app can tell the rider.
//
// Several processes may share one storage folder: each change takes the store's lock
// (platform::StoreLock), rereads the file, makes the change on what it holds and saves before
// letting go, so a bookmark another process added is never written over.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/Records.h"
#include "platform/device/local_store.h"

class Bookmarks {
public:
  static constexpr const char* STORE_NAME = "bookmarks";

  // Created and loaded from the runtime's storage directory on first use.
  static Bookmarks& instance();
  // Test-only: drops the instance, so the next instance() loads the store again (a restart).
  static void resetForTesting();

  // A copy of the stop codes (a JSON array of texts); changing it changes nothing here.
  nlohmann::json getBusStops() const;
  // The cached list of bookmarked service records (a JSON array), built when missing. The
  // same list is returned until a service is added or removed, so an in-place sort persists.
  std::shared_ptr<nlohmann::json> getBusServices();

  bool hasBusStop(const std::string& code) const;
  // Each change is saved at once; false when it could not be written (the stored copy is
  // then as it was, the model changed), so the caller can tell the rider.
  bool addBusStop(const std::string& code);
  bool removeBusStop(const std::string& code);

  bool hasBusService(const std::string& serviceNumber, int direction,
                     const std::string& stopCode) const;
  // Stores the record under the key built from its SVC_NUM, SVC_DIR and BS_CODE, replacing
  // any earlier record there. A value that is not a record is ignored.
  bool addBusService(const nlohmann::json& record);
  // The same for a service record, stored as its row.
  bool addBusService(const records::StopService& service) { return addBusService(service.toRow()); }
  bool removeBusService(const std::string& serviceNumber, int direction,
                        const std::string& stopCode);

  // Where an unreadable store file was moved at start-up; empty when it read cleanly.
  const std::filesystem::path& setAsideFile() const { return mSetAside; }

  static std::string serviceKey(const std::string& serviceNumber, int direction,
                                const std::string& stopCode);

private:
  explicit Bookmarks(const std::filesystem::path& storageDir);
  // Rereads the store (another process may have saved), setting aside one of the wrong types.
  void reload();
  // Rereads the store and makes this run's changes since its last save again on top.
  void mergeStored();
  // Merges, applies and saves under the store's lock.
  bool change(const std::function<void()>& apply);
  bool save();

  nlohmann::json bus_stops = nlohmann::json::array();
  nlohmann::json bus_services = nlohmann::json::object();
  std::shared_ptr<nlohmann::json> bus_services_array;
  // What the store held after this run's last read or save: the base of a merge.
  nlohmann::json mSavedStops = nlohmann::json::array();
  nlohmann::json mSavedServices = nlohmann::json::object();
  std::filesystem::path mDir;  // empty: the bookmarks live in memory for the run
  platform::LocalStore mStore;
  std::filesystem::path mSetAside;
};
