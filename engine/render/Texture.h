// Textures: CPU-side pixels that the renderer uploads when they change, and render targets.
//
//   auto tex = std::make_shared<engine::Texture2D>(128, 128);
//   tex->SetPixel(3, 4, engine::Color::red());
//   tex->Apply();                                  // upload on the next draw
//   std::vector<uint8_t> png = tex->EncodeToPNG();
//
//   auto rt = std::make_shared<engine::RenderTexture>(800, 600, 16);
//   camera->SetTargetTexture(rt);
//   camera->Render();
//   engine::RenderTexture::SetActive(rt);
//   tex->ReadPixels({0, 0, 800, 600}, 0, 0);        // from the active target (the screen when none)
//
// Row 0 is the bottom row, as GL reads it; PNG encoding and decoding flip to and from top-down files.
// Textures are shared_ptr-owned; the GPU copy is freed when the last owner lets go.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Math.h"

namespace engine {

enum class FilterMode { Point, Bilinear, Trilinear };
enum class TextureWrapMode { Repeat, Clamp };

struct RectInt {
  int x = 0, y = 0, width = 0, height = 0;
};

class Texture {
public:
  virtual ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  int width() const { return mWidth; }
  int height() const { return mHeight; }
  const std::string& name() const { return mName; }
  void SetName(std::string n) { mName = std::move(n); }
  FilterMode filterMode() const { return mFilter; }
  void SetFilterMode(FilterMode f) { mFilter = f, ++mVersion; }
  TextureWrapMode wrapMode() const { return mWrap; }
  void SetWrapMode(TextureWrapMode w) { mWrap = w, ++mVersion; }

  // Unique for the process; the GPU cache keys on it.
  uint64_t uid() const { return mUid; }
  // Bumped whenever the pixels or sampling settings change.
  uint32_t version() const { return mVersion; }
  virtual bool isRenderTexture() const { return false; }

protected:
  Texture(int w, int h);
  int mWidth, mHeight;
  std::string mName;
  FilterMode mFilter = FilterMode::Bilinear;
  TextureWrapMode mWrap = TextureWrapMode::Repeat;
  uint64_t mUid;
  uint32_t mVersion = 1;
};

class Texture2D final : public Texture {
public:
  Texture2D(int w, int h);

  Color GetPixel(int x, int y) const;
  Color32 GetPixel32(int x, int y) const;
  void SetPixel(int x, int y, Color c);
  const std::vector<Color32>& GetPixels32() const { return mPixels; }
  void SetPixels32(const std::vector<Color32>& pixels);
  void Fill(Color32 c);
  // Resizes (contents are lost, cleared to transparent black).
  void Reinitialize(int w, int h);
  // Marks the pixels for upload on the next draw.
  void Apply() { ++mVersion; }
  bool mipmaps() const { return mMipmaps; }
  void SetMipmaps(bool m) { mMipmaps = m, ++mVersion; }

  // A few bytes of header can declare an image of gigabytes, so images are measured before they are decoded
  // and refused over a limit: files of ours up to 8192 x 8192 pixels, images from the network (list
  // pictures) up to 2048 x 2048.
  static constexpr int64_t kMaxImagePixels = int64_t{8192} * 8192;
  static constexpr int64_t kMaxDownloadedImagePixels = int64_t{2048} * 2048;

  // Decodes PNG, JPEG, TGA or BMP bytes; the texture takes the image's size. False (texture unchanged, with
  // a log line) on data that is not an image, or an image of more than maxPixels pixels.
  bool LoadImage(const std::string& bytes, int64_t maxPixels = kMaxImagePixels);
  // PNG bytes of the current pixels (top row first, as files are read). Empty on failure.
  std::vector<uint8_t> EncodeToPNG() const;
  // Copies a rectangle of the active render target (RenderTexture::active, or the screen) into this texture
  // at (destX, destY). Headless, the target's cleared colour is read.
  void ReadPixels(RectInt source, int destX, int destY);

private:
  std::vector<Color32> mPixels;
  bool mMipmaps = true;
};

class RenderTexture final : public Texture {
public:
  // depthBits 0, 16 or 24.
  RenderTexture(int w, int h, int depthBits = 24);
  ~RenderTexture() override;
  bool isRenderTexture() const override { return true; }
  int depth() const { return mDepth; }

  // GPU storage is made on first use; Release frees it (it is made again if the texture is used again).
  void Create() { mCreated = true; }
  void Release();
  bool IsCreated() const { return mCreated; }

  // The target that ReadPixels reads and that cameras without a target draw to when set. Null is the screen.
  static const std::shared_ptr<RenderTexture>& active();
  static void SetActive(std::shared_ptr<RenderTexture> rt);

  // Headless stand-in for the colour buffer: what the last camera cleared it to.
  Color headlessClearColor() const { return mHeadlessClear; }
  void SetHeadlessClearColor(Color c) { mHeadlessClear = c; }

private:
  int mDepth;
  bool mCreated = false;
  Color mHeadlessClear = Color::clear();
};

namespace detail {
// The GPU side frees objects through this hook; it is null while no GL device exists.
struct GpuReleaseHooks {
  void (*texture)(uint64_t uid) = nullptr;
  void (*mesh)(uint64_t uid) = nullptr;
};
GpuReleaseHooks& gpuRelease();
uint64_t NextAssetUid();
}  // namespace detail

}  // namespace engine
