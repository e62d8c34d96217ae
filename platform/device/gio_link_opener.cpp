#include "platform/device/gio_link_opener.h"

#include <gio/gio.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/device/system_link_opener.h"

namespace platform {

namespace {

struct ObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
struct StrvFree {
  void operator()(gchar** list) const { g_strfreev(list); }
};

}  // namespace

bool GioLinkOpener::open(std::string_view url) {
  if (!isOpenableLink(url)) return false;
  // Handlers started earlier are reaped by GLib's child watches, which run here when no
  // toolkit loop does.
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  std::unique_ptr<GAppLaunchContext, ObjectUnref> context(g_app_launch_context_new());
  // The handler's environment: only what a desktop handler needs.
  std::unique_ptr<gchar*, StrvFree> environment(g_get_environ());
  std::vector<std::string> kept = SystemLinkOpener::handlerEnvironment(environment.get());
  for (gchar** entry = environment.get(); *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    bool keep = false;
    for (const std::string& k : kept) keep = keep || k == text;
    if (!keep)
      g_app_launch_context_unsetenv(context.get(),
                                    std::string(text.substr(0, text.find('='))).c_str());
  }
  GError* error = nullptr;
  const std::string link(url);
  const gboolean launched = g_app_info_launch_default_for_uri(link.c_str(), context.get(), &error);
  if (error != nullptr) g_error_free(error);
  return launched != FALSE;
}

}  // namespace platform
