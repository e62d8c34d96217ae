/*
 * Registers the web map's HTTP handlers on the given server. The script, tile and KML handlers
 * share one WebMapState: each hands a callback that builds its normal reply to withFault(), which
 * first takes a fault under the service's target from the fault table, and send() writes out the
 * result. The POST control parses a fault and stores it under the same target. Marker pictures use
 * neither the state nor the faults. The state refers to the caller's transit data, roads and fault
 * table, so these must outlive the server's handlers.
 */
#include "sim/web_map/web_map_routes.h"

#include <httplib.h>

#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/device/whole_file.h"
#include "sim/controls.h"
#include "sim/http_reply.h"
#include "sim/transit_data.h"
#include "sim/web_map/map_tiles.h"
#include "sim/web_map/maps_api_js.h"
#include "sim/web_map/marker_image.h"
#include "sim/web_map/route_kml.h"

namespace sim {

namespace {

// The POST control builds these names as "webmap:" plus the last word of its path, so a target
// renamed here must change in that pattern too.
constexpr const char* kScriptTarget = "webmap:script";
constexpr const char* kTilesTarget = "webmap:tiles";
constexpr const char* kKmlTarget = "webmap:kml";

// Far above the map library's script and style sheet.
constexpr std::size_t kMaxLibraryFileBytes = std::size_t{16} << 20;

platform::Expected<std::string> readFile(const std::string& path) {
  return platform::readFileText(path, kMaxLibraryFileBytes);
}

std::string pngBody(const platform::Bitmap& bitmap) {
  const std::vector<std::uint8_t> bytes = platform::encodePng(bitmap);
  return std::string(bytes.begin(), bytes.end());
}

struct WebMapState {
  WebMapState(const TransitData& d, const std::vector<RoadSegment>& roads, FaultTable& f,
              ReplyDelay w)
      : data(d), tiles(d, roads), faults(f), delay(std::move(w)) {}

  const TransitData& data;
  MapTiles tiles;
  FaultTable& faults;
  ReplyDelay delay;
  std::once_flag scriptOnce;
  std::optional<std::string> script;

  // Leaflet, its style sheet put into the page, and our API: one script, read once.
  const std::optional<std::string>& mapsScript() {
    // Concurrent requests wait here until the first has read the files. A failed read also counts
    // as done: script stays empty, and later requests get the 500 reply until a new state is made.
    std::call_once(scriptOnce, [this] {
      const std::string dir = VELOMBAR_LEAFLET_DIR;
      const auto leaflet = readFile(dir + "/leaflet.js");
      const auto css = readFile(dir + "/leaflet.css");
      if (!leaflet || !css) return;
      // Dumping the CSS as JSON yields a quoted, ASCII-only JavaScript string, with invalid UTF-8
      // replaced instead of throwing. The line break and semicolon before the function end
      // Leaflet's last line, even if that is a comment or an open statement.
      script = *leaflet + "\n;(function () {\n  var style = document.createElement('style');\n" +
               "  style.textContent = " +
               nlohmann::json(*css).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace) +
               ";\n  (document.head || document.documentElement).appendChild(style);\n})();\n" +
               kMapsApiJs;
    });
    return script;
  }

  // Fixed and Error faults skip normal(), so no tile is painted for a reply that gets replaced.
  // Other modes pass the real reply to applyFault(): a delay fault of 600000 ms waits first, then
  // builds the usual answer.
  HttpReply withFault(const char* target, const std::function<HttpReply()>& normal) {
    std::optional<Fault> fault = faults.take(target);
    if (!fault) return normal();
    if (fault->delayMs > 0) delay(fault->delayMs);
    const bool replaced = fault->mode == FaultMode::Fixed || fault->mode == FaultMode::Error;
    return applyFault(*fault, replaced ? HttpReply{} : normal());
  }
};

void send(httplib::Response& res, const HttpReply& reply) {
  res.status = reply.status;
  res.set_content(reply.body, withCharset(reply.contentType));
}

}  // namespace

void addWebMapRoutes(httplib::Server& http, const TransitData& data,
                     const std::vector<RoadSegment>& roads, FaultTable& faults, ReplyDelay delay) {
  // Each handler copies this pointer, so the state lives on in the server after this function
  // returns.
  auto state = std::make_shared<WebMapState>(data, roads, faults, std::move(delay));

  http.Get("/maps/api/js", [state](const httplib::Request&, httplib::Response& res) {
    res.set_header("Cache-Control", "no-store");
    send(res, state->withFault(kScriptTarget, [&] {
      const auto& script = state->mapsScript();
      if (!script)
        return HttpReply{500, "text/plain", "Leaflet is not installed (" VELOMBAR_LEAFLET_DIR ")",
                         false};
      return HttpReply{200, "text/javascript; charset=utf-8", *script, false};
    }));
  });

  // The pattern admits digits of any length; parseTileKey() does the range check, so
  // /tiles/21/0/0.png matches here but gets a 404.
  http.Get(R"(/tiles/(\d+)/(\d+)/(\d+)\.png)",
           [state](const httplib::Request& req, httplib::Response& res) {
             send(res, state->withFault(kTilesTarget, [&] {
               const auto tile = parseTileKey(req.matches[1], req.matches[2], req.matches[3]);
               if (!tile) return HttpReply{404, "text/plain", "no such tile", false};
               // Holding the shared pointer keeps the bytes alive while they are copied, even if
               // the cache drops the tile meanwhile.
               const auto bytes = state->tiles.png(*tile);
               return HttpReply{200, "image/png", std::string(bytes->begin(), bytes->end()), false};
             }));
           });

  http.Get("/velombar/maps/kml/", [state](const httplib::Request& req, httplib::Response& res) {
    send(res, state->withFault(kKmlTarget, [&] {
      const std::string key = req.has_param("route") ? req.get_param_value("route") : "";
      const auto kml = routeKml(state->data, key);
      if (!kml) return HttpReply{404, "text/plain", "no such route", false};
      return HttpReply{200, "application/vnd.google-earth.kml+xml", *kml, false};
    }));
  });

  http.Get(R"(/velombar/maps/images/([A-Za-z_]+\.png))",
           [](const httplib::Request& req, httplib::Response& res) {
             const auto image = markerImage(std::string(req.matches[1]));
             if (!image) {
               send(res, {404, "text/plain", "no such image", false});
               return;
             }
             send(res, {200, "image/png", pngBody(*image), false});
           });

  http.Post(R"(/__sim/webmap/(script|tiles|kml))", [state](const httplib::Request& req,
                                                           httplib::Response& res) {
    const std::string target = "webmap:" + std::string(req.matches[1]);
    std::string error;
    const std::optional<Fault> fault = parseFault(req.body, error);
    if (!fault) {
      send(res, jsonError(400, error));
      return;
    }
    // Reached only with a parsed fault; a bad body is answered with 400 and leaves the table as it
    // was.
    state->faults.set(target, *fault);
    send(res, {200, "application/json",
               nlohmann::json{{"target", target}, {"fault", describeFault(*fault)}}.dump(), false});
  });
}

}  // namespace sim
