// The UI's sprite atlas, made from our own pictures.
//
//   uiatlas draw <dir>                         draws the UI's sprites as PNG files into <dir>, with
//                                              <dir>/borders.json naming the slice borders of those that
//                                              stretch
//   uiatlas pack <dir> <out> <resource-path>   packs every PNG of <dir> into <out>.png and describes it in
//                                              <out>.json; the description names its picture by
//                                              <resource-path> (data/ relative, without extension)
//
// The committed atlas is data/ui/Atlases/Main (from data/ui/Sprites); run tools/uiatlas/make.sh after
// changing a picture. Packing is deterministic: same pictures, same atlas.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb_rect_pack.h>

namespace fs = std::filesystem;

namespace {

struct Rgba {
  float r = 0, g = 0, b = 0, a = 0;
};

struct Image {
  int w = 0, h = 0;
  std::vector<unsigned char> px;  // RGBA, top row first
  Image() = default;
  Image(int w_, int h_) : w(w_), h(h_), px(static_cast<size_t>(w_) * h_ * 4, 0) {}
  unsigned char* at(int x, int y) { return &px[(static_cast<size_t>(y) * w + x) * 4]; }
};

// Colour of a pixel from a shape function sampled 4 x 4 times per pixel (smooth edges without a library).
template <class F>
Image Draw(int w, int h, F shade) {
  Image img(w, h);
  const int n = 4;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float r = 0, g = 0, b = 0, a = 0;
      for (int sy = 0; sy < n; ++sy)
        for (int sx = 0; sx < n; ++sx) {
          float fx = x + (sx + 0.5f) / n, fy = y + (sy + 0.5f) / n;
          Rgba c = shade(fx, fy);
          // Premultiply while averaging so that edges do not darken.
          r += c.r * c.a, g += c.g * c.a, b += c.b * c.a, a += c.a;
        }
      unsigned char* p = img.at(x, y);
      float inv = a > 0 ? 1.0f / a : 0;
      p[0] = static_cast<unsigned char>(std::lround(std::clamp(r * inv, 0.0f, 1.0f) * 255));
      p[1] = static_cast<unsigned char>(std::lround(std::clamp(g * inv, 0.0f, 1.0f) * 255));
      p[2] = static_cast<unsigned char>(std::lround(std::clamp(b * inv, 0.0f, 1.0f) * 255));
      p[3] = static_cast<unsigned char>(std::lround(std::clamp(a / (n * n), 0.0f, 1.0f) * 255));
    }
  return img;
}

// Signed distance to a rounded rectangle (negative inside).
float RoundedBox(float x, float y, float x0, float y0, float x1, float y1, float r) {
  float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
  float hx = (x1 - x0) * 0.5f - r, hy = (y1 - y0) * 0.5f - r;
  float dx = std::fabs(x - cx) - hx, dy = std::fabs(y - cy) - hy;
  float ox = std::max(dx, 0.0f), oy = std::max(dy, 0.0f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(dx, dy), 0.0f) - r;
}

float Segment(float x, float y, float ax, float ay, float bx, float by) {
  float px = x - ax, py = y - ay, ux = bx - ax, uy = by - ay;
  float t = std::clamp((px * ux + py * uy) / (ux * ux + uy * uy), 0.0f, 1.0f);
  float dx = px - ux * t, dy = py - uy * t;
  return std::sqrt(dx * dx + dy * dy);
}

