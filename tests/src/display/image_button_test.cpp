/*
 * Builds a button on a 320 x 480 stage, feeds it synthetic touches and compares what its callbacks
 * reported with the expected order. The fixture first publishes small white textures in the shared
 * Root::assets, which the buttons draw on, and takes them away again afterwards. A touch goes
 * through the stage's own touch processor, so hit testing and event delivery take part in each
 * gesture test. The last test sends no touches and checks only how button size, picture size and
 * colours depend on each other.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Root.h"
#include "display/ImageButton.h"
#include "platform/codec/bitmap.h"
#include "platform/display/event.h"
#include "platform/display/image.h"
#include "platform/display/quad.h"
#include "platform/display/sprite.h"
#include "platform/display/stage.h"
#include "platform/display/texture.h"
#include "platform/display/touch.h"
#include "utils/AssetManager.h"

namespace {

namespace display = platform::display;
using display::TouchPhase;

// Makes an opaque white picture, four bytes of 0xFF per pixel: 8 x 8 gives 256 bytes. The buffer
// must match width and height, so both have to be set to the same numbers used here.
std::shared_ptr<display::Texture> plainTexture(int width, int height) {
  platform::Bitmap bitmap;
  bitmap.width = width;
  bitmap.height = height;
  bitmap.rgba.assign(static_cast<std::size_t>(width * height * 4), 0xFF);
  return display::Texture::fromBitmap(std::move(bitmap));
}

// A stage with a registry holding "QUAD" (8 x 8) and "ICON_GEAR" (32 x 24), and a log of
// what the button under test reported.
class ImageButtonTest : public ::testing::Test {
protected:
  // The registry has to be in place before a button is made, because a button is given only a
  // texture's name.
  ImageButtonTest() {
    auto assets = std::make_shared<AssetManager>(1);
    assets->addTexture("QUAD", plainTexture(8, 8));
    assets->addTexture("ICON_GEAR", plainTexture(32, 24));
    Root::assets = assets;
  }
  // Root::assets outlives the fixture, so without the reset one test's textures would still be
  // there for the next.
  ~ImageButtonTest() override { Root::assets.reset(); }

  // The button's three callbacks write into the fixture's log, each with the button's data, which
  // is why the entries read "down gear". At (100, 100) the 32 x 24 picture covers x 100 to 132 and
  // y 100 to 124; the touch points in the tests are chosen against that area.
  std::shared_ptr<ImageButton> makeButton(display::DisplayObjectContainer& parent, double x,
                                          double y) {
    auto button = std::make_shared<ImageButton>(
        "ICON_GEAR", [this](const std::any& data) { log.push_back("click " + text(data)); },
        [this](const std::any& data) { log.push_back("down " + text(data)); },
        [this](const std::any& data) { log.push_back("up " + text(data)); });
    button->data = std::string("gear");
    button->setPosition(x, y);
    parent.addChild(button);
    return button;
  }

  static std::string text(const std::any& data) {
    // The pointer form of any_cast gives null for another type or an empty value instead of
    // throwing, so wrong data shows up as "?" in the log.
    const auto* s = std::any_cast<std::string>(&data);
    return s ? *s : "?";
  }

  // Each call is processed at once, so the phases of a gesture arrive in separate passes. Touches
  // that must arrive together have to be enqueued by hand before a single process call.
  void touch(int id, TouchPhase phase, double x, double y) {
    stage.touchProcessor().enqueue(id, phase, x, y);
    stage.touchProcessor().process(0);
  }

  display::Stage stage{320, 480};
  std::vector<std::string> log;
};

TEST_F(ImageButtonTest, PressAndReleaseOnTheButtonClicks) {
  makeButton(stage, 100, 100);
  touch(1, TouchPhase::kBegan, 110, 110);
  // The finger moved by (2, 1) but is still on the button. The order matters too: up is reported
  // before click.
  touch(1, TouchPhase::kEnded, 112, 111);
  EXPECT_EQ(log, (std::vector<std::string>{"down gear", "up gear", "click gear"}));
}

TEST_F(ImageButtonTest, PressSlideOffAndReleaseGivesDownAndUpButNoClick) {
  makeButton(stage, 100, 100);
  touch(1, TouchPhase::kBegan, 110, 110);
  // The button's right edge is at 132, so 160 is well outside. The release still gives an up,
  // which lets whoever reacted to the down undo it.
  touch(1, TouchPhase::kMoved, 160, 110);
  touch(1, TouchPhase::kEnded, 170, 110);
  EXPECT_EQ(log, (std::vector<std::string>{"down gear", "up gear"}));
}

TEST_F(ImageButtonTest, AListScrolledUnderTheButtonGivesNoClick) {
  auto list = std::make_shared<display::Sprite>();
  stage.addChild(list);
  auto button = makeButton(*list, 100, 100);
  // With a height of 80 the button covers y 100 to 180, and 80 to 160 once the list has moved by
  // -20. The finger at 130 is inside both times, so only the button's own movement can have
  // prevented the click.
  button->setHeight(80);
  touch(1, TouchPhase::kBegan, 110, 130);
  list->setY(-20);  // the list scrolled; the finger is still over the button
  touch(1, TouchPhase::kEnded, 110, 130);
  EXPECT_EQ(log, (std::vector<std::string>{"down gear", "up gear"}));

  // Back where it was pressed, the same gesture clicks.
  log.clear();
  list->setY(0);
  touch(1, TouchPhase::kBegan, 110, 130);
  touch(1, TouchPhase::kEnded, 110, 130);
  EXPECT_EQ(log, (std::vector<std::string>{"down gear", "up gear", "click gear"}));
}

TEST_F(ImageButtonTest, TwoFingersAtOnceGiveNoDown) {
  makeButton(stage, 100, 100);
  // Both fingers are queued before one process call, so the button first sees them as a pair and
  // not one after the other.
  stage.touchProcessor().enqueue(1, TouchPhase::kBegan, 105, 105);
  stage.touchProcessor().enqueue(2, TouchPhase::kBegan, 125, 115);
  stage.touchProcessor().process(0);
  EXPECT_TRUE(log.empty());
  // One finger lifts while the other stays: up, but no click.
  touch(1, TouchPhase::kEnded, 105, 105);
  EXPECT_EQ(log, std::vector<std::string>{"up gear"});
}

TEST_F(ImageButtonTest, NoDragKeepsMovesFromWhatLiesBeneath) {
  auto panel = std::make_shared<display::Sprite>();
  stage.addChild(panel);
  auto button = makeButton(*panel, 100, 100);
  int movesHeard = 0;
  // The panel hears touches on the button inside it, since they bubble up to the parent. The first
  // move is counted to prove that the listener works before noDrag is set.
  panel->addEventListener(display::event_type::kTouch, this, [&](display::Event& event) {
    auto& touches = static_cast<display::TouchEvent&>(event);
    if (touches.getTouch(panel.get(), TouchPhase::kMoved)) ++movesHeard;
  });
  touch(1, TouchPhase::kBegan, 110, 110);
  touch(1, TouchPhase::kMoved, 115, 110);
  EXPECT_EQ(movesHeard, 1);
  // Set in the middle of a gesture, noDrag takes effect with the next move; the release afterwards
  // still clicks.
  button->noDrag = true;
  touch(1, TouchPhase::kMoved, 118, 110);
  EXPECT_EQ(movesHeard, 1);
  touch(1, TouchPhase::kEnded, 118, 110);
  EXPECT_EQ(log.back(), "click gear");
}

TEST_F(ImageButtonTest, ACallbackWithoutArgumentIsCalledWithoutOne) {
  int clicks = 0;
  // This lambda takes no std::any, unlike those in makeButton, so the constructor must accept both
  // forms.
  auto button = std::make_shared<ImageButton>("", [&clicks] { ++clicks; });
  stage.addChild(button);
  touch(1, TouchPhase::kBegan, 2, 2);
  touch(1, TouchPhase::kEnded, 2, 2);
  EXPECT_EQ(clicks, 1);
}

TEST_F(ImageButtonTest, ADisabledButtonTakesNoTouches) {
  auto button = makeButton(stage, 100, 100);
  button->setEnabled(false);
  touch(1, TouchPhase::kBegan, 110, 110);
  touch(1, TouchPhase::kEnded, 110, 110);
  EXPECT_TRUE(log.empty());
}

TEST_F(ImageButtonTest, AnInvisibleHotSpotStillClicks) {
  int clicks = 0;
  auto spot = std::make_shared<ImageButton>("", [&clicks] { ++clicks; });
  // Alpha 0 hides the button without taking it out of hit testing. The touch at (300, 40) is near
  // the far corner of the 320 x 48 area, so the enlarged size is tested as well.
  spot->setAlpha(0);
  spot->setWidth(320);
  spot->setHeight(48);
  stage.addChild(spot);
  EXPECT_EQ(spot->image()->texture(), Root::assets->getTexture("QUAD"));
  touch(1, TouchPhase::kBegan, 300, 40);
  touch(1, TouchPhase::kEnded, 300, 40);
  EXPECT_EQ(clicks, 1);
}

TEST_F(ImageButtonTest, SizesFollowTheTouchAreaAndThePictureStaysCentred) {
  ImageButton button("ICON_GEAR");
  EXPECT_DOUBLE_EQ(button.width(), 32);
  EXPECT_DOUBLE_EQ(button.height(), 24);
  EXPECT_EQ(button.image()->x(), 0);

  // The header button: 30 x 48 with a picture 16 wide.
  button.setWidth(30);
  button.setHeight(48);
  // The picture keeps its proportions: 16 of 32 wide makes 12 of 24 high. Centring gives x = (30 -
  // 16) / 2 = 7 and y = (48 - 12) / 2 = 18.
  button.setImageWidth(16);
  EXPECT_DOUBLE_EQ(button.imageWidth(), 16);
  EXPECT_DOUBLE_EQ(button.imageHeight(), 12);
  EXPECT_DOUBLE_EQ(button.width(), 30);
  EXPECT_DOUBLE_EQ(button.image()->x(), 7);
  EXPECT_DOUBLE_EQ(button.image()->y(), 18);

  // A picture wider than the button makes the button grow.
  button.setImageWidth(64);
  // At 64 wide the picture is 48 high, exactly the button's height, so only the width grows.
  EXPECT_DOUBLE_EQ(button.width(), 64);
  EXPECT_DOUBLE_EQ(button.height(), 48);
  EXPECT_DOUBLE_EQ(button.image()->x(), 0);

  // The height now grows to 60 while the width remains 64; the centring figures further down
  // depend on both.
  button.setImageHeight(60);
  EXPECT_DOUBLE_EQ(button.height(), 60);
  EXPECT_DOUBLE_EQ(button.image()->y(), 0);

  // A new texture comes at its natural size, rounded, and centred.
  button.setTexture(display::Texture::fromBitmap(
      [] {
        platform::Bitmap b;
        b.width = 21;
        b.height = 9;
        b.rgba.assign(21 * 9 * 4, 0xFF);
        return b;
      }(),
      2.0));
  // At scale 2 the 21 x 9 pixels are 10.5 x 4.5 points, rounded up to 11 x 5. In the 64 x 60
  // button the offsets would be 26.5 and 27.5, and the half point is dropped: 26 and 27.
  EXPECT_DOUBLE_EQ(button.imageWidth(), 11);
  EXPECT_DOUBLE_EQ(button.imageHeight(), 5);
  EXPECT_DOUBLE_EQ(button.image()->x(), 26);
  EXPECT_DOUBLE_EQ(button.image()->y(), 27);

  button.setColor(0x999999);
  EXPECT_EQ(button.color(), 0x999999u);
  button.setBackgroundColor(0x050505);
  button.setBackgroundAlpha(0.5);
  EXPECT_EQ(button.backgroundColor(), 0x050505u);
  EXPECT_DOUBLE_EQ(button.backgroundAlpha(), 0.5);
}

}  // namespace
