/*
 * Checks that params merge key by key, that the typed getters tell record kinds apart by returning
 * null for the wrong one, and that a ScreenClass builds, names and compares screens. The tests
 * construct the objects directly, with no app running, and PlainScreen merely lends its type to a
 * ScreenClass.
 */
#include <gtest/gtest.h>

#include "screens/Screen.h"
#include "screens/ScreenParams.h"

namespace {

class PlainScreen : public Screen {};

TEST(ScreenParamsTest, CopyKeepsKeysTheOtherLacksAndOverwritesTheOthers) {
  const ScreenClass history = ScreenClass::of<PlainScreen>("test::PlainScreen");
  ScreenParams own{.DATA = records::Stop{.BS_CODE = "01012"}, .HISTORY = history};
  own.copyFrom(ScreenParams{.DATA = records::Stop{.BS_CODE = "02049"}});

  ASSERT_NE(own.data<records::Stop>(), nullptr);
  EXPECT_EQ(own.data<records::Stop>()->BS_CODE, "02049");
  ASSERT_NE(own.history(), nullptr);
  EXPECT_EQ(own.history()->qualifiedName(), "test::PlainScreen");
}

TEST(ScreenParamsTest, TheKindsOfRecordAreToldApart) {
  ScreenParams params{.DATA = records::Station{.STN_CODE = "NS24/NE6/CC1"}};
  EXPECT_TRUE(params.DATA);
  EXPECT_EQ(params.data<records::Stop>(), nullptr);
  EXPECT_EQ(params.data<records::StopService>(), nullptr);
  ASSERT_NE(params.data<records::Station>(), nullptr);
  EXPECT_EQ(params.data<records::Station>()->STN_CODE, "NS24/NE6/CC1");
  EXPECT_FALSE(params.HISTORY);
  EXPECT_EQ(params.history(), nullptr);
}

TEST(ScreenParamsTest, AHistoryThatLeavesBackToTheSystemNamesNoScreen) {
  const ScreenParams params{.HISTORY = SystemBack{}};
  // HISTORY counts as set while history() is null, so a null history() alone does not mean that
  // HISTORY was left out.
  EXPECT_TRUE(params.HISTORY);
  EXPECT_EQ(params.history(), nullptr);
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
  // Equality goes by the qualified name: the type here is Screen instead of Counting, and the two
  // still compare equal.
  EXPECT_EQ(counting, ScreenClass::of<Screen>("test::Counting"));
}

TEST(ScreenParamsTest, AFactoryThatMakesNoScreenIsABug) {
  // In this style the child process runs the test binary anew instead of continuing from a fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const ScreenClass broken("test::Broken", [] { return std::shared_ptr<Screen>(); });
  EXPECT_DEATH(broken.create(), "the factory of test::Broken made no screen");
}

}  // namespace
