// Asks for the cache lines of an object ahead of use. Pools switch objects that have long left the cache; the
// lines of one object are wanted in a chain of calls, and asking for them together overlaps the trips to
// memory instead of taking them one after another.
#pragma once

#include <cstddef>

namespace engine {

inline void PrefetchLines(const void* p, size_t bytes) {
  const char* c = static_cast<const char*>(p);
  for (size_t i = 0; i < bytes; i += 64) __builtin_prefetch(c + i);
}

}  // namespace engine
