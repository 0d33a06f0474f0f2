// A stream over an owned byte vector, with independent read (g) and write (p)
// positions. Reads are bounds-checked against the vector; writes grow it. Beside it, a
// read-only stream over bytes the caller keeps, with the same reads.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "BIN_Stream.h"
#include "GLO_NonCopyable.h"

namespace bin {

class stringstream : public glo::NonCopyable_t, public iostream {
 public:
  // Owns the bytes given; g = p = 0.
  explicit stringstream(std::vector<unsigned char> bytes = {}) : mBuffer(std::move(bytes)) {}
  ~stringstream() override;

  // Up to min(size, g + n); sets endbit when that is the end.
  void ignore(unsigned long n) final;
  void ignore_string() final;
  // -1 when any flag is set or nothing stands at g.
  int peek() final;
  // Neither sets nor clears endbit: a caller that rewinds after reading to the end
  // clears the state first.
  void seekg(unsigned long pos) final;
  unsigned long tellg() const final;
  void BinInput(void* dst, unsigned long n) final;
  unsigned long RemainingSize() const final;
  void StringInput(std::string& out) final;
  std::span<unsigned char const> Unread() const final;

  // Grows the vector with zero bytes when pos lies beyond it; no state test.
  void seekp(unsigned long pos) final;
  unsigned long tellp() const final { return mP; }
  // Grows the vector as needed (new bytes 0), copies at p and advances p.
  void BinOutput(void const* src, unsigned long n) final;
  // Makes room for n bytes after p.
  void reserve(unsigned long n) final;

  std::vector<unsigned char>& Buffer() { return mBuffer; }
  std::vector<unsigned char> const& Buffer() const { return mBuffer; }
  // Every byte of the vector, whatever the positions.
  std::string str() const { return std::string(mBuffer.begin(), mBuffer.end()); }

 private:
  // Moves g past the NUL at or after g; the bytes before it go to out when given.
  void TakeString(std::string* out);

  std::vector<unsigned char> mBuffer;
  unsigned long mG = 0;
  unsigned long mP = 0;
};

// Reads the caller's bytes, which stay valid and unchanged while the stream reads them,
// exactly as a stringstream over a copy of them would: no copy is made.
class ispanstream : public glo::NonCopyable_t, public istream {
 public:
  explicit ispanstream(std::span<unsigned char const> bytes) : mBytes(bytes) {}
  ~ispanstream() override;

  void ignore(unsigned long n) final;
  void ignore_string() final;
  int peek() final;
  void seekg(unsigned long pos) final;
  unsigned long tellg() const final;
  void BinInput(void* dst, unsigned long n) final;
  unsigned long RemainingSize() const final;
  void StringInput(std::string& out) final;
  std::span<unsigned char const> Unread() const final;

 private:
  std::span<unsigned char const> mBytes;
  unsigned long mG = 0;
};

}  // namespace bin
