// Asks for the cache lines of an object ahead of use. Pools switch objects that have long left the cache; the
// lines of one object are wanted in a chain of calls, and asking for them together overlaps the trips to
// memory instead of taking them one after another.
#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {

// Every line that [p, p + bytes) overlaps. A stale or null p is harmless: a prefetch never faults.
inline void PrefetchLines(const void* p, size_t bytes) {
  if (!p || bytes == 0) return;
  constexpr uintptr_t kLine = 64;
  const uintptr_t first = reinterpret_cast<uintptr_t>(p) & ~(kLine - 1);
  const uintptr_t last = (reinterpret_cast<uintptr_t>(p) + bytes - 1) & ~(kLine - 1);
  for (uintptr_t a = first; a <= last; a += kLine) __builtin_prefetch(reinterpret_cast<const void*>(a));
}

}  // namespace engine
