/*
 * Decodes the bytes as an image and checks the resulting texture's sides and pixel count. A null
 * texture counts as a refusal, provided that a message came with it.
 */
#include <string>

#include "fuzz/FuzzTargets.h"
#include "render/PngCheck.h"
#include "render/Texture.h"

namespace qw::fuzz {

Outcome PngImage(std::string_view bytes) {
  std::string error;
  std::unique_ptr<Texture> texture = Texture::Decode(bytes, "Input", error);
  if (!texture) {
    Expect(!error.empty(), "a refused image says why");
    return Outcome::Refused;
  }
  Expect(texture->Width() >= 1 && texture->Width() <= kMaxPngSide && texture->Height() >= 1 &&
             texture->Height() <= kMaxPngSide,
         "a decoded image is within the largest texture");
  // Both sides are widened before the multiplication, so the product is worked out in size_t
  // rather than in a narrower type.
  Expect(texture->Pixels().size() ==
             static_cast<std::size_t>(texture->Width()) * static_cast<std::size_t>(texture->Height()),
         "a decoded image has a pixel for every place");
  return Outcome::Accepted;
}

}  // namespace qw::fuzz
