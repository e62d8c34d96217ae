/*
 * Compares a test's output with a golden file as text, as JSON or as JSON fingerprints. The public
 * matchers read the golden, decide on equality themselves and hand the verdict with both texts to
 * one compare function. That function either refreshes the golden or passes or fails the test, and
 * on a failure it writes the output under the build folder and adds a line diff. The helpers at
 * the end make fixture and test names out of files.
 */
#include "tests/support/golden.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>

#include "platform/device/whole_file.h"
#include "tests/support/paths.h"

namespace testing_support {
namespace {

namespace fs = std::filesystem;

// Unset, empty and "0" mean no; any other value means yes, even "false".
bool refreshing() {
  const char* value = std::getenv("VELOMBAR_REFRESH_GOLDEN");
  return value != nullptr && *value != '\0' && std::string_view(value) != "0";
}

// A golden is a few hundred kilobytes at most.
constexpr std::size_t kMaxGoldenBytes = std::size_t{64} << 20;

std::optional<std::string> goldenText(const fs::path& file) {
  auto text = platform::readFileText(file, kMaxGoldenBytes);
  if (!text) return std::nullopt;
  return std::move(*text);
}

// A folder that cannot be made is not reported by itself: opening the file then fails, and so does
// the result. The flush comes before the check so that errors of buffered output count.
bool writeText(const fs::path& file, const std::string& text) {
  std::error_code ignored;
  fs::create_directories(file.parent_path(), ignored);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out.flush());
}

// Where the actual output of `golden` goes: the build folder, in the golden's place under
// tests/data (or under the source tree for a golden elsewhere).
fs::path actualFile(const fs::path& golden, const std::string& suffix = ".actual") {
  // A golden tests/data/a/b.json gives golden/a/b.json.actual in the build folder. A relative path
  // that is empty or starts with ".." means the golden lies outside that root, so the next root is
  // tried, and at last the bare file name.
  fs::path relative = golden.lexically_relative(testDataDir());
  if (relative.empty() || *relative.begin() == "..")
    relative = golden.lexically_relative(sourceDir());
  if (relative.empty() || *relative.begin() == "..") relative = golden.filename();
  fs::path file = buildDir() / "golden" / relative;
  file += suffix;
  return file;
}

// Line ends are dropped and a final one adds no empty line, so "a" and "a\n" both give one line.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

struct Edit {
  char kind;                     // ' ', '-' or '+'
  std::size_t expected, actual;  // line indexes (the one of the other side for '-'/'+')
};

// The edit script between two line lists: common head and tail, a longest common
// subsequence of what lies between (or everything replaced when that is too large).
std::vector<Edit> editScript(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  std::size_t head = 0;
  while (head < a.size() && head < b.size() && a[head] == b[head]) ++head;
  // The tail may only use lines the head left over, or a line would count twice: for "x" against
  // "x", "x" the head takes one line and the tail none.
  std::size_t tail = 0;
  while (tail < a.size() - head && tail < b.size() - head &&
         a[a.size() - 1 - tail] == b[b.size() - 1 - tail])
    ++tail;
  const std::size_t n = a.size() - head - tail, m = b.size() - head - tail;
  std::vector<Edit> edits;
  for (std::size_t i = 0; i < head; ++i) edits.push_back({' ', i, i});
  // The table needs about n * m cells of four bytes, so the limit keeps it near 16 MB, as for 2000
  // lines against 2000.
  if (n * m <= 4'000'000) {
    std::vector<std::uint32_t> lcs((n + 1) * (m + 1), 0);
    const auto at = [&](std::size_t i, std::size_t j) -> std::uint32_t& {
      return lcs[i * (m + 1) + j];
    };
    // Filled from the end backwards: at(i, j) is the length of the longest common subsequence of
    // what remains from i and from j. The extra last row and column stay 0 for an exhausted side.
    for (std::size_t i = n; i-- > 0;)
      for (std::size_t j = m; j-- > 0;)
        at(i, j) = a[head + i] == b[head + j] ? at(i + 1, j + 1) + 1
                                              : std::max(at(i + 1, j), at(i, j + 1));
    // Walks forward along the larger remaining length. For "p", "q" against "q", at(1, 0) is 1 and
    // at(0, 1) is 0, so "p" is removed and "q" is kept.
    std::size_t i = 0, j = 0;
    while (i < n || j < m) {
      if (i < n && j < m && a[head + i] == b[head + j]) {
        edits.push_back({' ', head + i++, head + j++});
      } else if (i < n && (j == m || at(i + 1, j) >= at(i, j + 1))) {
        // What the golden loses comes before what the output gains, as diff writes it.
        edits.push_back({'-', head + i++, head + j});
      } else {
        edits.push_back({'+', head + i, head + j++});
      }
    }
  } else {
    for (std::size_t i = 0; i < n; ++i) edits.push_back({'-', head + i, head});
    for (std::size_t j = 0; j < m; ++j) edits.push_back({'+', head + n, head + j});
  }
  for (std::size_t k = 0; k < tail; ++k) edits.push_back({' ', head + n + k, head + m + k});
  return edits;
}

// `shown`, when given, replaces the actual side's lines in the '+' lines of the diff.
std::string diff(const std::string& expected, const std::string& actual, std::size_t context,
                 const std::vector<std::string>* shown) {
  const std::vector<std::string> a = lines(expected), b = lines(actual);
  const std::vector<Edit> edits = editScript(a, b);
  std::ostringstream out;
  constexpr std::size_t kMaxLines = 200;
  std::size_t written = 0, k = 0;
  while (k < edits.size()) {
    if (edits[k].kind == ' ') {
      ++k;
      continue;
    }
    // One hunk: from `context` lines before this change to `context` lines after the last
    // change that lies within 2 * context of the next.
    const std::size_t begin = k >= context ? k - context : 0;
    // Each round passes a run of changes, then the common lines after it. With a context of 3, six
    // common lines before the next change join both into one hunk, while seven split them, so
    // hunks do not overlap.
    std::size_t end = k;
    while (end < edits.size()) {
      std::size_t next = end;
      while (next < edits.size() && edits[next].kind != ' ') ++next;
      std::size_t gap = next;
      while (gap < edits.size() && edits[gap].kind == ' ' && gap - next <= 2 * context) ++gap;
      if (gap < edits.size() && edits[gap].kind != ' ' && gap - next <= 2 * context) {
        end = gap;
        continue;
      }
      end = std::min(next + context, edits.size());
      break;
    }
    // Common lines count for both sides. A side without lines keeps its index without the 1 added,
    // as unified diffs have it: an empty golden against two lines gives "-0,0 +1,2".
    std::size_t expectedCount = 0, actualCount = 0;
    for (std::size_t e = begin; e < end; ++e) {
      if (edits[e].kind != '+') ++expectedCount;
      if (edits[e].kind != '-') ++actualCount;
    }
    out << "@@ -" << edits[begin].expected + (expectedCount ? 1 : 0) << ',' << expectedCount << " +"
        << edits[begin].actual + (actualCount ? 1 : 0) << ',' << actualCount << " @@\n";
    for (std::size_t e = begin; e < end; ++e) {
      // The limit covers the hunks together, not each one; their headers are not counted.
      if (written == kMaxLines) {
        out << "... (the diff goes on; compare the files)\n";
        return out.str();
      }
      const Edit& edit = edits[e];
      const std::string& line = edit.kind == '-' ? a[edit.expected]
                                : edit.kind == '+' && shown && edit.actual < shown->size()
                                    ? (*shown)[edit.actual]
                                    : b[edit.actual];
      out << edit.kind << line << '\n';
      ++written;
    }
    k = end;
  }
  return out.str();
}

::testing::AssertionResult compare(const fs::path& golden, const std::string& actualText,
                                   bool equal, const std::string& expectedText,
                                   const std::vector<std::string>* shown,
                                   const std::string* shownText) {
  // Refreshing passes unless the write fails. A golden that already matches is left untouched, so
  // JSON that differs only in layout is not rewritten.
  if (refreshing()) {
    if (!equal || !fs::exists(golden)) {
      if (!writeText(golden, actualText))
        return ::testing::AssertionFailure() << "cannot write the golden file " << golden;
      std::cerr << "refreshed " << golden.string() << '\n';
    }
    return ::testing::AssertionSuccess();
  }
  const fs::path actual = actualFile(golden);
  // A pass removes the output an earlier failure left behind.
  if (equal) {
    std::error_code ignored;
    fs::remove(actual, ignored);
    return ::testing::AssertionSuccess();
  }
  writeText(actual, actualText);
  if (shownText) writeText(actualFile(golden, ".actual.values.json"), *shownText);
  auto failure = ::testing::AssertionFailure();
  if (!fs::exists(golden)) {
    failure << "no golden file " << golden.string() << "; the output is in " << actual.string()
            << " (VELOMBAR_REFRESH_GOLDEN=1 writes it as the golden)";
    return failure;
  }
  failure << "the output differs from the golden file " << golden.string() << "\nthe output is in "
          << actual.string();
  if (shownText) {
    failure << " (its values in " << actualFile(golden, ".actual.values.json").string()
            << "; the added lines below show them)";
  }
  failure << "\nVELOMBAR_REFRESH_GOLDEN=1 rewrites the golden with it\n--- "
          << golden.filename().string() << "\n+++ " << actual.filename().string() << '\n'
          << diff(expectedText, actualText, 3, shown);
  return failure;
}

// FNV-1a in 64 bits, its upper half folded into the lower. Fingerprint goldens hold these values,
// so a change here means refreshing them.
std::uint32_t hash(std::string_view text) {
  std::uint64_t value = 14695981039346656037ull;
  for (unsigned char c : text) value = (value ^ c) * 1099511628211ull;
  return static_cast<std::uint32_t>(value ^ (value >> 32));
}

std::string jsonText(const nlohmann::json& value) {
  return value.dump(2) + "\n";
}

}  // namespace

