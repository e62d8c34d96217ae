#pragma once
// The icon font's own index of glyph names: its scss variables file lists every glyph as
// `"name": hexcode,` inside a map.

#include <map>
#include <string>
#include <string_view>

#include "tools/gen-assets/step_result.h"

namespace gen_assets {

using Codepoints = std::map<std::string, char32_t, std::less<>>;

Codepoints parseCodepoints(std::string_view scss);
Expected<Codepoints> readCodepoints(const std::string& path);

}  // namespace gen_assets
