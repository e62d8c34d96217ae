#pragma once
// A quad showing a texture (or an atlas region), tinted by the quad's colour: white shows
// the picture as it is, any other colour multiplies it.

#include <memory>

#include "platform/display/quad.h"

namespace platform::display {

class Image : public Quad {
public:
  // Sized like the texture.
  explicit Image(std::shared_ptr<Texture> texture);

  const std::shared_ptr<Texture>& texture() const override { return texture_; }
  // Swaps the picture and keeps the current size; readjustSize() takes the new one's.
  void setTexture(std::shared_ptr<Texture> texture);
  void readjustSize();

  QuadCorners corners(double alpha) const override;

private:
  std::shared_ptr<Texture> texture_;
};

}  // namespace platform::display
