/*
 * Holds texture pixels on the CPU and tells the GPU side about changes through two numbers: a uid
 * that names the texture for life and a version that is raised when a new upload is due. SetPixel,
 * SetPixels32 and Fill leave the version alone, so a batch of them must end with Apply;
 * Reinitialize, LoadImage and ReadPixels raise it themselves. Freeing goes the other way, through
 * a hook called with the uid. ReadPixels takes its source from the active render target, which is
 * one shared setting for the process.
 */
#include "engine/render/Texture.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>

#include "engine/io/Log.h"
#include "engine/render/RenderSystem.h"

// stb is compiled here with internal linkage, so no other library's copy can clash with ours.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_TGA
#define STBI_ONLY_BMP
#include <stb_image.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

namespace engine {

namespace detail {
GpuReleaseHooks& gpuRelease() {
  static GpuReleaseHooks h;
  return h;
}
uint64_t NextAssetUid() {
  // Atomic, so textures made on different threads still get different ids. Counting starts at 1.
  static std::atomic<uint64_t> next{1};
  return next++;
}
}  // namespace detail

Texture::Texture(int w, int h) : mWidth(std::max(0, w)), mHeight(std::max(0, h)), mUid(detail::NextAssetUid()) {}

Texture::~Texture() {
  // Runs whether or not the texture was ever uploaded, and again after RenderTexture::Release, so
  // the hook must accept a uid it holds nothing for.
  if (auto fn = detail::gpuRelease().texture) fn(mUid);
}

// --- Texture2D -------------------------------------------------------------------------------------------

Texture2D::Texture2D(int w, int h) : Texture(w, h) {
  mPixels.assign(static_cast<size_t>(mWidth) * static_cast<size_t>(mHeight), Color32(0, 0, 0, 0));
}

Color32 Texture2D::GetPixel32(int x, int y) const {
  // An empty texture has to leave here: the clamps below would get an upper bound of -1, under
  // their lower bound, which std::clamp does not allow.
  if (mWidth == 0 || mHeight == 0) return {};
  x = std::clamp(x, 0, mWidth - 1);
  y = std::clamp(y, 0, mHeight - 1);
  return mPixels[static_cast<size_t>(y) * static_cast<size_t>(mWidth) + static_cast<size_t>(x)];
}

Color Texture2D::GetPixel(int x, int y) const { return GetPixel32(x, y).ToColor(); }

void Texture2D::SetPixel(int x, int y, Color c) {
  // Writes outside the texture are dropped, whereas GetPixel32 clamps to the nearest edge pixel.
  if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) return;
  mPixels[static_cast<size_t>(y) * static_cast<size_t>(mWidth) + static_cast<size_t>(x)] = Color32::FromColor(c);
}

// Only the total count is compared, so the caller must supply rows of this texture's width, bottom
// row first.
void Texture2D::SetPixels32(const std::vector<Color32>& pixels) {
  if (pixels.size() != mPixels.size()) {
    Log::Error("Texture2D::SetPixels32: " + std::to_string(pixels.size()) + " pixels given for a " +
               std::to_string(mWidth) + "x" + std::to_string(mHeight) + " texture; ignored");
    return;
  }
  mPixels = pixels;
}

void Texture2D::Fill(Color32 c) { std::fill(mPixels.begin(), mPixels.end(), c); }

void Texture2D::Reinitialize(int w, int h) {
  mWidth = std::max(0, w);
  mHeight = std::max(0, h);
  mPixels.assign(static_cast<size_t>(mWidth) * static_cast<size_t>(mHeight), Color32(0, 0, 0, 0));
  ++mVersion;
}

namespace {
// The decoder leaves its reason unset on some failures.
std::string DecoderFailure() {
  const char* why = stbi_failure_reason();
  return why ? why : "damaged data";
}
}  // namespace

