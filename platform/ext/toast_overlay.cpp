#include "platform/ext/toast_overlay.h"

#include <algorithm>

#include "platform/display/quad.h"
#include "platform/display/sprite.h"
#include "platform/display/stage.h"
#include "platform/display/text_field.h"

namespace platform::ext {

namespace {

constexpr double kMargin = 24;
constexpr double kHeight = 36;
constexpr double kFromBottom = 72;
constexpr double kFontSize = 20;  // the line box: capitals about 9 points high
constexpr std::uint32_t kBackground = 0x323232;
constexpr std::uint32_t kTextColor = 0xFFFFFF;

std::shared_ptr<display::Sprite> makeView(const std::string& message, const display::Stage& stage) {
  double width = std::max(40.0, stage.stageWidth() - 2 * kMargin);
  auto view = std::make_shared<display::Sprite>();
  view->setName("toast");
  view->setTouchable(false);  // a toast never takes a touch from the app
  auto background = std::make_shared<display::Quad>(width, kHeight, kBackground);
  background->setAlpha(0.9);
  view->addChild(background);
  auto text = std::make_shared<display::TextField>(width - 16, kHeight, message, "font", kFontSize,
                                                   kTextColor);
  text->setX(8);
  text->setVAlign(display::VAlign::kCenterCaps);
  text->setAutoScale(true);
  view->addChild(text);
  view->setPosition((stage.stageWidth() - width) / 2,
                    std::max(0.0, stage.stageHeight() - kFromBottom - kHeight));
  return view;
}

}  // namespace

ToastOverlay::~ToastOverlay() {
  // The stage may outlive the extension: take the notice off it. The juggler's pending hide
  // call is left to expire on its own (it checks life_), as the juggler may be gone.
  if (view_) view_->removeFromParent();
}

void ToastOverlay::show(const std::string& message, display::Stage* stage,
                        display::Juggler* juggler) {
  shown_.push_back({message, juggler ? juggler->elapsedTime() : 0});
  hide();
  if (stage == nullptr) return;
  view_ = makeView(message, *stage);
  stage->addChild(view_);
  if (juggler == nullptr) return;
  juggler_ = juggler;
  const platform::Lifetime::Token life = life_.token();
  hideCall_ = juggler->delayCall(
      [this, life] {
        if (!life.alive()) return;
        hideCall_ = display::kNoAnimation;
        hide();
      },
      seconds_);
}

void ToastOverlay::hide() {
  if (juggler_ != nullptr && hideCall_ != display::kNoAnimation) juggler_->remove(hideCall_);
  hideCall_ = display::kNoAnimation;
  if (view_) view_->removeFromParent();
  view_.reset();
}

const display::Sprite* ToastOverlay::view() const {
  return view_.get();
}

bool ToastOverlay::visible() const {
  return view_ && view_->stage() != nullptr;
}

}  // namespace platform::ext
