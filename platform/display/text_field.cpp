/*
 * Keeps a text with its format and sets it out lazily. Setters just mark the field dirty; whatever
 * needs the layout, the box or the glyphs calls update() first, which rebuilds all three together
 * when something changed. The glyph batch is drawn with the field's own render state, so it needs
 * no place in the tree.
 */
#include "platform/display/text_field.h"

#include <limits>
#include <utility>

#include "platform/device/installed.h"
#include "platform/display/font_registry.h"

namespace platform::display {

TextField::TextField(double width, double height, std::string text, std::string fontName,
                     double fontSize, std::uint32_t color)
    : text_(std::move(text)), fontName_(std::move(fontName)), width_(width), height_(height) {
  format_.size = fontSize;
  format_.color = color;
}

TextField::TextField(double width, double height, std::string text,
                     std::shared_ptr<BitmapFont> font, double fontSize, std::uint32_t color)
    : TextField(width, height, std::move(text), std::string(), fontSize, color) {
  // The name was passed on empty, so no registry lookup stands behind this font.
  font_ = std::move(font);
}

void TextField::setText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  invalidate();
}

void TextField::setFontName(std::string name) {
  fontName_ = std::move(name);
  // A font set directly wins over the name in font(), so it has to go for the new name to count.
  font_.reset();
  invalidate();
}

std::shared_ptr<BitmapFont> TextField::font() const {
  if (font_) return font_;
  if (fontName_.empty()) return nullptr;
  FontRegistry* fonts = Installed<FontRegistry>::get();
  return fonts != nullptr ? fonts->find(fontName_) : nullptr;
}

void TextField::setFont(std::shared_ptr<BitmapFont> font) {
  // Null is allowed: font() then falls back to the stored name.
  font_ = std::move(font);
  invalidate();
}

void TextField::setFontSize(double size) {
  format_.size = size;
  invalidate();
}
void TextField::setColor(std::uint32_t rgb) {
  format_.color = rgb;
  invalidate();
}
void TextField::setHAlign(HAlign align) {
  format_.hAlign = align;
  invalidate();
}
void TextField::setVAlign(VAlign align) {
  format_.vAlign = align;
  invalidate();
}
void TextField::setWordWrap(bool wrap) {
  format_.wordWrap = wrap;
  invalidate();
}
void TextField::setKerning(bool kerning) {
  format_.kerning = kerning;
  invalidate();
}
void TextField::setAutoScale(bool shrink) {
  format_.autoScale = shrink;
  invalidate();
}
void TextField::setEllipsis(bool cut) {
  format_.ellipsis = cut;
  invalidate();
}
void TextField::setAutoSize(AutoSize mode) {
  autoSize_ = mode;
  invalidate();
}

void TextField::setBoxSize(double width, double height) {
  width_ = width;
  height_ = height;
  invalidate();
}

double TextField::boxWidth() const {
  // A growing side is known only after layout, so the size is brought up to date before it is
  // read.
  update();
  return shownWidth_;
}

double TextField::boxHeight() const {
  update();
  return shownHeight_;
}

void TextField::update() const {
  auto current = font();
  // The font is looked up again on each call, so a name that now finds another font causes a
  // rebuild even though no setter ran.
  if (!dirty_ && current == laidOutWith_) return;
  dirty_ = false;
  laidOutWith_ = current;
  glyphs_.reset();
  shownWidth_ = width_;
  shownHeight_ = height_;
  layout_ = {};
  // Without a font the field keeps its requested box and has an empty layout and no glyphs. A font
  // registered later differs from the null remembered here and triggers the layout.
  if (!current) return;

  constexpr double kUnbounded = std::numeric_limits<double>::infinity();
  bool growWidth = autoSize_ == AutoSize::kHorizontal || autoSize_ == AutoSize::kBoth;
  bool growHeight = autoSize_ == AutoSize::kVertical || autoSize_ == AutoSize::kBoth;
  // Works on a copy, so the caller's wrap, shrink and alignment settings return once autoSize is
  // switched off.
  TextFormat format = format_;
  if (growWidth) format.wordWrap = false;
  if (growWidth || growHeight) format.autoScale = false;
  // A growing side sets the text out from the top left of an unbounded box and then takes
  // the text's size; a fixed side keeps the alignment asked for.
  if (growWidth) format.hAlign = HAlign::kLeft;
  if (growHeight) format.vAlign = VAlign::kTop;
  layout_ = current->layout(text_, growWidth ? kUnbounded : width_,
                            growHeight ? kUnbounded : height_, format);
  // The requested width_ stays untouched: a box asked for at 100 whose text measures 63 shows 63,
  // and goes back to 100 with autoSize off.
  if (growWidth) shownWidth_ = layout_.textWidth;
  if (growHeight) shownHeight_ = layout_.textHeight;
  current->appendLayout(glyphs_, layout_, format_.color);
}

Rectangle TextField::textBounds() const {
  update();
  return layout_.inkBounds;
}

const TextLayout& TextField::textLayout() const {
  update();
  // The reference is to the field's own layout, whose contents are replaced by the next rebuild;
  // copy it to keep it across changes.
  return layout_;
}

Rectangle TextField::boundsIn(const DisplayObject* targetSpace) const {
  update();
  return transformationMatrixTo(targetSpace).transformBounds({0, 0, shownWidth_, shownHeight_});
}

DisplayObject* TextField::hitTest(Point local, bool forTouch) {
  if (forTouch && (!visible() || !touchable())) return nullptr;
  update();
  // Tests the shown box rather than the glyphs, so gaps between letters are hit too.
  return Rectangle{0, 0, shownWidth_, shownHeight_}.contains(local) ? this : nullptr;
}

void TextField::render(Painter& painter, const RenderState& state) const {
  update();
  glyphs_.render(painter, state);
}

}  // namespace platform::display
