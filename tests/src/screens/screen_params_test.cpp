/*
 * Checks the values one screen hands to another and the handle that builds a screen. A parameter
 * set holds JSON records and screen classes under text keys, each read through its own accessor. A
 * screen class pairs a name with a factory, and each create() is expected to give a ready, named
 * screen.
 */
#include <gtest/gtest.h>

#include "screens/Screen.h"
#include "screens/ScreenParams.h"

namespace {

class PlainScreen : public Screen {};

TEST(ScreenParamsTest, CopyKeepsKeysTheOtherLacksAndOverwritesTheOthers) {
  const ScreenClass history = ScreenClass::of<PlainScreen>("test::PlainScreen");
  ScreenParams own{{"DATA", nlohmann::json{{"BS_CODE", "01012"}}}, {"HISTORY", history}};
  own.copyFrom(ScreenParams{{"DATA", nlohmann::json{{"BS_CODE", "02049"}}}});

  ASSERT_NE(own.json("DATA"), nullptr);
  EXPECT_EQ((*own.json("DATA"))["BS_CODE"], "02049");
  ASSERT_NE(own.screenClass("HISTORY"), nullptr);
  EXPECT_EQ(own.screenClass("HISTORY")->qualifiedName(), "test::PlainScreen");
  EXPECT_EQ(own.size(), 2u);
}

TEST(ScreenParamsTest, ARecordAndAScreenClassAreToldApart) {
  // A stored JSON null is still a value: json() gives a pointer to it, while a missing key gives
  // nullptr.
  ScreenParams params{{"DATA", nlohmann::json(nullptr)}};
  EXPECT_TRUE(params.contains("DATA"));
  ASSERT_NE(params.json("DATA"), nullptr);
  EXPECT_TRUE(params.json("DATA")->is_null());
  EXPECT_EQ(params.screenClass("DATA"), nullptr);
  EXPECT_FALSE(params.contains("HISTORY"));
  EXPECT_EQ(params.json("HISTORY"), nullptr);
}

TEST(ScreenClassTest, CreateBuildsTheScreenOnceAndNamesIt) {
  struct Counting : Screen {
    int built = 0;
    void createScreen() override { ++built; }
  };
  const ScreenClass counting = ScreenClass::of<Counting>("test::Counting");
  auto screen = counting.create();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(static_cast<Counting*>(screen.get())->built, 1);
  EXPECT_EQ(screen->name(), "test::Counting");
  EXPECT_EQ(ScreenClass().create(), nullptr);
  EXPECT_FALSE(ScreenClass());
  // Equality goes by the name, as the two handles build different types.
  EXPECT_EQ(counting, ScreenClass::of<Screen>("test::Counting"));
}

TEST(ScreenParamsTest, AFactoryThatMakesNoScreenIsABug) {
  // This style runs the dying statement in a freshly started test process instead of a plain fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const ScreenClass broken("test::Broken", [] { return std::shared_ptr<Screen>(); });
  EXPECT_DEATH(broken.create(), "the factory of test::Broken made no screen");
}

}  // namespace
