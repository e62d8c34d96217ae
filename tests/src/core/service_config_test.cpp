/*
 * Tests the sealed configuration resource, from the text of its key to the requests built out of
 * it. Most tests seal a configuration in memory, change the bytes or the key text and open the
 * result, where a refusal must come back as an empty value with nothing printed. Another group
 * reads single entries from plain JSON, with no sealing. The last group goes through
 * ServiceConfig::load(), which takes the resource from the install folder and the key text from a
 * fake extension host, so its fixture sets up the runtime services first.
 */
#include "core/ServiceConfig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "com/quorvane/googleplay/AppExtension.h"
#include "platform/codec/zlib_stream.h"
#include "platform/crypto/sealed_box.h"
#include "platform/device/directories.h"
#include "platform/runtime/runtime.h"
#include "tests/support/fake_extension_host.h"
#include "tests/support/paths.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Built on the first call and then shared by reference. The inner json::array calls matter:
// nlohmann::json would read a plain brace list of two-string lists as an object, and the headers
// would lose their list form.
const nlohmann::json& sampleConfig() {
  static const nlohmann::json config = {
      {"DATA_MALL",
       {{"method", "GET"},
        {"baseUrl", "http://127.0.0.1:8080"},
        {"headers",
         nlohmann::json::array({nlohmann::json::array({"AccountKey", "test-account-key"}),
                                nlohmann::json::array({"accept", "application/json"})})}}},
      {"NOWCAST",
       {{"method", "GET"},
        {"url", "http://127.0.0.1:8080/nowcast"},
        {"headers", nlohmann::json::array()}}},
      {"GMAPS", "http://127.0.0.1:8080/staticmap?center="}};
  return config;
}

constexpr const char* kKeyText = "deployment-text-0123ABCD";

// Runs an open with stdout and stderr captured; fails the test when anything was printed.
std::optional<nlohmann::json> openQuietly(const Bytes& resource, const std::string& keyText) {
  // GoogleTest allows one capture per stream at a time, so both must be ended by the GetCaptured
  // calls below before this function can run again.
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  auto config = ServiceConfig::open(resource, keyText);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  return config;
}

