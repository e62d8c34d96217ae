// The downloader against a local server that plays the DataMall service: the shared data in
// pages of 500 records, the account key checked, and pages that fail on demand.

#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "tests/support/files.h"
#include "tests/support/paths.h"
#include "tests/support/run_program.h"
#include "tests/tools/import_data/database_reader.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing_support::ProgramRun;
using testing_support::runProgram;
using testing_support::TempDir;
using testing_support::toolPath;

// The most records serve() puts in one reply. The paging test's expected offsets step by the same
// 500, so the two must change together.
constexpr std::size_t kPageSize = 500;
constexpr const char* kKey = "k3y-0f-th3-t3st-acc0unt";
// The service's own content type. The HTTP library compresses a plain "application/json"
// with brotli when the client accepts it, which cost most of these tests' time; with the
// charset named it sends the pages as they are.
constexpr const char* kJson = "application/json;charset=utf-8";

json sharedRecords(const std::string& dataset) {
  return json::parse(testing_support::readText(testing_support::sharedDataDir() / "datamall" /
                                               (dataset + ".json")));
}

// Serves the given datasets from a background thread for as long as the object lives. Handlers run
// on the HTTP library's threads while the test calls failPage() and requests(), so the faults and
// the request log are touched only under mutex_. The datasets are not changed after construction.
class PagedServer {
public:
  explicit PagedServer(std::map<std::string, json> datasets) : datasets_(std::move(datasets)) {
    // The captured word is the dataset's name, which serve() reads as matches[1].
    server_.Get(R"(/ltaodataservice/(\w+))",
                [this](const httplib::Request& req, httplib::Response& res) { serve(req, res); });
    server_.set_tcp_nodelay(true);
    // The system picks a free port, so servers in parallel runs don't collide. Binding comes
    // before the thread starts, so base() has the real port once the constructor returns.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~PagedServer() {
    // stop() makes the listening call return, which lets join() finish. Without the join,
    // destroying a running std::thread would terminate the program.
    server_.stop();
    thread_.join();
  }

  std::string base() const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/ltaodataservice";
  }

  // The page of `dataset` at `skip` answers with `status` the next `times` times (-1: always).
  void failPage(const std::string& dataset, std::size_t skip, int times, int status = 500,
                std::string body = "{\"fault\": \"internal\"}") {
    std::lock_guard lock(mutex_);
    // Replaces an earlier fault for the same page, even one not yet used up.
    faults_[{dataset, skip}] = Fault{times, status, std::move(body)};
  }

  // The pages asked for, as "Dataset@skip", in order.
  std::vector<std::string> requests() const {
    // Returns a copy made under the lock, so the caller can walk it while the server goes on
    // recording.
    std::lock_guard lock(mutex_);
    return requests_;
  }

private:
  struct Fault {
    int times;
    int status;
    std::string body;
  };

  void serve(const httplib::Request& req, httplib::Response& res) {
    const std::string dataset = req.matches[1];
    // A request without $skip counts as the first page.
    std::size_t skip = req.has_param("$skip") ? std::stoul(req.get_param_value("$skip")) : 0;
    std::lock_guard lock(mutex_);
    // Logged before the key is checked, so refused requests count too; the test of the wrong key
    // relies on that.
    requests_.push_back(dataset + "@" + std::to_string(skip));
    if (req.get_header_value("AccountKey") != kKey) {
      res.status = 401;
      res.set_content(R"({"fault": "unauthorised"})", kJson);
      return;
    }
    auto fault = faults_.find({dataset, skip});
    if (fault != faults_.end() && fault->second.times != 0) {
      // A positive count is used up: 1 becomes 0, and the next request gets the data. -1 is never
      // decremented, so that page goes on failing.
      if (fault->second.times > 0) --fault->second.times;
      res.status = fault->second.status;
      res.set_content(fault->second.body, kJson);
      return;
    }
    auto data = datasets_.find(dataset);
    if (data == datasets_.end()) {
      res.status = 404;
      return;
    }
    // The list is created even when no record follows, so a page past the end is a valid reply
    // with an empty "value".
    json page = {{"odata.metadata", base() + "/$metadata#" + dataset}, {"value", json::array()}};
    // Both bounds matter. With 5136 records, skip 5000 gives the last 136 and skip 5136 gives
    // none.
    for (std::size_t i = skip; i < data->second.size() && i < skip + kPageSize; ++i) {
      page["value"].push_back(data->second[i]);
    }
    res.set_content(page.dump(2), kJson);  // pretty, as the service answers
  }

  std::map<std::string, json> datasets_;
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  // Mutable so that the const requests() can lock it.
  mutable std::mutex mutex_;
  std::map<std::pair<std::string, std::size_t>, Fault> faults_;
  std::vector<std::string> requests_;
};

