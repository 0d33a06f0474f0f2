/*
 * Reads and writes memory by moving one pointer, with the start kept so that positions can be
 * given as offsets. The reader moves only while good() holds; the writer tests no state. As the
 * end is unknown, endbit is never set here.
 */
#include "BIN_MemStream.h"

#include <cstring>
#include <new>
#include <stdexcept>

namespace bin {

imemstream::~imemstream() = default;

void imemstream::ignore(unsigned long n) {
  if (good()) mCurrent += n;
}

void imemstream::ignore_string() {
  if (good()) mCurrent += std::strlen(reinterpret_cast<char const*>(mCurrent)) + 1;
}

int imemstream::peek() {
  if (rdstate() != 0) return -1;
  return *mCurrent;
}

void imemstream::seekg(unsigned long pos) {
  if (good()) mCurrent = mStart + pos;
}

unsigned long imemstream::tellg() const {
  // Only errorbit hides the position; after an overrunbit it can still be asked for.
  if (rdstate() & errorbit) return static_cast<unsigned long>(-1);
  return static_cast<unsigned long>(mCurrent - mStart);
}

void imemstream::BinInput(void* dst, unsigned long n) {
  if (!good() || n == 0) return;
  std::memcpy(dst, mCurrent, n);
  mCurrent += n;
}

// With this value the limit in istream::read never shortens a request.
unsigned long imemstream::RemainingSize() const { return static_cast<unsigned long>(-1); }

void imemstream::StringInput(std::string& out) {
  if (!good()) return;
  char const* text = reinterpret_cast<char const*>(mCurrent);
  std::size_t length = std::strlen(text);
  try {
    out.assign(text, length);
  } catch (const std::bad_alloc&) {
    setstate(overrunbit);
    return;
  } catch (const std::length_error&) {
    setstate(overrunbit);
    return;
  }
  // Reached only once the text is stored, so a failed allocation leaves the string unread. The
  // extra 1 passes the NUL.
  mCurrent += length + 1;
}

omemstream::~omemstream() = default;

void omemstream::seekp(unsigned long pos) { mCurrent = mStart + pos; }

unsigned long omemstream::tellp() const { return static_cast<unsigned long>(mCurrent - mStart); }

void omemstream::BinOutput(void const* src, unsigned long n) {
  if (n == 0) return;
  std::memcpy(mCurrent, src, n);
  mCurrent += n;
}

}  // namespace bin
