// The static map overlay through the real app: opening a held stop's map from the
// simulator, the cache, the busy and error indicators, the strip and its link, and closing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Application.h"
#include "core/Maps.h"
#include "platform/device/link_opener.h"
#include "platform/display/stage.h"
#include "platform/host/frame_loop.h"
#include "platform/net/http_client.h"
#include "tests/src/core/map_host.h"
#include "tests/support/window_sizes.h"

namespace maps_test {
namespace {

// 800 / 1.5 is 533.33, and the stage keeps the whole 533, so positions worked out from it can be
// compared exactly: the raised strip stands at 533 - 90 = 443.
constexpr double kStageHeight = 533;  // 800 pixels at content scale 1.5
// A reply the simulator holds back long enough for the test to act before it lands.
const nlohmann::json kSlowReply = {{"mode", "delay"}, {"delayMs", 3000}, {"count", 1}};
// Held back long enough that what shows before the image lands is seen on any machine.
const nlohmann::json kHeldReply = {{"mode", "delay"}, {"delayMs", 800}, {"count", 1}};

class MapsOverlayTest : public ::testing::Test {
protected:
  MapApp app;
};

// Channels of 0xRRGGBBAA pixels differ by at most `tolerance`.
bool similar(std::uint32_t a, std::uint32_t b, int tolerance) {
  // Alpha, the low byte, is not compared: 0x10203000 and 0x102030FF are similar at tolerance 0.
  for (int shift : {24, 16, 8}) {
    // Signed before subtracting: 10 - 20 in unsigned arithmetic would wrap to 4294967286 instead
    // of giving a difference of 10.
    const int ca = static_cast<int>((a >> shift) & 0xFF);
    const int cb = static_cast<int>((b >> shift) & 0xFF);
    if (std::abs(ca - cb) > tolerance) return false;
  }
  return true;
}

TEST_F(MapsOverlayTest, HoldingAStopShowsTheSimulatorsImageUnderTheHeldRow) {
  // Set before the row is held, because the hold sends the request; the checks up to
  // waitForImage() then run while the reply is still held back.
  app.mapFault(kHeldReply);
  MapHostScreen& screen = app.show({kDhobyGhaut, kHotelGrandPacific});
  app.holdRow(1);
  ASSERT_EQ(screen.opened, 1);
  // Row 1 is held, so the list moves up by the one row before it, 88 points, which leaves 533 - 88
  // = 445 points for the map.
  EXPECT_DOUBLE_EQ(screen.scrollY(), -88) << "the held row stands at the top";
  EXPECT_NE(app.modalLayer(), nullptr);
  ASSERT_NE(app.mapView(), nullptr) << "the dark map shows while the image loads";
  EXPECT_NE(app.busy(), nullptr);
  EXPECT_EQ(app.error(), nullptr);
  EXPECT_EQ(app.mapImage(), nullptr);

  ASSERT_TRUE(app.waitForImage());
  EXPECT_EQ(app.busy(), nullptr);
  EXPECT_EQ(app.error(), nullptr);
  const std::string query = MapApp::query(kHotelGrandPacific);
  EXPECT_EQ(app.mapQueries(), std::vector<std::string>{query});

  // The texture is the simulator's picture of the map's size (320 x 445 points), made at the
  // content scale: 480 x 668 pixels.
  display::Image& image = *app.mapImage();
  std::optional<platform::Bitmap> expected = app.simImage(query);
  ASSERT_TRUE(expected);
  ASSERT_EQ(expected->width, 480);
  ASSERT_EQ(expected->height, 668);
  const platform::Bitmap& shown = image.texture()->source()->pixels();
  EXPECT_EQ(shown.width, expected->width);
  EXPECT_EQ(shown.height, expected->height);
  EXPECT_TRUE(shown.rgba == expected->rgba) << "the texture holds the simulator's image";
  // As wide as the stage and as high as the map: unscaled, its bottom on the stage's.
  const display::Rectangle bounds = image.boundsIn(nullptr);
  // 668 pixels are 445.33 points, a little more than the map's 445, since 445 x 1.5 = 667.5 is
  // rounded up to a whole pixel. With its bottom on the stage's, the image begins at 87.67 and not
  // at 88.
  EXPECT_DOUBLE_EQ(bounds.width, 320);
  EXPECT_DOUBLE_EQ(bounds.height, 668 / 1.5);
  EXPECT_DOUBLE_EQ(bounds.x, 0);
  EXPECT_DOUBLE_EQ(bounds.y, kStageHeight - 668 / 1.5);

  // Fades in over 0.5 s.
  EXPECT_LT(image.alpha(), 0.5);
  app.step(0.6);
  EXPECT_DOUBLE_EQ(image.alpha(), 1);

  // Drawn: below the top row the screen shows the picture where the image lies; the top
  // row still shows the list.
  std::optional<platform::Bitmap> picture = app.screenshot();
  ASSERT_TRUE(picture);
  int samples = 0, matching = 0;
  // Eight columns by nine rows give 72 points, from y 100, under the image's top, to y 420, above
  // the 443 the strip rises to.
  for (double sx = 20; sx < 320; sx += 40) {
    for (double sy = 100; sy < 440; sy += 40) {
      // The image's corner is taken off before scaling: the point (20, 100) is screen pixel (30,
      // 150) and picture pixel (30, 18), from 12.33 x 1.5 = 18.5. The image's top lies at pixel
      // 131.5, so rows of picture and screen are half a pixel apart, which the tolerance of 48
      // makes room for.
      const int ix = static_cast<int>((sx - bounds.x) * 1.5);
      const int iy = static_cast<int>((sy - bounds.y) * 1.5);
      ++samples;
      if (similar(picture->pixel(static_cast<int>(sx * 1.5), static_cast<int>(sy * 1.5)),
                  expected->pixel(ix, iy), 48))
        ++matching;
    }
  }
  // Whole-number division: 72 x 9 / 10 is 64, so up to eight samples may differ.
  EXPECT_GE(matching, samples * 9 / 10) << matching << " of " << samples;
  const std::vector<std::string> texts = app.shownTexts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Hotel Grand Pacific"), texts.end())
      << "the held row stays in view above the map";
}

TEST_F(MapsOverlayTest, TheStripSlidesUpAfterASecondAndOpensThePublicMap) {
  app.show({kHotelGrandPacific});
  app.holdRow(0);
  ASSERT_TRUE(app.waitForImage());
  display::DisplayObject* strip = app.findAny(Maps::kOpenInMapsName);
  ASSERT_NE(strip, nullptr);
  EXPECT_DOUBLE_EQ(strip->y(), kStageHeight) << "below the stage at first";
  app.step(0.9);
  EXPECT_DOUBLE_EQ(strip->y(), kStageHeight) << "waits a second";
  // 0.9 + 0.7 = 1.6 s covers both the wait and the slide; the tests below that step by 1.6 rely on
  // this.
  app.step(0.7);
  EXPECT_DOUBLE_EQ(strip->y(), kStageHeight - 90);
  EXPECT_DOUBLE_EQ(strip->alpha(), 0.6);
  ASSERT_TRUE(app.textBounds("Open Google Maps"));

  app.tap({160, kStageHeight - 70});
  const std::string key = Maps::locationKey(1.29684825487647, 103.85253591654006);
  ASSERT_EQ(app.links().opened(),
            std::vector<std::string>{"https://maps.google.com/maps?z=18&q=" + key});
  // The link check builds its expectation with locationKey() too, so only this literal pins the
  // form: latitude first, a bare comma, and the digits in full, where six significant digits would
  // give 1.29685.
  EXPECT_EQ(key, "1.29684825487647,103.85253591654006");
  EXPECT_NE(app.modalLayer(), nullptr) << "the app does not follow the link itself";

  // The site is a setting.
  Application::VELOMBAR->emplace(Maps::MAPS_SITE, "http://127.0.0.1:9/");
  // The strip on the stage was made before the setting changed, so this passes only if the address
  // is read at the tap.
  app.tap({160, kStageHeight - 70});
  EXPECT_EQ(app.links().opened().back(), "http://127.0.0.1:9/maps?z=18&q=" + key);
}

TEST_F(MapsOverlayTest, AResizedStageLaysTheOpenMapOutAgain) {
  app.show({kHotelGrandPacific});
  app.holdRow(0);
  ASSERT_TRUE(app.waitForImage());
  app.step(1.6);
  // 720 x 960 pixels: a 360 x 480 stage at scale 2.
  app.frameLoop().drawableResized(720, 960);
  app.step(0.1);
  ASSERT_EQ(Application::STAGE_WIDTH, 360);

  // A missing part fails here with its name and gives an empty rectangle, so the checks after it
  // still run without a null pointer.
  const auto bounds = [&](std::string_view name) {
    display::DisplayObject* part = app.findAny(name);
    EXPECT_NE(part, nullptr) << name;
    return part ? part->boundsIn(nullptr) : display::Rectangle{};
  };
  EXPECT_DOUBLE_EQ(bounds(Maps::kModalLayerName).width, 360);
  EXPECT_DOUBLE_EQ(bounds(Maps::kModalLayerName).height, 480);
  const display::Rectangle strip = bounds(Maps::kOpenInMapsName);
  EXPECT_DOUBLE_EQ(strip.y, 480 - 90) << "up, above the new bottom";
  EXPECT_DOUBLE_EQ(strip.right(), 360);
  const display::Rectangle image = bounds(Maps::kMapImageName);
  // Covering may leave the picture overhanging the sides, so these are limits and not exact
  // positions; 480 - 50 = 430 is where the footer begins.
  EXPECT_LE(image.x, 0);
  EXPECT_GE(image.right(), 360) << "the image covers the new width";
  EXPECT_GE(image.bottom(), 480 - 50) << "and the visible height";

  // The strip's link reaches the new right end.
  app.tap({350, 480 - 70});
  // x 350 lies beyond the old width of 320, so the tap opens the link only if the strip's touch
  // area grew with the stage.
  EXPECT_EQ(app.links().opened().size(), 1u);
}

TEST_F(MapsOverlayTest, ASecondOpeningComesFromTheCacheWithoutARequest) {
  MapHostScreen& screen = app.show({kHotelGrandPacific, kDhobyGhaut});
  app.holdRow(0);
  ASSERT_TRUE(app.waitForImage());
  // Lets the fade and the slide end, so that the low alpha and the lowered strip after the second
  // opening can only come from starting them again.
  app.step(2);
  ASSERT_TRUE(app.back());
  EXPECT_EQ(screen.closed, 1);
  ASSERT_EQ(app.mapRequests(), 1);

  app.show({kHotelGrandPacific, kDhobyGhaut});
  app.holdRow(0);
  ASSERT_NE(app.mapImage(), nullptr) << "shown at once";
  EXPECT_EQ(app.busy(), nullptr);
  EXPECT_LT(app.mapImage()->alpha(), 0.5) << "and fades in again";
  display::DisplayObject* strip = app.findAny(Maps::kOpenInMapsName);
  ASSERT_NE(strip, nullptr);
  EXPECT_DOUBLE_EQ(strip->y(), kStageHeight) << "the strip slides up again after a second";
  app.step(1.6);
  EXPECT_DOUBLE_EQ(strip->y(), kStageHeight - 90);
  EXPECT_DOUBLE_EQ(app.mapImage()->alpha(), 1);
  EXPECT_EQ(app.mapRequests(), 1);

  // Another stop is another key: a request of its own.
  ASSERT_TRUE(app.back());
  app.mapFault(kHeldReply);
  app.show({kHotelGrandPacific, kDhobyGhaut});
  app.holdRow(1);
  EXPECT_EQ(app.mapImage(), nullptr);
  ASSERT_TRUE(app.waitForImage());
  EXPECT_EQ(app.mapQueries(), (std::vector<std::string>{MapApp::query(kHotelGrandPacific),
                                                        MapApp::query(kDhobyGhaut)}));
}

TEST_F(MapsOverlayTest, ClosingBeforeTheImageArrivesStillCachesIt) {
  app.mapFault(kSlowReply);
  MapHostScreen& screen = app.show({kHotelGrandPacific});
  app.holdRow(0);
  // Without a request on its way at this point, the rest would not test a late reply.
  ASSERT_EQ(app.http().inFlight(), 1u);
  ASSERT_NE(app.busy(), nullptr);
  ASSERT_TRUE(app.back());
  EXPECT_EQ(screen.closed, 1);
  EXPECT_EQ(app.modalLayer(), nullptr);
  EXPECT_EQ(app.busy(), nullptr);
  EXPECT_TRUE(screen.listensForTouches()) << "the close callback gave the list its touches back";

  ASSERT_TRUE(app.waitForReplies());
  app.frame();
  EXPECT_EQ(app.mapView(), nullptr) << "a late image shows nothing";
  EXPECT_EQ(app.mapImage(), nullptr);
  ASSERT_EQ(app.mapRequests(), 1);

  app.show({kHotelGrandPacific});
  app.holdRow(0);
  EXPECT_NE(app.mapImage(), nullptr) << "from the cache";
  EXPECT_EQ(app.mapRequests(), 1);
}

TEST_F(MapsOverlayTest, OpeningAgainWhileTheRequestIsInFlightSendsNoSecondOne) {
  app.mapFault(kSlowReply);
  app.show({kHotelGrandPacific});
  app.holdRow(0);
  ASSERT_TRUE(app.back());
  app.show({kHotelGrandPacific});
  app.holdRow(0);
  // The second opening joins the request of the first, so the one reply has to reach the map that
  // is open now, not only the cache.
  EXPECT_EQ(app.http().inFlight(), 1u);
  EXPECT_NE(app.busy(), nullptr) << "busy until the image lands";
  ASSERT_TRUE(app.waitForImage());
  EXPECT_EQ(app.busy(), nullptr);
  EXPECT_EQ(app.mapRequests(), 1);
}

TEST_F(MapsOverlayTest, AFailedRequestShowsTheErrorAndTheStripAndIsAskedAgainLater) {
  app.mapFault({{"mode", "error"}, {"status", 503}, {"count", 1}});
  MapHostScreen& screen = app.show({kHotelGrandPacific});
  app.holdRow(0);
  ASSERT_TRUE(app.waitUntil([&] { return app.error() != nullptr; }));
  EXPECT_EQ(app.busy(), nullptr);
  EXPECT_EQ(app.mapImage(), nullptr);
  display::DisplayObject* strip = app.findAny(Maps::kOpenInMapsName);
  ASSERT_NE(strip, nullptr);
  EXPECT_NE(app.strip(), nullptr);
  // After a failure there is no second of waiting: the strip is already moving when the error is
  // seen, and 0.5 s is enough for it to arrive.
  EXPECT_LT(strip->y(), kStageHeight) << "slides up at once";
  app.step(0.5);
  EXPECT_DOUBLE_EQ(strip->y(), kStageHeight - 90);
  app.tap({160, kStageHeight - 70});
  EXPECT_EQ(app.links().opened().size(), 1u) << "the link still works";

  ASSERT_TRUE(app.back());
  EXPECT_EQ(app.error(), nullptr);
  EXPECT_EQ(screen.closed, 1);
  // Delayed so that the loading state, with neither error nor strip, can be seen before the image
  // lands.
  app.mapFault(kHeldReply);
  app.show({kHotelGrandPacific});
  app.holdRow(0);
  EXPECT_EQ(app.error(), nullptr);
  EXPECT_EQ(app.strip(), nullptr) << "only the dark map while it loads again";
  ASSERT_TRUE(app.waitForImage());
  EXPECT_EQ(app.mapRequests(), 2);
}

TEST_F(MapsOverlayTest, AReplyThatIsNoPictureLeavesTheMapEmptyWithoutTheError) {
  app.mapFault({{"mode", "malformed"}, {"count", 1}});
  app.show({kHotelGrandPacific});
  app.holdRow(0);
  // This outcome shows neither image nor error, so there is nothing on the stage to wait for; the
  // test waits for the reply itself and then runs a frame.
  ASSERT_TRUE(app.waitForReplies());
  app.frame();
  EXPECT_EQ(app.busy(), nullptr);
  EXPECT_EQ(app.error(), nullptr);
  EXPECT_EQ(app.mapImage(), nullptr);
  EXPECT_NE(app.mapView(), nullptr) << "the dark map stays open";

  ASSERT_TRUE(app.back());
  // The fault counted for one reply, so this opening gets a real picture; it would get none if the
  // malformed reply had been cached.
  app.show({kHotelGrandPacific});
  app.holdRow(0);
  ASSERT_TRUE(app.waitForImage()) << "asked again";
  EXPECT_EQ(app.mapRequests(), 2);
}

// A picture the decoder refuses (here a GIF, which it never reads) is a failed load: the
// error, and a later opening asks again.
TEST_F(MapsOverlayTest, ARefusedPictureShowsTheError) {
  // The body opens with a picture format's signature, and the outcome differs from that of the
  // malformed reply in the test before: this one ends in the error mark, the other leaves the map
  // empty.
  app.mapFault({{"mode", "fixed"}, {"body", "GIF89a\x7f\x7f\x7f\x7f;"}, {"count", 1}});
  app.show({kHotelGrandPacific});
  app.holdRow(0);
  ASSERT_TRUE(app.waitForReplies());
  app.frame();
  EXPECT_EQ(app.busy(), nullptr);
  EXPECT_NE(app.error(), nullptr);
  EXPECT_EQ(app.mapImage(), nullptr);

  ASSERT_TRUE(app.back());
  app.show({kHotelGrandPacific});
  app.holdRow(0);
  ASSERT_TRUE(app.waitForImage()) << "asked again";
  EXPECT_EQ(app.mapRequests(), 2);
}

TEST_F(MapsOverlayTest, WithoutAStaticMapAddressTheErrorAndStripShowAtOnce) {
  // Dropped before the row is held, for the static map's address comes from these settings;
  // without it the opening fails with no request sent, so the error needs no wait.
  Application::VELOMBAR.reset();
  app.show({kHotelGrandPacific});
  app.holdRow(0);
  EXPECT_NE(app.error(), nullptr);
  EXPECT_EQ(app.busy(), nullptr);
  EXPECT_EQ(app.http().inFlight(), 0u);
  app.step(0.5);
  EXPECT_NE(app.strip(), nullptr);
  EXPECT_EQ(app.mapRequests(), 0);
}

TEST_F(MapsOverlayTest, BackClosesTheMapBeforeLeavingTheScreen) {
  MapHostScreen& screen =
      app.show({kHotelGrandPacific}, {.HISTORY = MapHostScreen::Other::screenClass()});
  app.holdRow(0);
  ASSERT_TRUE(app.waitForImage());
  ASSERT_FALSE(screen.listensForTouches());

  // HISTORY gives Back a screen to return to, so the two steps can be told apart: the first Back
  // ends the map and gives the list its touches, the second changes the screen.
  EXPECT_TRUE(app.back());
  EXPECT_EQ(app.activeScreen(), &screen) << "Back closed the map only";
  EXPECT_EQ(app.modalLayer(), nullptr);
  EXPECT_EQ(app.mapView(), nullptr);
  EXPECT_EQ(screen.closed, 1);
  EXPECT_TRUE(screen.listensForTouches());

  EXPECT_TRUE(app.back());
  EXPECT_EQ(app.activeScreen(), app.app().getScreen(MapHostScreen::Other::screenClass()));
  EXPECT_EQ(screen.closed, 1) << "the callback runs once";
}

TEST_F(MapsOverlayTest, ATapOutsideTheMapClosesItAndATapOnItDoesNot) {
  MapHostScreen& screen = app.show({kHotelGrandPacific});
  app.holdRow(0);
  ASSERT_TRUE(app.waitForImage());
  // The map reaches from y 88 to the stage's bottom, so y 300 is on it, while y 40 below is on the
  // held row.
  app.tap({160, 300});
  EXPECT_NE(app.modalLayer(), nullptr) << "a tap on the map";
  EXPECT_EQ(screen.closed, 0);
  app.tap({160, 40});
  EXPECT_EQ(app.modalLayer(), nullptr) << "a tap on the held row above the map";
  EXPECT_EQ(screen.closed, 1);
  EXPECT_EQ(screen.opened, 1) << "the tap closed the map without reaching the list";
}

TEST_F(MapsOverlayTest, HideMapWithNothingOpenReturnsFalseAndCallsNoCallback) {
  EXPECT_FALSE(Maps::hideMap()) << "before any opening";
  MapHostScreen& screen = app.show({kHotelGrandPacific});
  app.holdRow(0);
  EXPECT_TRUE(Maps::hideMap());
  EXPECT_EQ(screen.closed, 1);
  EXPECT_FALSE(Maps::hideMap());
  EXPECT_EQ(screen.closed, 1);
  EXPECT_FALSE(app.back()) << "with nothing to close and no HISTORY, Back is the system's";
}

TEST_F(MapsOverlayTest, AnUnplacedStopOpensNothingAndRestoresTheListAtOnce) {
  MapHostScreen& screen = app.show({kUnplaced});
  app.holdRow(0);
  EXPECT_EQ(screen.opened, 1);
  // The callback runs although no map opened: the list gets its touches back only there, and would
  // stay dead without it.
  EXPECT_EQ(screen.closed, 1);
  EXPECT_TRUE(screen.listensForTouches());
  EXPECT_EQ(app.modalLayer(), nullptr);
  EXPECT_EQ(app.busy(), nullptr);
  EXPECT_FALSE(Maps::hideMap());
  int calls = 0;
  // One zero coordinate is enough to count as unplaced, even with a latitude of 1.3. The callback
  // has to run inside the call, since the count is read right after it.
  Maps::showMap(1.3, 0, [&] { ++calls; });
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(app.http().inFlight(), 0u);
}

using testing_support::kWindows;
using testing_support::WindowCase;

// Has no app as a member: the window's size is the test's parameter, so the test builds its own
// MapApp from it.
class MapsOverlayAtSize : public testing::TestWithParam<WindowCase> {};

TEST_P(MapsOverlayAtSize, TheImageReachesTheStagesBottomAndEdgesWithItsCreditLine) {
  MapApp sized(GetParam().width, GetParam().height);
  sized.show({kHotelGrandPacific});
  sized.holdRow(0);
  ASSERT_TRUE(sized.waitForImage());
  sized.step(1.6);  // faded in, the strip raised
  const double scale = sized.stage().contentScaleFactor();
  const double width = Application::STAGE_WIDTH;
  const double height = Application::STAGE_HEIGHT;
  std::optional<platform::Bitmap> picture = sized.screenshot();
  ASSERT_TRUE(picture);
  // Under the strip's footer band the light map shows through, darkened; the bare map
  // ground (0x272727) under it would be nearly black.
  int light = 0, samples = 0;
  // Columns 20 points apart, read 3 points above the stage's bottom; a 320-point stage gives 16 of
  // them, of which 16 x 9 / 10 = 14 must be light.
  for (double x = 10; x < width; x += 20) {
    ++samples;
    const std::uint32_t pixel =
        picture->pixel(static_cast<int>(x * scale), static_cast<int>((height - 3) * scale));
    // Bits 16 to 23 of 0xRRGGBBAA are green. The bare ground has 0x27 = 39 there, so more than 40
    // cannot come from it, even undarkened.
    if (((pixel >> 16) & 0xFF) > 40) ++light;
  }
  EXPECT_GE(light, samples * 9 / 10) << light << " of " << samples << " columns show the map";
  // Nothing of the image is off the stage at the sides or the bottom, so the credit line in
  // its lower right corner shows whole.
  const display::Rectangle bounds = sized.mapImage()->boundsIn(nullptr);
  // Half a point of room, because a picture of whole pixels can miss a length in points by a
  // fraction, as 668 pixels at scale 1.5 miss 445 points by 0.33.
  EXPECT_NEAR(bounds.x, 0, 0.5);
  EXPECT_NEAR(bounds.right(), width, 0.5);
  EXPECT_NEAR(bounds.bottom(), height, 0.5);
}

INSTANTIATE_TEST_SUITE_P(Windows, MapsOverlayAtSize, testing::ValuesIn(kWindows),
                         testing_support::WindowCaseName());

}  // namespace
}  // namespace maps_test
