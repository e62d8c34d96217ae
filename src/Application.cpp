/*
 * Runs the app around one active screen, mScreen, chosen from the instances kept in mScreens.
 * startApp() hooks the stage's frame event, opens the database and shows the first screen; from
 * then on each frame goes through onLoop() and updateApp() to the active screen. A CHANGE event
 * from that screen comes back through onChangeRequest() to setScreen(), which swaps at once,
 * slides with juggler tweens, or hands over to the two-pane code. Tweens hold raw screen pointers,
 * which stay valid because mScreens keeps its entries until the destructor. loadAppData() must run
 * before startApp() for the toast about unreadable settings to appear.
 */
#include "Application.h"

#include <stdexcept>
#include <utility>

#include "Root.h"
#include "com/quorvane/googleplay/AppExtension.h"
#include "core/AppSettings.h"
#include "core/Bookmarks.h"
#include "core/Maps.h"
#include "core/SQL.h"
#include "core/ServiceConfig.h"
#include "platform/device/directories.h"
#include "platform/display/font_registry.h"
#include "platform/display/input_events.h"
#include "platform/display/juggler.h"
#include "platform/display/stage.h"
#include "platform/display/tween.h"
#include "platform/runtime/runtime.h"
#include "screens/NearByListScreen.h"
#include "screens/ScreenTiming.h"

namespace {

using screen_timing::kSlideSeconds;

namespace display = platform::display;

constexpr std::uint32_t kStageColor = 0x1A1A1A;

// Set by the constructor, so instance() also finds an Application that was made directly;
// ownedInstance() owns just the one that instance() makes.
Application* sInstance = nullptr;
std::unique_ptr<Application>& ownedInstance() {
  static std::unique_ptr<Application> owned;
  return owned;
}

// A tween of a screen's x; screens live for the whole run, so the raw pointer stays valid.
display::Tween slideTween(Screen* screen, double toX) {
  display::Tween tween(screen, kSlideSeconds, display::Transition::kEaseOut);
  tween.animate([screen] { return screen->x(); }, [screen](double x) { screen->setX(x); }, toX);
  return tween;
}

}  // namespace

// resetForTesting() repeats these starting values, so change both places together.
int Application::STAGE_WIDTH = 320;
int Application::STAGE_HEIGHT = 480;
int Application::PANES = 1;
std::shared_ptr<platform::display::BitmapFont> Application::font;
nlohmann::json Application::appData = nlohmann::json::object();
// A reference, not a copy: assigning or resetting VELOMBAR changes the object that
// ServiceConfig::current() returned.
std::optional<nlohmann::json>& Application::VELOMBAR = ServiceConfig::current();
bool Application::sSettingsSetAside = false;
std::function<bool()> Application::sOverlayCloser;

Application& Application::instance() {
  if (!sInstance) ownedInstance() = std::make_unique<Application>();
  return *sInstance;
}

Application::Application() {
  if (sInstance) throw std::logic_error("Application is Singleton");
  sInstance = this;
}

// The owned instance is a function-local static and may be destroyed at process exit, when the
// runtime can already be gone, hence the checks. Tweens and listeners go first because they hold
// raw pointers to the screens and to this object.
Application::~Application() {
  if (platform::Runtime::installed()) {
    const platform::Services& services = platform::Runtime::current();
    if (services.stage) services.stage->removeEventListeners(this);
    if (services.juggler) {
      for (const auto& [name, screen] : mScreens) services.juggler->removeTweens(screen.get());
    }
  }
  for (const auto& [name, screen] : mScreens) {
    screen->removeEventListeners(this);
    screen->removeFromParent();
  }
  if (sInstance == this) sInstance = nullptr;
}

void Application::setOverlayCloser(std::function<bool()> close) {
  sOverlayCloser = std::move(close);
}

bool Application::closeOverlay() {
  // A copy: closing may register the next overlay's closer or none.
  const std::function<bool()> close = sOverlayCloser;
  return close && close();
}

bool Application::overlayShown() {
  return static_cast<bool>(sOverlayCloser);
}

void Application::resetForTesting() {
  ownedInstance().reset();
  // Needed for an instance made directly, which ownedInstance().reset() does not destroy. Its
  // destructor later compares sInstance with itself, so it cannot clear a newer instance.
  sInstance = nullptr;
  sOverlayCloser = nullptr;
  STAGE_WIDTH = 320;
  STAGE_HEIGHT = 480;
  PANES = 1;
  font.reset();
  appData = nlohmann::json::object();
  VELOMBAR.reset();
  sSettingsSetAside = false;
}

