// A read-only map file held in memory, for the readers that take a file object: reads answer
// its bytes from the current position (none past the end), and each read's asked size is noted.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "FIL_FileIntf.h"

namespace unt_memory_file {

class MemoryFile_t : public fil::FileIntf_t {
 public:
  explicit MemoryFile_t(std::vector<uint8_t> bytes) : mBytes(std::move(bytes)) {}
  unsigned long Size() const override { return mBytes.size(); }
  unsigned long Read(void* dst, unsigned long n) override {
    unsigned long const count = mPos >= mBytes.size() ? 0 : std::min<unsigned long>(n, mBytes.size() - mPos);
    if (count) std::memcpy(dst, mBytes.data() + mPos, count);
    mPos += count;
    reads.push_back(n);
    return count;
  }
  unsigned long ReadAt(unsigned long offset, void* dst, unsigned long n) override {
    mPos = offset;
    return Read(dst, n);
  }
  void Write(void const*, unsigned long) override {}
  unsigned long CurrentPosition() const override { return mPos; }
  unsigned long RelativeSeek(long delta) override { return mPos += static_cast<unsigned long>(delta); }
  void AbsoluteSeek(unsigned long offset) override { mPos = offset; }
  unsigned int GetBuffer(unsigned char const**, unsigned int*) override { return 0; }
  fil::FileIntf_t* CloneForRead() const override { return new MemoryFile_t(mBytes); }
  // How many reads asked for n bytes.
  long ReadsOf(unsigned long n) const { return std::count(reads.begin(), reads.end(), n); }

  std::vector<unsigned long> reads;

 private:
  std::vector<uint8_t> mBytes;
  unsigned long mPos = 0;
};

}  // namespace unt_memory_file