Rgba Mix(Rgba a, Rgba b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// A filled rounded box with a border line: fill inside, border within `bw` of the edge.
Rgba BoxShade(float d, float bw, Rgba fill, Rgba border) {
  if (d > 0) return {};
  return d > -bw ? border : fill;
}

struct Sprite {
  std::string name;
  Image img;
  int border[4] = {0, 0, 0, 0};  // left, bottom, right, top
};

void DrawAbilityIcons(std::vector<Sprite>& out);

std::vector<Sprite> DrawSprites() {
  std::vector<Sprite> out;
  // A button face: white so that buttons tint it, a soft top-to-bottom shade and a darker rim.
  out.push_back({"button", Draw(48, 48, [](float x, float y) {
                   float d = RoundedBox(x, y, 1, 1, 47, 47, 10);
                   float shade = 1.0f - 0.16f * (y / 48.0f);
                   return BoxShade(d, 2.5f, {shade, shade, shade, 1}, {0.55f, 0.58f, 0.66f, 1});
                 }),
                 {14, 14, 14, 14}});
  // A dialog or window panel: deep blue, a little see-through, with a light rim.
  out.push_back({"panel", Draw(64, 64, [](float x, float y) {
                   float d = RoundedBox(x, y, 1, 1, 63, 63, 14);
                   return BoxShade(d, 2.5f, {0.07f, 0.09f, 0.16f, 0.92f}, {0.46f, 0.62f, 0.92f, 1});
                 }),
                 {18, 18, 18, 18}});
  // Plain white: filled bars, dividers, backdrops.
  out.push_back({"white", Draw(8, 8, [](float, float) { return Rgba{1, 1, 1, 1}; }), {2, 2, 2, 2}});
  // Slider track and fill: rounded bars.
  out.push_back({"track", Draw(32, 14, [](float x, float y) {
                   float d = RoundedBox(x, y, 0.5f, 0.5f, 31.5f, 13.5f, 6.5f);
                   return BoxShade(d, 1.5f, {0.16f, 0.18f, 0.26f, 1}, {0.36f, 0.40f, 0.52f, 1});
                 }),
                 {7, 6, 7, 6}});
  out.push_back({"fill", Draw(32, 14, [](float x, float y) {
                   float d = RoundedBox(x, y, 0.5f, 0.5f, 31.5f, 13.5f, 6.5f);
                   return d > 0 ? Rgba{} : Rgba{1, 1, 1, 1};
                 }),
                 {7, 6, 7, 6}});
  // The slider's knob.
  out.push_back({"thumb", Draw(28, 28, [](float x, float y) {
                   float d = std::sqrt((x - 14) * (x - 14) + (y - 14) * (y - 14)) - 12.5f;
                   float shade = 1.0f - 0.18f * (y / 28.0f);
                   return BoxShade(d, 2.0f, {shade, shade, shade, 1}, {0.42f, 0.46f, 0.56f, 1});
                 }),
                 {0, 0, 0, 0}});
  // A check box and its mark.
  out.push_back({"checkbox", Draw(32, 32, [](float x, float y) {
                   float d = RoundedBox(x, y, 1, 1, 31, 31, 6);
                   return BoxShade(d, 2.5f, {0.12f, 0.14f, 0.22f, 1}, {0.85f, 0.88f, 0.95f, 1});
                 }),
                 {8, 8, 8, 8}});
  out.push_back({"checkmark", Draw(32, 32, [](float x, float y) {
                   float d = std::min(Segment(x, y, 7, 16.5f, 13.5f, 23), Segment(x, y, 13.5f, 23, 25, 9)) - 2.6f;
                   return d > 0 ? Rgba{} : Rgba{1, 1, 1, 1};
                 }),
                 {0, 0, 0, 0}});
  // The tri: the game's pickup, a golden triangle pointing up, lit from the top, with a bright rim. Labels
  // draw it for the font symbol "tri-emoticon".
  out.push_back({"tri", Draw(32, 32, [](float x, float y) {
                   // Equilateral triangle with its base at y = 28 and apex at y = 3 (rows grow downward).
                   const float ax = 16, ay = 3, bx = 2, by = 28, cx = 30, cy = 28;
                   auto edge = [&](float px, float py, float qx, float qy) {
                     float nx = qy - py, ny = -(qx - px);
                     float len = std::sqrt(nx * nx + ny * ny);
                     return ((x - px) * nx + (y - py) * ny) / len;
                   };
                   float d = std::max({edge(ax, ay, cx, cy), edge(cx, cy, bx, by), edge(bx, by, ax, ay)});
                   if (d > 0) return Rgba{};
                   Rgba top{1.0f, 0.93f, 0.45f, 1}, bottom{0.96f, 0.56f, 0.10f, 1};
                   Rgba body = Mix(top, bottom, std::clamp((y - ay) / (by - ay), 0.0f, 1.0f));
                   if (d > -2.2f) return Rgba{1.0f, 0.98f, 0.82f, 1};
                   return body;
                 }),
                 {0, 0, 0, 0}});
  DrawAbilityIcons(out);
  return out;
}

// The ability icons: a round badge with the ability's sign in its colour; an upgrade ("2") carries two gold
// studs under the sign. Drawn at 64 x 64, the size of the HUD's ability frames.
struct Badge {
  Rgba tint;
  int level = 1;
};

Rgba BadgeShade(float x, float y, const Badge& b, float sign) {
  const float cx = 32, cy = 32;
  const float disc = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) - 29.5f;
  if (disc > 0) return {};
  if (b.level > 1)
    for (float sx : {26.0f, 38.0f})
      if (std::sqrt((x - sx) * (x - sx) + (y - 53) * (y - 53)) < 3.2f) return {1.0f, 0.86f, 0.35f, 1};
  if (sign <= 0) return sign > -2.0f ? Rgba{1, 1, 1, 1} : b.tint;
  if (disc > -2.5f) return Mix(b.tint, {1, 1, 1, 1}, 0.55f);
  const float shade = 0.16f + 0.08f * (1.0f - y / 64.0f);
  return {shade, shade * 1.05f, shade * 1.3f, 0.96f};
}

