#include "screens/BusStopScreen.h"

#include <string>

#include "platform/display/text_field.h"

const ScreenClass& BusStopScreen::screenClass() {
  static const ScreenClass kClass = ScreenClass::of<BusStopScreen>("screens::BusStopScreen");
  return kClass;
}

void BusStopScreen::restart() {
  PlaceholderScreen::restart();
  const nlohmann::json* data = params.json("DATA");
  if (!mHeaderTitleText || !data || !data->is_object()) return;
  const auto code = data->find("BS_CODE");
  if (code != data->end() && code->is_string()) {
    mHeaderTitleText->setText("Bus stop " + code->get<std::string>());
  }
}