::testing::AssertionResult matchesGolden(const fs::path& golden, const std::string& actual) {
  const std::optional<std::string> expected = goldenText(golden);
  // A golden that cannot be read is unequal even to an empty output.
  return compare(golden, actual, expected && *expected == actual, expected.value_or(""), nullptr,
                 nullptr);
}

::testing::AssertionResult matchesGoldenJson(const fs::path& golden, const nlohmann::json& actual) {
  const std::optional<std::string> text = goldenText(golden);
  std::optional<nlohmann::json> expected;
  if (text) {
    // Parsing without exceptions gives a discarded value for malformed text. The golden then
    // counts as different, and its raw text goes into the diff.
    nlohmann::json parsed = nlohmann::json::parse(*text, nullptr, false);
    if (!parsed.is_discarded()) expected = std::move(parsed);
  }
  // Values are compared, not text, so layout and key order do not matter. Both sides are printed
  // alike to keep such differences out of the diff.
  return compare(golden, jsonText(actual), expected && *expected == actual,
                 expected ? jsonText(*expected) : text.value_or(""), nullptr, nullptr);
}

// Keeps the keys, the nesting, booleans and nulls, and replaces each string or number with a short
// hash, so the structure stays readable in the golden.
nlohmann::json fingerprint(const nlohmann::json& value) {
  if (value.is_object()) {
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [key, item] : value.items()) out[key] = fingerprint(item);
    return out;
  }
  if (value.is_array()) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& item : value) out.push_back(fingerprint(item));
    return out;
  }
  if (value.is_string() || value.is_number()) {
    // The text takes ten bytes with its end. The "s:" and "n:" prefixes hash the string "1" and
    // the number 1 as different inputs.
    char text[16];
    std::snprintf(
        text, sizeof text, "#%08x",
        hash((value.is_string() ? "s:" + value.get<std::string>() : "n:" + value.dump())));
    return text;
  }
  return value;
}

