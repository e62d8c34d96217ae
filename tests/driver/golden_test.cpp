// The golden-file helper: the diff it shows, the actual file it leaves, the refresh.
#include "tests/support/golden.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "tests/support/paths.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

// Binary mode keeps newline bytes as they stand in the file, so exact comparisons hold on every
// platform. A file that cannot be opened reads as an empty string.
std::string readText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Sets VELOMBAR_REFRESH_GOLDEN (or clears it, for nullptr) for one scope, then puts back what
// was there: these tests also run under a refresh of the real goldens.
class RefreshGuard {
public:
  explicit RefreshGuard(const char* value = "1") {
    // The old value is copied into a string before the environment changes, because the pointer
    // from getenv may not stay valid after setenv or unsetenv.
    if (const char* old = std::getenv(kName)) old_ = old;
    if (value)
      setenv(kName, value, 1);
    else
      unsetenv(kName);
  }
  ~RefreshGuard() {
    // A variable that was set to an empty text is put back as empty; only one that was absent is
    // removed again.
    if (old_)
      setenv(kName, old_->c_str(), 1);
    else
      unsetenv(kName);
  }
  // A copy would put the old value back a second time, possibly in the middle of another guard's
  // scope.
  RefreshGuard(const RefreshGuard&) = delete;
  RefreshGuard& operator=(const RefreshGuard&) = delete;

private:
  static constexpr const char* kName = "VELOMBAR_REFRESH_GOLDEN";
  // Holds nothing when the variable was not set at construction.
  std::optional<std::string> old_;
};

// Every test compares, whatever the environment says.
class GoldenTest : public ::testing::Test {
  // As a fixture member it is built before the test body and destroyed after it. A RefreshGuard
  // inside a body therefore nests within it and, on leaving its scope, returns to the cleared
  // state.
  RefreshGuard comparing_{nullptr};
};
class GoldenFile : public GoldenTest {};
class GoldenFingerprint : public GoldenTest {};

TEST(GoldenDiff, ShowsEachChangeWithItsContextInUnifiedForm) {
  const std::string expected = "a\nb\nc\nd\ne\nf\ng\nh\ni\nj\nk\nl\n";
  const std::string actual = "a\nb\nC\nd\ne\nf\ng\nh\ni\nj\nk\nl\nm\n";
  EXPECT_EQ(testing_support::unifiedDiff(expected, actual),
            "@@ -1,6 +1,6 @@\n a\n b\n-c\n+C\n d\n e\n f\n"
            "@@ -10,3 +10,4 @@\n j\n k\n l\n+m\n");
  // Changes close together share one hunk.
  EXPECT_EQ(testing_support::unifiedDiff("1\n2\n3\n4\n", "1\nx\n3\ny\n", 1),
            "@@ -1,4 +1,4 @@\n 1\n-2\n+x\n 3\n-4\n+y\n");
  // Equal texts give an empty diff, without any hunk header.
  EXPECT_EQ(testing_support::unifiedDiff(expected, expected), "");
}

TEST_F(GoldenFile, AMismatchWritesTheActualFileAndShowsTheDiff) {
  TempDir dir;
  const fs::path golden = dir.path() / "helper_case.txt";
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // helper reads it.
  std::ofstream(golden) << "one\ntwo\nthree\n";
  // The path uses only the golden's file name, not its directory. Goldens that share a name would
  // share this file, so each test here picks its own.
  const fs::path actual = testing_support::buildDir() / "golden" / "helper_case.txt.actual";

  const auto result = testing_support::matchesGolden(golden, "one\n2\nthree\n");
  ASSERT_FALSE(result);
  const std::string message = result.message();
  EXPECT_NE(message.find("-two\n+2\n"), std::string::npos) << message;
  EXPECT_NE(message.find(actual.string()), std::string::npos) << message;
  EXPECT_EQ(readText(actual), "one\n2\nthree\n");
  EXPECT_EQ(readText(golden), "one\ntwo\nthree\n") << "the golden is only read";

  // This must follow the mismatch above: it needs the file left there to show that a match removes
  // it.
  EXPECT_TRUE(testing_support::matchesGolden(golden, "one\ntwo\nthree\n"));
  EXPECT_FALSE(fs::exists(actual)) << "a match clears the last mismatch's output";
}