// Prefers a Root among the stage's direct children and falls back to the stage itself. The pointer
// does not own what it points to.
platform::display::DisplayObjectContainer* Application::findRoot() const {
  display::Stage& stage = platform::Runtime::stage();
  for (const auto& child : stage.children()) {
    if (auto* root = dynamic_cast<Root*>(child.get())) return root;
  }
  return &stage;
}

void Application::startApp() {
  font = platform::Runtime::fonts().find("font");

  mRoot = findRoot();
  display::Stage& stage = platform::Runtime::stage();
  // Guards against a second startApp() call, which would otherwise add a second listener and could
  // update the screen twice per frame.
  if (!mListeningForFrames) {
    stage.addEventListener(display::event_type::kEnterFrame, this,
                           [this](display::Event& event) { onLoop(event); });
    mListeningForFrames = true;
  }
  stage.setColor(kStageColor);

  deleteOldDatabases();
  // A damaged copy met while running is replaced at the next start; the rider hears of it now.
  SQL::instance().setDamageListener(
      [] { AppExtension::getInstance().toast(std::string(NearByListScreen::DATABASE_ERROR)); });
  SQL::instance().openAsync(std::string(DB_FILE));
  tellAboutUnreadableStores();

  setScreen(NearByListScreen::screenClass(), Screen::TRANSIT_NONE);
}

void Application::tellAboutUnreadableStores() {
  if (mToldAboutUnreadableStores) return;
  mToldAboutUnreadableStores = true;
  const bool bookmarksSetAside = !Bookmarks::instance().setAsideFile().empty();
  if (sSettingsSetAside || bookmarksSetAside)
    AppExtension::getInstance().toast(std::string(UNREADABLE_STORE_TOAST));
}

// Runs just before DB_FILE is opened, so a name must never stand in both DB_FILE and OLD_DB_FILES.
void Application::deleteOldDatabases() {
  platform::Directories& directories = platform::Runtime::directories();
  for (std::string_view name : OLD_DB_FILES) {
    const auto path = directories.storageDir() / name;
    // Not awaited; a failure leaves a stale file behind and nothing else.
    if (directories.exists(path)) directories.deleteAsync(path);
  }
}

void Application::onLoop(platform::display::Event& event) {
  const auto* frame = dynamic_cast<const display::EnterFrameEvent*>(&event);
  // An event of another type still updates the screen, but with no time passed.
  updateApp(frame ? frame->passedTime() : 0.0);
}

void Application::assetsReplaced() {
  for (auto& [name, screen] : mScreens) screen->assetsReplaced();
}

// STAGE_WIDTH, STAGE_HEIGHT and PANES must hold their new values before this call. layOutPanes()
// follows the screens' own layout, since it sets the active screen's final position and may resume
// a slide that the resize cut short.
void Application::stageResized() {
  for (auto& [name, screen] : mScreens) screen->stageResized();
  layOutPanes();
  Maps::stageResized();
}

void Application::updateApp(double dt) {
  // mState is not consulted, so the active screen is updated while paused or sliding too.
  if (mScreen) mScreen->update(dt);
}

Screen* Application::getScreen() const {
  return mScreen.get();
}

Screen* Application::getScreen(const ScreenClass& screenClass) const {
  const auto found = mScreens.find(screenClass.qualifiedName());
  return found == mScreens.end() ? nullptr : found->second.get();
}

Screen* Application::setScreen(const ScreenClass& screenClass, int transition,
                               const ScreenParams& params) {
  if (!screenClass) return nullptr;

  // Keyed by qualified name: the first request creates the screen, and later ones reuse it with
  // whatever state it kept.
  std::shared_ptr<Screen>& registered = mScreens[screenClass.qualifiedName()];
  if (!registered) registered = screenClass.create();
  std::shared_ptr<Screen> screen = registered;
  if (!screen) return nullptr;
  // Asking for the active screen changes nothing: it is not restarted, and the given params are
  // not copied.
  if (screen == mScreen) return screen.get();
  if (!mRoot) mRoot = findRoot();
  if (PANES == 2) return setScreenInPanes(screen, transition, params);

  if (transition == Screen::TRANSIT_SLIDE_FROM_LEFT ||
      transition == Screen::TRANSIT_SLIDE_FROM_RIGHT) {
    // slideOut() needs the old mScreen, which slideIn() replaces. The params are copied before
    // restart() so that the screen starts with them, and the state stays paused until the arriving
    // tween calls resume().
    if (mScreen) slideOut(mScreen, transition);
    mState = STATE_PAUSED;
    screen->params.copyFrom(params);
    screen->restart();
    slideIn(screen, transition);
  } else {
    if (std::shared_ptr<Screen> old = mScreen) {
      old->exit();
      old->removeEventListener(Screen::CHANGE, this);
      old->removeFromParent();
    }
    mScreen = screen;
    // A screen still sliding out from an earlier switch must not be carried off again.
    platform::Runtime::juggler().removeTweens(screen.get());
    screen->setPosition(0, 0);
    mRoot->addChild(screen);
    screen->params.copyFrom(params);
    screen->restart();
    screen->setVisible(true);
  }
  listenForChange(*screen);
  return screen.get();
}

