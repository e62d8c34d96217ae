#pragma once
// The service configuration `VELOMBAR`: how the web clients reach their services. It ships
// as the sealed resource `app_data` (zlib-compressed JSON, sealed with AES-256-GCM); the key
// is derived at run time by HKDF from the whole of the extension's "getAppData" text,
// written length-prefixed, and is stored nowhere. Every failure gives no configuration and
// no message, so nothing about the key or the contents can leak through a log; the one
// exception is a file of the old format, which the app names as such on stderr.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/crypto/sealed_box.h"
#include "platform/device/secret_text.h"
#include "platform/net/http_request.h"

class ServiceConfig {
public:
  // The name of the resource in the install directory.
  static constexpr std::string_view kResourceName = "app_data";
  // Far above any configuration; a larger file is not read.
  static constexpr std::size_t kMaxResourceBytes = std::size_t{1} << 20;

  // Whether a resource was sealed in the old format, which is refused.
  static bool isOldFormat(std::span<const std::uint8_t> resource);

  // The whole text as a 2-byte big-endian length and its UTF-8 bytes; nullopt when the text
  // is not UTF-8 or longer than 65,535 bytes.
  static std::optional<platform::SecretBytes> keyMaterial(std::string_view appDataText);

  // The sealed resource for a configuration object; the error says what went wrong without
  // repeating the key text or the configuration.
  static platform::crypto::SealResult seal(const nlohmann::json& config,
                                           std::string_view appDataText);

  // The configuration object, or nullopt on any failure: wrong key, tampered or truncated
  // bytes, not zlib, not JSON, not an object. The plaintext (compressed and inflated) is
  // wiped once parsed; the parsed object is the copy of the configuration the caller keeps.
  static std::optional<nlohmann::json> open(std::span<const std::uint8_t> resource,
                                            std::string_view appDataText);
  // The same, showing `inspect` what is left of the plaintext once the configuration is
  // parsed: the decrypted bytes and the inflated text, while both are still allocated.
  using PlaintextProbe = std::function<void(std::span<const std::uint8_t> decrypted,
                                            std::span<const std::uint8_t> inflated)>;
  static std::optional<nlohmann::json> open(std::span<const std::uint8_t> resource,
                                            std::string_view appDataText,
                                            const PlaintextProbe& inspect);
  // The configuration the app runs with: `app_data` of the runtime's install directory,
  // opened with the extension's "getAppData" text; nullopt without either.
  static std::optional<nlohmann::json> load();
  // The app's configuration as start-up decoded it (the app names it Application::VELOMBAR);
  // absent when it could not be decoded. The clients read it here, below the app shell.
  static std::optional<nlohmann::json>& current();

  // The configuration's entries in the forms their clients use; nullopt when the entry is
  // missing or malformed. A request entry is {"method", "url" or "baseUrl", "headers"},
  // headers as [name, value] pairs (or {"name", "value"} objects); the method defaults to GET.
  // DATA_MALL's request is addressed at its baseUrl, which its client extends per query.
  static std::optional<platform::HttpRequest> dataMallRequest(const nlohmann::json& config);
  static std::optional<platform::HttpRequest> nowcastRequest(const nlohmann::json& config);
  static std::optional<std::string> staticMapPrefix(const nlohmann::json& config);
  // An optional base address (the web map's maps script and web server): an http or https
  // address without spaces, quotes, angle brackets or backslashes, its trailing "/" dropped;
  // nullopt when the field is missing or is no such address.
  static std::optional<std::string> baseAddress(const nlohmann::json& config, std::string_view key);
  // Any request entry, its address taken from addressKey.
  static std::optional<platform::HttpRequest> requestFrom(const nlohmann::json& entry,
                                                          std::string_view addressKey);

  static std::optional<nlohmann::json> openFile(const std::filesystem::path& resource,
                                                std::string_view appDataText);
};
