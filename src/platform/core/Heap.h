// The heap, through the host so that tests can make an allocation fail.
#pragma once
#include <cstddef>

void* HostAlloc(std::size_t size);  // null when no memory is left
void HostFree(void* block);         // null is ignored
