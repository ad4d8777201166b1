// Fuzz target for saved bindings: whatever the text, loading never crashes and quotes at most a sane length
// of any line it refuses; what was kept saves, loads into a fresh map, and saves to the same text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "engine/input/InputMap.h"

namespace {
void Define(engine::InputMap& map) {
  map.Clear();
  map.DefineButton("Action", "Space", "JoystickButton0");
  map.DefineButton("Left", "LeftArrow", "Joy Axis 1-");
  map.DefineButton("Right", "RightArrow", "Joy Axis 1+");
  map.DefineAxis("Horiz", "Left", "Right");
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  engine::InputMap& map = engine::InputMap::Get();
  std::string saved;
  {
    engine::LogCapture cap;
    Define(map);
    map.LoadBindings(input);
    for (const engine::LogLine& l : cap.Lines())
      if (l.text.size() > 2 * engine::Log::kExcerptLength + 200) fuzz::Fail("bindings", "a log line quotes too much");
    saved = map.SaveBindings();
  }
  fuzz::Quiet quiet;
  Define(map);
  if (!map.LoadBindings(saved)) fuzz::Fail("bindings", "our own bindings text does not load", saved);
  const std::string again = map.SaveBindings();
  if (again != saved) fuzz::Fail("bindings", "saving what was loaded gives another text", saved + "\n----\n" + again);
  return 0;
}
