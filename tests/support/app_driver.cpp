/*
 * Runs the whole app inside a test, on a fake clock and a headless frame loop. The constructor
 * builds the services, installs them and, if asked, boots the app. After that the test moves stage
 * time with frames, steps and gestures, while pump, settle and awaitReplies wait in real time for
 * worker threads that post to the main queue. Lookups walk the stage tree by name or text and give
 * back pointers that the stage owns. The destructor takes the app down before the services it
 * uses.
 */
#include "tests/support/app_driver.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "Application.h"
#include "Root.h"
#include "Startup_Mobile.h"
#include "com/quorvane/googleplay/AppExtension.h"
#include "core/ArrivalAlerts.h"
#include "core/Bookmarks.h"
#include "core/Location.h"
#include "core/Maps.h"
#include "core/SQL.h"
#include "display/MRTMap.h"
#include "net/API.h"
#include "platform/automation/gestures.h"
#include "platform/automation/stepped_clock.h"
#include "platform/device/clock.h"
#include "platform/device/directories.h"
#include "platform/device/link_opener.h"
#include "platform/device/main_queue.h"
#include "platform/display/display_object_container.h"
#include "platform/display/event.h"
#include "platform/display/font_registry.h"
#include "platform/display/input_events.h"
#include "platform/display/juggler.h"
#include "platform/display/shown_text.h"
#include "platform/display/stage.h"
#include "platform/display/text_field.h"
#include "platform/display/touch.h"
#include "platform/ext/desktop_extension.h"
#include "platform/ext/notifier.h"
#include "platform/host/frame_loop.h"
#include "platform/net/http_client.h"
#include "platform/runtime/runtime.h"
#include "platform/web/null_web_view.h"
#include "platform/web/web_module.h"
#include "screens/SearchScreen.h"
#include "tests/support/fake_extension_host.h"
#include "tests/support/paths.h"

