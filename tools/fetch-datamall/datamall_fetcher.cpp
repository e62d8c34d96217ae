/*
 * Pages through a dataset in one loop: build the page's URL, send the request, let checkPage turn
 * the reply into a record count or a reason, append the reply, and advance. The record total in
 * the report doubles as the next $skip, so it must grow by exactly what each page held. A reason
 * from checkPage leads to a retry or to a failure returned before the commit at the end.
 */
#include "tools/fetch-datamall/datamall_fetcher.h"

#include <cstdint>
#include <span>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/device/atomic_file.h"
#include "platform/net/blocking_http_client.h"

namespace fetch_datamall {
namespace {

namespace fs = std::filesystem;

// The first page carries no $skip; after 500 records the URL ends in "?$skip=500". A slash is
// added only where the base lacks one.
std::string pageUrl(const FetchSettings& settings, const std::string& dataset, std::size_t skip) {
  std::string url = settings.baseUrl;
  if (!url.empty() && url.back() != '/') url += '/';
  url += dataset;
  if (skip > 0) url += "?$skip=" + std::to_string(skip);
  return url;
}

platform::HttpSettings transportSettings() {
  platform::HttpSettings settings;
  settings.connectTimeout = std::chrono::seconds(20);
  settings.totalTimeout = std::chrono::seconds(120);
  return settings;
}

// One page's records, or why the page is not usable.
std::variant<std::size_t, std::string> checkPage(const platform::TransferOutcome& answer) {
  if (!answer.transportOk || answer.head.status == 0) return "no answer: " + answer.error;
  if (answer.head.status != 200) return "HTTP " + std::to_string(answer.head.status);
  // With exceptions turned off, bad JSON comes back as a discarded value, tested next.
  nlohmann::json page = nlohmann::json::parse(answer.body.text(), nullptr, false);
  if (page.is_discarded()) return std::string("the reply is not JSON");
  // The order matters: looking up "value" by name in a reply that is not an object would throw.
  if (!page.is_object() || !page.contains("value") || !page["value"].is_array()) {
    return std::string("the reply has no \"value\" list");
  }
  return page["value"].size();
}

}  // namespace

std::variant<FetchReport, FetchFailure> fetchDataset(
    const FetchSettings& settings, const std::string& dataset, const fs::path& target,
    const std::function<void(const std::string&)>& log) {
  platform::BlockingHttpClient client(transportSettings());
  const platform::HttpRequest pageRequest(
      "", "GET", {{"AccountKey", settings.accountKey}, {"accept", "application/json"}});
  // Nothing shows at the target until every page is in; a failed fetch leaves no file.
  platform::AtomicFileWriter out(target);

  FetchReport report;
  for (;;) {
    // Counted from records received, not pages times a fixed size, so a short page neither skips
    // nor repeats records.
    const std::size_t skip = report.records;
    const platform::HttpRequest request = pageRequest.withUrl(pageUrl(settings, dataset, skip));
    std::optional<std::size_t> records;
    platform::HttpBody body;
    for (int attempt = 1; !records; ++attempt) {
      platform::TransferOutcome answer = client.send(request);
      auto checked = checkPage(answer);
      if (auto* count = std::get_if<std::size_t>(&checked)) {
        records = *count;
        // The count was already taken from the body, so it can be moved out here.
        body = std::move(answer.body);
        break;
      }
      const std::string why = std::get<std::string>(checked);
      // A refused key is no passing fault: asking again cannot help, and a service may lock
      // an account that keeps knocking with a wrong one.
      if (answer.head.status == 401 || answer.head.status == 403) {
        return FetchFailure{dataset + " page at $skip=" + std::to_string(skip) +
                            ": the account key was refused (" + why + "), not asked again"};
      }
      // With 3 attempts and a 2000 ms delay, the waits are 2 s and 4 s, and the third failure
      // returns without waiting.
      if (attempt >= settings.attempts) {
        return FetchFailure{dataset + " page at $skip=" + std::to_string(skip) + " failed after " +
                            std::to_string(attempt) + " attempts: " + why};
      }
      log(dataset + " page at $skip=" + std::to_string(skip) + ": " + why + ", asking again");
      std::this_thread::sleep_for(settings.retryDelay * attempt);
    }
    // The empty page ends the dataset and is neither written nor counted in the report.
    if (*records == 0) break;
    // The service's replies as they came, one after another.
    std::string page(body.text());
    page += '\n';
    if (!out.append(std::span(reinterpret_cast<const std::uint8_t*>(page.data()), page.size())))
      break;
    ++report.pages;
    report.records += *records;
  }
  // Both the empty page and a refused append arrive here, and the commit's result decides between
  // report and failure.
  if (const platform::FileStatus written = out.commit(); !written)
    return FetchFailure{written.error};
  return report;
}

}  // namespace fetch_datamall
