#pragma once
// The scrolling list screen every screen is built on: a full-stage list of fixed-height rows
// under a header bar that hides while the rider scrolls down and comes back when they scroll
// up, with pull-down-and-release, tap, tap-and-hold and left/right swipe gestures, and a Back
// key that returns to the screen named in `HISTORY`. The gestures are told apart by the
// screen's GestureRecognizer; the screen answers its reports by moving the list.
//
// Rows are not display objects. A redraw empties two batches, the row layer (textured
// rectangles: backgrounds, boxes, icons) and the text layer (glyphs), and refills them for the
// rows in view only, so the cost of a frame does not grow with the list. A redraw happens only
// when something marked the screen (`mRedrawRequired`), at the per-frame event right before
// drawing, and only for a screen that is shown; scrolling moves numbers until then.
//
// A list screen keeps its rows as its own typed records (its `mListData`) and tells the base
// how many there are (`rowCount`), which of them hold something (`rowHolds`: a gap holds
// nothing), how one is drawn (`renderRow`, with the drawing helpers below) and how it reads in
// a screen dump (`dumpRow`). It implements `redraw()` as `renderList()` (plus whatever else it
// draws), answers the gesture hooks, and in `restart`/`exit` calls
// listenForTouches()/stopListeningForTouches() (and listenForKeys() when Back should return
// somewhere).
//
// Keyboard focus (AppScreenFocus.cpp) belongs to the active screen: Tab, Shift+Tab and the
// arrow keys move a ring over its buttons and rows, Enter or Space works the focused one as a
// tap would, Page Up and Page Down scroll by a screenful. The ring shows only once a focus key
// was pressed, and a touch hides it (Application::keyboardFocus). Rows take the focus only
// while they take taps, and nothing takes keys while the map overlay lies over the screen.
//
// Coordinates are points of the logical stage. The row and text layers sit at x = scrollX,
// y = 0, so a row's rectangle is (0, scrollY + 88 i, STAGE_WIDTH, 88) in their space.

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "STYLES.h"
#include "core/Records.h"
#include "platform/display/geometry.h"
#include "platform/display/juggler.h"
#include "platform/display/text_format.h"
#include "screens/FocusOrder.h"
#include "screens/GestureRecognizer.h"
#include "screens/Screen.h"

class AssetManager;
class FocusRing;
class ImageButton;

namespace platform::display {
class BitmapFont;
class DisplayObject;
class Event;
class Image;
class Quad;
class QuadBatch;
class Sprite;
class TextField;
class Texture;
class Tween;
}  // namespace platform::display

class AppScreen : public Screen {
  // Reads the data model (rows, header texts) for scripted runs' dumps.
  friend class ScreenDump;

public:
  AppScreen();
  ~AppScreen() override;

  // Builds the display order: a transparent rectangle over the stage (so touches anywhere
  // reach the screen), the background layer, the row layer, the text layer, the header.
  // Screens call it first and add their own parts above.
  void createScreen() override;
  // The base's parts follow the new stage size (touch area, header bar, render height, the
  // cover's place); screens with parts of their own lay them out too, then call this.
  void stageResized() override;
  // The rows are drawn afresh, from the new registry's pictures and font.
  void assetsReplaced() override { mRedrawRequired = true; }

  // The y of row 0's top edge relative to the screen's top: 48 with the header shown and the
  // list at its start, negative once scrolled down. Setting it marks the screen for redraw.
  double scrollY() const { return mScrollY; }
  void setScrollY(double value);
  // The horizontal drag offset of rows and header; 0 when nothing is dragged.
  double scrollX() const { return mScrollX; }
  void setScrollX(double value);

  // Rebuilds the rows; empty here. List screens implement it, normally with renderList().
  virtual void redraw() {}

  // The rows, as the screen keeps them: how many there are (none here), and whether row
  // `index` (within the count) holds something; one that does not is a gap, drawn as
  // nothing, under no point and no focus.
  virtual int rowCount() const { return 0; }
  virtual bool rowHolds(int index) const {
    (void)index;
    return true;
  }
  // Row `index` as the screen dump writes it: the record the row is drawn from, as the
  // database or the store gave it (keys by column name); null for a gap.
  virtual nlohmann::json dumpRow(int index) const {
    (void)index;
    return nullptr;
  }

  // Brings row itemIndex to the top: just below the header when it is shown, at the very top
  // when it is hidden.
  void scrollToIndex(int itemIndex, bool animated = false);
  // scrollToIndex(0, true); the argument is ignored, so it can be a button's click callback.
  void scrollToTop(const std::any& ignored = {});
  // How far a list may scroll: the height of what scrolls and of the room it is seen in (its
  // end stops at that room's foot), and whether a list resting between the very top and the
  // header's foot moves under the header.
  struct ScrollLimit {
    double content = 0;
    double room = 0;
    bool underHeader = true;
  };
  // Brings scrollY back within `limit`: to the list's top, or up to where its end meets the
  // room's foot. Cancels any scroll animation first.
  void clampScroll(const ScrollLimit& limit, bool animated = true);
  // ... within the content (contentHeight) below the header; nothing on an empty list.
  void clampScroll(bool animated = true);
  // Shows the header at once (a screen coming back); the rows move down with it, and the
  // top row shows whole below it.
  void showHeaderWithWholeRows();