float Circle(float x, float y, float cx, float cy, float r) {
  return std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) - r;
}

// A horseshoe magnet: a thick U open at the top, with pale tips.
float MagnetSign(float x, float y) {
  const float shoe = y < 30 ? std::min(Segment(x, y, 20, 30, 20, 19), Segment(x, y, 44, 30, 44, 19)) - 4.5f
                            : std::fabs(Circle(x, y, 32, 30, 12)) - 4.5f;
  return std::min(shoe, std::min(RoundedBox(x, y, 15.5f, 12, 24.5f, 18, 1), RoundedBox(x, y, 39.5f, 12, 48.5f, 18, 1)));
}

// An upward chevron; two stacked for the upgrade.
float ChevronSign(float x, float y, int level) {
  float d = 1e9f;
  for (int i = 0; i < level; ++i) {
    const float top = (level == 1 ? 18.0f : 14.0f) + 11.0f * static_cast<float>(i);
    d = std::min(d, std::min(Segment(x, y, 19, top + 12, 32, top), Segment(x, y, 32, top, 45, top + 12)) - 4.0f);
  }
  return d;
}

// A shield: a flat top and a point below; the upgrade has a second shield inside. The polygon is convex, so the
// largest signed distance to its edge lines stands in for the distance to it.
float ShieldSign(float x, float y, int level) {
  auto shield = [&](float s) {
    const float px = 32 + (x - 32) / s, py = 31 + (y - 31) / s;
    const float v[5][2] = {{19, 14}, {45, 14}, {45, 31}, {32, 50}, {19, 31}};
    float d = -1e9f;
    for (int i = 0; i < 5; ++i) {
      const float* a = v[i];
      const float* b = v[(i + 1) % 5];
      const float nx = b[1] - a[1], ny = -(b[0] - a[0]);
      d = std::max(d, ((px - a[0]) * nx + (py - a[1]) * ny) / std::sqrt(nx * nx + ny * ny));
    }
    return d * s;
  };
  const float outer = shield(1.0f);
  if (level == 1) return outer;
  return std::max(outer, -(std::fabs(shield(0.55f)) - 1.6f));
}

// Two curved jets: arrows sweeping left and right.
float JetsSign(float x, float y) {
  const float arc = std::fabs(Circle(x, y, 32, 46, 20)) - 3.0f;
  const float upper = y > 40 ? 1.0f : arc;
  const float heads = std::min(std::min(Segment(x, y, 13, 38, 12, 28), Segment(x, y, 13, 38, 22, 33)),
                               std::min(Segment(x, y, 51, 38, 52, 28), Segment(x, y, 51, 38, 42, 33))) -
                      3.0f;
  return std::min(upper, heads);
}

// A battery standing up with one bar of charge per level and a terminal on top.
float BatterySign(float x, float y, int level) {
  const float body = std::fabs(RoundedBox(x, y, 22, 16, 42, 48, 3)) - 2.2f;
  const float cap = RoundedBox(x, y, 28, 11, 36, 16, 1);
  float bars = 1e9f;
  for (int i = 0; i < level + 1; ++i) {
    const float y1 = 44.0f - 9.0f * static_cast<float>(i);
    bars = std::min(bars, RoundedBox(x, y, 26.5f, y1 - 6, 37.5f, y1, 1));
  }
  return std::min({body, cap, bars});
}

