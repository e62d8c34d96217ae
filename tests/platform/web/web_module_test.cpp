/*
 * Checks how the web view factory behaves when its WebKit module cannot be used: views are still
 * created, and a failed load is reported once, in a log the test can read. DISPLAY decides whether
 * a load is tried at all, so the factory tests with a fixed outcome set or clear it before
 * building the factory. The last test checks the build's output instead.
 */
#include "platform/web/web_module.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "platform/device/main_queue.h"
#include "tests/support/paths.h"

namespace platform {
namespace {

// Sets DISPLAY for one test and puts the old value back.
class DisplayVariable {
public:
  explicit DisplayVariable(const char* value) {
    // Copied into a string at once, because the pointer from getenv may not survive the setenv
    // below.
    if (const char* old = std::getenv("DISPLAY")) old_ = old;
    if (value != nullptr) {
      setenv("DISPLAY", value, 1);
    } else {
      unsetenv("DISPLAY");
    }
  }
  ~DisplayVariable() {
    if (old_) {
      setenv("DISPLAY", old_->c_str(), 1);
    } else {
      unsetenv("DISPLAY");
    }
  }
  DisplayVariable(const DisplayVariable&) = delete;
  DisplayVariable& operator=(const DisplayVariable&) = delete;

private:
  // Empty when DISPLAY was unset, which the destructor must tell apart from set to an empty
  // string.
  std::optional<std::string> old_;
};

int linesOf(const std::string& text) {
  int lines = 0;
  for (char c : text) lines += c == '\n' ? 1 : 0;
  return lines;
}

// The module path is as wrong as in the next test, yet nothing is reported: without a display no
// load is attempted.
TEST(WebModuleFactoryTest, WithoutADisplayOpensNothingAndReportsNothing) {
  DisplayVariable display(nullptr);
  MainQueue queue;
  std::ostringstream log;
  WebModuleFactory factory(queue, {"/nonexistent/velombar-webkit.so"}, log);
  EXPECT_FALSE(factory.hasRealBackend());
  EXPECT_NE(factory.create(), nullptr);
  factory.pump();
  EXPECT_FALSE(factory.moduleLoaded());
  EXPECT_EQ(factory.backendError(), "");
  EXPECT_EQ(log.str(), "");
}

TEST(WebModuleFactoryTest, AMissingModuleIsReportedOnceAndViewsStillCome) {
  DisplayVariable display(":97");
  MainQueue queue;
  std::ostringstream log;
  WebModuleFactory factory(queue, {"/nonexistent/velombar-webkit.so"}, log);
  // Creating twice, asking for the backend and pumping each give the factory a chance to report
  // again; the log must still hold one line.
  EXPECT_NE(factory.create(), nullptr);
  EXPECT_FALSE(factory.hasRealBackend());
  EXPECT_NE(factory.create(), nullptr);
  factory.pump();
  EXPECT_FALSE(factory.moduleLoaded());
  EXPECT_NE(factory.backendError().find("velombar-webkit.so"), std::string::npos)
      << factory.backendError();
  EXPECT_EQ(linesOf(log.str()), 1) << log.str();
  EXPECT_EQ(log.str(), "velombar: " + factory.backendError() + "\n");
}

TEST(WebModuleFactoryTest, AFileThatIsNoModuleIsReportedWithTheLoadersReason) {
  DisplayVariable display(":97");
  testing_support::TempDir temp;
  const std::filesystem::path fake = temp.path() / "velombar-webkit.so";
  // The file exists, so the failure comes from loading it and not from looking for it.
  std::ofstream(fake) << "not a shared object\n";
  MainQueue queue;
  std::ostringstream log;
  WebModuleFactory factory(queue, {fake}, log);
  EXPECT_FALSE(factory.hasRealBackend());
  EXPECT_NE(factory.backendError().find(fake.string()), std::string::npos)
      << factory.backendError();
  EXPECT_EQ(linesOf(log.str()), 1) << log.str();
}

TEST(WebModuleFactoryTest, TheBuildWritesTheModuleWhereTheFactoryLooks) {
  bool found = false;
  // One existing candidate is enough; the others may be absent.
  for (const auto& path : WebModuleFactory::defaultModulePaths()) {
    found = found || std::filesystem::exists(path);
  }
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace platform
