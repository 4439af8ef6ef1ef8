// Memory straight from the system on Windows: VirtualAlloc.
#include <windows.h>

#include "SystemMemory.h"

namespace hoofmark {

char* takeSystemMemory(std::size_t& bytes) {
    SYSTEM_INFO system;
    ::GetSystemInfo(&system);
    const std::size_t page = system.dwPageSize;
    // The same rounding as on POSIX, by the page size GetSystemInfo reports: 5000 bytes become
    // 8192 with 4096-byte pages.
    const std::size_t size = (bytes + page - 1) / page * page;
    void* memory = ::VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (!memory) return nullptr;
    bytes = size;
    return static_cast<char*>(memory);
}

// MEM_RELEASE frees the whole region VirtualAlloc reserved and takes a size of zero, so `bytes`
// goes unused.
void giveBackSystemMemory(char* memory, std::size_t) { ::VirtualFree(memory, 0, MEM_RELEASE); }

}  // namespace hoofmark
