/*
 * Reads a scenario text into a list of steps, or into one error naming the file and line. Each
 * line is cut into tokens, matched by its first word to a row of kGrammar, and its arguments are
 * converted by that row's letters. checkValues then tests them and fills in what is derived from
 * the text, such as a key code or a moment in milliseconds. Blank and comment lines give no step.
 * Reading stops at the first error, and the steps before it are not handed back.
 */
#include "platform/automation/scenario.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <sstream>
#include <string_view>
#include <utility>

#include "platform/automation/iso_time.h"
#include "platform/device/whole_file.h"
#include "platform/display/input_events.h"

namespace platform::automation {

namespace {

// `quoted` outlives the quotes themselves, so that the parser can tell a quoted text from a word
// or number, and an empty quoted text still counts as an argument.
struct Token {
  std::string text;
  bool quoted = false;
};

// What a step takes, one letter an argument: n a number, o an optional number (only at the
// end), q a quoted text, w a word.
struct Grammar {
  std::string_view name;
  StepKind kind;
  // "nno" for hold means two numbers and perhaps a third. A row has room for one q or w at most,
  // since both are stored in Step::text.
  std::string_view args;
  std::string_view usage;
};

// Both parsing and stepName go by this table, so a new step kind needs a row here, plus a case in
// checkValues if its values have limits.
constexpr std::array kGrammar{
    Grammar{"tap", StepKind::kTap, "nn", "tap X Y"},
    Grammar{"hold", StepKind::kHold, "nno", "hold X Y [SECONDS]"},
    Grammar{"drag", StepKind::kDrag, "nnnno", "drag X1 Y1 X2 Y2 [SECONDS]"},
    Grammar{"fling", StepKind::kFling, "w", "fling up|down|left|right"},
    Grammar{"swipe", StepKind::kSwipe, "w", "swipe left|right"},
    Grammar{"pinch", StepKind::kPinch, "nnn", "pinch X Y FACTOR"},
    Grammar{"wheel", StepKind::kWheel, "n", "wheel N"},
    Grammar{"back", StepKind::kBack, "", "back"},
    Grammar{"key", StepKind::kKey, "w", "key NAME"},
    Grammar{"tap-text", StepKind::kTapText, "q", "tap-text \"TEXT\""},
    Grammar{"hold-text", StepKind::kHoldText, "qo", "hold-text \"TEXT\" [SECONDS]"},
    Grammar{"wait", StepKind::kWait, "n", "wait SECONDS"},
    Grammar{"wait-until", StepKind::kWaitUntil, "qo", "wait-until \"TEXT\" [TIMEOUT]"},
    Grammar{"location", StepKind::kLocation, "nn", "location LAT LNG"},
    Grammar{"time", StepKind::kTime, "w", "time ISO8601 (e.g. 2015-06-27T08:05:00+08:00)"},
    Grammar{"background", StepKind::kBackground, "", "background"},
    Grammar{"foreground", StepKind::kForeground, "", "foreground"},
    Grammar{"shot", StepKind::kShot, "w", "shot NAME"},
    Grammar{"dump", StepKind::kDump, "w", "dump NAME"},
};

struct KeyName {
  std::string_view name;
  int code;
};

// Names are in lower case because checkValues lowers the typed name before comparing.
constexpr std::array kKeys{
    KeyName{"back", display::key_code::kBack},
    KeyName{"escape", display::key_code::kBack},
    KeyName{"menu", display::key_code::kMenu},
    KeyName{"search", display::key_code::kSearch},
    KeyName{"enter", display::key_code::kEnter},
    KeyName{"tab", display::key_code::kTab},
    KeyName{"space", display::key_code::kSpace},
    KeyName{"backspace", display::key_code::kBackspace},
    KeyName{"delete", display::key_code::kDelete},
    KeyName{"left", display::key_code::kLeft},
    KeyName{"right", display::key_code::kRight},
    KeyName{"up", display::key_code::kUp},
    KeyName{"down", display::key_code::kDown},
    KeyName{"pageup", display::key_code::kPageUp},
    KeyName{"pagedown", display::key_code::kPageDown},
};

// Splits a line into words and quoted texts, dropping a comment. False with `error` set on
// an unterminated text or a bad escape.
bool tokenize(std::string_view line, std::vector<Token>& tokens, std::string& error) {
  // The line `tap-text "Bus #5" # note` gives two tokens, tap-text and Bus #5: a # starts a
  // comment anywhere except inside quotes, even right after a word.
  std::size_t at = 0;
  while (at < line.size()) {
    const char c = line[at];
    // The cast matters for bytes of UTF-8 text: a plain char may be negative, which isspace does
    // not accept.
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++at;
      continue;
    }
    if (c == '#') break;
    Token token;
    if (c == '"') {
      token.quoted = true;
      ++at;
      bool closed = false;
      while (at < line.size()) {
        const char d = line[at++];
        if (d == '"') {
          closed = true;
          break;
        }
        if (d == '\\') {
          // `at` is already past the backslash here, so this also refuses a backslash that ends
          // the line.
          if (at >= line.size() || (line[at] != '"' && line[at] != '\\')) {
            error = "a quoted text may hold \\\" and \\\\ only as escapes";
            return false;
          }
          token.text += line[at++];
          continue;
        }
        token.text += d;
      }
      if (!closed) {
        error = "a quoted text is not closed with \"";
        return false;
      }
      // Without this check `"a"b` would quietly become two tokens.
      if (at < line.size() && !std::isspace(static_cast<unsigned char>(line[at])) &&
          line[at] != '#') {
        error = "a quoted text must be followed by a space";
        return false;
      }
    } else {
      while (at < line.size() && !std::isspace(static_cast<unsigned char>(line[at])) &&
             line[at] != '#') {
        if (line[at] == '"') {
          error = "a quote inside a word";
          return false;
        }
        token.text += line[at++];
      }
    }
    tokens.push_back(std::move(token));
  }
  return true;
}

std::optional<double> parseNumber(const std::string& text) {
  double value = 0;
  const char* begin = text.data();
  const char* end = begin + text.size();
  // from_chars takes no leading plus, so it is skipped here.
  if (begin != end && *begin == '+') ++begin;
  const auto [ptr, ec] = std::from_chars(begin, end, value);
  // The whole token must be used, which refuses "12px". from_chars also reads "inf" and "nan",
  // hence the test for a finite value.
  if (ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::string trimmed(std::string_view line) {
  std::size_t begin = 0, end = line.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(line[begin]))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(line[end - 1]))) --end;
  return std::string(line.substr(begin, end - begin));
}

