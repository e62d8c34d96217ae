/*
 * Tests which links may be opened and how a handler process is started for them. Two tables of
 * accepted and refused links drive both the plain filter and the opener that starts processes. The
 * handlers are small shell scripts written into a temporary folder, and they record what they were
 * given in files beside themselves. A test has to call waitForHandlers() before it reads such a
 * file, because the handler runs as a separate process.
 */
#include "platform/device/link_opener.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/device/app_version.h"
#include "platform/device/system_link_opener.h"
#include "tests/support/files.h"
#include "tests/support/paths.h"

namespace {

// The last entry is full of shell syntax but has no space or control character, so the filter
// accepts it. It has to reach the handler as plain text, with nothing in it expanded.
const char* const kOpenable[] = {
    "https://www.google.com/maps?z=18&q=1.2966,103.8485",
    "http://example.com/",
    "HTTPS://Example.com",
    "market://details?id=com.velombar.singapore",
    "http://h/$(touch${IFS}pwned);`touch${IFS}pwned`|&<>'\"",
};
// The entries cover other schemes, a leading dash that a program could take for an option, a
// missing host, spaces and control characters, and texts with no scheme.
const char* const kRefused[] = {
    "file:///etc/passwd",
    "javascript:alert(1)",
    "intent://x#Intent;end",
    "ftp://example.com/",
    "-http://example.com",
    "http:/example.com",
    "http:///etc/passwd",
    "http://",
    "market:",
    "https://example.com/a b",
    "https://example.com/\nsecond",
    "https://example.com/\x01",
    "example.com",
    "",
};

TEST(LinkOpener, AcceptsOnlyTheSchemesTheAppUses) {
  for (const char* url : kOpenable) EXPECT_TRUE(platform::isOpenableLink(url)) << url;
  for (const char* url : kRefused) EXPECT_FALSE(platform::isOpenableLink(url)) << url;
  // The scheme and characters are acceptable here, so the length of 9,014 characters is what gets
  // the link refused.
  EXPECT_FALSE(platform::isOpenableLink("https://e.com/" + std::string(9000, 'a')));
}

TEST(LinkOpener, TheRecordingOpenerKeepsWhatItWasAsked) {
  platform::RecordingLinkOpener links;
  EXPECT_TRUE(links.open("market://details?id=com.velombar.singapore"));
  EXPECT_FALSE(links.open("file:///etc/passwd"));
  EXPECT_EQ(links.opened(), std::vector<std::string>{"market://details?id=com.velombar.singapore"});
  EXPECT_EQ(links.refused(), std::vector<std::string>{"file:///etc/passwd"});
}

// A stand-in handler that writes down its arguments, one record per start.
std::filesystem::path writeRecordingHandler(const std::filesystem::path& dir) {
  auto script = dir / "handler";
  std::ofstream(script) << "#!/bin/sh\n"
                           "log=\"$(dirname \"$0\")/started.txt\"\n"
                           "printf '%s|%s\\n' \"$#\" \"$1\" >> \"$log\"\n";
  // Without the execute permission the script could not be started as a program.
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  return script;
}

TEST(SystemLinkOpener, StartsTheHandlerWithTheLinkAsItsOneArgument) {
  testing_support::TempDir dir;
  platform::SystemLinkOpener links(writeRecordingHandler(dir.path()).string());
  std::string expected;
  for (const char* url : kOpenable) {
    ASSERT_TRUE(links.open(url)) << url;
    links.waitForHandlers();  // one at a time, so the log keeps the order
    expected += std::string("1|") + url + "\n";
  }
  EXPECT_EQ(testing_support::readText(dir.path() / "started.txt"), expected);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "pwned")) << "a shell saw the link";
}

TEST(SystemLinkOpener, RefusedLinksStartNoProcess) {
  testing_support::TempDir dir;
  platform::SystemLinkOpener links(writeRecordingHandler(dir.path()).string());
  for (const char* url : kRefused) EXPECT_FALSE(links.open(url)) << url;
  // Waiting gives a process started by mistake the time to write its log, so that the check below
  // would catch it.
  links.waitForHandlers();
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "started.txt"))
      << testing_support::readText(dir.path() / "started.txt");
}

TEST(SystemLinkOpener, AMissingHandlerIsAFailure) {
  testing_support::TempDir dir;
  platform::SystemLinkOpener links((dir.path() / "no-such-handler").string());
  // The failed start has to be reported by open() itself, while the caller can still act on it.
  EXPECT_FALSE(links.open("https://example.com/"));
}

// The handler gets what a desktop handler needs and none of the app's secrets.
TEST(SystemLinkOpener, TheHandlerGetsACleanEnvironment) {
  testing_support::TempDir dir;
  auto script = dir.path() / "handler";
  std::ofstream(script) << "#!/bin/sh\nenv > \"$(dirname \"$0\")/environment.txt\"\n";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  ::setenv("VELOMBAR_APP_DATA_TEXT", "secret-data-text-1234", 1);
  ::setenv("VELOMBAR_DEMO_ACCOUNT_KEY", "secret-account-key", 1);
  ::setenv("SOME_API_TOKEN", "secret-token", 1);
  ::setenv("DISPLAY", ":99", 1);
  platform::SystemLinkOpener links(script.string());
  ASSERT_TRUE(links.open("https://example.com/"));
  links.waitForHandlers();
  ::unsetenv("VELOMBAR_APP_DATA_TEXT");
  ::unsetenv("VELOMBAR_DEMO_ACCOUNT_KEY");
  ::unsetenv("SOME_API_TOKEN");
  // The three planted values share the word "secret", so one search covers them whatever their
  // variable names.
  const std::string environment = testing_support::readText(dir.path() / "environment.txt");
  EXPECT_EQ(environment.find("secret"), std::string::npos) << environment;
  EXPECT_NE(environment.find("DISPLAY=:99"), std::string::npos) << environment;
  EXPECT_NE(environment.find("PATH="), std::string::npos) << environment;
}

// Descriptors the app holds without close-on-exec (a pipe, a socket pair) stay with the app.
TEST(SystemLinkOpener, TheHandlerHoldsOnlyDescriptorsZeroToTwo) {
  testing_support::TempDir dir;
  const auto report = dir.path() / "report.txt";
  auto script = dir.path() / "handler";
  // exec replaces the shell with the lister, so the report describes the very process that the
  // opener started. The lister writes one descriptor a line and then "--".
  std::ofstream(script) << "#!/bin/sh\nexec " << VELOMBAR_FD_LISTER << " " << report.string()
                        << " \"$1\"\n";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  int pipeFds[2], sockets[2];
  // pipe() and this socketpair() call set no close-on-exec flag, so a started program would
  // inherit these four descriptors unless the opener closes them.
  ASSERT_EQ(::pipe(pipeFds), 0);
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sockets), 0);
  platform::SystemLinkOpener links(script.string());
  ASSERT_TRUE(links.open("https://example.com/"));
  links.waitForHandlers();
  const std::string text = testing_support::readText(report);
  EXPECT_EQ(text.substr(0, text.find("--")), "0\n1\n2\n") << text;
  for (int fd : {pipeFds[0], pipeFds[1], sockets[0], sockets[1]}) ::close(fd);
}

TEST(AppVersion, IsTheDeclaredProjectVersion) {
  EXPECT_EQ(platform::appVersion(), VELOMBAR_VERSION);
  // The comparison above would also hold if both versions were empty.
  EXPECT_FALSE(platform::appVersion().empty());
}

}  // namespace
