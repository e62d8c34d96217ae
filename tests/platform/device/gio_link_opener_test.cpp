// Links through GIO, with a stand-in handler registered for the schemes in a temporary
// XDG_DATA_HOME (no browser is installed): what the handler is given, and what it holds.
#include "platform/device/gio_link_opener.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/paths.h"

namespace {

namespace fs = std::filesystem;

struct HandlerReport {
  std::set<int> descriptors;
  std::vector<std::string> arguments;
  std::string environment;
};

class GioLinkOpenerTest : public ::testing::Test {
protected:
  // GIO reads the handlers once a process: one registration for every test of the program.
  static void SetUpTestSuite() {
    suite_ = new testing_support::TempDir();
    const testing_support::TempDir& dir_ = *suite_;
    const fs::path applications = dir_.path() / "data" / "applications";
    fs::create_directories(applications);
    fs::create_directories(dir_.path() / "config");
    fs::create_directories(dir_.path() / "none");
    std::ofstream(applications / "velombar-stand-in.desktop")
        << "[Desktop Entry]\nType=Application\nName=Stand-in\nNoDisplay=true\n"
        << "Exec=" << VELOMBAR_FD_LISTER << " " << report().string() << " %u\n"
        << "MimeType=x-scheme-handler/http;x-scheme-handler/https;x-scheme-handler/market;\n";
    std::ofstream(dir_.path() / "config" / "mimeapps.list")
        << "[Default Applications]\n"
        << "x-scheme-handler/http=velombar-stand-in.desktop\n"
        << "x-scheme-handler/https=velombar-stand-in.desktop\n"
        << "x-scheme-handler/market=velombar-stand-in.desktop\n";
    ::setenv("XDG_DATA_HOME", (dir_.path() / "data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (dir_.path() / "config").c_str(), 1);
    // No handler of the machine's own may answer instead of the stand-in.
    ::setenv("XDG_DATA_DIRS", (dir_.path() / "none").c_str(), 1);
    ::setenv("XDG_CONFIG_DIRS", (dir_.path() / "none").c_str(), 1);
  }
  static void TearDownTestSuite() { delete suite_; }
  void SetUp() override { fs::remove(report()); }

  static fs::path report() { return suite_->path() / "report.txt"; }

  // Waits (bounded) for the handler's report, which ends with "end".
  HandlerReport awaitReport() {
    std::string text;
    for (int i = 0; i < 1000; ++i) {
      text = fs::exists(report()) ? testing_support::readText(report()) : "";
      if (text.ends_with("end\n")) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    HandlerReport out;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line) && line != "--") out.descriptors.insert(std::stoi(line));
    while (std::getline(lines, line) && line != "--") out.arguments.push_back(line);
    while (std::getline(lines, line) && line != "end") out.environment += line + "\n";
    return out;
  }

  static testing_support::TempDir* suite_;
};

testing_support::TempDir* GioLinkOpenerTest::suite_ = nullptr;

TEST_F(GioLinkOpenerTest, TheHandlerHoldsOnlyDescriptorsZeroToTwoAndNoSecret) {
  // Descriptors of the app's that are not close-on-exec: a pipe and a socket pair, as the
  // arrival service's connections and the queue's wake-up pipe would be.
  int pipeFds[2], sockets[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sockets), 0);
  ::setenv("VELOMBAR_APP_DATA_TEXT", "secret-data-text-5678", 1);

  platform::GioLinkOpener links;
  const std::string url = "https://www.google.com/maps?z=18&q=1.2966,103.8485";
  ASSERT_TRUE(links.open(url));
  const HandlerReport handler = awaitReport();
  EXPECT_EQ(handler.descriptors, (std::set<int>{0, 1, 2}));
  EXPECT_EQ(handler.arguments, std::vector<std::string>{url});
  EXPECT_EQ(handler.environment.find("secret"), std::string::npos) << handler.environment;

  ::unsetenv("VELOMBAR_APP_DATA_TEXT");
  for (int fd : {pipeFds[0], pipeFds[1], sockets[0], sockets[1]}) ::close(fd);
}

TEST_F(GioLinkOpenerTest, RefusedLinksReachNoHandler) {
  platform::GioLinkOpener links;
  for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "-http://example.com"})
    EXPECT_FALSE(links.open(url)) << url;
  // A link that is let through does reach it, so the silence above is the refusal's.
  ASSERT_TRUE(links.open("market://details?id=com.velombar.singapore"));
  EXPECT_EQ(awaitReport().arguments,
            std::vector<std::string>{"market://details?id=com.velombar.singapore"});
}

}  // namespace