// No step lasts longer than an hour of stage time: a longer one is a typing slip, and would
// keep a run going (stepping frames at full speed) for days.
constexpr double kMaxStepSeconds = 3600;

// Looks at the seconds only where they were given: for hold and drag they follow the coordinates,
// so the count of numbers tells. The steps with a text keep it outside `numbers`, so their seconds
// come first.
bool durationTooLong(const Step& step) {
  const auto& n = step.numbers;
  switch (step.kind) {
    case StepKind::kHold:
      return n.size() == 3 && n[2] > kMaxStepSeconds;
    case StepKind::kDrag:
      return n.size() == 5 && n[4] > kMaxStepSeconds;
    case StepKind::kHoldText:
    case StepKind::kWaitUntil:
    case StepKind::kWait:
      return !n.empty() && n[0] > kMaxStepSeconds;
    default:
      return false;
  }
}

// The step's own checks on its values; an empty text when they pass.
std::string checkValues(Step& step) {
  // The indexing below relies on the required numbers being present, so this must run after the
  // parser has filled the step from its grammar row.
  const auto& n = step.numbers;
  if (durationTooLong(step)) return "a step lasts at most 3600 seconds";
  switch (step.kind) {
    case StepKind::kHold:
    case StepKind::kDrag:
      // The count shows whether SECONDS was given. Without that test `hold 10 0` would be refused,
      // its last number being Y.
      if (n.size() == (step.kind == StepKind::kHold ? 3u : 5u) && n.back() <= 0) {
        return "SECONDS must be more than 0";
      }
      return {};
    case StepKind::kHoldText:
    case StepKind::kWaitUntil:
      if (!n.empty() && n[0] <= 0) {
        return step.kind == StepKind::kHoldText ? "SECONDS must be more than 0"
                                                : "TIMEOUT must be more than 0";
      }
      if (step.text.empty()) return "TEXT must not be empty";
      return {};
    case StepKind::kTapText:
      if (step.text.empty()) return "TEXT must not be empty";
      return {};
    case StepKind::kFling:
      if (step.text != "up" && step.text != "down" && step.text != "left" && step.text != "right") {
        return "a direction: up, down, left or right";
      }
      return {};
    case StepKind::kSwipe:
      if (step.text != "left" && step.text != "right") return "a direction: left or right";
      return {};
    case StepKind::kPinch:
      if (n[2] <= 0) return "FACTOR must be more than 0 (2 spreads the fingers to twice as far)";
      return {};
    case StepKind::kWheel:
      // Negative counts are allowed: -3 passes, while 2.5, 0 and 1001 do not.
      if (n[0] != std::trunc(n[0]) || n[0] == 0 || std::abs(n[0]) > 1000) {
        return "N must be a whole number of notches, not 0";
      }
      return {};
    case StepKind::kWait:
      if (n[0] < 0) return "SECONDS must not be negative";
      return {};
    case StepKind::kLocation:
      if (n[0] < -90 || n[0] > 90 || n[1] < -180 || n[1] > 180) {
        return "LAT within -90..90 and LNG within -180..180 (degrees)";
      }
      return {};
    case StepKind::kTime: {
      const auto ms = parseIsoMoment(step.text);
      if (!ms) return "an ISO 8601 moment such as 2015-06-27T08:05:00+08:00";
      // The moment becomes the step's only number: 1970-01-01T00:00:10Z gives 10000.
      step.numbers = {*ms};
      return {};
    }
    case StepKind::kKey: {
      std::string lower;
      for (char c : step.text)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      // Modifiers before the key: "ctrl+q", "shift+tab".
      for (bool stripped = true; stripped && lower.size() > 1;) {
        // Rounds repeat until one strips nothing, so the modifiers may come in either order.
        // "Shift+Ctrl+Tab" loses shift+ in the first round and ctrl+ in the second, leaving "tab".
        stripped = false;
        for (auto [prefix, flag] : {std::pair{std::string_view("ctrl+"), &step.ctrl},
                                    std::pair{std::string_view("shift+"), &step.shift}}) {
          // The name must be longer than the prefix, so "ctrl+" alone is not cut down to nothing
          // and ends in the error below, while "ctrl++" means the plus key with ctrl held.
          if (lower.size() > prefix.size() && lower.starts_with(prefix)) {
            *flag = true;
            lower.erase(0, prefix.size());
            stripped = true;
          }
        }
      }
      for (const KeyName& key : kKeys) {
        if (lower == key.name) {
          step.keyCode = key.code;
          return {};
        }
      }
      // A single character is its own key code, in lower case: "Q" and "q" both give 113, and only
      // shift+ sets the shift flag.
      if (lower.size() == 1 && std::isprint(static_cast<unsigned char>(lower[0]))) {
        step.keyCode = static_cast<unsigned char>(lower[0]);
        return {};
      }
      return "a key: back, menu, search, enter, tab, space, backspace, delete, left, right, "
             "up, down, pageup, pagedown or one character, after ctrl+ or shift+ if held";
    }
    case StepKind::kShot:
    case StepKind::kDump:
      if (!isOutputName(step.text)) {
        return "NAME of letters, digits, _ - and . (not starting with .), at most 100 "
               "characters";
      }
      return {};
    default:
      return {};
  }
}

