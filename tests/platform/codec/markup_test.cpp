/*
 * Runs one table of texts through the markup escaper and compares each result exactly. Ampersands,
 * angle brackets and both kinds of quote change; other bytes, including multi-byte UTF-8, pass
 * through.
 */
#include "platform/codec/markup.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct MarkupCase {
  const char* text;
  const char* escaped;
};

// Each table row becomes a test of its own, so one failing text does not hide the others.
class EscapeMarkup : public ::testing::TestWithParam<MarkupCase> {};

TEST_P(EscapeMarkup, WritesTheFiveMarkupCharactersAsReferences) {
  EXPECT_EQ(platform::escapeMarkup(GetParam().text), GetParam().escaped);
}

INSTANTIATE_TEST_SUITE_P(
    Markup, EscapeMarkup,
    ::testing::Values(MarkupCase{"", ""}, MarkupCase{"Orchard Rd", "Orchard Rd"},
                      MarkupCase{"Tom's <b>\"Corner\"</b> & Co",
                                 "Tom&#39;s &lt;b&gt;&quot;Corner&quot;&lt;/b&gt; &amp; Co"},
                      // An escaped text escapes again: nothing is taken for a reference.
                      MarkupCase{"&amp;", "&amp;amp;"},
                      MarkupCase{"Jalan Besar \xE2\x80\x93 Blk 1",
                                 "Jalan Besar \xE2\x80\x93 Blk 1"},
                      MarkupCase{"]]><script>", "]]&gt;&lt;script&gt;"}));

}  // namespace
