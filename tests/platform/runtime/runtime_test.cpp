/*
 * Checks that a RuntimeScope makes a set of service pointers findable through Installed<T>::get()
 * while it lives, and that leaving it restores the set before it. ServiceSet owns real service
 * objects and hands out plain pointers to them, and expectInstalled compares those addresses with
 * what the lookups return. Because only pointers are installed, a set is declared before the scope
 * that uses it, so that it is destroyed after it.
 */
#include "platform/runtime/runtime.h"

#include <gtest/gtest.h>

#include "platform/device/installed.h"
#include "platform/device/main_queue.h"
#include "platform/display/font_registry.h"
#include "platform/display/juggler.h"
#include "platform/display/stage.h"
#include "platform/net/http_client.h"

namespace {

using platform::Installed;
using platform::display::FontRegistry;
using platform::display::Juggler;
using platform::display::Stage;

// One object of each service the tiers below the runtime look up.
struct ServiceSet {
  // Must stay above http, which is built from it: members are constructed in this order and
  // destroyed in reverse.
  platform::MainQueue queue;
  FontRegistry fonts;
  Juggler juggler;
  Stage stage;
  platform::HttpClient http{queue};

  platform::Services services() {
    platform::Services s;
    s.queue = &queue;
    s.fonts = &fonts;
    s.juggler = &juggler;
    s.stage = &stage;
    s.http = &http;
    return s;
  }
};

// A null set stands for nothing installed: all five lookups must then give null.
void expectInstalled(ServiceSet* set) {
  EXPECT_EQ(Installed<platform::MainQueue>::get(), set ? &set->queue : nullptr);
  EXPECT_EQ(Installed<FontRegistry>::get(), set ? &set->fonts : nullptr);
  EXPECT_EQ(Installed<Juggler>::get(), set ? &set->juggler : nullptr);
  EXPECT_EQ(Installed<Stage>::get(), set ? &set->stage : nullptr);
  EXPECT_EQ(Installed<platform::HttpClient>::get(), set ? &set->http : nullptr);
}

TEST(RuntimeScope, HandsDownWhatTheTiersBelowLookUpAndPutsThePreviousBack) {
  ServiceSet outer;
  ServiceSet inner;
  expectInstalled(nullptr);
  {
    platform::RuntimeScope first(outer.services());
    expectInstalled(&outer);
    {
      platform::RuntimeScope second(inner.services());
      expectInstalled(&inner);
      {
        // An empty set hides the inner one: lookups give its null pointers and do not fall through
        // to the scope outside.
        platform::RuntimeScope bare{platform::Services{}};
        expectInstalled(nullptr);
      }
      expectInstalled(&inner);
    }
    expectInstalled(&outer);
  }
  expectInstalled(nullptr);
  EXPECT_FALSE(platform::Runtime::installed());
}

TEST(RuntimeScope, AServiceSetLaterIntoTheInstalledSetIsTheOneFoundBelow) {
  ServiceSet set;
  platform::RuntimeScope scope{platform::Services{}};
  EXPECT_EQ(Installed<FontRegistry>::get(), nullptr);
  // Writing through current() changes the installed set itself, so the next lookup sees it without
  // a new scope.
  platform::Runtime::current().fonts = &set.fonts;
  platform::Runtime::current().stage = &set.stage;
  EXPECT_EQ(Installed<FontRegistry>::get(), &set.fonts);
  EXPECT_EQ(Installed<Stage>::get(), &set.stage);
  platform::Runtime::current().stage = nullptr;
  EXPECT_EQ(Installed<Stage>::get(), nullptr);
}

}  // namespace
