// The simulator's nowcast: the forecast areas of the published feed, rain that follows only
// the clock and the seed and is somewhere on the island at every hour, a feed the app reads,
// and the control that fixes the reply.

#include "sim/nowcast.h"

#include <gtest/gtest.h>

#include <httplib.h>

#include <set>
#include <string>

#include "net/NowCastFeed.h"
#include "tests/sim/fixture.h"

namespace {

using sim::NowcastModel;
using sim_test::at;

// Loads the areas anew on each call, so models that are compared do not share a list.
std::vector<sim::ForecastArea> publishedAreas() {
  return NowcastModel::loadAreas(sim::defaultNowcastAreas());
}

// A code other than these three counts as dry.
bool isRain(const std::string& icon) {
  return icon == "SH" || icon == "RA" || icon == "TS";
}

TEST(SimNowcast, TheFeedListsTheFortySevenForecastAreas) {
  const auto areas = publishedAreas();
  ASSERT_EQ(areas.size(), 47u);
  std::set<std::string> names;
  for (const auto& area : areas) {
    names.insert(area.name);
    // On the island.
    EXPECT_GT(area.lat, 1.2) << area.name;
    EXPECT_LT(area.lat, 1.5) << area.name;
    EXPECT_GT(area.lon, 103.6) << area.name;
    EXPECT_LT(area.lon, 104.1) << area.name;
  }
  // A set drops repeats, so 47 names show that no area is listed twice.
  EXPECT_EQ(names.size(), 47u);
  EXPECT_TRUE(names.contains("Ang Mo Kio"));
  EXPECT_TRUE(names.contains("City"));
}

// Passes the simulator's feed through the app's own parser. Areas are matched by position, so the
// feed must keep the model's order, and the size is checked before the loop indexes the list.
TEST(SimNowcast, TheAppReadsEveryAreaOfTheFeed) {
  const NowcastModel model(publishedAreas(), 1);
  const double moment = at("2015-06-27T08:05:00");
  std::optional<NowCastFeed> feed = NowCastFeed::parse(model.feed(moment));
  ASSERT_TRUE(feed);
  ASSERT_EQ(feed->areas().size(), 47u);
  for (std::size_t i = 0; i < 47; ++i) {
    EXPECT_EQ(feed->areas()[i].icon, model.iconAt(model.areas()[i], moment)) << i;
    // Coordinates pass through the feed's text, so they are compared within a tolerance.
    EXPECT_NEAR(feed->areas()[i].lat, model.areas()[i].lat, 1e-8);
    EXPECT_NEAR(feed->areas()[i].lon, model.areas()[i].lon, 1e-8);
  }
}

TEST(SimNowcast, RainFollowsTheClockAndTheSeedOnly) {
  const NowcastModel one(publishedAreas(), 1);
  const NowcastModel again(publishedAreas(), 1);
  const NowcastModel other(publishedAreas(), 2);
  const double moment = at("2015-06-27T14:10:00");
  // Feeds are compared as whole texts, so a time stamp finer than the half hour would fail the
  // check after this one: 14:10:00 and 14:29:59 share the half hour from 14:00.
  EXPECT_EQ(one.feed(moment), again.feed(moment));
  // Within one half hour nothing changes.
  EXPECT_EQ(one.feed(moment), one.feed(at("2015-06-27T14:29:59")));
  // Two seeds could agree at one hour, so the day is searched until the first difference.
  bool seedsDiffer = false;
  for (int hour = 0; hour < 24 && !seedsDiffer; ++hour) {
    const double t = at("2015-06-27T00:00:00") + hour * sim::kHourMs;
    seedsDiffer = one.feed(t) != other.feed(t);
  }
  EXPECT_TRUE(seedsDiffer);
}

// The 48 steps run from 00:00 to 23:30, one for each half hour in which the feed stays the same.
// Each needs 1 to 46 wet areas, neither a dry island nor rain everywhere.
TEST(SimNowcast, ShowersAreSomewhereAtEveryHourAndMoveOn) {
  const NowcastModel model(publishedAreas(), 1);
  std::set<std::string> everWet;
  std::set<std::string> codes;
  for (int half = 0; half < 48; ++half) {
    const double t = at("2015-06-27T00:00:00") + half * 30 * sim::kMinuteMs;
    int wet = 0;
    for (const auto& area : model.areas()) {
      const std::string icon = model.iconAt(area, t);
      codes.insert(icon);
      if (isRain(icon)) {
        ++wet;
        everWet.insert(area.name);
      }
    }
    EXPECT_GT(wet, 0) << "half hour " << half;
    EXPECT_LT(wet, 47) << "half hour " << half;
  }
  // The cells cross the island: most areas get wet at some time of the day.
  EXPECT_GT(everWet.size(), 30u);
  for (const char* code : {"SH", "RA", "TS"}) EXPECT_TRUE(codes.contains(code)) << code;
}

// The order of the members matters: options() reads db_.path() while sim_ is being built, and
// client_ needs the port of the running server.
class SimNowcastServer : public ::testing::Test {
protected:
  SimNowcastServer() : sim_(options()), client_("127.0.0.1", sim_.port()) {}
  sim::ServerOptions options() const {
    sim::ServerOptions o;
    o.database = db_.path();
    o.clock.startMs = at("2015-06-27T08:05:00");
    // A frozen clock lets a test compare the reply with the feed of exactly 08:05.
    o.clock.frozen = true;
    return o;
  }
  // The reply is tested for null first, since a failed connection gives no response to read a
  // status from.
  void control(const nlohmann::json& fault) {
    auto res = client_.Post("/__sim/nowcast", fault.dump(), "application/json");
    ASSERT_TRUE(res && res->status == 200) << (res ? res->body : "no answer");
  }

