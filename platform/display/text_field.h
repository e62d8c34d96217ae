#pragma once
// A text in a box, drawn with a bitmap font: size, colour, horizontal and vertical
// alignment, word wrap, shrink to fit (autoScale) and growing boxes (autoSize). The glyphs
// are kept in a batch that is rebuilt only when the text or its format changes.
//
// "Widen to fit" is autoSize kHorizontal: one line (no wrapping) and the box's width follows
// the text's. The box, not the ink, is the field's bounds and touch area.
//
// To draw many texts into one glyph batch, set a field up and add it to a QuadBatch once
// per text (QuadBatch::addObject), changing its text and position in between.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/display/bitmap_font.h"
#include "platform/display/display_object.h"
#include "platform/display/quad_batch.h"

namespace platform::display {

enum class AutoSize { kNone, kHorizontal, kVertical, kBoth };

class TextField : public DisplayObject {
public:
  // A font by name, looked up in the runtime's font registry when the text is set out.
  TextField(double width, double height, std::string text = {}, std::string fontName = "font",
            double fontSize = 12, std::uint32_t color = 0x000000);
  TextField(double width, double height, std::string text, std::shared_ptr<BitmapFont> font,
            double fontSize = 12, std::uint32_t color = 0x000000);

  const std::string& text() const { return text_; }
  void setText(std::string text);
  const std::string& fontName() const { return fontName_; }
  void setFontName(std::string name);
  // The font given directly, or the one the name finds; null without either.
  std::shared_ptr<BitmapFont> font() const;
  void setFont(std::shared_ptr<BitmapFont> font);
  double fontSize() const { return format_.size; }
  void setFontSize(double size);
  std::uint32_t color() const { return format_.color; }
  void setColor(std::uint32_t rgb);
  HAlign hAlign() const { return format_.hAlign; }
  void setHAlign(HAlign align);
  VAlign vAlign() const { return format_.vAlign; }
  void setVAlign(VAlign align);
  bool wordWrap() const { return format_.wordWrap; }
  void setWordWrap(bool wrap);
  bool kerning() const { return format_.kerning; }
  void setKerning(bool kerning);
  // Shrink to fit.
  bool autoScale() const { return format_.autoScale; }
  void setAutoScale(bool shrink);
  // Cut a line too wide for the box with "…".
  bool ellipsis() const { return format_.ellipsis; }
  void setEllipsis(bool cut);
  AutoSize autoSize() const { return autoSize_; }
  void setAutoSize(AutoSize mode);

  // The box, before scaling.
  double boxWidth() const;
  double boxHeight() const;
  void setBoxSize(double width, double height);

  // Where the glyphs lie, in the field's space; and the layout used (size after shrinking).
  Rectangle textBounds() const;
  const TextLayout& textLayout() const;

  Rectangle boundsIn(const DisplayObject* targetSpace) const override;
  DisplayObject* hitTest(Point local, bool forTouch = false) override;
  void render(Painter& painter, const RenderState& state) const override;

private:
  void invalidate() { dirty_ = true; }
  void update() const;

  std::string text_;
  std::string fontName_;
  std::shared_ptr<BitmapFont> font_;
  TextFormat format_;
  AutoSize autoSize_ = AutoSize::kNone;
  double width_, height_;

  mutable bool dirty_ = true;
  mutable double shownWidth_ = 0, shownHeight_ = 0;
  mutable TextLayout layout_;
  mutable QuadBatch glyphs_;
  // The font the glyphs were made with: a name may find another font later.
  mutable std::shared_ptr<BitmapFont> laidOutWith_;
};

}  // namespace platform::display
