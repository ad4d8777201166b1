// A hidden window with its renderer, for the tests that look at pictures; null where there is no display with
// OpenGL 3.3 core (the caller skips then). The renderer's "no display" lines are expected there, so kept quiet.
#pragma once

#include <memory>

#include "engine/io/Log.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Window.h"

namespace test_render {

inline std::unique_ptr<engine::RenderSystem> OpenHiddenWindow(int width = 1280, int height = 720) {
  engine::WindowSettings ws;
  ws.hidden = true;
  ws.width = width;
  ws.height = height;
  engine::LogCapture quiet;
  return engine::RenderSystem::CreateWindowed(ws);
}

}  // namespace test_render
