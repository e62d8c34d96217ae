#pragma once
// The root of the display: its size in points, its colour (drawn behind everything), the
// viewport it fills in device pixels (content scale = viewport width / stage width), touch
// processing, the per-frame event and drawing a frame with a renderer.
//
// The stage does not move: its position, scale and rotation stay at their defaults. A touch
// that hits nothing on it targets the stage itself, so stage listeners hear every touch.

#include <cstdint>
#include <memory>

#include "platform/device/lifetime.h"
#include "platform/display/display_object_container.h"
#include "platform/display/frame_painter.h"
#include "platform/display/touch_processor.h"

namespace platform::display {

class Stage : public DisplayObjectContainer {
public:
  Stage(double width = 320, double height = 480);

  double stageWidth() const { return width_; }
  double stageHeight() const { return height_; }
  // Also resets the viewport to the stage at scale 1 when none was set.
  void setStageSize(double width, double height);

  std::uint32_t color() const { return color_; }
  void setColor(std::uint32_t rgb) { color_ = rgb; }

  // The rectangle of the drawable (device pixels) the stage is drawn into.
  const Rectangle& viewport() const { return viewport_; }
  void setViewport(const Rectangle& pixels);
  // Device pixels per point.
  double contentScaleFactor() const;
  // A position in device pixels as stage points.
  Point pixelsToStage(Point pixels) const;

  TouchProcessor& touchProcessor() { return touches_; }
  const TouchProcessor& touchProcessor() const { return touches_; }

  // Dispatches the per-frame event.
  void advanceFrame(double passedSeconds);
  // Draws a frame: clears to the stage colour, draws the tree, ends the frame. Returns the
  // number of draw calls.
  int draw(render::Renderer& renderer);
  // Paints the tree and draws the frame only when it differs from the frame last drawn with
  // this renderer at its present size, or when `force` is set. True when it drew.
  bool drawIfChanged(render::Renderer& renderer, bool force = false);
  std::size_t lastQuadCount() const { return painter_.quadCount(); }

  DisplayObject* hitTest(Point local, bool forTouch = false) override;
  Stage* asStage() override { return this; }

private:
  // The tree into the painter; and the painted quads drawn as a frame, kept as the last one.
  void paint();
  int present(render::Renderer& renderer);

  double width_, height_;
  std::uint32_t color_ = 0x000000;
  Rectangle viewport_;
  bool viewportSet_ = false;
  TouchProcessor touches_;
  FramePainter painter_;
  // What the kept frame was drawn for.
  Lifetime::Token keptFor_;  // the renderer that drew the kept frame
  int keptWidth_ = 0, keptHeight_ = 0;
  std::uint32_t keptColor_ = 0;
};

}  // namespace platform::display
