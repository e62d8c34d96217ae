/*
 * Builds a JSON snapshot of what the app shows at the moment of the call. `capture` starts with
 * keys that are present even without a screen, then fills them in and adds others by casting the
 * active screen to the types it knows. A walk over the screen's display tree collects the status
 * texts, while `texts` and the optional text boxes come from the whole stage. Keys that depend on
 * a mode or on alerts are left out when they don't apply, so a missing key and a null one mean
 * different things.
 */
#include "scripted/ScreenDump.h"

#include <string>

#include "Application.h"
#include "core/ArrivalAlerts.h"
#include "core/Maps.h"
#include "platform/display/display_object_container.h"
#include "platform/display/shown_text.h"
#include "platform/display/stage.h"
#include "platform/display/text_field.h"
#include "screens/AppScreen.h"
#include "screens/BusRouteScreen.h"
#include "screens/TripScreen.h"

namespace display = platform::display;

namespace {

// The class name without its namespace ("screens::BusStopScreen" -> "BusStopScreen").
std::string className(const std::string& qualified) {
  // The last "::" counts, so "a::b::C" gives "C": the search finds index 4 and the name starts 2
  // further on.
  const std::size_t colons = qualified.rfind("::");
  return colons == std::string::npos ? qualified : qualified.substr(colons + 2);
}

// A missing field gives JSON null, while a field with no text gives "", so readers can tell the
// two apart.
nlohmann::json textOf(const display::TextField* field) {
  if (!field) return nullptr;
  return field->text();
}

// An object counts as inside itself. A null ancestor contains nothing, which lets callers pass a
// header that may not exist.
bool isInside(const display::DisplayObject& object, const display::DisplayObject* ancestor) {
  if (!ancestor) return false;
  for (const display::DisplayObject* at = &object; at; at = at->parent()) {
    if (at == ancestor) return true;
  }
  return false;
}

// Visits a parent before its children, and the children in container order, which makes the status
// list run back to front. The visitor must not add or remove children, since the loop is still
// going over them.
template <typename Visit>
void visitTree(display::DisplayObject& object, const Visit& visit) {
  visit(object);
  if (auto* container = dynamic_cast<display::DisplayObjectContainer*>(&object)) {
    for (const auto& child : container->children()) visitTree(*child, visit);
  }
}

}  // namespace

nlohmann::json ScreenDump::textBoxes(display::Stage& stage) {
  nlohmann::json boxes = nlohmann::json::array();
  for (const display::ShownText& shown : display::shownTexts(stage, true)) {
    boxes.push_back({{"text", shown.text},
                     {"x", shown.ink.x},
                     {"y", shown.ink.y},
                     {"width", shown.ink.width},
                     {"height", shown.ink.height},
                     {"size", shown.size},
                     {"covered", shown.covered},
                     {"clipped", shown.clipped}});
  }
  return {{"scale", stage.contentScaleFactor()}, {"boxes", std::move(boxes)}};
}

