#pragma once
// Opens links with the rider's default handler for their scheme, as the desktop's file
// manager would: GIO's g_app_info_launch_default_for_uri, so no xdg-utils are needed. Only
// the links isOpenableLink allows are handed over. The handler starts with the environment
// SystemLinkOpener::handlerEnvironment keeps (none of the app's keys) and, as GLib spawns
// it, with no descriptor of the app's beyond standard input, output and error.

#include <string_view>

#include "platform/device/link_opener.h"

namespace platform {

class GioLinkOpener final : public LinkOpener {
public:
  bool open(std::string_view url) override;
};

}  // namespace platform
