/*
 * Loads the list files once at mounting time and serves them in pages from memory. Each handler
 * looks up its dataset by name, reads the offset from the query and copies one slice of records
 * into the reply. Later changes to the files are not seen until the lists are mounted again.
 */
#include "sim/datamall_lists.h"

#include <charconv>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/device/whole_file.h"

namespace sim {

namespace {

using Snapshot = std::map<std::string, nlohmann::json>;

// Far above the snapshot's largest file (BusRoutes, about 6 MB).
constexpr std::size_t kMaxSnapshotBytes = std::size_t{64} << 20;

Snapshot loadSnapshot(const std::filesystem::path& folder) {
  Snapshot snapshot;
  if (folder.empty()) return snapshot;
  for (const char* name : kDatamallLists) {
    const std::filesystem::path file = folder / (std::string(name) + ".json");
    platform::FileBytes bytes = platform::readFileBytes(file, kMaxSnapshotBytes);
    nlohmann::json records =
        bytes ? nlohmann::json::parse(bytes.value().begin(), bytes.value().end(), nullptr, false)
              : nlohmann::json();
    // One test covers every failure: an unread file leaves a null value, bad JSON a discarded one,
    // and neither is an array.
    if (!records.is_array()) {
      std::cerr << "velombar-sim: no DataMall records in " << file << "; " << name
                << " answers 404\n";
      continue;
    }
    snapshot[name] = std::move(records);
  }
  return snapshot;
}

// "$skip" as DataMall takes it: a whole number of records from the start, 0 when absent.
std::optional<std::size_t> skipOf(const httplib::Request& req) {
  if (!req.has_param("$skip")) return 0;
  const std::string text = req.get_param_value("$skip");
  std::size_t skip = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), skip);
  // The end check refuses trailing characters, so "500x" gives nullopt, as do "-1" and an empty
  // value.
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return skip;
}

}  // namespace

void mountDatamallLists(httplib::Server& http, const std::filesystem::path& folder) {
  // The handlers share ownership, so the data outlives this call; being const, it can be read by
  // several requests at once without a lock.
  auto snapshot = std::make_shared<const Snapshot>(loadSnapshot(folder));
  for (const char* name : kDatamallLists) {
    const std::string path = std::string("/ltaodataservice/") + name;
    http.Get(path, [snapshot, name](const httplib::Request& req, httplib::Response& res) {
      auto records = snapshot->find(name);
      if (records == snapshot->end()) {
        res.status = 404;
        res.set_content(R"({"error": "the simulator was started without this dataset"})",
                        "application/json");
        return;
      }
      std::optional<std::size_t> skip = skipOf(req);
      if (!skip) {
        res.status = 400;
        res.set_content(R"({"error": "$skip takes a whole number of records"})",
                        "application/json");
        return;
      }
      nlohmann::json page = {{"odata.metadata", "http://" + req.get_header_value("Host") +
                                                    "/ltaodataservice/$metadata#" + name},
                             {"value", nlohmann::json::array()}};
      const nlohmann::json& all = records->second;
      // With 1200 records, a skip of 1000 gives the last 200, and a skip of 1200 or more gives an
      // empty "value" with a success status.
      for (std::size_t i = *skip; i < all.size() && i < *skip + kDatamallPageSize; ++i)
        page["value"].push_back(all[i]);
      res.set_content(page.dump(), "application/json");
    });
  }
}

}  // namespace sim
