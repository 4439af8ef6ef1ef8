// Memory taken straight from the system and given straight back to it, for the
// larger pieces of a page and the Windows client's read buffers: from the C
// library's heap they would stay with the process once the page is put together
// or the request is gone, and a large page would be held twice.
// One twin a platform: SystemMemoryPosix.cpp (mmap), SystemMemoryWin32.cpp
// (VirtualAlloc).
#pragma once

#include <cstddef>
#include <new>

namespace hoofmark {

// At least `bytes` bytes, rounded up to whole pages of the system (the size taken
// in `bytes`); nullptr when there is no memory.
char* takeSystemMemory(std::size_t& bytes);
// Gives back what takeSystemMemory gave, `bytes` as it said.
void giveBackSystemMemory(char* memory, std::size_t bytes);

// At least `bytes` bytes from takeSystemMemory, given back when it goes;
// std::bad_alloc when the system has none.
class SystemBuffer final {
  public:
    explicit SystemBuffer(std::size_t bytes) : bytes_(bytes), data_(takeSystemMemory(bytes_)) {
        if (!data_) throw std::bad_alloc();
    }
    ~SystemBuffer() { giveBackSystemMemory(data_, bytes_); }
    SystemBuffer(const SystemBuffer&) = delete;
    SystemBuffer& operator=(const SystemBuffer&) = delete;
    char* data() const { return data_; }

  private:
    std::size_t bytes_;
    char* data_;
};

}  // namespace hoofmark
