// The code table against a scan of the list of codes: every code and some that are not there,
// over a list built at once and one grown a code at a time through many rebuilds, and what a
// change made to the list in place gives.
#include "core/ai/CodeIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

int scan(const std::vector<std::string>& codes, const std::string& code) {
  const auto it = std::find(codes.begin(), codes.end(), code);
  return it == codes.end() ? -1 : static_cast<int>(it - codes.begin());
}

// Codes shaped like the network's, with repeats and the empty code among them.
std::vector<std::string> networkLikeCodes() {
  std::vector<std::string> codes;
  for (const char* line : {"NS", "EW", "CG", "NE", "CC", "CE", "DT", "TE", "BP", "SW", "PE"}) {
    codes.emplace_back(line);
    for (int n = 1; n <= 40; ++n) codes.push_back(line + std::to_string(n));
  }
  codes.insert(codes.end(), {"STC", "PTC", "", "NS1", "EW4", "A", "NS10A"});
  return codes;
}

TEST(CodeIndex, FindsWhatAScanFindsBuiltAtOnceOrGrownCodeByCode) {
  const std::vector<std::string> codes = networkLikeCodes();
  CodeIndex whole;
  whole.rebuild(codes);
  CodeIndex grown;
  std::vector<std::string> growing;
  for (const std::string& code : codes) {
    growing.push_back(code);
    grown.append(growing);
  }
  EXPECT_EQ(whole.size(), codes.size());
  EXPECT_EQ(grown.size(), codes.size());
  std::vector<std::string> asked = codes;
  asked.insert(asked.end(),
               {"NS41", "ns1", "NS", "N", "NS1 ", "XX9", "STCX", std::string(40, 'N')});
  for (const std::string& code : asked) {
    EXPECT_EQ(whole.find(code, codes), scan(codes, code)) << '"' << code << '"';
    EXPECT_EQ(grown.find(code, codes), scan(codes, code)) << '"' << code << '"';
  }
  EXPECT_EQ(whole.find("NS1", codes), 1) << "the first of a code given twice";
}

TEST(CodeIndex, ACodeChangedInPlaceIsFoundByAScan) {
  std::vector<std::string> codes{"NS1", "NS2", "NS3"};
  CodeIndex index;
  index.rebuild(codes);
  std::swap(codes[0], codes[2]);
  EXPECT_EQ(index.find("NS1", codes), 2);
  EXPECT_EQ(index.find("NS3", codes), 0);
  EXPECT_EQ(index.find("NS2", codes), 1);
  codes[1] = "EW1";
  EXPECT_EQ(index.find("NS2", codes), -1);
  EXPECT_EQ(CodeIndex().find("NS1", codes), -1) << "an empty table";
}

}  // namespace
