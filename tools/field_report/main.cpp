// Flies a world's field straight along +x, headless, and prints what it chose as JSON lines.
//
//   field_report --world Basic --seed 1234 --regions 3 [--fps 60]
//   field_report --world path/to/World.xml --seed 20811 --regions 5 > field.jsonl
//
// Log lines go to stderr; the report alone to stdout. Exits 1 when the world cannot be flown, 2 on bad
// arguments.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "diagnostics/FieldReport.h"
#include "engine/io/Application.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/World.h"

namespace {
void Usage() {
  std::fprintf(stderr, "usage: field_report --world <name or file.xml> --seed <day seed> --regions <n> [--fps <n>]\n");
}
bool ReadInt(const char* text, int& value) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (!end || *end || v < -2147483647L || v > 2147483647L) return false;
  value = static_cast<int>(v);
  return true;
}
}  // namespace

int main(int argc, char** argv) {
  FieldReport::Options o;
  bool haveSeed = false;
  for (int i = 1; i < argc; ++i) {
    const bool more = i + 1 < argc;
    if (std::strcmp(argv[i], "--world") == 0 && more) {
      o.world = argv[++i];
    } else if (std::strcmp(argv[i], "--seed") == 0 && more) {
      if (!ReadInt(argv[++i], o.seed)) return Usage(), 2;
      haveSeed = true;
    } else if (std::strcmp(argv[i], "--regions") == 0 && more) {
      if (!ReadInt(argv[++i], o.regions) || o.regions < 1) return Usage(), 2;
    } else if (std::strcmp(argv[i], "--fps") == 0 && more) {
      if (!ReadInt(argv[++i], o.framesPerSecond) || o.framesPerSecond < 1) return Usage(), 2;
    } else {
      Usage();
      return 2;
    }
  }
  if (!haveSeed || o.seed < 0) {
    std::fprintf(stderr, "field_report: --seed takes the day seed, 0 or more\n");
    return 2;
  }
  engine::Application::SetHeadless(true);
  engine::World world;
  engine::PhysicsWorld physics(&world);
  return FieldReport::Run(world, o, std::cout) ? 0 : 1;
}
