// Runs the built seal-config program the way a deployer does.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "core/ServiceConfig.h"
#include "tests/support/files.h"
#include "tests/support/paths.h"

namespace {

namespace fs = std::filesystem;

// Stands in the sealed config as a header value; expectNoSecret and the ciphertext check search
// for it, so it must stay distinctive.
constexpr const char* kSecretKey = "SECRET-ACCOUNT-KEY-42";
// Has to pass the tool's strength estimate, or every sealing run fails. expectNoSecret searches
// for a fragment of it, so the two change together.
constexpr const char* kKeyText = "text-for-the-extension-K3yT3xt!";

// The temporary stream closes at the end of the statement, so the file is complete before the tool
// is started.
void writeText(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The header pairs are built with explicit json::array calls because nlohmann::json turns a braced
// list of string-led pairs into an object, and the headers must stay a list of pairs.
std::string configText() {
  return nlohmann::json{
      {"DATA_MALL",
       {{"method", "GET"},
        {"baseUrl", "http://127.0.0.1:9"},
        {"headers",
         nlohmann::json::array({nlohmann::json::array({"AccountKey", kSecretKey}),
                                nlohmann::json::array({"accept", "application/json"})})}}},
      {"NOWCAST", {{"method", "GET"}, {"url", "http://127.0.0.1:9/n"}}},
      {"GMAPS", "http://127.0.0.1:9/staticmap?center="}}
      .dump(2);
}

struct ToolRun {
  // Stays negative unless a normal exit is seen, so a check for 0 or 1 cannot pass by default.
  int status = -1;
  std::string out, err;
};

class SealConfigTool : public testing::Test {
protected:
  // Runs the tool with the key text in the environment (or not) and its output captured.
  ToolRun run(const std::string& args, const char* envKeyText = kKeyText,
              const std::string& stdinFile = "") {
    // The child inherits this process's environment, so the variable is set before the launch; a
    // null text removes it, keeping out a value from the developer's own shell.
    if (envKeyText)
      ::setenv("VELOMBAR_APP_DATA_TEXT", envKeyText, 1);
    else
      ::unsetenv("VELOMBAR_APP_DATA_TEXT");
    auto tool = testing_support::buildDir() / "tools" / "seal-config" / "seal-config";
    // Relative names in args resolve inside the temporary folder, where out.txt and err.txt land
    // too. Without an input file, standard input is empty, so a tool that reads it ends instead of
    // waiting.
    std::string command = "cd '" + dir_.path().string() + "' && '" + tool.string() + "' " + args +
                          (stdinFile.empty() ? " </dev/null" : " <'" + stdinFile + "'") +
                          " >out.txt 2>err.txt";
    ToolRun r;
    int raw = std::system(command.c_str());
    // std::system returns a wait status, not an exit code: on Linux an exit with 1 arrives as 256
    // and is unpacked here.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = testing_support::readText(dir_.path() / "out.txt");
    r.err = testing_support::readText(dir_.path() / "err.txt");
    ::unsetenv("VELOMBAR_APP_DATA_TEXT");
    return r;
  }

  void expectNoSecret(const ToolRun& r) {
    for (const std::string& text : {r.out, r.err}) {
      EXPECT_EQ(text.find(kSecretKey), std::string::npos) << text;
      // A fragment is enough to catch a message that quotes only part of the key text.
      EXPECT_EQ(text.find("K3yT3xt"), std::string::npos) << text;
    }
  }

  fs::path path(const char* name) const { return dir_.path() / name; }

  testing_support::TempDir dir_;
};

TEST_F(SealConfigTool, SealsAFileWithTheKeyTextFromTheEnvironment) {
  writeText(path("config.json"), configText());
  ToolRun r = run("config.json -o app_data");
  ASSERT_EQ(r.status, 0) << r.err;
  expectNoSecret(r);
  auto opened = ServiceConfig::openFile(path("app_data"), kKeyText);
  ASSERT_TRUE(opened.has_value());
  // Compared as parsed JSON, so the tool may change spacing but not content.
  EXPECT_EQ(*opened, nlohmann::json::parse(configText()));
  EXPECT_EQ(testing_support::readText(path("app_data")).find(kSecretKey), std::string::npos);
  EXPECT_EQ(testing_support::fileNames(dir_.path()),
            (std::vector<std::string>{"app_data", "config.json", "err.txt", "out.txt"}))
      << "no temporary file left beside it";
}

TEST_F(SealConfigTool, ReadsStandardInputAndTakesTheKeyTextOption) {
  writeText(path("config.json"), configText());
  // The variable is unset, so the option is the only source of the key text, and the config
  // arrives through standard input.
  ToolRun r = run("--key-text 'other-text-Z9y8x7w6-and-some-more' --out sealed.bin -", nullptr,
                  path("config.json").string());
  ASSERT_EQ(r.status, 0) << r.err;
  expectNoSecret(r);
  EXPECT_TRUE(
      ServiceConfig::openFile(path("sealed.bin"), "other-text-Z9y8x7w6-and-some-more").has_value());
  // Shows that the option's text did the sealing, not the usual one.
  EXPECT_FALSE(ServiceConfig::openFile(path("sealed.bin"), kKeyText).has_value());
}

TEST_F(SealConfigTool, AWeakDataTextIsRefusedWithItsEstimate) {
  writeText(path("config.json"), configText());
  for (const char* weak : {"t", "hunter2", "other-text-Z9y8x7w6"}) {
    ToolRun r = run("config.json -o app_data", weak);
    EXPECT_EQ(r.status, 1) << weak;
    EXPECT_NE(r.err.find("the data text is too weak to seal with: about "), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("at least 128 needed"), std::string::npos) << r.err;
    // The one-letter text occurs in the message's own words, so searching for it would prove
    // nothing.
    if (std::string(weak).size() > 3) {
      EXPECT_EQ(r.err.find(weak), std::string::npos) << "never quoted: " << r.err;
    }
    EXPECT_FALSE(fs::exists(path("app_data")));
  }
  // Length times log2 of the classes used: 24 hexadecimal digits give 124 bits, 25 give 129;
  // the demo's 64 give 331.
  const std::string hex = "3f9a0c1de2b4a6c8e0f1a2b3c4d5e6f708192a3b4c5d6e7f8091a2b3c4d5e6f7";
  // Lower-case letters and digits count as 36 characters, about 5.17 bits each, so 24 of them stay
  // under 128 although one more passes.
  EXPECT_EQ(run("config.json -o app_data", hex.substr(0, 24).c_str()).status, 1);
  for (std::size_t length : {25u, 64u}) {
    ToolRun r = run("config.json -o app_data", hex.substr(0, length).c_str());
    EXPECT_EQ(r.status, 0) << length << ": " << r.err;
    EXPECT_TRUE(ServiceConfig::openFile(path("app_data"), hex.substr(0, length)).has_value());
    // Removed so the next length starts without an output file.
    fs::remove(path("app_data"));
  }
}

TEST_F(SealConfigTool, VerifyNamesTheFieldsButNoValues) {
  writeText(path("config.json"), configText());
  // Without -o the output is app_data in the working folder, which the verify runs then read.
  ASSERT_EQ(run("config.json").status, 0);
  ToolRun ok = run("--verify app_data");
  EXPECT_EQ(ok.status, 0) << ok.err;
  // The names come in alphabetical order, not in configText's order.
  EXPECT_NE(ok.out.find("DATA_MALL, GMAPS, NOWCAST"), std::string::npos) << ok.out;
  expectNoSecret(ok);
  ToolRun wrong = run("--verify app_data", "another text");
  EXPECT_NE(wrong.status, 0);
  // With the wrong text not even the field names may be printed.
  EXPECT_EQ(wrong.out, "");
  expectNoSecret(wrong);
}

TEST_F(SealConfigTool, RefusesBadInputWithoutQuotingIt) {
  struct Case {
    const char* what;
    std::string input;
    const char* envKeyText;
    const char* expectedMessage;
  };
  std::string broken = configText();
  // The added quote closes the string after three characters, so parsing fails on the rest of the
  // key.
  broken.insert(broken.find(kSecretKey) + 3, "\"");  // a syntax error inside the key
  const Case cases[] = {
      {"no key text", configText(), nullptr, "no key text"},
      {"broken JSON", broken, kKeyText, "not valid JSON"},
      {"no GMAPS", R"({"DATA_MALL":{"baseUrl":"x"},"NOWCAST":{"url":"y"}})", kKeyText,
       "GMAPS must be"},
      {"headers not pairs",
       R"({"DATA_MALL":{"baseUrl":"x","headers":[["AccountKey"]]},"NOWCAST":{"url":"y"},"GMAPS":"z"})",
       kKeyText, "DATA_MALL.headers[0]"},
      {"not an object", "[]", kKeyText, "must be a JSON object"},
  };
  for (const auto& c : cases) {
    writeText(path("config.json"), c.input);
    // No output is named, so the default app_data is the file that must not appear.
    ToolRun r = run("config.json", c.envKeyText);
    EXPECT_NE(r.status, 0) << c.what;
    EXPECT_NE(r.err.find(c.expectedMessage), std::string::npos) << c.what << ": " << r.err;
    EXPECT_FALSE(fs::exists(path("app_data"))) << c.what;
    expectNoSecret(r);
  }
  // A misspelt option carries part of the key text, so an error that echoed the whole argument
  // would be caught.
  ToolRun unknown = run("--key-txt=K3yT3xt config.json");
  EXPECT_NE(unknown.status, 0);
  expectNoSecret(unknown);
}

}  // namespace
