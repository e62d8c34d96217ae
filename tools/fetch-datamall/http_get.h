#pragma once
// One HTTP GET with libcurl, for the downloader: the status, the body, or why no answer came.

#include <string>
#include <utility>
#include <vector>

namespace fetch_datamall {

struct HttpAnswer {
  long status = 0;  // 0 when no answer arrived
  std::string body;
  std::string failure;  // the transport's reason when no answer arrived
};

// Headers are "Name: value" lines. The caller keeps secrets out of the URL, since a failure
// message may repeat it; headers are never repeated.
HttpAnswer httpGet(const std::string& url, const std::vector<std::string>& headers);

// libcurl's process-wide set-up, for the life of main().
class CurlSession {
public:
  CurlSession();
  ~CurlSession();
  CurlSession(const CurlSession&) = delete;
  CurlSession& operator=(const CurlSession&) = delete;
};

}  // namespace fetch_datamall
