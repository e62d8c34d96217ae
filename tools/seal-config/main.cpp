// seal-config: JSON service configuration in, sealed `app_data` resource out. Nothing it
// prints ever holds the key text or a value of the configuration.

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/ServiceConfig.h"
#include "platform/device/atomic_file.h"
#include "platform/device/secret_environment.h"
#include "platform/device/whole_file.h"
#include "tools/seal-config/config_check.h"
#include "tools/seal-config/key_strength.h"
#include "tools/seal-config/options.h"

namespace {

// Returns the exit status, so callers can report and leave in one statement.
int fail(const std::string& message) {
  std::cerr << "seal-config: " << message << "\n";
  return 1;
}

// Only a file can give nullopt. Empty standard input gives an empty text, which the JSON parser
// then refuses.
std::optional<std::string> readInput(const std::string& input) {
  if (input == "-") {
    return std::string((std::istreambuf_iterator<char>(std::cin)),
                       std::istreambuf_iterator<char>());
  }
  auto text = platform::readFileText(input, ServiceConfig::kMaxResourceBytes);
  if (!text) return std::nullopt;
  return std::move(*text);
}

int verify(const std::string& file, std::string_view keyText) {
  if (auto bytes = platform::readFileBytes(file, ServiceConfig::kMaxResourceBytes);
      bytes && ServiceConfig::isOldFormat(*bytes))
    return fail(file + " is " + std::string(platform::crypto::kOldFormatMessage));
  auto config = ServiceConfig::openFile(file, keyText);
  if (!config)
    return fail(file + " does not open with this key text (wrong key text, or the file was " +
                "changed or cut short)");
  std::string fields;
  for (const auto& [name, value] : config->items()) fields += (fields.empty() ? "" : ", ") + name;
  std::cout << file << " opens; fields: " << (fields.empty() ? "(none)" : fields) << "\n";
  auto problems = seal_config::checkConfig(*config);
  for (const auto& problem : problems) std::cerr << "seal-config: " << problem << "\n";
  return problems.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  auto parsed = seal_config::parseOptions(arguments);
  for (auto& argument : arguments) platform::wipe(argument);
  if (!parsed.error.empty()) return fail(parsed.error);
  auto& options = parsed.options;
  if (options.help) {
    std::cout << seal_config::kUsage;
    return 0;
  }
  if (options.version) {
    std::cout << "seal-config " << VELOMBAR_VERSION << '\n';
    return 0;
  }

  // One copy of the key text is kept; the parsed option's is wiped at once.
  platform::forbidCoreDumps();
  platform::SecretText keyText;
  if (options.keyText) {
    keyText = platform::SecretText(*options.keyText);
    platform::wipe(*options.keyText);
  } else if (auto taken = platform::takeSecretVariable(seal_config::kKeyTextVariable)) {
    keyText = std::move(*taken);
  }
  if (keyText.empty())
    return fail(std::string("no key text: set ") + seal_config::kKeyTextVariable +
                " or pass --key-text");

  if (options.verify) return verify(*options.verify, keyText.view());

  // Only when sealing: a resource sealed earlier under a weaker text can still be verified.
  if (const double bits = seal_config::estimatedStrengthBits(keyText.view());
      bits < seal_config::kMinStrengthBits) {
    return fail("the data text is too weak to seal with: about " +
                std::to_string(static_cast<int>(bits)) + " bits, at least " +
                std::to_string(static_cast<int>(seal_config::kMinStrengthBits)) +
                " needed (for one, 32 random hexadecimal digits give 165)");
  }

  auto text = readInput(options.input);
  if (!text) return fail("cannot read " + options.input + ": " + std::strerror(errno));
  nlohmann::json config;
  try {
    config = nlohmann::json::parse(*text);
  } catch (const nlohmann::json::parse_error& e) {
    // The parser's own message quotes the text around the fault, which may be a key.
    return fail("the input is not valid JSON (near byte " + std::to_string(e.byte) + ")");
  }
  auto problems = seal_config::checkConfig(config);
  if (!problems.empty()) {
    for (const auto& problem : problems) std::cerr << "seal-config: " << problem << "\n";
    return 1;
  }

  auto sealed = ServiceConfig::seal(config, keyText.view());
  if (!sealed.ok()) return fail(sealed.error);
  // Verify before writing: what is shipped must open with the same key text.
  if (ServiceConfig::open(sealed.bytes, keyText.view()) != config)
    return fail("the sealed resource did not open again; nothing written");
  // Written beside the target and renamed: a failed run never leaves half a resource.
  if (const platform::FileStatus written =
          platform::writeFileAtomically(options.output, sealed.bytes);
      !written)
    return fail(written.error);
  std::cerr << "seal-config: wrote " << options.output << " (" << sealed.bytes.size()
            << " bytes)\n";
  return 0;
}