// The material is the length of the text in two bytes, high byte first, then the text itself: ten
// characters give 0, 10 and the ten bytes. The length counts bytes and not characters, so x
// followed by an accented e, two characters, gives 3.
TEST(ServiceConfig, KeyMaterialIsTheWholeTextLengthPrefixed) {
  struct Case {
    std::string text;
    Bytes expected;
  };
  const Case cases[] = {
      {"0123456789", {0, 10, '0', '1', '2', '3', '4', '5', '6', '7', '8', '9'}},
      {"abc", {0, 3, 'a', 'b', 'c'}},
      {"", {0, 0}},
      {"x\xC3\xA9", {0, 3, 'x', 0xC3, 0xA9}},
  };
  for (const auto& c : cases) {
    auto material = ServiceConfig::keyMaterial(c.text);
    ASSERT_TRUE(material) << c.text;
    EXPECT_EQ(Bytes(material->data(), material->data() + material->size()), c.expected) << c.text;
  }
  // The byte 0xFF never occurs in UTF-8, and 70,000 is more than the 65,535 that two length bytes
  // can express. Both texts are refused, not shortened.
  EXPECT_FALSE(ServiceConfig::keyMaterial("bad \xFF text").has_value());
  EXPECT_FALSE(ServiceConfig::keyMaterial(std::string(70'000, 'k')).has_value());
}

// Every character of the text counts: two texts that share their last eight characters
// (once the whole key strength) open nothing of each other's.
TEST(ServiceConfig, TextsSharingTheirEndDoNotOpenEachOther) {
  auto sealed = ServiceConfig::seal(sampleConfig(), "aaaaaaaaaaaa-12345678");
  ASSERT_TRUE(sealed.ok()) << sealed.error;
  // The control: the bytes open with their own text, so the two refusals below come from the text
  // alone. The last one tries just the shared ending.
  EXPECT_TRUE(openQuietly(sealed.bytes, "aaaaaaaaaaaa-12345678"));
  EXPECT_FALSE(openQuietly(sealed.bytes, "bbbbbbbbbbbb-12345678"));
  EXPECT_FALSE(openQuietly(sealed.bytes, "12345678"));
}

// A folder or an oversized file in the place of the resource is simply no configuration.
TEST(ServiceConfig, AFolderOrAHugeFileIsNoConfiguration) {
  testing_support::TempDir dir;
  std::filesystem::create_directories(dir.path() / "app_data");
  EXPECT_FALSE(ServiceConfig::openFile(dir.path() / "app_data", kKeyText));
  { std::ofstream(dir.path() / "huge"); }
  std::filesystem::resize_file(dir.path() / "huge", 300u << 20);
  EXPECT_FALSE(ServiceConfig::openFile(dir.path() / "huge", kKeyText));
}

// A file of the old format is recognised as such, so the tools can say what to do.
TEST(ServiceConfig, OldFormatIsRefusedAndRecognised) {
  auto sealed = ServiceConfig::seal(sampleConfig(), kKeyText);
  ASSERT_TRUE(sealed.ok()) << sealed.error;
  EXPECT_FALSE(ServiceConfig::isOldFormat(sealed.bytes));
  Bytes old = sealed.bytes;
  // Setting byte 4 to 1, with the rest left as sealed, is enough for isOldFormat to recognise the
  // bytes. Open then refuses them even with the right key text.
  old[4] = 1;
  EXPECT_TRUE(ServiceConfig::isOldFormat(old));
  EXPECT_FALSE(openQuietly(old, kKeyText));
}

TEST(ServiceConfig, SealThenOpenRoundTripsTheThreeFields) {
  auto sealed = ServiceConfig::seal(sampleConfig(), kKeyText);
  ASSERT_TRUE(sealed.ok()) << sealed.error;
  auto config = openQuietly(sealed.bytes, kKeyText);
  ASSERT_TRUE(config.has_value());
  EXPECT_EQ((*config)["DATA_MALL"], sampleConfig()["DATA_MALL"]);
  EXPECT_EQ((*config)["NOWCAST"], sampleConfig()["NOWCAST"]);
  EXPECT_EQ((*config)["GMAPS"], "http://127.0.0.1:8080/staticmap?center=");
  std::string asText(sealed.bytes.begin(), sealed.bytes.end());
  EXPECT_EQ(asText.find("test-account-key"), std::string::npos);
}

TEST(ServiceConfig, TamperedTruncatedOrWronglyKeyedResourceGivesNothingAndSaysNothing) {
  auto sealed = ServiceConfig::seal(sampleConfig(), kKeyText);
  ASSERT_TRUE(sealed.ok());
  const Bytes& good = sealed.bytes;
  struct Case {
    const char* what;
    Bytes resource;
    std::string keyText;
  };
  std::vector<Case> cases;
  // Damage is tried at both ends, near the start and in the middle. The exclusive or with 0x20
  // changes the byte whatever its value, so no case is left undamaged.
  for (std::size_t at :
       {std::size_t{0}, std::size_t{4}, std::size_t{10}, good.size() / 2, good.size() - 1}) {
    Bytes flipped = good;
    flipped[at] ^= 0x20;
    cases.push_back({"flipped byte", flipped, kKeyText});
  }
  cases.push_back({"truncated by one", Bytes(good.begin(), good.end() - 1), kKeyText});
  cases.push_back({"only the header", Bytes(good.begin(), good.begin() + 20), kKeyText});
  cases.push_back({"empty", {}, kKeyText});
  cases.push_back({"wrong key text", good, "deployment-text-0123ABCE"});
  cases.push_back({"empty key text", good, ""});
  for (const auto& c : cases) EXPECT_FALSE(openQuietly(c.resource, c.keyText)) << c.what;
}

TEST(ServiceConfig, AuthenticPayloadThatIsNoConfigurationGivesNothing) {
  auto key = *ServiceConfig::keyMaterial(kKeyText);
  // Seals any text with the right key, so decryption succeeds and a refusal has to come from a
  // later step: inflating, parsing, or the check that the value is an object. The three refused
  // cases each get one step further than the one before.
  auto sealRaw = [&](const std::string& text, bool compress) {
    Bytes bytes(text.begin(), text.end());
    if (compress) bytes = platform::codec::deflateZlib(bytes);
    return platform::crypto::seal(bytes, key.bytes()).bytes;
  };
  EXPECT_FALSE(openQuietly(sealRaw("{\"GMAPS\":\"x\"}", false), kKeyText)) << "not zlib";
  EXPECT_FALSE(openQuietly(sealRaw("{\"GMAPS\":", true), kKeyText)) << "not JSON";
  EXPECT_FALSE(openQuietly(sealRaw("[1,2,3]", true), kKeyText)) << "not an object";
  EXPECT_TRUE(openQuietly(sealRaw("{\"GMAPS\":\"x\"}", true), kKeyText)) << "control";
}

// What the open leaves of the plaintext, the account key among it, once it has been parsed.
TEST(ServiceConfig, ThePlaintextIsWipedOnceParsed) {
  auto key = *ServiceConfig::keyMaterial(kKeyText);
  const std::string config =
      R"({"DATA_MALL": {"baseUrl": "http://127.0.0.1:1/", "headers": [["AccountKey", "k-5b8d3e6f"]]}})";
  struct Case {
    std::string what;
    std::string payload;
    bool opens;
  };
  // The second payload loses its last three characters, which leaves the JSON unclosed but the
  // account key still in it, so the wipe has to happen on the failing path too.
  const Case cases[] = {
      {"a configuration", config, true},
      {"not JSON", config.substr(0, config.size() - 3), false},
  };
  for (const auto& c : cases) {
    const Bytes payload(c.payload.begin(), c.payload.end());
    const auto sealed = platform::crypto::seal(platform::codec::deflateZlib(payload), key.bytes());
    std::size_t decryptedSize = 0, inflatedSize = 0;
    bool zeroed = false;
    // The third argument is called with the two plaintext buffers. The spans do not own that
    // memory, so sizes and contents are examined inside the callback and just the results are
    // kept.
    auto opened = ServiceConfig::open(
        sealed.bytes, kKeyText,
        [&](std::span<const std::uint8_t> decrypted, std::span<const std::uint8_t> inflated) {
          decryptedSize = decrypted.size();
          inflatedSize = inflated.size();
          auto zero = [](std::uint8_t b) { return b == 0; };
          zeroed = std::all_of(decrypted.begin(), decrypted.end(), zero) &&
                   std::all_of(inflated.begin(), inflated.end(), zero);
        });
    EXPECT_EQ(opened.has_value(), c.opens) << c.what;
    EXPECT_GT(decryptedSize, 0u) << c.what;
    // all_of is true for an empty range. The two size checks make sure that zeroed speaks of real
    // bytes, and they also fail when the callback was never called.
    EXPECT_EQ(inflatedSize, payload.size()) << c.what;
    EXPECT_TRUE(zeroed) << c.what;
  }
}

TEST(ServiceConfig, OpenFileReadsTheResourceAndMissingFileGivesNothing) {
  testing_support::TempDir dir;
  auto sealed = ServiceConfig::seal(sampleConfig(), kKeyText);
  auto path = dir.path() / "app_data";
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before openFile reads it.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(sealed.bytes.data()),
             static_cast<std::streamsize>(sealed.bytes.size()));
  EXPECT_EQ(ServiceConfig::openFile(path, kKeyText), sampleConfig());
  EXPECT_FALSE(ServiceConfig::openFile(dir.path() / "missing", kKeyText).has_value());
}

TEST(ServiceConfig, SealRefusesWhatCannotBeAConfiguration) {
  EXPECT_FALSE(ServiceConfig::seal(nlohmann::json::array(), kKeyText).ok());
  EXPECT_FALSE(ServiceConfig::seal(sampleConfig(), "bad \xFF").ok());
}

TEST(ServiceConfigEntries, RequestsAndPrefixInTheFormsTheirClientsUse) {
  auto dataMall = ServiceConfig::dataMallRequest(sampleConfig());
  ASSERT_TRUE(dataMall.has_value());
  EXPECT_EQ(dataMall->method(), "GET");
  EXPECT_EQ(dataMall->url(), "http://127.0.0.1:8080");
  EXPECT_EQ(dataMall->headers(), (platform::HttpHeaders{{"AccountKey", "test-account-key"},
                                                        {"accept", "application/json"}}));
  auto nowcast = ServiceConfig::nowcastRequest(sampleConfig());
  ASSERT_TRUE(nowcast.has_value());
  EXPECT_EQ(nowcast->url(), "http://127.0.0.1:8080/nowcast");
  EXPECT_TRUE(nowcast->headers().empty());
  EXPECT_EQ(ServiceConfig::staticMapPrefix(sampleConfig()),
            "http://127.0.0.1:8080/staticmap?center=");

  // Headers may also be {"name", "value"} objects; the method defaults to GET.
  auto objects = ServiceConfig::requestFrom(
      nlohmann::json::parse(R"({"url":"http://h/x","headers":[{"name":"a","value":"b"}]})"), "url");
  ASSERT_TRUE(objects.has_value());
  EXPECT_EQ(objects->method(), "GET");
  EXPECT_EQ(objects->headers(), (platform::HttpHeaders{{"a", "b"}}));
}

TEST(ServiceConfigEntries, MalformedEntriesGiveNothing) {
  // The entries break one rule after another: container type, address missing, empty or of another
  // scheme, method empty or with a space, and the shape of the headers. The last value holds a
  // line break, which in HTTP would start another header.
  const char* entries[] = {
      R"([])",
      R"({})",
      R"({"url": ""})",
      R"({"url": "ftp://h"})",
      R"({"url": "http://h", "method": ""})",
      R"({"url": "http://h", "method": "G T"})",
      R"({"url": "http://h", "headers": {"a": "b"}})",
      R"({"url": "http://h", "headers": [["a"]]})",
      R"({"url": "http://h", "headers": [["a", 1]]})",
      R"({"url": "http://h", "headers": [["a", "b\r\nX: y"]]})",
  };
  for (const char* entry : entries)
    EXPECT_FALSE(ServiceConfig::requestFrom(nlohmann::json::parse(entry), "url")) << entry;
  EXPECT_FALSE(ServiceConfig::dataMallRequest(nlohmann::json::object()));
  EXPECT_FALSE(ServiceConfig::nowcastRequest(nlohmann::json::array()));
  EXPECT_FALSE(ServiceConfig::staticMapPrefix(nlohmann::json{{"GMAPS", 5}}));
}

// Gives load() an install folder of its own and a fake extension host. AppExtension is reset
// before and after each test, so nothing it holds passes from one test to the next.
class ServiceConfigLoad : public testing::Test {
protected:
  ServiceConfigLoad()
      : directories_(dir_.path() / "install", dir_.path() / "storage"), scope_(services()) {
    std::filesystem::create_directories(directories_.installDir());
    AppExtension::resetForTesting();
  }
  ~ServiceConfigLoad() override { AppExtension::resetForTesting(); }
  platform::Services services() {
    platform::Services s;
    s.directories = &directories_;
    s.extension = &host_;
    return s;
  }
  void install(const Bytes& bytes) {
    std::ofstream(directories_.installDir() / "app_data", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }

  // Declaration order is construction order. services() hands scope_ the addresses of directories_
  // and host_, so both must stand before it and outlive it, and directories_ in turn needs the
  // path of dir_.
  testing_support::TempDir dir_;
  platform::Directories directories_;
  testing_support::FakeExtensionHost host_;
  platform::RuntimeScope scope_;
};

TEST_F(ServiceConfigLoad, OpensTheInstalledResourceWithTheExtensionsText) {
  install(ServiceConfig::seal(sampleConfig(), kKeyText).bytes);
  host_.answers["getAppData"] = kKeyText;
  EXPECT_EQ(ServiceConfig::load(), sampleConfig());
  EXPECT_EQ(host_.count("getAppData"), 1);
}

TEST_F(ServiceConfigLoad, WrongTextMissingResourceOrFailingCallGiveNothing) {
  // The right text is in place from the start, so the missing file is the one reason for the first
  // refusal.
  host_.answers["getAppData"] = kKeyText;
  EXPECT_FALSE(ServiceConfig::load()) << "no resource installed";
  install(ServiceConfig::seal(sampleConfig(), kKeyText).bytes);
  host_.answers["getAppData"] = "another text entirely";
  EXPECT_FALSE(ServiceConfig::load());
  host_.failing = {"getAppData"};
  EXPECT_FALSE(ServiceConfig::load());
}

}  // namespace