  // The touch handler (see listenForTouches).
  void onListTouch(platform::display::Event& event);
  // The key handler: Back closes the map overlay, else returns to HISTORY (see listenForKeys).
  void handleKeys(platform::display::Event& event);

  // The focus ring's box in the screen's space while it shows; none otherwise.
  std::optional<platform::display::Rectangle> focusRingBox() const;
  // The focused row; -1 when a button or nothing holds the focus.
  int focusedRow() const { return mFocusRow; }
  // The limit of a list of rows alone, seen between the stage's top and the footer.
  ScrollLimit rowsScrollLimit() const;

  // The larger of the rows' total height and the bottom edge of the background layer in the
  // screen's space (that edge is measured on first use and remembered).
  double contentHeight();
  // "Now" for the rows of one redraw (device clock, ms since the epoch): taken at every
  // redraw, or at first use.
  double frameNow();

  // Gesture hooks; each returns false here.
  // A tap on a row; tapX and tapY in the row layer's space. The result is ignored.
  virtual bool onGestureTapItem(int itemIndex, double tapX, double tapY);
  // A row held for 1 s. The result is ignored.
  virtual bool onGestureTapAndHold(int itemIndex);
  // Pulled down far enough for long enough and released; true skips the fling.
  virtual bool onGesturePullDownAndRelease();
  // True means handled: the release is finished and scrollX stays where the finger left
  // it (a screen that navigates away puts it back to 0 when it returns); false lets the
  // rows spring back.
  virtual bool onGestureSwipeRight();
  virtual bool onGestureSwipeLeft();

protected:
  // Registers onListTouch for this screen's touches, and the mouse wheel with it.
  void listenForTouches();
  void stopListeningForTouches();
  // Registers handleKeys with the stage's key-down events.
  void listenForKeys();
  void stopListeningForKeys();

  // Scrolling vertically, by a finger or the wheel; after a fling until the next touch.
  bool isScrolling() const { return mGestures.scrolling(); }
  // Drops a pending tap-and-hold.
  void cancelHoldTimer() { mGestures.cancelHold(); }

  // Whether row i exists: within the list and not a gap.
  bool rowExists(int index) const;
  // The row whose band contains y (screen space); -1 when there is none.
  int rowAt(double y) const;

  // The row drawing every list screen follows: returns false, leaving the screen marked,
  // when this is not the active screen; otherwise empties both layers, calls renderListItem
  // for every existing row in view and clears the mark.
  bool renderList();
  // Draws row `index` (one that exists) into its rectangle (row layer space) with the
  // helpers below.
  virtual void renderRow(int index, const platform::display::Rectangle& rect);

  // Drawing into the row layer, in its space. Rectangles use the atlas's "QUAD", so the
  // layer stays one texture and one draw call.
  void drawRectangle(const platform::display::Rectangle& rect, std::uint32_t color,
                     double alpha = 1.0);
  // The alternating row background (STYLES): odd indexes darker, even ones lighter.
  void drawItemBackground(int index, const platform::display::Rectangle& rect);
  // A texture by name with its top left at (x, y), `width` wide and as high as its
  // proportion gives, tinted; returns that height (0 when the texture is unknown).
  double drawIcon(std::string_view textureName, double x, double y, double width,
                  std::uint32_t color, double alpha = 1.0);
  double drawIcon(const std::shared_ptr<platform::display::Texture>& texture, double x, double y,
                  double width, std::uint32_t color, double alpha = 1.0);
  // A rail station's row: its name, the rail mark and a box in its line's colour for each
  // code of its full code ("NS1/EW24"), as many as fit the stage's width.
  void drawStationRow(const records::Station& station, const platform::display::Rectangle& rect);
  // Drawing into the text layer: a single line of `text` in `box`, aligned; returns the
  // text's width (0 without a font).
  double drawText(std::string_view text, const platform::display::Rectangle& box, double fontSize,
                  std::uint32_t color,
                  platform::display::HAlign hAlign = platform::display::HAlign::kLeft,
                  platform::display::VAlign vAlign = platform::display::VAlign::kCenter,
                  double alpha = 1.0);
  // ... with every option of the format (wrapping, shrinking to fit, kerning).
  double drawText(std::string_view text, const platform::display::Rectangle& box,
                  const platform::display::TextFormat& format, double alpha = 1.0);

