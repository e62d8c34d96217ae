// Where the focus goes among a screen's targets: a layout like a search screen's (two header
// buttons, a keypad of three columns, then full-width rows), and for each case the focused
// target, the move and the target it should land on.

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "screens/FocusOrder.h"

namespace focus_order_test {
namespace {

using platform::display::Rectangle;

// 0, 1: header buttons at the left and right ends of a 320-point header.
// 2..7: keypad keys, three to a line, 96 wide with 8 between, two lines 40 high with 8 between.
// 8..10: rows of 88 under it, the full width.
const std::vector<Rectangle> kLayout = {
    {0, 0, 48, 48},    {272, 0, 48, 48},                        //
    {8, 56, 96, 40},   {112, 56, 96, 40},  {216, 56, 96, 40},   //
    {8, 104, 96, 40},  {112, 104, 96, 40}, {216, 104, 96, 40},  //
    {0, 152, 320, 88}, {0, 240, 320, 88},  {0, 328, 320, 88},
};

struct Case {
  std::string name;
  std::optional<std::size_t> from;
  FocusMove move;
  std::optional<std::size_t> expected;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class FocusOrderTest : public ::testing::TestWithParam<Case> {};

TEST_P(FocusOrderTest, LandsWhereARiderExpects) {
  const Case& c = GetParam();
  EXPECT_EQ(nextFocus(kLayout, c.from, c.move), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Moves, FocusOrderTest,
    ::testing::Values(
        // Nothing focused: forward moves start at the first target, backward ones at the last.
        Case{"TabStartsAtTheFirst", std::nullopt, FocusMove::kNext, 0},
        Case{"ShiftTabStartsAtTheLast", std::nullopt, FocusMove::kPrevious, 10},
        Case{"DownStartsAtTheFirst", std::nullopt, FocusMove::kDown, 0},
        Case{"UpStartsAtTheLast", std::nullopt, FocusMove::kUp, 10},
        // Tab walks the given order and wraps round both ways.
        Case{"TabGoesToTheNext", 4, FocusMove::kNext, 5},
        Case{"TabWrapsToTheFirst", 10, FocusMove::kNext, 0},
        Case{"ShiftTabWrapsToTheLast", 0, FocusMove::kPrevious, 10},
        // Rows that share an edge are neighbours up and down.
        Case{"DownToTheNextRow", 8, FocusMove::kDown, 9},
        Case{"UpToThePreviousRow", 10, FocusMove::kUp, 9},
        // Keys: straight ahead wins over a nearer one off to the side.
        Case{"DownToTheKeyBelow", 3, FocusMove::kDown, 6},
        Case{"RightToTheNextKey", 6, FocusMove::kRight, 7},
        Case{"LeftToTheKeyBefore", 7, FocusMove::kLeft, 6},
        Case{"UpFromTheRightKeyToTheRightButton", 4, FocusMove::kUp, 1},
        Case{"UpFromTheLeftKeyToTheLeftButton", 2, FocusMove::kUp, 0},
        // Between the keys and the full-width rows.
        Case{"DownFromAKeyToTheRowBelow", 6, FocusMove::kDown, 8},
        Case{"UpFromTheFirstRowToTheMiddleKey", 8, FocusMove::kUp, 6},
        // Nothing on that side: the focus stays.
        Case{"DownFromTheLastRowStays", 10, FocusMove::kDown, 10},
        Case{"LeftFromTheFirstKeyStays", 2, FocusMove::kLeft, 2},
        Case{"RightFromARowStays", 9, FocusMove::kRight, 9},
        // A focus beyond the list (its rows went) starts again.
        Case{"AGoneFocusStartsAgain", 42, FocusMove::kNext, 0}),
    [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

TEST(FocusOrder, NoTargetsNoFocus) {
  EXPECT_EQ(nextFocus({}, std::nullopt, FocusMove::kNext), std::nullopt);
  EXPECT_EQ(nextFocus({}, 3, FocusMove::kDown), std::nullopt);
}

}  // namespace
}  // namespace focus_order_test
