// Render assets by resource path under the data folder, loaded once and shared:
//
//   Materials/<name>.json   {"shader": "Lit", "renderQueue": 2000,
//                            "properties": {"_Color": [1, 0.5, 0.2, 1], "_Glossiness": 0.3,
//                                           "_MainTex": {"texture": "Textures/Ground", "offset": [0, 0],
//                                                        "scale": [8, 8]}}}
//   Textures/<name>.png     any image stb_image reads; "Builtin/Particle" is a soft round spot made in code
//   Fonts/<name>.ttf        TrueType fonts; "DejaVuSans" is always found (system fonts)
//   meshes                  the primitive names "Cube", "Sphere", "Capsule", "Cylinder", "Plane", "Quad"
//
// Paths are confined to the data folder (engine/io/Resources.h refuses the rest). Failed loads log once and
// give null; callers keep what they had.
#pragma once

#include <memory>
#include <string>

namespace engine {

class Material;
class Texture2D;
class Mesh;
class Font;

namespace RenderAssets {
std::shared_ptr<Material> LoadMaterial(const std::string& path);
// Parses a material description (the JSON above); label names it in log lines.
std::shared_ptr<Material> MaterialFromJson(const std::string& text, const std::string& label);
std::shared_ptr<Texture2D> LoadTexture(const std::string& path);
std::shared_ptr<Mesh> LoadMesh(const std::string& name);
std::shared_ptr<Font> LoadFont(const std::string& name);
// The path a loaded asset was found under ("" for assets made in code).
std::string PathOf(const Material* m);
std::string PathOf(const Mesh* m);
std::string PathOf(const Texture2D* t);
// Registers an asset made in code under a path, so scene files can name it.
void Register(const std::string& path, std::shared_ptr<Material> m);
void Register(const std::string& path, std::shared_ptr<Texture2D> t);
// Forgets every cached asset (tests).
void Clear();
}  // namespace RenderAssets

}  // namespace engine