// The records of a fetched file: the replies one after another.
json fetchedRecords(const fs::path& file) {
  std::istringstream in(testing_support::readText(file));
  json records = json::array();
  json page;
  // Skipping white space first lets the loop see the end of the file after the last reply.
  // Otherwise a trailing newline would lead to one more parse, with nothing left to read. An empty
  // file gives an empty array.
  while (in >> std::ws && !in.eof()) {
    in >> page;
    for (json& record : page.at("value")) records.push_back(std::move(record));
  }
  return records;
}

ProgramRun fetch(const PagedServer& server, const fs::path& out,
                 const std::vector<std::string>& extra = {}) {
  // A retry delay of 0 keeps the tests that provoke retries from waiting.
  std::vector<std::string> args = {"--base",     server.base(),      "--out",
                                   out.string(), "--retry-delay-ms", "0"};
  args.insert(args.end(), extra.begin(), extra.end());
  // The key travels in the environment and not among the arguments; the test of the wrong key
  // covers the option.
  return runProgram(toolPath("fetch-datamall"), args, {{"DATAMALL_ACCOUNT_KEY", kKey}});
}

class FetchDatamall : public ::testing::Test {
protected:
  void SetUp() override {
    if (!fs::is_directory(testing_support::sharedDataDir() / "datamall")) {
      // A skip in SetUp keeps the test's body from running, so the bodies can rely on the shared
      // files being there.
      GTEST_SKIP() << "no transport data";
    }
  }
  TempDir dir_;
};

TEST_F(FetchDatamall, FollowsThePagingOfEachDatasetAndTheImporterReadsTheFiles) {
  std::map<std::string, json> data;
  for (const char* name : {"BusStops", "BusServices", "BusRoutes"})
    data[name] = sharedRecords(name);
  PagedServer server(data);
  fs::path out = dir_.path() / "datamall";
  ProgramRun run = fetch(server, out);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  for (const auto& [name, records] : data) {
    EXPECT_EQ(fetchedRecords(out / (name + ".json")), records) << name;
  }
  // 5136 stops: eleven pages, then an empty one at the count received.
  std::vector<std::string> stops;
  for (const std::string& r : server.requests()) {
    // The log mixes all three datasets; only the requests with this prefix are compared.
    if (r.rfind("BusStops@", 0) == 0) stops.push_back(r);
  }
  std::vector<std::string> expected;
  for (std::size_t skip = 0; skip <= 5000; skip += 500) {
    expected.push_back("BusStops@" + std::to_string(skip));
  }
  // The offset follows the records received, 5000 + 136, and isn't the next multiple of 500. The
  // empty page there is what ends the dataset.
  expected.push_back("BusStops@5136");
  EXPECT_EQ(stops, expected);

  fs::path db = dir_.path() / "fresh.db";
  ProgramRun import =
      runProgram(toolPath("import-data"), {"--data", testing_support::sharedDataDir().string(),
                                           "--datamall", out.string(), "--out", db.string()});
  ASSERT_EQ(import.exitCode, 0) << import.output;
  auto count = [&](const char* table) {
    // count(*) yields a single row, so [0] is the whole result.
    return import_test::query(db, std::string("SELECT count(*) AS N FROM ") + table)[0]["N"];
  };
  EXPECT_EQ(count("BUS_STOPS"), 5136);
  EXPECT_EQ(count("BUS_SERVICES"), 721);
  EXPECT_EQ(count("BUS_ROUTES"), 25450);
}

TEST_F(FetchDatamall, TheKeyIsSentButNeverPrintedOrWritten) {
  PagedServer server({{"BusStops", sharedRecords("BusStops")}});
  fs::path out = dir_.path() / "datamall";
  ProgramRun good = fetch(server, out, {"--datasets", "BusStops"});
  ASSERT_EQ(good.exitCode, 0) << good.output;
  EXPECT_EQ(good.output.find(kKey), std::string::npos);
  EXPECT_EQ(testing_support::readText(out / "BusStops.json").find(kKey), std::string::npos);

  // A wrong key given as an option: refused, not printed, and not asked again although the
  // page may be tried three times.
  const auto asked = [&] {
    auto requests = server.requests();
    return std::count(requests.begin(), requests.end(), "BusStops@0");
  };
  // The good run has already asked for this page, so the check below compares the difference and
  // not the total.
  const auto askedBefore = asked();
  ProgramRun bad = runProgram(toolPath("fetch-datamall"),
                              {"--base", server.base(), "--out", (dir_.path() / "bad").string(),
                               "--key", "wr0ng-k3y", "--datasets", "BusStops", "--attempts", "3"});
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_NE(bad.output.find("the account key was refused (HTTP 401)"), std::string::npos)
      << bad.output;
  // One request more, where retrying would have made up to three.
  EXPECT_EQ(asked(), askedBefore + 1) << bad.output;
  EXPECT_EQ(bad.output.find("wr0ng-k3y"), std::string::npos) << bad.output;
  EXPECT_FALSE(fs::exists(dir_.path() / "bad" / "BusStops.json"));

  ProgramRun none =
      runProgram(toolPath("fetch-datamall"), {"--base", server.base(), "--out", out.string()},
                 {{"DATAMALL_ACCOUNT_KEY", ""}});
  // A run with no key ends with 2, unlike the refused key above, which ends with 1.
  EXPECT_EQ(none.exitCode, 2);
  EXPECT_NE(none.output.find("no account key"), std::string::npos) << none.output;
}

