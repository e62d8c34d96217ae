#pragma once
// Golden files: a test's whole output compared with an expected file in the source tree.
//
// On a mismatch the actual output is written to BUILD/golden/<path under tests/data>.actual
// and the failure message carries a unified diff, golden against actual. With
// VELOMBAR_REFRESH_GOLDEN=1 in the environment the golden file itself is rewritten instead
// and the comparison passes: `VELOMBAR_REFRESH_GOLDEN=1 ctest -R Golden`, then review the
// change with `git diff tests/data`.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace testing_support {

// Compares `actual` with the text of `golden` byte for byte.
::testing::AssertionResult matchesGolden(const std::filesystem::path& golden,
                                         const std::string& actual);

// Compares `actual` with the JSON of `golden` as values (formatting and key order do not
// count); the files are written, and the diff is taken, as JSON indented by 2.
::testing::AssertionResult matchesGoldenJson(const std::filesystem::path& golden,
                                             const nlohmann::json& actual);

// `value` with every string and number replaced by "#" and a short hash of it; keys, nulls,
// booleans and the shape stay. For outputs made from the real transport data, which is never
// kept in the repository: the golden holds the fingerprint, the .actual file beside it the
// values themselves (and the diff shows them on its added lines).
nlohmann::json fingerprint(const nlohmann::json& value);
::testing::AssertionResult matchesGoldenFingerprint(const std::filesystem::path& golden,
                                                    const nlohmann::json& actual);

// Line diff of two texts in unified form with `context` lines around each change; empty
// when they are equal.
std::string unifiedDiff(const std::string& expected, const std::string& actual,
                        std::size_t context = 3);

// The names of the files in `dir` that end in `suffix`, without it, sorted: the cases of a
// fixture table (`testing::ValuesIn(fixtureNames(dir, ".in.json"))`).
std::vector<std::string> fixtureNames(const std::filesystem::path& dir, std::string_view suffix);

// A fixture name as a test name (letters, digits and '_' only).
std::string testName(std::string_view fixture);

}  // namespace testing_support
