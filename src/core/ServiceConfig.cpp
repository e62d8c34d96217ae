/*
 * Turns a JSON configuration into a sealed resource and back, and builds the web clients' requests
 * and addresses from its entries. Sealing dumps, compresses and encrypts; opening decrypts,
 * inflates and parses, with both directions deriving the key material from the same text. `load`
 * finds the resource and key text through the runtime and the extension, then hands them to
 * `open`. Plaintext buffers are wiped along the way, and a malformed entry gives no value instead
 * of a partly filled one.
 */
#include "core/ServiceConfig.h"

#include <cstdio>

#include "com/quorvane/googleplay/AppExtension.h"
#include "platform/codec/length_prefixed.h"
#include "platform/codec/zlib_stream.h"
#include "platform/device/directories.h"
#include "platform/device/whole_file.h"
#include "platform/runtime/runtime.h"

namespace {

// The largest configuration accepted once inflated: it holds three short entries.
constexpr std::size_t kMaxConfigBytes = 1u << 20;

}  // namespace

std::optional<platform::SecretBytes> ServiceConfig::keyMaterial(std::string_view appDataText) {
  // The whole text counts: HKDF spreads all of its strength over the key.
  if (!platform::codec::isValidUtf8(appDataText)) return std::nullopt;
  // The length has to fit the two bytes written below; a longer text would lose its high bits and
  // carry a wrong prefix.
  if (appDataText.size() > platform::codec::kMaxPrefixedLength) return std::nullopt;
  // Written here rather than by writeLengthPrefixed, so that no unwiped copy is made.
  platform::SecretBytes material;
  auto& bytes = material.bytes();
  // Room for the prefix and the text is taken once, so the buffer doesn't move while the key text
  // is being added.
  bytes.reserve(appDataText.size() + 2);
  // High byte first: a text of 300 bytes starts with 0x01, 0x2C, since 1 * 256 + 44 = 300.
  bytes.push_back(static_cast<std::uint8_t>(appDataText.size() >> 8));
  bytes.push_back(static_cast<std::uint8_t>(appDataText.size() & 0xFF));
  bytes.insert(bytes.end(), appDataText.begin(), appDataText.end());
  return material;
}