::testing::AssertionResult matchesGoldenFingerprint(const fs::path& golden,
                                                    const nlohmann::json& actual) {
  const nlohmann::json printed = fingerprint(actual);
  const std::optional<std::string> text = goldenText(golden);
  std::optional<nlohmann::json> expected;
  if (text) {
    nlohmann::json parsed = nlohmann::json::parse(*text, nullptr, false);
    if (!parsed.is_discarded()) expected = std::move(parsed);
  }
  // Fingerprint and values have one leaf a line in the same places.
  const std::string values = jsonText(actual);
  // The diff looks these up by the line index of the printed fingerprint. A line break inside a
  // string is escaped in JSON, so it does not shift the lines.
  const std::vector<std::string> shown = lines(values);
  return compare(golden, jsonText(printed), expected && *expected == printed,
                 expected ? jsonText(*expected) : text.value_or(""), &shown, &values);
}

std::string unifiedDiff(const std::string& expected, const std::string& actual,
                        std::size_t context) {
  if (expected == actual) return {};
  return diff(expected, actual, context, nullptr);
}

std::vector<std::string> fixtureNames(const fs::path& dir, std::string_view suffix) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(dir, error)) {
    const std::string file = entry.path().filename().string();
    // The name must be longer than the suffix: with ".json", "a.json" gives "a" and a file named
    // just ".json" is left out.
    if (file.size() > suffix.size() && file.ends_with(suffix))
      names.push_back(file.substr(0, file.size() - suffix.size()));
  }
  std::sort(names.begin(), names.end());
  return names;
}

// GoogleTest takes only letters, digits and underscores in parameter names. Different fixtures can
// meet in one name, as "a-b" and "a.b" both give "a_b", and names within one suite must be unique.
std::string testName(std::string_view fixture) {
  std::string name;
  for (char c : fixture) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    name += plain ? c : '_';
  }
  return name;
}

}  // namespace testing_support