std::string knownSteps() {
  std::string names;
  for (const Grammar& g : kGrammar) {
    if (!names.empty()) names += ", ";
    names += g.name;
  }
  return names;
}

}  // namespace

// A kind without a row in the table gives "?".
std::string_view stepName(StepKind kind) {
  for (const Grammar& g : kGrammar) {
    if (g.kind == kind) return g.name;
  }
  return "?";
}

bool isOutputName(std::string_view name) {
  // With the characters allowed below, this keeps a name to a single path component: "a/b" fails
  // on the slash, and "." and ".." fail on the leading dot.
  if (name.empty() || name.size() > 100 || name.front() == '.') return false;
  for (char c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.') {
      return false;
    }
  }
  return true;
}

ParseOutcome parseScenario(std::string_view text, std::string fileName) {
  ParseOutcome outcome;
  Scenario scenario;
  scenario.file = fileName;
  int lineNumber = 0;
  std::size_t at = 0;
  const auto fail = [&](const std::string& message) {
    // The scenario is moved into the outcome only at the end of parsing, so an outcome returned
    // from here carries the error without any steps.
    outcome.error = fileName + ":" + std::to_string(lineNumber) + ": " + message;
    return outcome;
  };
  // With `<=` a text ending in a newline gets one more, empty line, which gives no step. The loop
  // still ends, because `at` is then one past the size.
  while (at <= text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    at = end + 1;
    ++lineNumber;

    std::vector<Token> tokens;
    std::string error;
    if (!tokenize(line, tokens, error)) return fail(error);
    if (tokens.empty()) continue;

    const std::string& name = tokens[0].text;
    const Grammar* grammar = nullptr;
    for (const Grammar& g : kGrammar) {
      // A quoted first token matches no row, so `"back"` is reported as an unknown step.
      if (!tokens[0].quoted && g.name == name) grammar = &g;
    }
    if (!grammar) {
      return fail("unknown step \"" + name + "\"; expected one of " + knownSteps());
    }
    // Taken from the line rather than the tokens, so quotes, escapes and any comment stay as
    // written.
    const std::string source = trimmed(line);
    const auto expected = [&](std::string_view why = {}) {
      std::string message = "expected " + std::string(grammar->usage);
      if (!why.empty()) message += ": " + std::string(why);
      return fail(message + "; got: " + source);
    };

    Step step;
    step.kind = grammar->kind;
    step.line = lineNumber;
    step.source = source;
    std::size_t arg = 1;
    for (char want : grammar->args) {
      if (arg >= tokens.size()) {
        // Stopping at the first missing optional number is why an o may stand only at the end of a
        // row. `hold 10 20` leaves two numbers, and that count later shows that no seconds were
        // given.
        if (want == 'o') break;
        return expected("too few values");
      }
      const Token& token = tokens[arg];
      if (want == 'q') {
        if (!token.quoted) return expected("TEXT goes in double quotes");
        step.text = token.text;
      } else if (token.quoted) {
        return expected("only TEXT goes in quotes");
      } else if (want == 'w') {
        step.text = token.text;
      } else {
        // Both n and o arrive here; once present, an optional number is held to the same format as
        // a required one.
        const auto number = parseNumber(token.text);
        if (!number) return expected("\"" + token.text + "\" is not a number");
        step.numbers.push_back(*number);
      }
      ++arg;
    }
    // Extra tokens are an error rather than ignored, so `back now` does not pass as back.
    if (arg < tokens.size()) return expected("too many values");
    // This may change the step as well as test it, so it has to come before the step is moved into
    // the list.
    const std::string problem = checkValues(step);
    if (!problem.empty()) return expected(problem);
    scenario.steps.push_back(std::move(step));
  }
  outcome.scenario = std::move(scenario);
  return outcome;
}

// A scenario is a page of text; a larger file is not one.
constexpr std::size_t kMaxScenarioBytes = std::size_t{4} << 20;

ParseOutcome loadScenario(const std::filesystem::path& file) {
  const Expected<std::string> text = readFileText(file, kMaxScenarioBytes);
  if (!text) {
    ParseOutcome outcome;
    // No line number here, since nothing has been parsed yet.
    outcome.error = file.string() + ": cannot be read";
    return outcome;
  }
  return parseScenario(*text, file.string());
}

}  // namespace platform::automation
