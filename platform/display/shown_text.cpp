/*
 * Walks the display tree from the stage down, narrowing the visible rectangle at each clipped
 * sprite, and collects texts from fields and from batch labels in stage coordinates. With
 * markCovered it also notes the other drawn leaves, then hit tests them against the texts found
 * before them. The result keeps drawing order, which both the covering test and findShownText rely
 * on.
 */
#include "platform/display/shown_text.h"

#include "platform/display/display_object.h"
#include "platform/display/display_object_container.h"
#include "platform/display/quad_batch.h"
#include "platform/display/sprite.h"
#include "platform/display/stage.h"
#include "platform/display/text_field.h"

namespace platform::display {

namespace {

// `visible` is the part of the stage the object's ancestors let through (their clips).
template <typename Visit>
void visitShown(DisplayObject& object, const Stage& stage, Rectangle visible, const Visit& visit) {
  // Returning here skips the whole subtree, so children of a hidden or fully transparent parent
  // are not reported.
  if (!object.visible() || object.alpha() <= 0) return;
  if (auto* sprite = dynamic_cast<Sprite*>(&object); sprite && sprite->clipRect()) {
    // The rectangle is passed by value, so a clip narrows this sprite's subtree and leaves its
    // siblings alone.
    visible = visible.intersection(
        sprite->transformationMatrixTo(&stage).transformBounds(*sprite->clipRect()));
  }
  visit(object, visible);
  if (auto* container = dynamic_cast<DisplayObjectContainer*>(&object)) {
    for (const auto& child : container->children()) visitShown(*child, stage, visible, visit);
  }
}

// How much a matrix without rotation or shear scales heights.
double verticalScale(const Matrix& matrix) {
  // The unit square's height after mapping is the factor: at scale 2 it is 2, so a 12 point font
  // is reported as 24.
  return matrix.transformBounds({0, 0, 1, 1}).height;
}

bool overlaps(const Rectangle& a, const Rectangle& b) {
  // Strict comparisons, so rectangles that merely share an edge do not overlap.
  return a.x < b.right() && b.x < a.right() && a.y < b.bottom() && b.y < a.bottom();
}

// Whether `inner` lies inside `outer`, give or take rounding.
bool inside(const Rectangle& inner, const Rectangle& outer) {
  constexpr double kSlack = 1e-6;
  return inner.x >= outer.x - kSlack && inner.y >= outer.y - kSlack &&
         inner.right() <= outer.right() + kSlack && inner.bottom() <= outer.bottom() + kSlack;
}

}  // namespace

bool isShownOn(const DisplayObject& object, const Stage& stage) {
  if (object.stage() != &stage) return false;
  // Starts at the object itself and ends after the root, whose parent is null.
  for (const DisplayObject* at = &object; at; at = at->parent()) {
    if (!at->visible() || at->alpha() <= 0) return false;
  }
  return true;
}

std::vector<ShownText> shownTexts(Stage& stage, bool markCovered) {
  std::vector<ShownText> found;
  // The pictures drawn, in drawing order, each with the number of texts found before it.
  struct Drawn {
    DisplayObject* object;
    Rectangle visible;
    std::size_t textsBefore;
  };
  std::vector<Drawn> drawn;
  const Rectangle whole{0, 0, stage.stageWidth(), stage.stageHeight()};
  visitShown(stage, stage, whole, [&](DisplayObject& object, const Rectangle& visible) {
    if (markCovered && !dynamic_cast<TextField*>(&object) &&
        !dynamic_cast<DisplayObjectContainer*>(&object)) {
      // Noted before the batch's own labels are added, so a batch cannot cover its own text: with
      // three texts found so far, it is tested against indices 0 to 2.
      drawn.push_back({&object, visible, found.size()});
    }
    if (auto* field = dynamic_cast<TextField*>(&object)) {
      const Matrix toStage = field->transformationMatrixTo(&stage);
      found.push_back({field->text(), field->boundsIn(&stage),
                       toStage.transformBounds(field->textBounds()),
                       field->textLayout().fontSize * verticalScale(toStage)});
      // A field is reported even when it lies wholly outside the visible part; it is then marked
      // clipped.
      found.back().clipped = !inside(found.back().ink, visible);
    } else if (auto* batch = dynamic_cast<QuadBatch*>(&object)) {
      if (batch->labels().empty()) return;
      const Matrix toStage = batch->transformationMatrixTo(&stage);
      for (const QuadBatch::Label& label : batch->labels()) {
        const Rectangle bounds = toStage.transformBounds(label.bounds);
        if (overlaps(bounds, visible)) {
          found.push_back({label.text, bounds, bounds, label.size * verticalScale(toStage)});
          found.back().clipped = !inside(bounds, visible);
        }
      }
    }
  });
  if (!markCovered) return found;
  for (const Drawn& picture : drawn) {
    // Hit tests work in the picture's own space, so the stage point is taken back through the
    // inverse matrix.
    const Matrix toLocal = picture.object->transformationMatrixTo(&stage).inverted();
    for (std::size_t i = 0; i < picture.textsBefore; ++i) {
      ShownText& text = found[i];
      const Point centre{text.ink.x + text.ink.width / 2, text.ink.y + text.ink.height / 2};
      // A picture cut away by a clip at that point hides nothing there, and one cover is enough.
      if (text.covered || !picture.visible.contains(centre)) continue;
      // Without forTouch, a batch that ignores touches still counts as a cover.
      text.covered = picture.object->hitTest(toLocal.transform(centre)) != nullptr;
    }
  }
  return found;
}

std::optional<ShownText> findShownText(Stage& stage, std::string_view text) {
  for (ShownText& shown : shownTexts(stage)) {
    // The list is a temporary that lives until the loop ends, so the match can be moved out of it.
    if (shown.text == text) return std::move(shown);
  }
  return std::nullopt;
}

}  // namespace platform::display
