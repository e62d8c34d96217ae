// Arrival alerts against the real app and the in-process simulator: an alert outlives the
// screen that armed it and the foreground, asks no more than its pacing, fires once, and ends
// by the rider's hand or after an hour with the rider told.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ArrivalAlerts.h"
#include "net/ArrivalPacing.h"
#include "platform/ext/notifier.h"
#include "screens/SearchScreen.h"
#include "tests/src/screens/bus_stop_app.h"
#include "tests/support/fake_extension_host.h"

namespace {

using bus_stop_test::bus;
using bus_stop_test::BusStopApp;
using bus_stop_test::kStop;
using bus_stop_test::service;
using nlohmann::json;

std::vector<std::string> toasts(const BusStopApp& app) {
  std::vector<std::string> found;
  for (const auto& call : app.extension().calls)
    if (call.name == "toast" && call.args.is_array() && !call.args.empty())
      found.push_back(call.args[0].get<std::string>());
  return found;
}

// The rider arms on the stop screen, goes to another screen and puts the app away.
void armAndLeave(BusStopApp& app, const std::string& number, int lead) {
  ASSERT_EQ(ArrivalAlerts::instance().arm(kStop, number, lead), ArrivalAlerts::Armed::Armed);
  app.app().setScreen(SearchScreen::screenClass(), Screen::TRANSIT_NONE);
  app.step(0.5);
  app.deactivate();
}

TEST(ArrivalAlerts, FiresOnceAtTheFirstEstimateWithinTheLeadInTheBackground) {
  BusStopApp app;
  // Bus 12 is 10 minutes away by the service's clock, which moves on with the device's.
  app.reply(kStop, json::array({service("12", bus(app.in(600)), bus(app.in(1500)))}));
  app.openAndLoad();
  const int before = app.arrivalRequests();
  armAndLeave(app, "12", 3);
  EXPECT_NE(toasts(app).back().find("lost if the app closes"), std::string::npos);

  // The pacing from the screen's reply: the 10-minute bus is looked at again after 5 minutes
  // (the longest wait), the 5-minute one 2 minutes and 15 seconds later, when it is within 3.
  std::vector<int> requestsAt;
  for (int second = 1; second <= 900; ++second) {
    app.passTime(1);
    if (second == 290 || second == 310 || second == 410)
      requestsAt.push_back(app.arrivalRequests());
  }
  EXPECT_EQ(requestsAt, (std::vector<int>{before, before + 1, before + 1}));
  ASSERT_EQ(app.notifier().shown.size(), 1u);
  EXPECT_EQ(app.notifier().shown[0].summary, ArrivalAlerts::firedText("12", 2));
  EXPECT_NE(app.notifier().shown[0].body.find(kStop), std::string::npos);
  EXPECT_EQ(toasts(app).back(), app.notifier().shown[0].summary);
  EXPECT_EQ(app.arrivalRequests(), before + 2) << "two queries of the alert's own";
  EXPECT_TRUE(ArrivalAlerts::instance().armed().empty());

  // Nothing more, in an hour of the background.
  for (int second = 0; second < 3600; ++second) app.frame(1.0);
  app.pump();
  EXPECT_EQ(app.arrivalRequests(), before + 2);
  EXPECT_EQ(app.notifier().shown.size(), 1u);
}

TEST(ArrivalAlerts, EndsAfterAnHourAndSaysSo) {
  BusStopApp app;
  app.reply(kStop, json::array({service("12", bus(app.in(7200)), bus(app.in(9000)))}));
  app.openAndLoad();
  const int before = app.arrivalRequests();
  armAndLeave(app, "12", 5);
  for (int second = 0; second < 3600 + 5; ++second) app.passTime(1);
  EXPECT_TRUE(ArrivalAlerts::instance().armed().empty());
  EXPECT_TRUE(app.notifier().shown.empty());
  EXPECT_NE(toasts(app).back().find("ended after an hour"), std::string::npos);
  // One query every 5 minutes at most.
  const int asked = app.arrivalRequests() - before;
  EXPECT_GE(asked, 11);
  EXPECT_LE(asked, 12);
  for (int second = 0; second < 3600; ++second) app.frame(1.0);
  app.pump();
  EXPECT_EQ(app.arrivalRequests() - before, asked) << "no query after the end";
}

TEST(ArrivalAlerts, AtMostThreeAndACancelledOneAsksNoMore) {
  BusStopApp app;
  app.reply(kStop, json::array({service("2", bus(app.in(3000)), bus(app.in(3600))),
                                service("12", bus(app.in(3000)), bus(app.in(3600)))}));
  app.openAndLoad();
  ArrivalAlerts& alerts = ArrivalAlerts::instance();
  EXPECT_EQ(alerts.arm(kStop, "2", 1), ArrivalAlerts::Armed::Armed);
  EXPECT_EQ(alerts.arm(kStop, "12", 3), ArrivalAlerts::Armed::Armed);
  EXPECT_EQ(alerts.arm(kStop, "33", 5), ArrivalAlerts::Armed::Armed);
  EXPECT_EQ(alerts.arm(kStop, "133", 3), ArrivalAlerts::Armed::Full);
  EXPECT_EQ(toasts(app).back(), ArrivalAlerts::FULL);
  EXPECT_EQ(alerts.arm(kStop, "12", 5), ArrivalAlerts::Armed::Changed);
  EXPECT_EQ(alerts.find(kStop, "12")->leadMinutes, 5);
  EXPECT_EQ(alerts.arm(kStop, "133", 4), ArrivalAlerts::Armed::BadLead);
  ASSERT_EQ(alerts.armed().size(), 3u);

  app.app().setScreen(SearchScreen::screenClass(), Screen::TRANSIT_NONE);
  for (const char* number : {"2", "12", "33"}) EXPECT_TRUE(alerts.cancel(kStop, number));
  EXPECT_FALSE(alerts.cancel(kStop, "12"));
  EXPECT_EQ(toasts(app).back(), "Alert for bus 33 cancelled");
  app.step(0.5);
  app.awaitReplies();
  const int after = app.arrivalRequests();
  for (int second = 0; second < 3600; ++second) app.frame(1.0);
  app.pump();
  EXPECT_EQ(app.arrivalRequests(), after) << "no alert armed, no screen: no request in an hour";
}

TEST(ArrivalPacing, AlertRefreshWaitsUntilTheBusShouldBeWithinTheLead) {
  struct Case {
    double minutes;
    int lead;
    double seconds;
  };
  // 15 s past the moment the bus should reach the lead, within [60, 300].
  for (const Case& c : {Case{10, 3, 300}, Case{5, 3, 135}, Case{3.5, 3, 60}, Case{2, 3, 60},
                        Case{6.5, 5, 105}, Case{90, 1, 300}, Case{7.5, 3, 285}}) {
    EXPECT_DOUBLE_EQ(ArrivalPacing::alertRefreshSeconds(c.minutes, c.lead), c.seconds)
        << c.minutes << " min, lead " << c.lead;
  }
}

TEST(ArrivalAlerts, LeadsCycleOneThreeFive) {
  EXPECT_EQ(ArrivalAlerts::nextLead(1), 3);
  EXPECT_EQ(ArrivalAlerts::nextLead(3), 5);
  EXPECT_EQ(ArrivalAlerts::nextLead(5), 1);
  EXPECT_EQ(ArrivalAlerts::firedText("7", 0), "Bus 7 is arriving");
}

}  // namespace