TEST_F(GoldenFile, JsonComparesValuesNotFormatting) {
  TempDir dir;
  const fs::path golden = dir.path() / "helper_json.json";
  std::ofstream(golden) << R"({"b": [1, 2], "a": "x"})";
  // The golden lists b before a and sits on one line, so comparing raw text would fail here.
  EXPECT_TRUE(testing_support::matchesGoldenJson(golden, {{"a", "x"}, {"b", {1, 2}}}));
  const auto result = testing_support::matchesGoldenJson(golden, {{"a", "x"}, {"b", {1, 3}}});
  ASSERT_FALSE(result);
  // The diff is taken over indented JSON with one array element per line, which is why only the
  // changed element shows, four spaces deep.
  EXPECT_NE(std::string(result.message()).find("-    2\n+    3\n"), std::string::npos)
      << result.message();
}

TEST_F(GoldenFile, RefreshingRewritesTheGolden) {
  TempDir dir;
  // The test never creates "sub", so the refresh has to make the directory itself.
  const fs::path golden = dir.path() / "sub" / "helper_refresh.json";
  {
    // The guard must end before the checks below. While it lasts a call writes the golden instead
    // of comparing, and the mismatch expected at the end would pass.
    RefreshGuard refresh;
    EXPECT_TRUE(testing_support::matchesGoldenJson(golden, {{"a", 1}}));
  }
  EXPECT_EQ(readText(golden), "{\n  \"a\": 1\n}\n");
  EXPECT_TRUE(testing_support::matchesGoldenJson(golden, {{"a", 1}}));
  EXPECT_FALSE(testing_support::matchesGoldenJson(golden, {{"a", 2}}));
}

TEST_F(GoldenFile, AMissingGoldenFailsAndSaysHowToWriteIt) {
  TempDir dir;
  const auto result = testing_support::matchesGolden(dir.path() / "helper_missing.txt", "x\n");
  ASSERT_FALSE(result);
  EXPECT_NE(std::string(result.message()).find("VELOMBAR_REFRESH_GOLDEN=1"), std::string::npos);
}

TEST_F(GoldenFingerprint, HashesEveryValueAndKeepsTheShape) {
  const nlohmann::json value = {
      {"code", "08057"}, {"rows", {1.5, "1.5", nullptr, true}}, {"empty", nlohmann::json::array()}};
  const nlohmann::json printed = testing_support::fingerprint(value);
  EXPECT_EQ(printed["rows"].size(), 4u);
  // The kind of a value has to count in its print, or 1.5 could turn into "1.5" unnoticed.
  EXPECT_NE(printed["rows"][0], printed["rows"][1]) << "a number and its text differ";
  EXPECT_EQ(printed["rows"][2], nullptr);
  EXPECT_EQ(printed["rows"][3], true);
  EXPECT_EQ(printed["empty"], nlohmann::json::array());
  EXPECT_EQ(printed.dump().find("08057"), std::string::npos);
  // Prints must repeat from call to call, otherwise a stored golden could never match again.
  EXPECT_EQ(testing_support::fingerprint(value), printed);
  EXPECT_NE(testing_support::fingerprint({{"code", "08058"}})["code"], printed["code"]);
}

TEST_F(GoldenFingerprint, TheDiffShowsTheActualValues) {
  TempDir dir;
  const fs::path golden = dir.path() / "helper_print.json";
  {
    RefreshGuard refresh;
    ASSERT_TRUE(testing_support::matchesGoldenFingerprint(golden, {{"code", "08057"}}));
  }
  EXPECT_EQ(readText(golden).find("08057"), std::string::npos);
  // The golden holds only prints, so the readable value in the message has to come from the actual
  // side. The same values also go to a separate file beside the other actual output.
  const auto result = testing_support::matchesGoldenFingerprint(golden, {{"code", "08058"}});
  ASSERT_FALSE(result);
  EXPECT_NE(std::string(result.message()).find("+  \"code\": \"08058\"\n"), std::string::npos)
      << result.message();
  EXPECT_NE(
      readText(testing_support::buildDir() / "golden" / "helper_print.json.actual.values.json")
          .find("08058"),
      std::string::npos);
}

TEST(GoldenFixtures, NamesAreSortedWithoutTheirSuffix) {
  TempDir dir;
  for (const char* file : {"b.in.json", "a.in.json", "a.out.json", "c.txt"})
    std::ofstream(dir.path() / file) << "";
  // The files are created with b first, and directories list in no fixed order, so the order shows
  // real sorting.
  EXPECT_EQ(testing_support::fixtureNames(dir.path(), ".in.json"),
            (std::vector<std::string>{"a", "b"}));
  // GoogleTest accepts only letters, digits and underscores in parameterized test names, hence the
  // replaced hyphen and dot.
  EXPECT_EQ(testing_support::testName("bus-route.v2"), "bus_route_v2");
}

}  // namespace
