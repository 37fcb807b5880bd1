#include "LiveAllocations.h"

#include <atomic>
#include <cstdlib>
#include <new>

// The library's default nothrow and array forms of new and delete call these
// two, so every allocation made with new is counted once.

namespace {
std::atomic<long> g_live{0};
}

long liveAllocations() { return g_live.load(); }

void* operator new(std::size_t size) {
  void* block = std::malloc(size == 0 ? 1 : size);
  if (!block) throw std::bad_alloc();
  ++g_live;
  return block;
}

void operator delete(void* block) noexcept {
  if (!block) return;
  --g_live;
  std::free(block);
}

void operator delete(void* block, std::size_t) noexcept { operator delete(block); }
