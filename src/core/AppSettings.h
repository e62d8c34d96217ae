#pragma once
// The rider's settings `appData`: a map of flags, absent flags reading as false. Stored in
// the local store "app" under the entry "app" as a zlib stream (RFC 1950) of the JSON text
// written with a 2-byte big-endian length before its UTF-8 bytes, so the text is at most
// 65,535 bytes. An entry stored uncompressed is still read; anything unreadable gives the
// empty map. Nothing is ever reported: settings failures leave defaults.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

class AppSettings {
public:
  static constexpr const char* STORE_NAME = "app";
  static constexpr const char* ENTRY_NAME = "app";

  // Keeps local stores out of backups, reads the settings (the empty map when there are
  // none or they cannot be read) and writes the store back. Without an argument the
  // runtime's storage directory is used; without one of those, the empty map.
  // A stored file that could not be read is set aside by the store, never written over;
  // `setAside` (when given) then receives where it went.
  static nlohmann::json load(std::filesystem::path* setAside = nullptr);
  static nlohmann::json load(const std::filesystem::path& storageDir,
                             std::filesystem::path* setAside = nullptr);

  // Stores the settings and flushes the store; false (the stored settings unchanged) when
  // they cannot be written: not serialisable, longer than 65,535 bytes, or the flush failed.
  static bool save(const nlohmann::json& appData);
  static bool save(const std::filesystem::path& storageDir, const nlohmann::json& appData);

  // The stored form and back.
  static std::optional<std::vector<std::uint8_t>> encode(const nlohmann::json& appData);
  static std::optional<nlohmann::json> decode(std::span<const std::uint8_t> stored);

  // A flag's value: true only when present and true.
  static bool flag(const nlohmann::json& appData, std::string_view name);
  // Sets a flag to the opposite of its value, so toggling twice stores false, not nothing.
  static void toggle(nlohmann::json& appData, std::string_view name);
};
