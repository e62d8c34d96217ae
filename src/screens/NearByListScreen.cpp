#include "screens/NearByListScreen.h"

#include <cmath>
#include <memory>
#include <string>

#include "Application.h"
#include "Root.h"
#include "STYLES.h"
#include "platform/display/image.h"
#include "platform/display/quad.h"
#include "platform/display/text_field.h"
#include "utils/AssetManager.h"

namespace display = platform::display;

namespace {
constexpr std::uint32_t kHeaderColor = 0x050505;
}

const ScreenClass& NearByListScreen::screenClass() {
  static const ScreenClass kClass = ScreenClass::of<NearByListScreen>("screens::NearByListScreen");
  return kClass;
}

void NearByListScreen::createScreen() {
  const double width = Application::STAGE_WIDTH;

  auto bar = std::make_shared<display::Quad>(width, STYLES::HEADER_HEIGHT, kHeaderColor);
  addChild(bar);

  if (auto texture = Root::assets ? Root::assets->getTexture("ICON_LOCATION") : nullptr) {
    auto icon = std::make_shared<display::Image>(texture);
    const double iconWidth = 28;
    icon->setQuadSize(iconWidth, iconWidth * texture->height() / texture->width());
    icon->setColor(STYLES::kMainTextColor);
    icon->setPosition(2, std::trunc((STYLES::HEADER_HEIGHT - icon->quadHeight()) / 2));
    addChild(icon);
  }

  auto title = std::make_shared<display::TextField>(
      width - 36, STYLES::HEADER_HEIGHT, "Near By", std::string(STYLES::FONT_NAME),
      STYLES::FONTSIZE_NORMAL, STYLES::kMainTextColor);
  title->setHAlign(display::HAlign::kLeft);
  title->setVAlign(display::VAlign::kCenter);
  title->setX(36);
  title->setTouchable(false);
  addChild(title);
}
