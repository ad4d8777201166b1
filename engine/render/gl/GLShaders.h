// GLSL sources of the shader set (see Shader.h) and of the renderer's own passes. Internal to the GL backend.
#pragma once

namespace engine::gl {

// Sources without their "#version" line; the linker puts it and the defines first.
struct ShaderSource {
  const char* vertex;
  const char* fragment;
  const char* defines = "";
};

// By the shader's name in Shader::Names(); null for an unknown name.
const ShaderSource* SourceFor(const char* shaderName);
// True when the shader puts each vertex where the mesh and its model matrix place it (no projection of its own,
// as the planar shadow has): what the renderer may work out on the CPU about where a mesh lands.
bool PlacesVerticesAsTheMeshDoes(const char* shaderName);

// The renderer's own passes.
extern const ShaderSource kDepthPass;     // shadow map
extern const ShaderSource kBlitPass;      // copy (and the last step of effects)
extern const ShaderSource kOverlayPass;   // colour overlay
extern const ShaderSource kOverlayBlendPass;  // colour overlay blended onto the target
extern const ShaderSource kBrightPass;    // bloom: bright parts
extern const ShaderSource kBlurPass;      // bloom: separable blur
extern const ShaderSource kBloomCombine;  // bloom: add back
extern const ShaderSource kFxaaPass;      // antialiasing

}  // namespace engine::gl
