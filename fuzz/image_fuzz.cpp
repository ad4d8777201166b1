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
  engine::Texture2D image(1, 1);
  // The downloaded images' limit keeps each run quick; the decoder is the same for both limits.
  if (!image.LoadImage(input, engine::Texture2D::kMaxDownloadedImagePixels)) {
    if (image.width() != 1 || image.height() != 1) fuzz::Fail("image", "a refused image changed the texture");
    return 0;
  }
  if (int64_t{image.width()} * image.height() > engine::Texture2D::kMaxDownloadedImagePixels)
    fuzz::Fail("image", "an image over the limit was decoded");
  const std::vector<uint8_t> png = image.EncodeToPNG();
  if (png.empty()) fuzz::Fail("image", "a decoded image does not encode");
  engine::Texture2D back(1, 1);
  if (!back.LoadImage(std::string(png.begin(), png.end()))) fuzz::Fail("image", "our own PNG does not decode");
  if (back.width() != image.width() || back.height() != image.height() || back.GetPixels32() != image.GetPixels32())
    fuzz::Fail("image", "the pixels changed on the way through PNG");
  return 0;
}