namespace testing_support {

namespace display = platform::display;

// The services as installed for the app; the scope restores the previous set on exit.
struct AppDriver::Installed {
  explicit Installed(const platform::Services& services) : scope(services) {}
  platform::RuntimeScope scope;
};

namespace {

// Visits every object under `object` (itself first), back to front.
template <typename Visit>
bool visitTree(display::DisplayObject& object, const Visit& visit) {
  // A true result from visit ends the entire walk, so the first match in drawing order wins. The
  // children are iterated in place, so visit must not add or remove any.
  if (visit(object)) return true;
  if (auto* container = dynamic_cast<display::DisplayObjectContainer*>(&object)) {
    for (const auto& child : container->children()) {
      if (visitTree(*child, visit)) return true;
    }
  }
  return false;
}

}  // namespace

AppDriver::AppDriver(AppDriverOptions options) : options_(std::move(options)) {
  // Clears what an earlier test may have left in the singletons before anything new is built. The
  // order below matters as well: the clients, the frame loop, the stepped clock and the gestures
  // are made from the queue, juggler, stage and clock, which therefore come first.
  resetSingletons();
  if (options_.installDir.empty()) options_.installDir = installDir();

  temp_ = std::make_unique<TempDir>();
  clock_ = std::make_unique<platform::FakeClock>(options_.startMs);
  queue_ = std::make_unique<platform::MainQueue>();
  juggler_ = std::make_unique<display::Juggler>();
  stage_ = std::make_unique<display::Stage>();
  fonts_ = std::make_unique<display::FontRegistry>();
  directories_ =
      std::make_unique<platform::Directories>(options_.installDir, temp_->path() / "storage");
  extension_ = std::make_unique<FakeExtensionHost>();
  for (const auto& [name, answer] : options_.extensionAnswers) {
    extension_->answers[name] = answer;
  }
  if (options_.desktopExtension) {
    // Moves the extension out of options_, so options_.desktopExtension must not be read for its
    // contents afterwards.
    desktop_ =
        std::make_unique<platform::ext::DesktopExtension>(std::move(*options_.desktopExtension));
  }
  http_ = std::make_unique<platform::HttpClient>(*queue_);
  webViews_ = std::make_unique<platform::NullWebViewFactory>();
  if (options_.realWebViews) realWebViews_ = std::make_unique<platform::WebModuleFactory>(*queue_);
  links_ = std::make_unique<platform::RecordingLinkOpener>();
  notifier_ = std::make_unique<platform::ext::RecordingNotifier>();
  platform::FrameLoop::Options loopOptions;
  loopOptions.headless = true;
  loopOptions.width = options_.width;
  loopOptions.height = options_.height;
  loopOptions.renderEveryStep = false;
  frameLoop_ = std::make_unique<platform::FrameLoop>(loopOptions, *queue_, *juggler_, *stage_);
  if (realWebViews_) frameLoop_->setWebViews(realWebViews_.get());
  stepped_ = std::make_unique<platform::automation::SteppedClock>(*clock_, *frameLoop_, *queue_);
  // Gestures let time pass through frame(), so a drag or a hold moves the same stepped clock as
  // the test's own frames. The callback keeps this, so the driver must stay at its address.
  gestures_ = std::make_unique<platform::automation::Gestures>(
      *frameLoop_, [this](double seconds) { frame(seconds); });

  platform::Services services;
  services.clock = clock_.get();
  services.queue = queue_.get();
  services.juggler = juggler_.get();
  services.stage = stage_.get();
  services.fonts = fonts_.get();
  services.directories = directories_.get();
  // A desktop extension takes the place of the fake, whose prepared answers then go unused.
  services.extension =
      desktop_ ? static_cast<platform::ext::ExtensionHost*>(desktop_.get()) : extension_.get();
  services.http = http_.get();
  services.webViews = &webViewFactory();
  services.links = links_.get();
  services.notifier = notifier_.get();
  services.frameLoop = frameLoop_.get();
  // Comes before boot(), so that the app finds these services while it starts.
  installed_ = std::make_unique<Installed>(services);

  // With boot switched off, a test can prepare files or answers first and then call boot() or
  // startUp().
  if (options_.boot) boot();
}

AppDriver::~AppDriver() {
  // The app's objects go first, while the services they reach are still installed.
  resetSingletons();
  startup_.reset();
  if (stage_) stage_->removeChildren();
  // Scheduled calls are dropped and the queue is worked off before installed_ gives way to the
  // previous services, so nothing left over meets a different set.
  juggler_->purge();
  queue_->drain();
  installed_.reset();
}

// Runs at both ends of a driver's life, so state passes neither in from an earlier test nor out to
// a later one. A new singleton that keeps state needs its reset here.
void AppDriver::resetSingletons() {
  Application::resetForTesting();
  MRTMap::resetForTesting();
  Root::assets.reset();
  SQL::resetForTesting();
  Bookmarks::resetForTesting();
  ArrivalAlerts::resetForTesting();
  Location::resetForTesting();
  AppExtension::resetForTesting();
  Maps::resetForTesting();
  API::resetForTesting();
  SearchScreen::resetForTesting();
}

// The constructor hands this same choice to the app, so a test that asks here gets the factory the
// app uses.
platform::WebViewFactory& AppDriver::webViewFactory() const {
  if (realWebViews_) return *realWebViews_;
  return *webViews_;
}

const std::filesystem::path& AppDriver::storageDir() const {
  return directories_->storageDir();
}

void AppDriver::boot() {
  // Makes a second call harmless, so startUp() works whether or not the constructor has booted
  // already.
  if (startup_) return;
  Startup_Mobile::Options startupOptions;
  startupOptions.verbose = options_.verbose;
  startup_ = std::make_unique<Startup_Mobile>(startupOptions);
}

// The app counts as started once it has a screen. False means that none appeared within the
// timeout, counted in stage seconds.
bool AppDriver::startUp(double timeoutSeconds) {
  boot();
  return runUntil([] { return Application::instance().getScreen() != nullptr; }, timeoutSeconds);
}

Application& AppDriver::app() const {
  return Application::instance();
}

Screen* AppDriver::activeScreen() const {
  return Application::instance().getScreen();
}

void AppDriver::frame(double seconds) {
  stepped_->frame(seconds);
}

void AppDriver::step(double seconds) {
  stepped_->step(seconds, kFrameSeconds);
}

bool AppDriver::runUntil(const std::function<bool()>& done, double timeoutSeconds) {
  // No frame passes while a statement is still running: the stage seconds count the app's
  // own waits, not how fast a loaded machine opens and checks the database copy.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // The condition is tested before each frame, so one that already holds costs no stage time. Even
  // a timeout of 0 lets one frame pass, after which the condition is tested a last time. The 30 s
  // limit in real time covers the whole call; once it is used up, frames go on although statements
  // are still running.
  for (double passed = 0; passed <= timeoutSeconds; passed += kFrameSeconds) {
    if (done()) return true;
    while (SQL::instance().hasWork() && std::chrono::steady_clock::now() < deadline) {
      pump(std::chrono::milliseconds(5));
      // A database reply can fulfil the condition without a frame, so it is tested after each pump
      // too.
      if (done()) return true;
    }
    // Give worker threads (database, files) a moment to post before the next frame.
    if (queue_->empty()) queue_->waitFor(std::chrono::milliseconds(2));
    frame();
  }
  return done();
}

// Waits in real time, and just when the queue is empty, then handles what was posted. No frame
// passes, so the app's clock stands still.
void AppDriver::pump(std::chrono::milliseconds wait) {
  if (queue_->empty()) queue_->waitFor(wait);
  queue_->drain();
}

void AppDriver::settle() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  do {
    pump(std::chrono::milliseconds(5));
    // Both must hold: a statement may be finished while its reply still sits in the queue, and
    // handling that reply may start another statement. Pumping comes first, so replies already
    // posted are handled even when the database is idle.
    if (!SQL::instance().hasWork() && queue_->empty()) return;
  } while (std::chrono::steady_clock::now() < deadline);
  ADD_FAILURE() << "the database did not settle";
}

