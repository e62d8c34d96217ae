/*
 * Draws frames through SDL's renderer into a target texture that outlasts the frame.
 * createWindowed brings up video, window, renderer and target in that order, and a failure at one
 * step releases what the earlier ones made. beginFrame selects and clears the target, setClip and
 * drawTriangles work on it, and endFrame puts it on the window. SDL's current render target is
 * state these methods share: measuring the drawable and presenting need it unset, reading back
 * needs the texture, so they select what they need first.
 */
#include "platform/render/sdl_renderer.h"

#include <SDL.h>

#include <cstring>
#include <utility>

#include "platform/codec/bitmap.h"
#include "platform/render/sdl_window.h"

namespace platform::render {

static_assert(sizeof(Color8) == sizeof(SDL_Color), "vertex colours are handed to SDL as is");

namespace {

// A texture of SDL's renderer; freed with it only while that renderer still exists (SDL
// frees a renderer's textures along with it).
class SdlTexture final : public NativeTexture {
public:
  SdlTexture(SDL_Texture* texture, Lifetime::Token owner)
      : texture_(texture), owner_(std::move(owner)) {}
  ~SdlTexture() override {
    if (owner_.alive()) SDL_DestroyTexture(texture_);
  }
  SDL_Texture* get() const { return texture_; }

private:
  SDL_Texture* texture_;
  Lifetime::Token owner_;
};

}  // namespace

SDL_Renderer* SdlRenderer::makeSdlRenderer(SDL_Window* window, bool software, std::string* error) {
  SDL_Renderer* renderer = nullptr;
  if (!software) {
    renderer =
        SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
  }
  // Reached when software was asked for and also when the accelerated attempt failed, so `error`
  // is set only once the software renderer has failed too.
  if (renderer == nullptr) {
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
  }
  if (renderer == nullptr && error != nullptr) {
    *error = std::string("SDL renderer: ") + SDL_GetError();
  }
  return renderer;
}

std::unique_ptr<SdlRenderer> SdlRenderer::createWindowed(const Options& options,
                                                         std::string* error) {
  auto video = std::make_unique<SdlVideo>(SdlVideo::Mode::kWindowed);
  if (!video->ok()) {
    if (error != nullptr) *error = video->error();
    return nullptr;
  }
  SDL_Window* window = createSdlWindow({.title = options.title,
                                        .iconFile = options.iconFile,
                                        .width = options.width,
                                        .height = options.height},
                                       error);
  if (window == nullptr) return nullptr;
  SDL_Renderer* renderer = makeSdlRenderer(window, options.software, error);
  if (renderer == nullptr) {
    // No SdlRenderer owns the window yet, so it is destroyed by hand; once the object below
    // exists, its destructor frees both window and renderer.
    SDL_DestroyWindow(window);
    return nullptr;
  }
  int w = 0, h = 0;
  // The size is asked of the renderer because options are in screen units: at a scale of 2, a
  // 480x800 window has a 960x1600 drawable.
  SDL_GetRendererOutputSize(renderer, &w, &h);
  std::unique_ptr<SdlRenderer> result(
      new SdlRenderer(std::move(video), window, renderer, w, h, true));
  if (!result->makeTarget()) {
    if (error != nullptr) *error = std::string("SDL target texture: ") + SDL_GetError();
    return nullptr;
  }
  return result;
}

SdlRenderer::SdlRenderer(std::unique_ptr<SdlVideo> video, SDL_Window* window,
                         SDL_Renderer* renderer, int width, int height, bool present)
    : video_(std::move(video)),
      window_(window),
      renderer_(renderer),
      width_(width),
      height_(height),
      present_(present) {
  // Triangles without a texture blend by the renderer's own mode, which SDL starts at none;
  // textures carry the mode createTexture gives them.
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

SdlRenderer::~SdlRenderer() {
  // The order matters: destroying the renderer frees its textures, so the target goes first, and
  // the window goes after the renderer drawing on it. video_ is a member and is released after
  // this body, when no SDL object here needs it.
  if (target_ != nullptr) SDL_DestroyTexture(target_);
  SDL_DestroyRenderer(renderer_);
  SDL_DestroyWindow(window_);
}

bool SdlRenderer::makeTarget() {
  if (target_ != nullptr) SDL_DestroyTexture(target_);
  // SDL refuses a texture with a zero side, so a 0x0 drawable still gets a 1x1 target.
  target_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET,
                              width_ > 0 ? width_ : 1, height_ > 0 ? height_ : 1);
  if (target_ == nullptr) return false;
  // The target is copied to the window pixel for pixel, without blending.
  SDL_SetTextureBlendMode(target_, SDL_BLENDMODE_NONE);
  return true;
}

void SdlRenderer::followDrawableSize() {
  int w = 0, h = 0;
  // While a target texture is set, SDL reports that texture's size as the output size, so it must
  // be unset for a change of the window to show.
  SDL_SetRenderTarget(renderer_, nullptr);
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  // A zero size leaves the last usable one in place. A new target starts without the old one's
  // picture.
  if (w > 0 && h > 0 && (w != width_ || h != height_)) {
    width_ = w;
    height_ = h;
    makeTarget();
  }
}

void SdlRenderer::resize(int width, int height) {
  // A window's drawable is what the system made it.
  (void)width;
  (void)height;
  if (present_) followDrawableSize();
}

std::string SdlRenderer::describe() const {
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer_, &info);
  return std::string(info.name != nullptr ? info.name : "?") + ", " + std::to_string(width_) + "x" +
         std::to_string(height_) + (present_ ? ", window" : ", headless");
}

