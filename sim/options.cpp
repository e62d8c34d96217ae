/*
 * Turns the program's arguments into a CommandLine and holds the help text. CLI11 splits the
 * arguments into flags and text values; the values are then checked one by one and written over
 * the defaults, and the first bad one ends the parse with its own message. Nothing is opened or
 * started here: the paths are stored as given. The help text is written by hand, so a changed
 * option or route has to be changed there too.
 */
#include "sim/options.h"

#include <CLI/CLI.hpp>

#include <charconv>

#include "platform/device/secret_text.h"
#include "sim/default_paths.h"
#include "sim/singapore_time.h"

namespace sim {

namespace {

// Accepts a number only if it takes up the whole text: "80" passes, while "80x", " 80", "+80" and
// the empty text fail, as does a value too large for T. A failed call may still have written
// `out`, as "80x" stores 80, so callers must give up on false.
template <typename T>
bool readWhole(const std::string& text, T& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

// `args` holds the arguments without the program's name.
std::optional<CommandLine> parseCommandLine(const std::vector<std::string>& args,
                                            std::string& error) {
  CommandLine line;
  // The values are taken as text and checked below, so that each fault gets its own message.
  std::optional<std::string> port, database, seed, accountKey, time;
  CLI::App app("velombar-sim");
  // Without this CLI11's own --help would end the parse with an exception; here it is a plain flag
  // for the caller to act on.
  app.set_help_flag();  // helpText() is the help
  // A repeated option takes its last value, so "--port 1 --port 2" gives 2. CLI11 copies these
  // defaults into an option when it is added, so this has to come before the options.
  app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  // The flags do not cut the parse short: "--help --port x" still fails on the port.
  app.add_flag("-h,--help", line.help);
  app.add_flag("--version", line.version);
  app.add_option("--port", port);
  app.add_option("--db", database);
  std::optional<std::string> datamall;
  app.add_option("--datamall", datamall);
  app.add_option("--seed", seed);
  app.add_option("--account-key", accountKey);
  app.add_option("--time", time);
  app.add_flag("--frozen-clock", line.server.clock.frozen);
  app.add_flag("--log", line.server.logRequests);
  try {
    // CLI11 takes the arguments off the back of the vector, so {"--port", "8080"} has to go in as
    // {"8080", "--port"}.
    std::vector<std::string> reversed(args.rbegin(), args.rend());  // as CLI11 takes them
    app.parse(reversed);
  } catch (const CLI::ParseError& fault) {
    // Covers what CLI11 itself refuses, such as an unknown option or an option without its value.
    error = std::string(fault.what()) + " (see --help)";
    return std::nullopt;
  }

  // The port is read as an int, so 70000 is read and then refused by the range, while a number too
  // big for an int already fails in readWhole. 0 is allowed and asks for a free port.
  if (port && (!readWhole(*port, line.port) || line.port < 0 || line.port > 65535)) {
    error = "--port needs a port number from 0 to 65535";
    return std::nullopt;
  }
  // Whether the path can be opened shows later, when Server::create loads the database.
  if (database) line.server.database = *database;
  if (datamall) line.server.datamall = *datamall;
  if (seed && !readWhole(*seed, line.server.seed)) {
    error = "--seed needs a whole number";
    return std::nullopt;
  }
  if (accountKey) {
    // The server compares the key with the request's header, and a missing header reads as empty
    // text. An empty key would therefore match requests that carry none, so it is refused.
    if (accountKey->empty()) {
      error = "--account-key needs a non-empty key";
      return std::nullopt;
    }
    // The key is copied out before its source is wiped; after this, `accountKey` is no longer to
    // be read.
    line.server.accountKey = *accountKey;
    platform::wipe(*accountKey);
  }
  if (time) {
    // parseMoment gives nullopt for text it cannot read, and that is what the next test catches.
    // Without --time the field is left alone and the clock follows real time.
    line.server.clock.startMs = parseMoment(*time);
    if (!line.server.clock.startMs) {
      error = "--time needs ISO 8601 text (2015-06-27T14:05:30+08:00) or ms since the epoch";
      return std::nullopt;
    }
  }
  return line;
}

// The default database path is put in when the text is built, so the help shows the path this
// build uses. main prints the text for --help, and the server sends it for "/" and "/__sim/help".
// Each raw string ends at the first closing parenthesis followed directly by a double quote, so
// that pair cannot appear inside the text as it is delimited now.
std::string helpText() {
  return std::string(R"(velombar-sim: plays the outside services of Velombar on 127.0.0.1

Usage: velombar-sim [options]

Options:
  --port N            port on 127.0.0.1 to listen on; 0 (the default) picks a free one.
                      The first line on stdout is always "listening on 127.0.0.1:PORT".
  --db PATH           the plain transport database to answer from (the app's schema; a
                      zlib-compressed copy is read too). Default: )") +
         defaultDatabase().string() + R"(
  --datamall DIR      a DataMall snapshot (BusStops.json, BusServices.json, BusRoutes.json:
                      JSON arrays of records) that GET /ltaodataservice/BusStops,
                      /BusServices and /BusRoutes answer from, 500 records a page from
                      ?$skip=N, as the real service does; without it they answer 404
  --seed N            seed of the simulated buses (default 1); the same seed and clock give
                      the same replies
  --account-key KEY   arrival requests without the header "AccountKey: KEY" get 401
                      (the environment variable VELOMBAR_SIM_ACCOUNT_KEY does the same
                      without showing the key on the command line)
  --time WHEN         start the clock at WHEN (ISO 8601, e.g. 2015-06-27T14:05:30+08:00; a
                      time without a zone is Singapore time; or ms since the epoch). Without
                      it the clock is the real time.
  --frozen-clock      the clock stays where it is set instead of running on with real time
  --log               one line per request on stderr
  --version           the version
  --help              this text

Services:
  GET /ltaodataservice/BusArrival?BusStopID=CODE[&ServiceNo=N]
      arrivals at a stop: {"odata.metadata", "BusStopID", "Services": [{"ServiceNo",
      "Status", "Operator", "OriginatingID", "TerminatingID", "NextBus", "SubsequentBus"}]},
      each bus {"EstimatedArrival": "2015-06-27T14:05:30+08:00", "Latitude", "Longitude",
      "VisitNumber", "Load", "Feature"}. Every reply carries an HTTP "Date" header (GMT) of
      the simulator's clock. An unknown stop gives empty "Services".
  GET /staticmap?center=LAT,LNG&size=WxH&scale=S[&zoom=Z]
      a PNG of W*S x H*S pixels (W, H up to 640; S from 1 to 4; zoom 17 by default, about
      1.2 m a pixel at scale 1): coordinate grid, roads between bus stops, every stop with
      its code, rail stations with their names, the position marked. The app's map prefix
      is http://127.0.0.1:PORT/staticmap?center=
  GET /geocode/search?q=TEXT
      {"results": [{"latitude", "longitude", "address"}]}: "Singapore NNNNNN" (or six
      digits) looked up in the postal codes, other text matched against landmark names
  GET /nowcast
      the 2-hour weather nowcast as XML: one <area name lat lon forecast icon/> per forecast
      area; icon "SH", "RA" or "TS" where one of three rain cells crossing the island from
      west to east lies, a fair or cloudy code elsewhere. It changes every half hour with
      the clock and the seed.
  GET /geocode/reverse?lat=LAT&lng=LNG
      {"address": "ROAD, Singapore"} from the nearest bus stop within 300 m; 404 otherwise

Test controls (never used by the real services):
  GET  /__sim/time                  {"nowMs", "iso", "frozen"}
  POST /__sim/time                  set the clock; body: ms since the epoch, ISO 8601 text,
                                    or {"time": ..., "frozen": true|false}; ?frozen=1|0
                                    also switches the mode
  POST /__sim/advance               move the clock on; body: milliseconds
  POST /__sim/stop/CODE             how to answer arrival requests for stop CODE ("*": every
                                    stop without its own entry); body:
                                    {"mode": "normal"|"fixed"|"delay"|"malformed"|"error",
                                     "body": "...", "status": N, "delayMs": N,
                                     "contentType": "...", "noDate": true, "count": N}
                                    fixed: answer "body" (status 200 unless given);
                                    delay: the normal reply after delayMs (2000 by default);
                                    malformed: the normal reply cut off half way (or "body");
                                    error: status 500 (or "status") with "body";
                                    normal: the normal reply again. delayMs delays any mode;
                                    noDate leaves out the "Date" header; count limits the
                                    entry to that many replies.
  POST /__sim/staticmap             the same for every static map request
  POST /__sim/geocode               the same for every geocoder request
  POST /__sim/nowcast               the same for every nowcast request
  GET  /__sim/faults                the entries set above
  POST /__sim/reset                 clear the entries and the request log; the clock goes
                                    back to how the command line started it
  GET  /__sim/requests[?path=P]     requests received (controls not counted):
                                    {"total", "counts": {path: N}, "recent": [...]}, or
                                    {"path": P, "count": N}
)";
}

}  // namespace sim
