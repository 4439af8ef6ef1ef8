// Memory straight from the system on POSIX: anonymous mappings.
#include <sys/mman.h>
#include <unistd.h>

#include "SystemMemory.h"

namespace hoofmark {

// Rounds up to whole pages: with 4096-byte pages, 5000 bytes become 8192.
char* takeSystemMemory(std::size_t& bytes) {
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::size_t size = (bytes + page - 1) / page * page;
    void* memory =
        ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // On failure `bytes` keeps what the caller asked for, and only a success reports the rounded
    // size back.
    if (memory == MAP_FAILED) return nullptr;
    bytes = size;
    return static_cast<char*>(memory);
}

void giveBackSystemMemory(char* memory, std::size_t bytes) { ::munmap(memory, bytes); }

}  // namespace hoofmark
