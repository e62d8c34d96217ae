/*
 * Constructs an event from its type and payload; a null C-string payload becomes an empty
 * std::string.
 */
#include "platform/display/event.h"

#include <utility>

namespace platform::display {

Event::Event(std::string type, bool bubbles, std::any data)
    : type_(std::move(type)), bubbles_(bubbles), data_(std::move(data)) {
  if (const auto* text = std::any_cast<const char*>(&data_)) {
    data_ = std::string(*text != nullptr ? *text : "");
  }
}

}  // namespace platform::display