nlohmann::json ScreenDump::capture(display::Stage& stage, bool withTextBoxes) {
  nlohmann::json dump = nlohmann::json::object();
  Screen* screen = Application::instance().getScreen();
  // Both arms are wrapped as JSON because a string and nullptr share no type that the conditional
  // could yield.
  dump["screen"] = screen ? nlohmann::json(className(screen->name())) : nlohmann::json(nullptr);
  dump["title"] = nullptr;
  dump["subtitle"] = nullptr;
  dump["status"] = nlohmann::json::array();
  dump["mapOpen"] = Maps::isOpen();
  dump["rows"] = nlohmann::json::array();

  // Casting a null screen gives null, so this cast and the two below need no check of their own.
  auto* list = dynamic_cast<AppScreen*>(screen);
  if (list) {
    dump["title"] = textOf(list->mHeaderTitleText.get());
    dump["subtitle"] = textOf(list->mHeaderSubtitleText.get());
    // Null records are pushed too, which keeps an entry's position equal to its row index; the
    // focused row's number relies on that.
    for (int i = 0; i < list->rowCount(); ++i) dump["rows"].push_back(list->dumpRow(i));
    // Only while the keyboard's ring shows, so dumps of runs without focus keys keep their form.
    if (const std::optional<display::Rectangle> box = list->focusRingBox()) {
      // The ring's box is in the list's own coordinates; its corner is converted to stage
      // coordinates, while width and height are passed on unchanged.
      const display::Point at = list->localToGlobal({box->x, box->y});
      const int row = list->focusedRow();
      dump["focus"] = {{"row", row >= 0 ? nlohmann::json(row) : nlohmann::json(nullptr)},
                       {"box", {at.x, at.y, box->width, box->height}}};
    }
  }
  if (auto* route = dynamic_cast<BusRouteScreen*>(screen)) {
    // Tests whether an index is present, not its value, so row 0 is written as 0 and only an unset
    // one as null.
    auto index = [](const std::optional<std::size_t>& at) {
      return at ? nlohmann::json(*at) : nlohmann::json(nullptr);
    };
    const BusRouteScreen::DestinationShown& shown = route->destinationShown();
    dump["route"] = {{"origin", index(route->mOrigin)}, {"destination", index(route->mDestination)},
                     {"distance", shown.distance},      {"fare", shown.fare},
                     {"payment", shown.payment},        {"rain", shown.rain}};
  }
  if (auto* trip = dynamic_cast<TripScreen*>(screen)) {
    // Every option with its legs, whichever list is shown, and which option's legs are.
    nlohmann::json options = nlohmann::json::array();
    for (const trip_records::Option& option : trip->options()) options.push_back(option.toRow());
    const std::optional<std::size_t> shown = trip->shownOption();
    // `shown` counts into `options`, not into `rows`: with the second option's legs listed it is
    // 1.
    dump["trip"] = {{"options", std::move(options)},
                    {"shown", shown ? nlohmann::json(*shown) : nlohmann::json(nullptr)}};
  }
  if (screen) {
    // For a screen that isn't an AppScreen both stay null and exclude nothing, so its every
    // visible, non-empty text field counts as status.
    const display::DisplayObject* header = list ? list->mHeader.get() : nullptr;
    const display::DisplayObject* pullDown = list ? list->mPullDownText.get() : nullptr;
    visitTree(*screen, [&](display::DisplayObject& object) {
      auto* field = dynamic_cast<display::TextField*>(&object);
      if (!field || field->text().empty() || field == pullDown) return;
      if (isInside(*field, header) || !display::isShownOn(*field, stage)) return;
      dump["status"].push_back(field->text());
    });
  }

  // Two panes: the screen beside the focused one, which the keys above describe. Only then,
  // so that one pane's dumps keep their form.
  if (Application::PANES == 2) {
    Screen* beside = Application::instance().getPaneScreen();
    // Stays null when no screen stands beside the focused one; the key is still written in a
    // two-pane build.
    nlohmann::json pane = nullptr;
    if (beside) {
      pane = {{"screen", className(beside->name())},
              {"title", nullptr},
              {"subtitle", nullptr},
              {"rows", nlohmann::json::array()}};
      if (auto* other = dynamic_cast<AppScreen*>(beside)) {
        pane["title"] = textOf(other->mHeaderTitleText.get());
        pane["subtitle"] = textOf(other->mHeaderSubtitleText.get());
        for (int i = 0; i < other->rowCount(); ++i) pane["rows"].push_back(other->dumpRow(i));
      }
    }
    dump["pane"] = std::move(pane);
  }

  nlohmann::json texts = nlohmann::json::array();
  for (display::ShownText& shown : display::shownTexts(stage)) texts.push_back(shown.text);
  dump["texts"] = std::move(texts);
  // Only when asked: the boxes move with every layout change, which the goldens need not see.
  if (withTextBoxes) dump["textBoxes"] = textBoxes(stage);

  // Only when there are any, so dumps of runs without alerts keep their form.
  const ArrivalAlerts& alerts = ArrivalAlerts::instance();
  // Armed alerts and shown notifications are tested separately, so either key can appear without
  // the other.
  if (!alerts.armed().empty()) {
    nlohmann::json armed = nlohmann::json::array();
    for (const ArrivalAlerts::Alert& alert : alerts.armed())
      armed.push_back(
          {{"stop", alert.stop}, {"service", alert.service}, {"lead", alert.leadMinutes}});
    dump["alerts"] = std::move(armed);
  }
  if (!alerts.shown().empty()) {
    nlohmann::json shown = nlohmann::json::array();
    for (const platform::ext::Notification& notification : alerts.shown())
      shown.push_back({{"summary", notification.summary}, {"body", notification.body}});
    dump["notifications"] = std::move(shown);
  }
  return dump;
}