std::unique_ptr<NativeTexture> SdlRenderer::createTexture(const Bitmap& pixels) {
  if (pixels.empty()) return nullptr;
  SDL_Texture* texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32,
                                           SDL_TEXTUREACCESS_STATIC, pixels.width, pixels.height);
  if (texture == nullptr) return nullptr;
  // The last argument is the length of a row in bytes: four per pixel, so 400 for a picture 100
  // wide.
  SDL_UpdateTexture(texture, nullptr, pixels.rgba.data(), pixels.width * 4);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
  return std::make_unique<SdlTexture>(texture, lifetime().token());
}

void SdlRenderer::beginFrame(Color8 clearColor) {
  // This must come before the target is selected: it unsets the render target and may replace
  // target_.
  if (present_) followDrawableSize();
  SDL_SetRenderTarget(renderer_, target_);
  SDL_RenderSetClipRect(renderer_, nullptr);
  // The clear is opaque whatever clearColor.a says.
  SDL_SetRenderDrawColor(renderer_, clearColor.r, clearColor.g, clearColor.b, 255);
  SDL_RenderClear(renderer_);
  frameOpen_ = true;
}

void SdlRenderer::setClip(const std::optional<PixelRect>& clip) {
  if (!clip) {
    SDL_RenderSetClipRect(renderer_, nullptr);
    return;
  }
  SDL_Rect rect{clip->x, clip->y, clip->width, clip->height};
  SDL_RenderSetClipRect(renderer_, &rect);
}

void SdlRenderer::drawTriangles(NativeTexture* texture, std::span<const Vertex> vertices,
                                std::span<const int> indices) {
  if (vertices.empty() || indices.empty()) return;
  // The cast is unchecked, so `texture` must come from this class's createTexture.
  SDL_Texture* sdlTexture = texture != nullptr ? static_cast<SdlTexture*>(texture)->get() : nullptr;
  const Vertex* v = vertices.data();
  // SDL reads positions, colours and texture coordinates straight from the interleaved array,
  // stepping sizeof(Vertex) bytes for each. A rectangle takes 4 vertices and 6 indices, two
  // triangles sharing a diagonal.
  SDL_RenderGeometryRaw(renderer_, sdlTexture, &v->x, sizeof(Vertex),
                        reinterpret_cast<const SDL_Color*>(&v->color), sizeof(Vertex), &v->u,
                        sizeof(Vertex), static_cast<int>(vertices.size()), indices.data(),
                        static_cast<int>(indices.size()), sizeof(int));
}

void SdlRenderer::endFrame() {
  // Without a beginFrame before it, or when called twice, this does nothing.
  if (!frameOpen_) return;
  frameOpen_ = false;
  SDL_RenderSetClipRect(renderer_, nullptr);
  if (!present_) {
    // SDL queues draw commands; with no present to send them off, the flush does.
    SDL_RenderFlush(renderer_);
    return;
  }
  SDL_SetRenderTarget(renderer_, nullptr);
  SDL_RenderCopy(renderer_, target_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
}

void SdlRenderer::finish() {
  // Reading a pixel back cannot complete before everything before it has been drawn.
  std::uint8_t pixel[4];
  SDL_Rect one{0, 0, 1, 1};
  SDL_SetRenderTarget(renderer_, target_);
  SDL_RenderReadPixels(renderer_, &one, SDL_PIXELFORMAT_RGBA32, pixel, 4);
}

std::optional<Bitmap> SdlRenderer::readPixels() {
  Bitmap bitmap;
  bitmap.width = width_;
  bitmap.height = height_;
  // Widening before multiplying keeps the product out of int; 480x800 needs 1,536,000 bytes.
  bitmap.rgba.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
  // endFrame leaves the window selected, whose contents are undefined after a present; the target
  // still holds the whole frame.
  SDL_SetRenderTarget(renderer_, target_);
  int failed = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, bitmap.rgba.data(),
                                    width_ * 4);
  if (failed != 0) return std::nullopt;
  return bitmap;
}

}  // namespace platform::render
