/*
 * Implements the in-memory streams. The reading rules live once, in free functions that take the
 * state word, the bytes and the read position; both stream classes only pass their members in, so
 * an owned vector and a borrowed span behave alike. A failed read or skip leaves the read position
 * where it was. Neither a seek nor a write here takes endbit off, so a reader that goes on after
 * one calls clear() first.
 */
#include "BIN_StringStream.h"

#include <algorithm>
#include <cstring>

namespace bin {

namespace bin_stringstream {

// The reads of both streams over bytes in memory, at read position g of the `size` bytes at
// `data`; their failures go into the stream's state. The stringstream's vector may have
// been shrunk through Buffer() since g was set, so every read treats a g beyond the end as
// standing at the end.

void Ignore(ios& s, unsigned long size, unsigned long& g, unsigned long n) {
  // The zero test comes first, so skipping nothing at the end of the data raises no flag.
  if (n == 0 || !s.good()) return;
  if (s.eof()) {
    s.setstate(ios::overrunbit);
    return;
  }
  // Comparing n with size - g keeps g + n from wrapping for a huge n. With size 10 and g 4, n =
  // 100 is at least 6, so g becomes 10 and endbit follows, not overrunbit.
  g = (g >= size || n >= size - g) ? size : g + n;
  if (g == size) s.setstate(ios::endbit);
}

// Moves g past the NUL at or after g; the bytes before it go to out when given.
void TakeString(ios& s, unsigned char const* data, unsigned long size, unsigned long& g, std::string* out) {
  if (!s.good()) return;
  if (s.eof()) {
    s.setstate(ios::overrunbit);
    return;
  }
  // The eof test does not cover this: an empty buffer or a seek to the end puts g at size without
  // endbit.
  if (g >= size) {
    s.setstate(ios::overrunbit);
    return;
  }
  unsigned char const* start = data + g;
  auto const* nul = static_cast<unsigned char const*>(std::memchr(start, 0, size - g));
  // Unterminated text fails as a whole: g and out keep their values.
  if (nul == nullptr) {
    s.setstate(ios::overrunbit);
    return;
  }
  if (out != nullptr) out->assign(reinterpret_cast<char const*>(start), nul - start);
  g = static_cast<unsigned long>(nul - data) + 1;
  if (g == size) s.setstate(ios::endbit);
}

int Peek(ios const& s, unsigned char const* data, unsigned long size, unsigned long g) {
  if (s.rdstate() != 0 || g >= size) return -1;
  return data[g];
}

void Seek(ios& s, unsigned long size, unsigned long& g, unsigned long pos) {
  if (!s.good()) return;
  if (pos > size) {
    s.setstate(ios::overrunbit);
    return;
  }
  g = pos;
}

unsigned long Tell(ios const& s, unsigned long g) {
  if (s.rdstate() & ios::errorbit) return static_cast<unsigned long>(-1);
  return g;
}

void Input(ios& s, unsigned char const* data, unsigned long size, unsigned long& g, void* dst, unsigned long n) {
  if (!s.good()) return;
  // g > size is tested before the subtraction, which would wrap otherwise. A read is all or
  // nothing: with size 10, g 8 and n 4, 4 > 2 holds, so no byte is copied.
  if (s.eof() || g > size || n > size - g) {
    s.setstate(ios::overrunbit);
    return;
  }
  if (n != 0) std::memcpy(dst, data + g, n);
  g += n;
  if (g == size) s.setstate(ios::endbit);
}

// The span points into the stream's own bytes, so a write that makes a stringstream's vector
// reallocate leaves it dangling.
std::span<unsigned char const> Unread(ios const& s, unsigned char const* data, unsigned long size, unsigned long g) {
  if (!s.good() || g >= size) return {};
  return {data + g, size - g};
}

unsigned long Remaining(unsigned long size, unsigned long g) { return g >= size ? 0 : size - g; }

}  // namespace bin_stringstream

stringstream::~stringstream() = default;

void stringstream::ignore(unsigned long n) { bin_stringstream::Ignore(*this, mBuffer.size(), mG, n); }

void stringstream::ignore_string() { TakeString(nullptr); }

void stringstream::StringInput(std::string& out) { TakeString(&out); }

void stringstream::TakeString(std::string* out) {
  bin_stringstream::TakeString(*this, mBuffer.data(), mBuffer.size(), mG, out);
}

int stringstream::peek() { return bin_stringstream::Peek(*this, mBuffer.data(), mBuffer.size(), mG); }

void stringstream::seekg(unsigned long pos) { bin_stringstream::Seek(*this, mBuffer.size(), mG, pos); }

unsigned long stringstream::tellg() const { return bin_stringstream::Tell(*this, mG); }

void stringstream::BinInput(void* dst, unsigned long n) {
  bin_stringstream::Input(*this, mBuffer.data(), mBuffer.size(), mG, dst, n);
}

std::span<unsigned char const> stringstream::Unread() const {
  return bin_stringstream::Unread(*this, mBuffer.data(), mBuffer.size(), mG);
}

unsigned long stringstream::RemainingSize() const { return bin_stringstream::Remaining(mBuffer.size(), mG); }

void stringstream::seekp(unsigned long pos) {
  if (pos > mBuffer.size()) mBuffer.resize(pos);
  mP = pos;
}

void stringstream::BinOutput(void const* src, unsigned long n) {
  if (!good() || n == 0) return;
  auto const* bytes = static_cast<unsigned char const*>(src);
  unsigned long size = mBuffer.size();
  // Appending needs no zeroing of the new bytes first. src must not point into this buffer, since
  // growing may move it.
  if (mP == size) {
    mBuffer.insert(mBuffer.end(), bytes, bytes + n);
  } else {
    // With size 10, p 8 and n 4 the vector grows to 12 and bytes 8 to 11 are written. A p beyond a
    // shrunk vector gets its gap filled with zeros.
    if (mP > size || n > size - mP) mBuffer.resize(mP + n);
    std::memcpy(mBuffer.data() + mP, bytes, n);
  }
  mP += n;
}

void stringstream::reserve(unsigned long n) {
  if (mP + n > mBuffer.capacity()) mBuffer.reserve(mP + n);
}

ispanstream::~ispanstream() = default;

void ispanstream::ignore(unsigned long n) { bin_stringstream::Ignore(*this, mBytes.size(), mG, n); }

void ispanstream::ignore_string() { bin_stringstream::TakeString(*this, mBytes.data(), mBytes.size(), mG, nullptr); }

void ispanstream::StringInput(std::string& out) {
  bin_stringstream::TakeString(*this, mBytes.data(), mBytes.size(), mG, &out);
}

int ispanstream::peek() { return bin_stringstream::Peek(*this, mBytes.data(), mBytes.size(), mG); }

void ispanstream::seekg(unsigned long pos) { bin_stringstream::Seek(*this, mBytes.size(), mG, pos); }

unsigned long ispanstream::tellg() const { return bin_stringstream::Tell(*this, mG); }

void ispanstream::BinInput(void* dst, unsigned long n) {
  bin_stringstream::Input(*this, mBytes.data(), mBytes.size(), mG, dst, n);
}

std::span<unsigned char const> ispanstream::Unread() const {
  return bin_stringstream::Unread(*this, mBytes.data(), mBytes.size(), mG);
}

unsigned long ispanstream::RemainingSize() const { return bin_stringstream::Remaining(mBytes.size(), mG); }


}  // namespace bin