// A padlock, for an ability not yet unlocked.
float LockSign(float x, float y) {
  const float shackle = y > 30 ? 1.0f : std::fabs(Circle(x, y, 32, 27, 9)) - 2.6f;
  return std::min(shackle, RoundedBox(x, y, 20, 28, 44, 48, 3));
}

void DrawAbilityIcons(std::vector<Sprite>& out) {
  const Rgba red{0.95f, 0.32f, 0.28f, 1}, green{0.42f, 0.9f, 0.45f, 1}, blue{0.42f, 0.66f, 1.0f, 1};
  const Rgba cyan{0.4f, 0.92f, 1.0f, 1}, yellow{1.0f, 0.84f, 0.3f, 1}, grey{0.6f, 0.62f, 0.68f, 1};
  auto add = [&](const char* name, Badge b, auto sign) {
    out.push_back({name, Draw(64, 64, [&](float x, float y) { return BadgeShade(x, y, b, sign(x, y)); }), {0, 0, 0, 0}});
  };
  add("ability_magnet", {red, 1}, MagnetSign);
  add("ability_magnet2", {red, 2}, MagnetSign);
  add("mag-ability", {red, 1}, MagnetSign);
  add("ability_jumpmaster", {green, 1}, [](float x, float y) { return ChevronSign(x, y, 1); });
  add("ability_jumpmaster2", {green, 2}, [](float x, float y) { return ChevronSign(x, y, 2); });
  add("ability_shieldmaster", {blue, 1}, [](float x, float y) { return ShieldSign(x, y, 1); });
  add("ability_shieldmaster2", {blue, 2}, [](float x, float y) { return ShieldSign(x, y, 2); });
  add("ability_turningjets", {cyan, 1}, JetsSign);
  add("ability_battery", {yellow, 1}, [](float x, float y) { return BatterySign(x, y, 1); });
  add("ability_battery2", {yellow, 2}, [](float x, float y) { return BatterySign(x, y, 2); });
  add("battery-ability", {yellow, 1}, [](float x, float y) { return BatterySign(x, y, 1); });
  add("locked-ability", {grey, 1}, LockSign);
}

bool WritePng(const fs::path& path, const Image& img) {
  return stbi_write_png(path.string().c_str(), img.w, img.h, 4, img.px.data(), img.w * 4) != 0;
}

int CmdDraw(const fs::path& dir) {
  fs::create_directories(dir);
  std::ostringstream borders;
  borders << "{\n";
  std::vector<Sprite> sprites = DrawSprites();
  bool first = true;
  for (const Sprite& s : sprites) {
    if (!WritePng(dir / (s.name + ".png"), s.img)) {
      std::fprintf(stderr, "uiatlas: cannot write %s\n", (dir / (s.name + ".png")).c_str());
      return 1;
    }
    if (s.border[0] | s.border[1] | s.border[2] | s.border[3]) {
      borders << (first ? "" : ",\n") << "  \"" << s.name << "\": [" << s.border[0] << ", " << s.border[1] << ", "
              << s.border[2] << ", " << s.border[3] << "]";
      first = false;
    }
  }
  borders << "\n}\n";
  std::ofstream(dir / "borders.json") << borders.str();
  std::printf("uiatlas: drew %zu sprites into %s\n", sprites.size(), dir.c_str());
  return 0;
}

// A tiny reader for borders.json: "name": [l, b, r, t] pairs.
std::map<std::string, std::vector<int>> ReadBorders(const fs::path& file) {
  std::map<std::string, std::vector<int>> out;
  std::ifstream in(file);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t i = 0;
  while ((i = text.find('"', i)) != std::string::npos) {
    size_t j = text.find('"', i + 1);
    if (j == std::string::npos) break;
    std::string name = text.substr(i + 1, j - i - 1);
    size_t open = text.find('[', j), close = text.find(']', j);
    if (open == std::string::npos || close == std::string::npos) break;
    std::vector<int> v;
    std::stringstream nums(text.substr(open + 1, close - open - 1));
    for (std::string n; std::getline(nums, n, ',');) v.push_back(std::stoi(n));
    if (v.size() == 4) out[name] = v;
    i = close + 1;
  }
  return out;
}