bool Texture2D::LoadImage(const std::string& bytes, int64_t maxPixels) {
  // stb takes the length as an int, so a larger buffer has to be turned away before the cast.
  if (bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
    Log::Error("Texture2D::LoadImage: " + std::to_string(bytes.size()) + " bytes is too large for an image");
    return false;
  }
  const auto* in = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int size = static_cast<int>(bytes.size());
  int w = 0, h = 0, n = 0;
  if (!stbi_info_from_memory(in, size, &w, &h, &n)) {
    Log::Error("Texture2D::LoadImage: not an image we can read (" + DecoderFailure() + ")");
    return false;
  }
  // Multiplied in 64 bits, since 65536 x 65536 is 2^32 and does not fit an int. An image of
  // exactly maxPixels is accepted.
  const int64_t pixels = int64_t{w} * int64_t{h};
  if (w <= 0 || h <= 0 || pixels > maxPixels) {
    Log::Error("Texture2D::LoadImage: the image declares " + std::to_string(w) + " x " + std::to_string(h) +
               " pixels, over the limit of " + std::to_string(maxPixels) + "; refused");
    return false;
  }
  // The final 4 asks for RGBA whatever the file holds, which matches the 4 bytes per pixel copied
  // below; n still reports the file's own channel count.
  stbi_uc* data = stbi_load_from_memory(in, size, &w, &h, &n, 4);
  if (!data) {
    Log::Error("Texture2D::LoadImage: not an image we can read (" + DecoderFailure() + ")");
    return false;
  }
  if (int64_t{w} * int64_t{h} > maxPixels) {
    // The header read and the decode disagree; trust neither.
    stbi_image_free(data);
    Log::Error("Texture2D::LoadImage: the image's size changed while it was decoded; refused");
    return false;
  }
  // The members change only from here on, after the last check, which is what keeps the texture
  // intact on failure.
  mWidth = w;
  mHeight = h;
  mPixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
  // Files are top row first; we keep the bottom row first.
  for (int y = 0; y < h; ++y)
    std::memcpy(&mPixels[static_cast<size_t>(h - 1 - y) * static_cast<size_t>(w)],
                data + static_cast<size_t>(y) * static_cast<size_t>(w) * 4, static_cast<size_t>(w) * 4);
  stbi_image_free(data);
  ++mVersion;
  return true;
}

std::vector<uint8_t> Texture2D::EncodeToPNG() const {
  std::vector<uint8_t> out;
  if (mWidth == 0 || mHeight == 0) return out;
  // Start at the top row with a negative stride: the file is written top row first.
  const auto* last =
      reinterpret_cast<const unsigned char*>(&mPixels[static_cast<size_t>(mHeight - 1) * static_cast<size_t>(mWidth)]);
  // The writer hands over bytes through a plain function pointer, so the lambda captures nothing
  // and gets the vector through ctx.
  auto sink = [](void* ctx, void* data, int size) {
    auto* v = static_cast<std::vector<uint8_t>*>(ctx);
    v->insert(v->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
  };
  // For a 2 x 3 image the rows are read from pixel 4, then 2, then 0. A failed write may leave
  // partial output, hence the clear.
  if (!stbi_write_png_to_func(sink, &out, mWidth, mHeight, 4, last, -mWidth * 4)) out.clear();
  return out;
}

void Texture2D::ReadPixels(RectInt source, int destX, int destY) {
  if (source.width <= 0 || source.height <= 0) return;
  std::vector<Color32> buf(static_cast<size_t>(source.width) * static_cast<size_t>(source.height));
  const std::shared_ptr<RenderTexture>& target = RenderTexture::active();
  bool ok = false;
  // Without a render system there is nothing to read back, so the whole rectangle takes the
  // target's clear colour, or black for the screen.
  if (RenderSystem* rs = RenderSystem::Current()) {
    ok = rs->ReadPixels(target.get(), source, buf.data());
  } else {
    Color32 c = Color32::FromColor(target ? target->headlessClearColor() : Color::black());
    std::fill(buf.begin(), buf.end(), c);
    ok = true;
  }
  if (!ok) {
    Log::Error("Texture2D::ReadPixels: the rectangle lies outside the render target");
    return;
  }
  for (int y = 0; y < source.height; ++y)
    for (int x = 0; x < source.width; ++x) {
      int tx = destX + x, ty = destY + y;
      // Clips to this texture: with destX -2 and a source 5 wide, source columns 2 to 4 land in
      // columns 0 to 2.
      if (tx < 0 || ty < 0 || tx >= mWidth || ty >= mHeight) continue;
      mPixels[static_cast<size_t>(ty) * static_cast<size_t>(mWidth) + static_cast<size_t>(tx)] =
          buf[static_cast<size_t>(y) * static_cast<size_t>(source.width) + static_cast<size_t>(x)];
    }
  ++mVersion;
}

// --- RenderTexture ---------------------------------------------------------------------------------------

namespace {
// Holds a share of the active target, so it stays alive until another, or null, is set.
std::shared_ptr<RenderTexture>& ActiveTarget() {
  static std::shared_ptr<RenderTexture> a;
  return a;
}
}  // namespace

RenderTexture::RenderTexture(int w, int h, int depthBits) : Texture(w, h), mDepth(depthBits) {
  mWrap = TextureWrapMode::Clamp;
}

RenderTexture::~RenderTexture() = default;

// The uid is kept, so storage made later for this texture goes under the same key.
void RenderTexture::Release() {
  mCreated = false;
  if (auto fn = detail::gpuRelease().texture) fn(mUid);
}

const std::shared_ptr<RenderTexture>& RenderTexture::active() { return ActiveTarget(); }
void RenderTexture::SetActive(std::shared_ptr<RenderTexture> rt) { ActiveTarget() = std::move(rt); }

}  // namespace engine