platform::crypto::SealResult ServiceConfig::seal(const nlohmann::json& config,
                                                 std::string_view appDataText) {
  if (!config.is_object()) return {{}, "the configuration is not a JSON object"};
  auto key = keyMaterial(appDataText);
  if (!key) return {{}, "the key text is not valid UTF-8"};
  std::string text;
  // `dump` throws when a string in the configuration is not valid UTF-8; catching it here turns
  // that into an ordinary error result.
  try {
    text = config.dump();
  } catch (const nlohmann::json::exception&) {
    return {{}, "the configuration holds text that is not valid UTF-8"};
  }
  // Compression has to come before sealing, because encrypted bytes no longer compress. The JSON
  // text and the packed bytes are each wiped as soon as the next step has used them.
  auto packed = platform::codec::deflateZlib(
      {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
  platform::wipe(text);
  auto sealed = platform::crypto::seal(packed, key->bytes());
  platform::wipe(packed);
  return sealed;
}

// Recognises the old format by the error that opening reports, so no real key is needed. Any other
// result, a different error included, gives false.
bool ServiceConfig::isOldFormat(std::span<const std::uint8_t> resource) {
  return platform::crypto::open(resource, {}).error == platform::crypto::kOldFormatMessage;
}

std::optional<nlohmann::json> ServiceConfig::open(std::span<const std::uint8_t> resource,
                                                  std::string_view appDataText) {
  return open(resource, appDataText, nullptr);
}

std::optional<nlohmann::json> ServiceConfig::open(std::span<const std::uint8_t> resource,
                                                  std::string_view appDataText,
                                                  const PlaintextProbe& inspect) {
  auto key = keyMaterial(appDataText);
  if (!key) return std::nullopt;
  auto opened = platform::crypto::open(resource, key->bytes());
  if (!opened.ok()) return std::nullopt;
  // The inflated text grows in a buffer that wipes every block it lets go of.
  platform::SecretBytes text;
  // The output limit of 1,048,576 bytes keeps a small resource from inflating without bound.
  // Pieces are appended as they arrive, and the text is parsed only if the whole stream inflated.
  const bool inflated = platform::codec::inflateZlibInto(
      opened.bytes, kMaxConfigBytes, [&text](std::span<const std::uint8_t> piece) {
        text.bytes().insert(text.bytes().end(), piece.begin(), piece.end());
      });
  std::optional<nlohmann::json> config;
  if (inflated) {
    // With exceptions turned off, bad JSON comes back as a discarded value; an array or a bare
    // number parses but is refused by the object check.
    auto parsed = nlohmann::json::parse(text.data(), text.data() + text.size(), nullptr, false);
    if (!parsed.is_discarded() && parsed.is_object()) config = std::move(parsed);
  }
  // The parsed object is the copy kept: the plaintext goes now, whatever the outcome.
  platform::wipeBytes(opened.bytes.data(), opened.bytes.size());
  platform::wipeBytes(text.bytes().data(), text.size());
  // Runs after both wipes and before the buffers are freed, so the spans are valid only during the
  // call. It also runs when inflating or parsing failed, but not when the key or decryption did.
  if (inspect) inspect(opened.bytes, text.bytes());
  return config;
}

std::optional<nlohmann::json> ServiceConfig::openFile(const std::filesystem::path& resource,
                                                      std::string_view appDataText) {
  auto bytes = platform::readFileBytes(resource, kMaxResourceBytes);
  if (!bytes) return std::nullopt;
  return open(*bytes, appDataText);
}

// Returned by reference so that start-up can assign the configuration through it. `load` doesn't
// fill it, and until something is assigned it stays empty.
std::optional<nlohmann::json>& ServiceConfig::current() {
  static std::optional<nlohmann::json> config;
  return config;
}

// The runtime is checked first because the install directory is reached through it. The old format
// is tested before `open`, whose empty result couldn't tell it from a wrong key.
std::optional<nlohmann::json> ServiceConfig::load() {
  if (!platform::Runtime::installed() || platform::Runtime::current().directories == nullptr)
    return std::nullopt;
  auto resource = platform::Runtime::directories().installDir() / kResourceName;
  const platform::SecretText appDataText = AppExtension::getInstance().getAppData();
  auto bytes = platform::readFileBytes(resource, kMaxResourceBytes);
  if (!bytes) return std::nullopt;
  if (isOldFormat(*bytes)) {
    // Says what to do, and nothing about the contents or the key.
    std::fprintf(stderr, "velombar: %s is %s\n", std::string(kResourceName).c_str(),
                 std::string(platform::crypto::kOldFormatMessage).c_str());
    return std::nullopt;
  }
  return open(*bytes, appDataText.view());
}

// One bad part refuses the whole entry: an empty or non-string method, a missing address, or a
// single malformed header. Absent headers are fine, and an absent method leaves the request's
// default in place.
std::optional<platform::HttpRequest> ServiceConfig::requestFrom(const nlohmann::json& entry,
                                                                std::string_view addressKey) {
  if (!entry.is_object()) return std::nullopt;
  platform::HttpRequest request;
  if (auto method = entry.find("method"); method != entry.end()) {
    if (!method->is_string() || method->get_ref<const std::string&>().empty()) return std::nullopt;
    request.setMethod(method->get<std::string>());
  }
  auto address = entry.find(addressKey);
  if (address == entry.end() || !address->is_string() ||
      address->get_ref<const std::string&>().empty())
    return std::nullopt;
  request.setUrl(address->get<std::string>());
  if (auto headers = entry.find("headers"); headers != entry.end()) {
    if (!headers->is_array()) return std::nullopt;
    for (const auto& header : *headers) {
      if (header.is_array() && header.size() == 2 && header[0].is_string() &&
          header[1].is_string()) {
        request.addHeader(header[0].get<std::string>(), header[1].get<std::string>());
      } else if (header.is_object() && header.contains("name") && header.contains("value") &&
                 header["name"].is_string() && header["value"].is_string()) {
        request.addHeader(header["name"].get<std::string>(), header["value"].get<std::string>());
      } else {
        return std::nullopt;
      }
    }
  }
  // The fields can each have the right JSON type and still not form a usable request, so the
  // request's own check has the last word.
  if (request.problem()) return std::nullopt;
  return request;
}

std::optional<platform::HttpRequest> ServiceConfig::dataMallRequest(const nlohmann::json& config) {
  if (!config.is_object() || !config.contains("DATA_MALL")) return std::nullopt;
  return requestFrom(config["DATA_MALL"], "baseUrl");
}

std::optional<platform::HttpRequest> ServiceConfig::nowcastRequest(const nlohmann::json& config) {
  if (!config.is_object() || !config.contains("NOWCAST")) return std::nullopt;
  return requestFrom(config["NOWCAST"], "url");
}

std::optional<std::string> ServiceConfig::baseAddress(const nlohmann::json& config,
                                                      std::string_view key) {
  if (!config.is_object()) return std::nullopt;
  const auto field = config.find(key);
  if (field == config.end() || !field->is_string()) return std::nullopt;
  std::string address = field->get<std::string>();
  while (address.ends_with('/')) address.pop_back();
  const std::string_view scheme = address.starts_with("https://") ? "https://" : "http://";
  if (!address.starts_with(scheme) || address.size() == scheme.size()) return std::nullopt;
  for (const char c : address) {
    // Where `char` is signed, bytes from 0x80 up would be negative and count as control
    // characters; as unsigned values they pass.
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7F || c == '"' || c == '\'' || c == '<' || c == '>' || c == '\\' ||
        c == '`')
      return std::nullopt;
  }
  return address;
}

// Unlike `baseAddress`, this returns the text exactly as configured, with no check of its scheme
// or characters and any trailing slash kept.
std::optional<std::string> ServiceConfig::staticMapPrefix(const nlohmann::json& config) {
  if (!config.is_object()) return std::nullopt;
  auto gmaps = config.find("GMAPS");
  if (gmaps == config.end() || !gmaps->is_string() || gmaps->get_ref<const std::string&>().empty())
    return std::nullopt;
  return gmaps->get<std::string>();
}
