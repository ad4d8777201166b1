// Fuzz target for the image decoder: whatever the bytes, decoding never crashes and never makes a picture
// over the limit; what decodes encodes to PNG and decodes back to the same pixels.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "engine/render/Texture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Quiet quiet;
  const std::string input(reinterpret_cast<const char*>(data), size);
  // A limit far under the game's keeps each run quick (decoding and encoding megapixels under the sanitizers
  // takes seconds); the decoder's paths are the same at any size, and the limit's own check is the one the
  // game's limits go through.
  constexpr int64_t kLimit = 256 * 256;
  engine::Texture2D image(1, 1);
  if (!image.LoadImage(input, kLimit)) {
    if (image.width() != 1 || image.height() != 1) fuzz::Fail("image", "a refused image changed the texture");
    return 0;
  }
  if (int64_t{image.width()} * image.height() > kLimit) fuzz::Fail("image", "an image over the limit was decoded");
  const std::vector<uint8_t> png = image.EncodeToPNG();
  if (png.empty()) fuzz::Fail("image", "a decoded image does not encode");
  engine::Texture2D back(1, 1);
  if (!back.LoadImage(std::string(png.begin(), png.end()), kLimit)) fuzz::Fail("image", "our own PNG does not decode");
  if (back.width() != image.width() || back.height() != image.height() || back.GetPixels32() != image.GetPixels32())
    fuzz::Fail("image", "the pixels changed on the way through PNG");
  return 0;
}