int CmdPack(const fs::path& dir, const fs::path& out, const std::string& resourcePath) {
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.is_regular_file() && e.path().extension() == ".png") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  if (files.empty()) {
    std::fprintf(stderr, "uiatlas: no PNG files in %s\n", dir.c_str());
    return 1;
  }
  std::map<std::string, std::vector<int>> borders = ReadBorders(dir / "borders.json");
  struct Loaded {
    std::string name;
    Image img;
  };
  std::vector<Loaded> imgs;
  for (const fs::path& f : files) {
    int w, h, n;
    unsigned char* data = stbi_load(f.string().c_str(), &w, &h, &n, 4);
    if (!data) {
      std::fprintf(stderr, "uiatlas: cannot read %s\n", f.c_str());
      return 1;
    }
    Image img(w, h);
    std::memcpy(img.px.data(), data, img.px.size());
    stbi_image_free(data);
    imgs.push_back({f.stem().string(), std::move(img)});
  }
  // Two pixels around each sprite, filled with its edge colours, keep bilinear sampling from bleeding.
  const int pad = 2;
  for (int size = 64; size <= 4096; size *= 2) {
    std::vector<stbrp_rect> rects(imgs.size());
    for (size_t i = 0; i < imgs.size(); ++i) {
      rects[i].id = static_cast<int>(i);
      rects[i].w = imgs[i].img.w + pad * 2;
      rects[i].h = imgs[i].img.h + pad * 2;
    }
    std::vector<stbrp_node> nodes(static_cast<size_t>(size));
    stbrp_context ctx;
    stbrp_init_target(&ctx, size, size, nodes.data(), static_cast<int>(nodes.size()));
    if (!stbrp_pack_rects(&ctx, rects.data(), static_cast<int>(rects.size()))) continue;

    Image atlas(size, size);
    std::ostringstream json;
    json << "{\n  \"texture\": \"" << resourcePath << "\",\n  \"sprites\": [\n";
    std::sort(rects.begin(), rects.end(), [](const stbrp_rect& a, const stbrp_rect& b) { return a.id < b.id; });
    for (size_t i = 0; i < rects.size(); ++i) {
      const Image& src = imgs[i].img;
      const int ox = rects[i].x + pad, oy = rects[i].y + pad;
      for (int y = -pad; y < src.h + pad; ++y)
        for (int x = -pad; x < src.w + pad; ++x) {
          int sx = std::clamp(x, 0, src.w - 1), sy = std::clamp(y, 0, src.h - 1);
          std::memcpy(atlas.at(ox + x, oy + y), &src.px[(static_cast<size_t>(sy) * src.w + sx) * 4], 4);
        }
      json << "    {\"name\": \"" << imgs[i].name << "\", \"x\": " << ox << ", \"y\": " << oy << ", \"width\": " << src.w
           << ", \"height\": " << src.h;
      if (auto b = borders.find(imgs[i].name); b != borders.end())
        json << ", \"border\": [" << b->second[0] << ", " << b->second[1] << ", " << b->second[2] << ", " << b->second[3]
             << "]";
      json << "}" << (i + 1 < rects.size() ? "," : "") << "\n";
    }
    json << "  ]\n}\n";
    fs::create_directories(out.parent_path());
    if (!WritePng(out.string() + ".png", atlas)) {
      std::fprintf(stderr, "uiatlas: cannot write %s.png\n", out.c_str());
      return 1;
    }
    std::ofstream(out.string() + ".json") << json.str();
    std::printf("uiatlas: packed %zu sprites into %s.png (%d x %d)\n", imgs.size(), out.c_str(), size, size);
    return 0;
  }
  std::fprintf(stderr, "uiatlas: the sprites do not fit in 4096 x 4096\n");
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "draw") == 0) return CmdDraw(argv[2]);
  if (argc == 5 && std::strcmp(argv[1], "pack") == 0) return CmdPack(argv[2], argv[3], argv[4]);
  std::fprintf(stderr, "usage: uiatlas draw <dir> | uiatlas pack <dir> <out> <resource-path>\n");
  return 2;
}