TEST_F(FetchDatamall, APageThatFailsOnceIsAskedForAgain) {
  json stops = sharedRecords("BusStops");
  PagedServer server({{"BusStops", stops}});
  // The third page fails once with 503 and then answers normally.
  server.failPage("BusStops", 1000, 1, 503);
  fs::path out = dir_.path() / "datamall";
  ProgramRun run = fetch(server, out, {"--datasets", "BusStops"});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  // Equality shows that the retry neither lost the page's records nor wrote them twice.
  EXPECT_EQ(fetchedRecords(out / "BusStops.json"), stops);
  auto requests = server.requests();
  EXPECT_EQ(std::count(requests.begin(), requests.end(), "BusStops@1000"), 2);
  EXPECT_NE(run.output.find("$skip=1000: HTTP 503, asking again"), std::string::npos) << run.output;
}

TEST_F(FetchDatamall, APageThatKeepsFailingLeavesNoFileForItsDataset) {
  struct Case {
    const char* name;
    int status;
    std::string body;
    const char* reason;
  };
  // Two of the cases answer with status 200, so the tool has to judge the body as well as the
  // status.
  const Case cases[] = {
      {"server error", 500, "{}", "HTTP 500"},
      {"not json", 200, "<html>maintenance</html>", "the reply is not JSON"},
      {"no value", 200, R"({"odata.metadata": "x"})", "the reply has no \"value\" list"}};
  const json services = sharedRecords("BusServices");
  // Enough records for the failing page to be a middle one.
  json routes = json::array();
  for (const json& record : sharedRecords("BusRoutes")) {
    // 1600 records make pages at 0, 500, 1000 and 1500, so the one at 1000 has data on both sides.
    if (routes.size() == 1600) break;
    routes.push_back(record);
  }
  for (const Case& c : cases) {
    PagedServer server({{"BusServices", services}, {"BusRoutes", routes}});
    server.failPage("BusRoutes", 1000, -1, c.status, c.body);
    // A new directory for each case, or BusServices.json from the case before could pass for this
    // one's.
    TempDir dir;
    fs::path out = dir.path() / "datamall";
    // BusRoutes is named first, so the dataset that fails comes before the one that must still be
    // fetched.
    ProgramRun run = fetch(server, out, {"--attempts", "2", "--datasets", "BusRoutes,BusServices"});
    EXPECT_EQ(run.exitCode, 1) << c.name;
    EXPECT_NE(run.output.find("BusRoutes page at $skip=1000 failed after 2 attempts: " +
                              std::string(c.reason)),
              std::string::npos)
        << c.name << "\n"
        << run.output;
    // Neither the failed dataset nor a part of it is left; the next one is still fetched.
    EXPECT_EQ(testing_support::fileNames(out), std::vector<std::string>{"BusServices.json"})
        << c.name;
  }
}

TEST_F(FetchDatamall, NoServerIsAFailureNamingThePage) {
  // A port that was free a moment ago and has nothing listening now.
  int port = 0;
  {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), size), 0);
    // The port was left at 0 for bind() to choose, and this reads back which one it was.
    ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size), 0);
    port = ntohs(address.sin_port);
    ::close(fd);
  }
  // Called directly because fetch() needs a running PagedServer. One attempt is enough, as nothing
  // will start to answer.
  ProgramRun run = runProgram(
      toolPath("fetch-datamall"),
      {"--base", "http://127.0.0.1:" + std::to_string(port) + "/ltaodataservice", "--out",
       (dir_.path() / "out").string(), "--datasets", "BusStops", "--attempts", "1"},
      {{"DATAMALL_ACCOUNT_KEY", kKey}});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.output.find("BusStops page at $skip=0 failed after 1 attempts: no answer"),
            std::string::npos)
      << run.output;
}

}  // namespace
