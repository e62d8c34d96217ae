#pragma once
// Text put into XML or HTML, between tags or inside a quoted attribute.

#include <string>
#include <string_view>

namespace platform {

// `text` with the five characters that could open or end markup written as references:
// & < > " and ' (as &#39;, which XML and every HTML read alike). Everything else, UTF-8
// included, stays as it is.
std::string escapeMarkup(std::string_view text);

}  // namespace platform