  sim_test::FixtureDatabase db_;
  testing_support::SimServer sim_;
  httplib::Client client_;
};

TEST_F(SimNowcastServer, ServesTheFeedOfItsClockAndCountsTheRequests) {
  auto res = client_.Get("/nowcast");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(res->get_header_value("Content-Type"), "application/xml;charset=UTF-8");
  // The server options name no seed, so this equality relies on the server using seed 1 and the
  // same areas by default.
  const NowcastModel model(publishedAreas(), 1);
  EXPECT_EQ(res->body, model.feed(at("2015-06-27T08:05:00")));
  // The log is filtered by path, so this query does not add to the count it reads.
  auto log = client_.Get("/__sim/requests?path=/nowcast");
  ASSERT_TRUE(log);
  EXPECT_EQ(nlohmann::json::parse(log->body)["count"], 1);
}

// Each control replaces the mode before it and holds for the requests that follow, so the order of
// the steps matters.
TEST_F(SimNowcastServer, TheControlFixesTheReply) {
  control({{"mode", "fixed"}, {"body", "<channel/>"}, {"contentType", "application/xml"}});
  auto fixed = client_.Get("/nowcast");
  ASSERT_TRUE(fixed);
  EXPECT_EQ(fixed->body, "<channel/>");

  control({{"mode", "error"}, {"status", 503}});
  auto error = client_.Get("/nowcast");
  ASSERT_TRUE(error);
  EXPECT_EQ(error->status, 503);

  control({{"mode", "malformed"}});
  auto malformed = client_.Get("/nowcast");
  ASSERT_TRUE(malformed);
  // The status stays 200, so only parsing the body reveals this failure.
  EXPECT_EQ(malformed->status, 200);
  EXPECT_FALSE(NowCastFeed::parse(malformed->body));

  control({{"mode", "normal"}});
  auto normal = client_.Get("/nowcast");
  ASSERT_TRUE(normal);
  EXPECT_TRUE(NowCastFeed::parse(normal->body));

  // Posted directly because control() insists on 200, while an unknown mode must be refused with
  // 400.
  auto bad = client_.Post("/__sim/nowcast", "{\"mode\": \"sunny\"}", "application/json");
  ASSERT_TRUE(bad);
  EXPECT_EQ(bad->status, 400);
}

}  // namespace
