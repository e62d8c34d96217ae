// Generates the app's artwork into its install directory: for each content scale 1 to 4 the
// bitmap font "font" (assets/fonts/{s}x) and the icon atlas (assets/textures/{s}x), and the
// start-up picture (assets/startup.png, outside the folders the asset loader reads), and the
// app's icon: assets/icon.png for the window and, with --icons, the icon theme's sizes
// (DIR/hicolor/SIZExSIZE/apps/velombar.png) for the desktop.
//
//   gen-assets --out DIR --text-font TTF --icon-font TTF --icon-names SCSS [--icons DIR]

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "app_icon.h"
#include "bitmap_font.h"
#include "canvas.h"
#include "charset.h"
#include "codepoints.h"
#include "font_face.h"
#include "icon_atlas.h"
#include "platform/device/atomic_file.h"
#include "startup_picture.h"
#include "tools/command_line.h"

namespace fs = std::filesystem;
using namespace gen_assets;

namespace {

constexpr int kMaxScale = 4;
// The largest text size of the app; the font is rasterised at it so that it never needs
// enlarging.
constexpr int kFontPoints = 40;
// The asset loader names a font after its page image, and the app asks for "font"; the atlas
// image needs a different name.
constexpr std::string_view kFontBaseName = "font";
constexpr std::string_view kAtlasBaseName = "icons";

Status writeText(const fs::path& path, const std::string& text) {
  if (const platform::FileStatus written = platform::writeTextAtomically(path, text); !written)
    return Error{written.error};
  return success();
}

// Starts a scale's folder afresh so that no file of an earlier run lingers beside the new
// ones (the loader reads every file it finds there).
Status freshFolder(const fs::path& folder) {
  std::error_code ec;
  fs::remove_all(folder, ec);
  if (ec) return Error{"cannot clear '" + folder.string() + "': " + ec.message()};
  fs::create_directories(folder, ec);
  if (ec) return Error{"cannot create '" + folder.string() + "': " + ec.message()};
  return success();
}

Status writeFont(FontFace& textFont, int scale, const fs::path& folder) {
  FontSettings settings;
  settings.scale = scale;
  settings.points = kFontPoints;
  settings.chars = fontCharacters();
  settings.faceName = textFont.familyName();
  settings.pageFile = std::string(kFontBaseName) + ".png";
  auto font = buildBitmapFont(textFont, settings);
  if (!font) return Error{font.error()};
  if (auto s = writePng(whiteWithAlpha(font->page), folder / settings.pageFile); !s) return s;
  return writeText(folder / (std::string(kFontBaseName) + ".fnt"), fontDescriptor(*font, settings));
}

Status writeAtlas(FontFace& iconFont, const Codepoints& codepoints, int scale,
                  const fs::path& folder) {
  auto atlas = buildIconAtlas(iconFont, codepoints, scale);
  if (!atlas) return Error{atlas.error()};
  const std::string imageFile = std::string(kAtlasBaseName) + ".png";
  if (auto s = writePng(whiteWithAlpha(atlas->image), folder / imageFile); !s) return s;
  return writeText(folder / (std::string(kAtlasBaseName) + ".xml"),
                   atlasDescriptor(*atlas, imageFile));
}

struct Options {
  fs::path out;
  std::string textFont;
  std::string iconFont;
  std::string iconNames;
  fs::path icons;
};

Status writeAppIcons(FontFace& iconFont, const Codepoints& codepoints, const Options& options) {
  for (int size : kAppIconSizes) {
    auto icon = drawAppIcon(iconFont, codepoints, size);
    if (!icon) return Error{icon.error()};
    if (size == kAppIconSizes[std::size(kAppIconSizes) - 1])
      if (auto s = writePng(*icon, options.out / "assets" / "icon.png"); !s) return s;
    if (options.icons.empty()) continue;
    const std::string folder = std::to_string(size) + "x" + std::to_string(size);
    if (auto s = writePng(*icon, options.icons / "hicolor" / folder / "apps" / "velombar.png"); !s)
      return s;
  }
  return success();
}

Status run(const Options& options) {
  const fs::path& out = options.out;
  auto textFont = FontFace::open(options.textFont);
  if (!textFont) return Error{textFont.error()};
  auto iconFont = FontFace::open(options.iconFont);
  if (!iconFont) return Error{iconFont.error()};
  auto codepoints = readCodepoints(options.iconNames);
  if (!codepoints) return Error{codepoints.error()};

  for (int scale = 1; scale <= kMaxScale; ++scale) {
    const std::string folder = std::to_string(scale) + "x";
    const fs::path fonts = out / "assets" / "fonts" / folder;
    const fs::path textures = out / "assets" / "textures" / folder;
    if (auto s = freshFolder(fonts); !s) return s;
    if (auto s = freshFolder(textures); !s) return s;
    if (auto s = writeFont(*textFont, scale, fonts); !s) return s;
    if (auto s = writeAtlas(*iconFont, *codepoints, scale, textures); !s) return s;
  }
  if (auto s = writeAppIcons(*iconFont, *codepoints, options); !s) return s;
  auto picture = drawStartupPicture(*textFont, *iconFont, *codepoints);
  if (!picture) return Error{picture.error()};
  return writePng(*picture, out / "assets" / "startup.png");
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  CLI::App app("Generates the app's artwork (bitmap font, icon atlases, start-up picture).",
               "gen-assets");
  app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  app.add_option("--out", options.out, "the install folder written into")->required();
  app.add_option("--text-font", options.textFont, "outline font of the text (TTF)")->required();
  app.add_option("--icon-font", options.iconFont, "icon font of the atlases (TTF)")->required();
  app.add_option("--icon-names", options.iconNames, "the icon font's index of names (SCSS)")
      ->required();
  app.add_option("--icons", options.icons, "where the icon theme's sizes of the app icon go");
  if (auto status = tools::parseCommandLine(app, argc, argv)) return *status;
  if (auto status = run(options); !status) {
    std::fprintf(stderr, "gen-assets: %s\n", status.error().c_str());
    return 1;
  }
  return 0;
}
