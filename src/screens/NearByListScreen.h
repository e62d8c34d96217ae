#pragma once
// The first screen. For now it shows only its header on the stage colour; its list of the
// stops and stations around the device comes with its own work.

#include "screens/Screen.h"
#include "screens/ScreenClass.h"

class NearByListScreen : public Screen {
public:
  static const ScreenClass& screenClass();

  void createScreen() override;
};