  double mScrollY = STYLES::HEADER_HEIGHT;
  double mScrollX = 0;
  bool mRedrawRequired = true;
  // Set by a hold hook that acted on the row: the finger's release is then no tap.
  bool mHoldEndsTouch = false;
  double mRenderHeight = 0;
  std::shared_ptr<platform::display::Sprite> mHeader;
  std::shared_ptr<platform::display::Image> mHeaderIcon;
  std::shared_ptr<platform::display::TextField> mHeaderTitleText;
  std::shared_ptr<platform::display::TextField> mHeaderSubtitleText;
  bool mAlwaysShowHeader = false;
  std::shared_ptr<platform::display::Sprite> mBackgroundLayer;
  std::shared_ptr<platform::display::QuadBatch> mRowLayer;
  std::shared_ptr<platform::display::QuadBatch> mTextLayer;
  std::shared_ptr<platform::display::TextField> mPullDownText;
  std::shared_ptr<platform::display::DisplayObject> mPullDownArrow;
  std::string mPullDownMessage = "Pull down to refresh...";
  std::string mPullDownReleaseMessage = "Release to refresh...";
  std::shared_ptr<platform::display::DisplayObject> mCover;

  // The one tracked animation of scrollY (settle, fling, scrollToIndex, clampScroll); kept
  // after it ends and forgotten when a touch begins.
  platform::display::AnimationId mScrollTween = platform::display::kNoAnimation;
  // Starts a tween of scrollY: on the juggler here; a screen whose visit must end its
  // scrolling with it schedules the tween on that visit, where outside a visit nothing starts.
  virtual platform::display::AnimationId startScrollTween(platform::display::Tween tween);

private:
  void updateRenderHeight();

  std::shared_ptr<platform::display::Quad> mTouchArea;
  std::shared_ptr<platform::display::Quad> mHeaderBar;
  std::shared_ptr<platform::display::Quad> mHeaderLine;

  // The rendering rule, run every frame just before drawing, for a screen that is drawn.
  void prepareFrame();
  // On the stage, and it and its parents visible.
  bool isDrawn() const;
  void updatePullDownText();

  // Answers the recogniser's reports: moves the list and calls the gesture hooks.
  bool onGesture(const GestureRecognizer::Gesture& gesture);
  GestureRecognizer::ListState listState() const;
  // The release of a vertical scroll: settle to the top or bottom, pull-down-and-release,
  // then the fling to `speed` × 500 ms past the release (points per ms, signed); true when
  // a handled pull-down skipped the fling.
  bool releaseVerticalScroll(const GestureRecognizer::Gesture& release);
  void onScrollWheel(platform::display::Event& event);

  // The y of the list's top edge: under the header when it is shown or always shown.
  double listTop() const;
  void animateScrollY(double target, double seconds, platform::display::Transition transition);
  void cancelScrollTween();
  void moveHeader(double y);
  void turnArrow(double rotation, double seconds, platform::display::Transition transition);

  std::shared_ptr<platform::display::BitmapFont> rowFont() const;
  const std::shared_ptr<platform::display::Texture>& quadTexture();

  // Keyboard focus.
  struct FocusTarget {
    platform::display::Rectangle box;  // in the screen's space, the header as when shown
    int row = -1;                      // a row's index, or -1 for a button
    std::shared_ptr<ImageButton> button;
  };
  void handleFocusKeys(platform::display::Event& event);
  // A finger or a click puts the keyboard's ring away.
  static void hideFocusOnTouch(platform::display::Event& event);
  // The buttons in reading order, then the rows.
  std::vector<FocusTarget> focusTargets() const;
  bool takesFocus(const ImageButton& button) const;
  bool rowsTakeFocus() const;
  void moveFocus(FocusMove move);
  void focus(const FocusTarget& target);
  // Works the focused target as a tap; false when nothing is focused.
  bool activateFocus();
  // Scrolls a screenful up (-1) or down (1), and the focused row with it.
  void scrollPage(int direction);
  // Scrolls so that the row shows whole between the header and the footer band.
  void bringRowIntoView(int row);
  // The band rows show in, between the header's bottom edge and the footer band.
  double focusBandTop() const;
  double focusBandBottom() const;
  // Every frame: the ring follows its target, or hides.
  void placeFocusRing();

  int mFocusRow = -1;
  std::weak_ptr<ImageButton> mFocusButton;
  std::shared_ptr<FocusRing> mFocusRing;  // made when first shown
  // Its address tells the focus listeners on the stage (keys, touches) apart from the Back
  // key's, which screens add and remove under `this`.
  const char mFocusKeysListener = 0;

  std::optional<double> mBackgroundBottom;
  std::optional<double> mFrameNow;
  GestureRecognizer mGestures;
  // The touches of one event as the recogniser takes them; kept, so a touch allocates nothing.
  std::vector<GestureRecognizer::Contact> mContacts;
  std::shared_ptr<platform::display::Texture> mQuadTexture;
  const AssetManager* mQuadAssets = nullptr;  // the registry mQuadTexture came from
  // Reused for every icon, so filling the row layer makes no display objects.
  std::unique_ptr<platform::display::Image> mIconScratch;
};
