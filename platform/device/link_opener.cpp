/*
 * Decides which links may leave the app by their scheme and form, and keeps a recorder that sorts
 * each link by that verdict without starting anything.
 */
#include "platform/device/link_opener.h"

#include <algorithm>
#include <cctype>

namespace platform {

namespace {

constexpr std::size_t kMaxLinkLength = 8192;

std::string lowerScheme(std::string_view url) {
  auto colon = url.find(':');
  // A colon in front would leave the scheme empty, and front() below needs at least one character.
  if (colon == std::string_view::npos || colon == 0) return {};
  std::string scheme;
  for (char c : url.substr(0, colon)) {
    auto u = static_cast<unsigned char>(c);
    if (!std::isalnum(u) && c != '+' && c != '-' && c != '.') return {};
    scheme.push_back(static_cast<char>(std::tolower(u)));
  }
  if (!std::isalpha(static_cast<unsigned char>(scheme.front()))) return {};
  return scheme;
}

}  // namespace

bool isOpenableLink(std::string_view url) {
  if (url.empty() || url.size() > kMaxLinkLength) return false;
  bool clean = std::none_of(url.begin(), url.end(), [](char c) {
    auto u = static_cast<unsigned char>(c);
    return u <= 0x20 || u == 0x7f;
  });
  if (!clean) return false;
  std::string scheme = lowerScheme(url);
  // With no valid scheme this is substr(1), which cannot throw because url is not empty here; the
  // empty scheme then matches nothing below.
  std::string_view rest = url.substr(scheme.size() + 1);
  if (scheme == "http" || scheme == "https") {
    return rest.size() > 2 && rest.starts_with("//") && rest[2] != '/';
  }
  if (scheme == "market") return !rest.empty();
  return false;
}

bool RecordingLinkOpener::open(std::string_view url) {
  bool ok = isOpenableLink(url);
  (ok ? opened_ : refused_).emplace_back(url);
  return ok;
}

}  // namespace platform
