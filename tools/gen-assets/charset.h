#pragma once
// The characters the bitmap font carries.

#include <string>

namespace gen_assets {

// Printable ASCII, the Latin-1 letters and signs (° · × é ...), and the typographic marks
// that turn up in names and addresses (– — ‘ ’ “ ” … • € → and the like).
std::u32string fontCharacters();

}  // namespace gen_assets