bool AppDriver::awaitReplies() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (http_->inFlight() > 0 && std::chrono::steady_clock::now() < deadline) pump();
  // Handling a reply may have started statements, so the database settles as well. The count is
  // read again afterwards, so a request begun meanwhile also makes the result false.
  settle();
  return http_->inFlight() == 0;
}

void AppDriver::touchBegin(int id, Point at) {
  gestures_->touchBegin(id, at);
}

void AppDriver::touchMove(int id, Point to) {
  gestures_->touchMove(id, to);
}

void AppDriver::touchEnd(int id, Point at) {
  gestures_->touchEnd(id, at);
}

void AppDriver::tap(Point at) {
  gestures_->tap(at);
}

// The tap goes to a point and not to the object itself: the centre is worked out once, from where
// the object is now.
void AppDriver::tap(const DisplayObject& object) {
  tap(centreOf(object));
}

void AppDriver::drag(Point from, Point to, double seconds) {
  gestures_->drag(from, to, seconds);
}

void AppDriver::fling(Point from, Point to) {
  gestures_->fling(from, to);
}

void AppDriver::hold(Point at, double seconds) {
  gestures_->hold(at, seconds);
}

void AppDriver::pinch(Point centre, double fromDistance, double toDistance, double seconds) {
  gestures_->pinch(centre, fromDistance, toDistance, seconds);
}

bool AppDriver::back() {
  return gestures_->back();
}

void AppDriver::deactivate() {
  gestures_->deactivate();
}

void AppDriver::activate() {
  gestures_->activate();
}

// An object is shown if it hangs on this driver's stage and neither it nor any ancestor is
// invisible or fully transparent. Being covered by another object or lying outside the view is not
// considered.
bool AppDriver::isShown(const DisplayObject& object) const {
  if (object.stage() != stage_.get()) return false;
  for (const DisplayObject* at = &object; at; at = at->parent()) {
    if (!at->visible() || at->alpha() <= 0) return false;
  }
  return true;
}

// A box at x 10 with width 40 gives 30.
AppDriver::Point AppDriver::centreOf(const DisplayObject& object) const {
  const platform::display::Rectangle bounds = object.boundsIn(nullptr);
  return {bounds.x + bounds.width / 2, bounds.y + bounds.height / 2};
}

AppDriver::DisplayObject* AppDriver::find(std::string_view name) const {
  DisplayObject* found = nullptr;
  visitTree(*stage_, [&](DisplayObject& object) {
    // A hidden object of the same name does not end the search, so a shown one further on is still
    // found. Without any match the result is null.
    if (object.name() != name || !isShown(object)) return false;
    found = &object;
    return true;
  });
  return found;
}

// Unlike find(), takes the first object of the name even if it is hidden or transparent.
AppDriver::DisplayObject* AppDriver::findAny(std::string_view name) const {
  DisplayObject* found = nullptr;
  visitTree(*stage_, [&](DisplayObject& object) {
    if (object.name() != name) return false;
    found = &object;
    return true;
  });
  return found;
}

platform::display::TextField* AppDriver::findText(std::string_view text) const {
  display::TextField* found = nullptr;
  visitTree(*stage_, [&](DisplayObject& object) {
    auto* field = dynamic_cast<display::TextField*>(&object);
    // The text must match as a whole, and hidden fields are passed over as in find().
    if (!field || field->text() != text || !isShown(*field)) return false;
    found = field;
    return true;
  });
  return found;
}

std::vector<std::string> AppDriver::shownTexts() const {
  std::vector<std::string> texts;
  for (display::ShownText& shown : display::shownTexts(*stage_)) {
    texts.push_back(std::move(shown.text));
  }
  return texts;
}

std::optional<platform::display::Rectangle> AppDriver::textBounds(std::string_view text) const {
  std::optional<display::ShownText> shown = display::findShownText(*stage_, text);
  if (!shown) return std::nullopt;
  return shown->bounds;
}

std::optional<platform::Bitmap> AppDriver::screenshot() {
  return frameLoop_->screenshot();
}

bool AppDriver::writeScreenshot(const std::filesystem::path& file) {
  const auto picture = screenshot();
  // False stands for both failures, no picture and no file. The test of picture comes first
  // because an empty optional must not be dereferenced.
  return picture && platform::writePngFile(*picture, file.string());
}

}  // namespace testing_support
