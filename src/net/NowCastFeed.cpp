#include "net/NowCastFeed.h"

#include <charconv>
#include <cmath>
#include <limits>

#include <pugixml.hpp>

#include "core/Location.h"
#include "utils/NumberLimits.h"

namespace {

using number_limits::kNaN;

// The whole attribute text as a finite decimal number; NaN otherwise.
double numberOf(const pugi::xml_attribute& attribute) {
  if (!attribute) return kNaN;
  std::string_view text = attribute.value();
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = kNaN;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || !std::isfinite(value)) return kNaN;
  return value;
}

}  // namespace

std::optional<NowCastFeed> NowCastFeed::parse(std::string_view bytes) {
  if (bytes.size() > MAX_BODY_BYTES) return std::nullopt;
  pugi::xml_document document;
  // No entity or DOCTYPE expansion beyond XML's own five entities: pugixml does not read
  // external entities or DTDs.
  const pugi::xml_parse_result parsed = document.load_buffer(
      bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_fragment, pugi::encoding_auto);
  if (!parsed) return std::nullopt;
  // Read as a fragment, so that a second root or text beside the root shows up here: well
  // formed means one root element and nothing but markup beside it.
  int roots = 0;
  for (pugi::xml_node top : document.children()) {
    if (top.type() == pugi::node_element) ++roots;
    if (top.type() == pugi::node_pcdata || top.type() == pugi::node_cdata) return std::nullopt;
  }
  if (roots != 1) return std::nullopt;

  NowCastFeed feed;
  // Document order, depth first, without recursion (a deeply nested body cannot exhaust the
  // stack).
  pugi::xml_node node = document.first_child();
  while (node && feed.areas_.size() < MAX_AREAS) {
    if (node.type() == pugi::node_element && std::string_view(node.name()) == "area") {
      feed.areas_.push_back({numberOf(node.attribute("lat")), numberOf(node.attribute("lon")),
                             node.attribute("icon").value()});
    }
    if (pugi::xml_node child = node.first_child()) {
      node = child;
      continue;
    }
    while (node && !node.next_sibling()) node = node.parent();
    if (node) node = node.next_sibling();
  }
  return feed;
}

bool NowCastFeed::isRainCode(std::string_view icon) {
  return icon == "RA" || icon == "PS" || icon == "SH" || icon == "TS";
}

bool NowCastFeed::rainNear(double lat, double lng, double radiusMetres) const {
  double best = std::numeric_limits<double>::max();
  bool answer = false;
  for (const Area& area : areas_) {
    // A distance that is not a number fails both comparisons and is never chosen.
    const double d = Location::distanceBetweenCoordinates(area.lat, area.lon, lat, lng);
    if (d <= radiusMetres && d < best) {
      best = d;
      answer = isRainCode(area.icon);
    }
  }
  return answer;
}
