// Streams over a caller-owned buffer of unstated length. The caller guarantees that
// everything read or written lies inside the buffer: nothing here is bounds-checked,
// which makes these the fastest streams for data already in memory.
#pragma once

#include "BIN_Stream.h"
#include "GLO_NonCopyable.h"

namespace bin {

class imemstream : public glo::NonCopyable_t, public istream {
 public:
  explicit imemstream(unsigned char const* data) : mStart(data), mCurrent(data) {}
  ~imemstream() override;

  void ignore(unsigned long n) override;
  void ignore_string() override;
  // -1 when any flag is set.
  int peek() override;
  // Unchecked: the caller keeps pos inside the buffer.
  void seekg(unsigned long pos) override;
  unsigned long tellg() const override;
  // Never sets a flag.
  void BinInput(void* dst, unsigned long n) override;
  // Unbounded (all bits set).
  unsigned long RemainingSize() const override;
  void StringInput(std::string& out) override;

 private:
  unsigned char const* mStart;
  unsigned char const* mCurrent;
};

class omemstream : public glo::NonCopyable_t, public ostream {
 public:
  explicit omemstream(unsigned char* data) : mStart(data), mCurrent(data) {}
  ~omemstream() override;

  void seekp(unsigned long pos) override;
  unsigned long tellp() const override;
  // Copies and advances, without bound or state test.
  void BinOutput(void const* src, unsigned long n) override;

 private:
  unsigned char* mStart;
  unsigned char* mCurrent;
};

}  // namespace bin
