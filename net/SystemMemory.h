// Memory taken straight from the system and given straight back to it, for the
// larger pieces of a page: from the C library's heap they would stay with the
// process once the page is put together, and a large page would be held twice.
// One twin a platform: SystemMemoryPosix.cpp (mmap), SystemMemoryWin32.cpp
// (VirtualAlloc).
#pragma once

#include <cstddef>

namespace hoofmark {

// At least `bytes` bytes, rounded up to whole pages of the system (the size taken
// in `bytes`); nullptr when there is no memory.
char* takeSystemMemory(std::size_t& bytes);
// Gives back what takeSystemMemory gave, `bytes` as it said.
void giveBackSystemMemory(char* memory, std::size_t bytes);

}  // namespace hoofmark
