#include "BIN_StringStream.h"

#include <algorithm>
#include <cstring>

namespace bin {

stringstream::~stringstream() = default;

// The vector may have been shrunk through Buffer() since g was set, so every read
// treats a g beyond the end as standing at the end.

void stringstream::ignore(unsigned long n) {
  if (n == 0 || !good()) return;
  if (eof()) {
    setstate(overrunbit);
    return;
  }
  unsigned long size = mBuffer.size();
  mG = (mG >= size || n >= size - mG) ? size : mG + n;
  if (mG == size) setstate(endbit);
}

void stringstream::ignore_string() { TakeString(nullptr); }

void stringstream::StringInput(std::string& out) { TakeString(&out); }

void stringstream::TakeString(std::string* out) {
  if (!good()) return;
  if (eof()) {
    setstate(overrunbit);
    return;
  }
  unsigned long size = mBuffer.size();
  if (mG >= size) {
    setstate(overrunbit);
    return;
  }
  unsigned char const* start = mBuffer.data() + mG;
  auto const* nul = static_cast<unsigned char const*>(std::memchr(start, 0, size - mG));
  if (nul == nullptr) {
    setstate(overrunbit);
    return;
  }
  if (out != nullptr) out->assign(reinterpret_cast<char const*>(start), nul - start);
  mG = static_cast<unsigned long>(nul - mBuffer.data()) + 1;
  if (mG == size) setstate(endbit);
}

int stringstream::peek() {
  if (rdstate() != 0 || mG >= mBuffer.size()) return -1;
  return mBuffer[mG];
}

void stringstream::seekg(unsigned long pos) {
  if (!good()) return;
  if (pos > mBuffer.size()) {
    setstate(overrunbit);
    return;
  }
  mG = pos;
}

unsigned long stringstream::tellg() const {
  if (rdstate() & errorbit) return static_cast<unsigned long>(-1);
  return mG;
}

void stringstream::BinInput(void* dst, unsigned long n) {
  if (!good()) return;
  unsigned long size = mBuffer.size();
  if (eof() || mG > size || n > size - mG) {
    setstate(overrunbit);
    return;
  }
  if (n != 0) std::memcpy(dst, mBuffer.data() + mG, n);
  mG += n;
  if (mG == size) setstate(endbit);
}

std::span<unsigned char const> stringstream::Unread() const {
  if (!good() || mG >= mBuffer.size()) return {};
  return {mBuffer.data() + mG, mBuffer.size() - mG};
}

unsigned long stringstream::RemainingSize() const {
  unsigned long size = mBuffer.size();
  return mG >= size ? 0 : size - mG;
}

void stringstream::seekp(unsigned long pos) {
  if (pos > mBuffer.size()) mBuffer.resize(pos);
  mP = pos;
}

void stringstream::BinOutput(void const* src, unsigned long n) {
  if (!good() || n == 0) return;
  auto const* bytes = static_cast<unsigned char const*>(src);
  unsigned long size = mBuffer.size();
  if (mP == size) {
    mBuffer.insert(mBuffer.end(), bytes, bytes + n);
  } else {
    if (mP > size || n > size - mP) mBuffer.resize(mP + n);
    std::memcpy(mBuffer.data() + mP, bytes, n);
  }
  mP += n;
}

void stringstream::reserve(unsigned long n) {
  if (mP + n > mBuffer.capacity()) mBuffer.reserve(mP + n);
}

}  // namespace bin
