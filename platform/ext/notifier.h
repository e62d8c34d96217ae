#pragma once
// Desktop notifications: a summary line and a body, shown by the desktop's notification
// service. The recording notifier stands in where there is none (headless runs, tests).

#include <string>
#include <vector>

namespace platform::ext {

struct Notification {
  std::string summary;
  std::string body;
};

class Notifier {
public:
  virtual ~Notifier() = default;
  // False when the notification could not be handed to the service.
  virtual bool show(const Notification& notification) = 0;
};

class RecordingNotifier : public Notifier {
public:
  bool show(const Notification& notification) override {
    shown.push_back(notification);
    return true;
  }
  std::vector<Notification> shown;
};

}  // namespace platform::ext
