#pragma once
// The device position, from the native extension's position reports, and distances between
// coordinates. A request starts a short loop of reports: each report more accurate than the
// best so far becomes the position and is passed to the requester at once, and the loop
// stops the reports as soon as the position is good enough or enough reports came in.
//
// A request always ends: when its loop ends without a report that improved the fix, or when
// no report has come for 10 s of frame time, it is answered with the position there is, or
// {"error": "timeout"} when there is none.
//
// Callback results: {"result": "<lat>,<lng>"} for a position, {"error": ""} for an
// unreadable report, {"error": "muted"} when the extension says reports are muted.

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/display/juggler.h"

class Location {
public:
  using Callback = std::function<void(const nlohmann::json& result)>;

  // Takes the callback (a new request replaces the previous one); with reset, starts the
  // loop counters afresh; subscribes to the extension's reports once; asks for reports.
  static void GetLocation(Callback callback = nullptr, bool reset = false);

  // The current position in degrees; not-a-number until the first position arrives.
  static double Latitude() { return sLatitude; }
  static double Longitude() { return sLongitude; }
  // How far the latest improving report moved the position, in metres; -1 before any
  // position and after the report that gave the first one.
  static double delta() { return sDelta; }

  // Haversine distance in metres on a sphere of radius 6378.137 km; not rounded.
  static double distanceBetweenCoordinates(double lat1, double lon1, double lat2, double lon2);

  // Whether the latest request still waits for its answer.
  static bool waitingForReports() { return !sAnswered; }

  // Test-only: forgets the position, the loop counters and the callback.
  static void resetForTesting();

private:
  static void onLocationChanged(const std::string& payload);
  static void onLocationStatusChanged(const std::string& payload);
  static void resetLoop();
  static void reply(const nlohmann::json& result);
  static void answerWithWhatIsKnown();
  static void armQuietTimer();
  static void cancelQuietTimer();

  static double sLatitude;
  static double sLongitude;
  static double sDelta;
  static double sBestAccuracy;
  static int sAttempts;
  static Callback sCallback;
  static bool sAnswered;  // the latest request has had a position or a failure
  static platform::display::AnimationId sQuietTimer;
};
