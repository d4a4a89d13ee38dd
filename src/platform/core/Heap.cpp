// The heap, with a failure switch the headless backend can set.
#include <cstdlib>

#include "platform/core/Heap.h"
#include "platform/core/HeapControl.h"

namespace {
int allocationsBeforeFailure = -1;  // -1: never fail
}

void HostSetAllocationFailure(int after) { allocationsBeforeFailure = after; }

void* HostAlloc(std::size_t size) {
  if (allocationsBeforeFailure == 0) return nullptr;
  if (allocationsBeforeFailure > 0) --allocationsBeforeFailure;
  return std::malloc(size == 0 ? 1 : size);
}

void HostFree(void* block) { std::free(block); }