void Application::slideOut(const std::shared_ptr<Screen>& screen, int transition) {
  screen->exit();
  screen->removeEventListener(Screen::CHANGE, this);
  display::Juggler& juggler = platform::Runtime::juggler();
  juggler.removeTweens(screen.get());
  // With a width of 320, a slide from the right takes the old screen from 0 to -320 while the new
  // one moves from 320 to 0; from the left, the signs swap.
  const double toX = transition == Screen::TRANSIT_SLIDE_FROM_RIGHT ? -STAGE_WIDTH : STAGE_WIDTH;
  display::Tween tween = slideTween(screen.get(), toX);
  Screen* leaving = screen.get();
  // The screen is hidden but stays in its container, unless it has become the active one again by
  // the time the tween ends.
  tween.onComplete([this, leaving] {
    if (mScreen.get() != leaving) leaving->setVisible(false);
  });
  juggler.add(std::move(tween));
}

void Application::slideIn(const std::shared_ptr<Screen>& screen, int transition) {
  screen->setX(transition == Screen::TRANSIT_SLIDE_FROM_RIGHT ? STAGE_WIDTH : -STAGE_WIDTH);
  screen->setVisible(true);
  // Coming from the left, the screen goes in at the bottom and is uncovered by the one leaving;
  // from the right, it slides in on top.
  if (transition == Screen::TRANSIT_SLIDE_FROM_LEFT) {
    mRoot->addChildAt(screen, 0);
  } else {
    mRoot->addChild(screen);
  }
  // Set before the slide ends, so frame updates and getScreen() already reach the arriving screen.
  mScreen = screen;
  display::Juggler& juggler = platform::Runtime::juggler();
  juggler.removeTweens(screen.get());
  display::Tween tween = slideTween(screen.get(), 0);
  Screen* arriving = screen.get();
  tween.onComplete([this, arriving] {
    arriving->setVisible(true);
    resume();
  });
  juggler.add(std::move(tween));
}

// Switching away from a screen removes this listener, so only the active screen can ask for a
// change.
void Application::listenForChange(Screen& screen) {
  screen.addEventListener(Screen::CHANGE, this,
                          [this](display::Event& event) { onChangeRequest(event); });
}

void Application::onChangeRequest(platform::display::Event& event) {
  const ScreenClass* requested = event.dataAs<ScreenClass>();
  if (!requested) return;
  // Requests alternate direction: mTransition starts as from-left, so the first slides from the
  // right and the second from the left. An event without a ScreenClass leaves the alternation
  // untouched.
  mTransition = mTransition == Screen::TRANSIT_SLIDE_FROM_LEFT ? Screen::TRANSIT_SLIDE_FROM_RIGHT
                                                               : Screen::TRANSIT_SLIDE_FROM_LEFT;
  // Copied because the pointer leads into the event's data, while setScreen() runs the exit and
  // restart code of screens.
  const ScreenClass target = *requested;
  setScreen(target, mTransition);
  event.stopImmediatePropagation();
}

void Application::pause() {
  mState = STATE_PAUSED;
  if (mScreen) mScreen->pause();
}

// The screen hears sleep() first and then pause(); resume() is the way back from both.
void Application::sleep() {
  if (mScreen) mScreen->sleep();
  pause();
}

void Application::resume() {
  mState = STATE_PLAY;
  if (mScreen) mScreen->resume();
}

void Application::loadAppData() {
  std::filesystem::path setAside;
  appData = AppSettings::load(&setAside);
  sSettingsSetAside = !setAside.empty();
  // Flags are looked up by name, so any other JSON type is replaced with an empty object, which a
  // later saveAppData() then writes.
  if (!appData.is_object()) appData = nlohmann::json::object();
  VELOMBAR = ServiceConfig::load();
}

bool Application::saveAppData() {
  return AppSettings::save(appData);
}
