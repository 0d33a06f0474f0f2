// Binary streams over files: every typed read and write of bin::istream and
// bin::ostream works on a file through them. File errors never escape: they become
// errorbit in the stream state; attempts to go past the end become overrunbit.
//   ifstream  reads a whole file front to back.
//   ofstream  creates or truncates a file and writes it.
//   fstream   reads and writes one file at independent read (g) and write (p)
//             positions; small reads are served from a 1024-byte buffer.
#pragma once

#include <ios>
#include <string>

#include "BIN_Stream.h"
#include "FIL_File.h"
#include "GLO_NonCopyable.h"

namespace bin {

class ifstream : public glo::NonCopyable_t, public istream {
 public:
  ifstream();
  explicit ifstream(std::wstring const& path, fil::FileIntf_t::ShareMode_t share = fil::FileIntf_t::eShareNone);
  ~ifstream() override;

  // errorbit when no file is at the path or it cannot be opened; endbit when it is empty.
  void open(std::wstring const& path, fil::FileIntf_t::ShareMode_t share = fil::FileIntf_t::eShareNone);
  // Closes an open file and clears the state.
  void close();
  // The file's size; 0 when nothing is open.
  unsigned long size() const;

  void ignore(unsigned long n) override;
  void ignore_string() override;
  int peek() override;
  void seekg(unsigned long pos) override;
  unsigned long tellg() const override;
  // A read of 0 bytes, or of more than is left, sets overrunbit and reads nothing.
  void BinInput(void* dst, unsigned long n) override;
  unsigned long RemainingSize() const override;
  void StringInput(std::string& out) override;

 private:
  // Moves past the next NUL; the bytes before it go to out when given.
  void TakeString(std::string* out);

  fil::File_t mFile;
};

class ofstream : public glo::NonCopyable_t, public ostream {
 public:
  ofstream();
  explicit ofstream(std::wstring const& path, fil::FileIntf_t::ShareMode_t share = fil::FileIntf_t::eShareNone);
  ~ofstream() override;

  // Creates or truncates the file; errorbit when that fails.
  void open(std::wstring const& path, fil::FileIntf_t::ShareMode_t share = fil::FileIntf_t::eShareNone);

  void seekp(unsigned long pos) override;
  unsigned long tellp() const override;
  void BinOutput(void const* src, unsigned long n) override;
  // Starts the disk write of the file's bytes at [from, to) that this stream has handed
  // to the system, without waiting (fil::File_t::StartWriteback: another thread may call
  // it while this one writes). The stream's state is neither read nor changed.
  void StartWriteback(unsigned long from, unsigned long to) const;
  // Closes an open file and clears the state; errorbit remains when bytes still
  // buffered could not be written.
  virtual void close();
  // beg from 0, cur from the write position, end from the size.
  virtual void seekp(long offset, std::ios_base::seekdir dir);
  // Appends n bytes of fill at the end; the write position stays where it was.
  virtual void expand(unsigned long n, unsigned char fill);

 private:
  fil::File_t mFile;
};

class fstream : public iostream {
 public:
  static constexpr unsigned long kBufferSize = 1024;

  fstream();
  // openmode: std::ios_base::openmode bits (app 0x01, ate 0x02, binary 0x04, in 0x08,
  // out 0x10, trunc 0x20).
  fstream(std::wstring const& path, unsigned int openmode,
          fil::FileIntf_t::ShareMode_t share = fil::FileIntf_t::eShareNone);
  fstream(fstream const&) = delete;
  fstream& operator=(fstream const&) = delete;
  ~fstream() override;

  // An unknown mode combination or a file error sets errorbit.
  void open(std::wstring const& path, unsigned int openmode,
            fil::FileIntf_t::ShareMode_t share = fil::FileIntf_t::eShareNone);
  // Closes an open file and clears the state; errorbit remains when bytes still
  // buffered could not be written.
  void close();
  unsigned long size() const;
  bool isopen() const { return mFile.IsOpen(); }

  void ignore(unsigned long n) override;
  void ignore_string() override;
  int peek() override;
  void seekg(unsigned long pos) override;
  unsigned long tellg() const override;
  // Small reads go through the buffer, reads of kBufferSize or more straight to the
  // file. Without an open file a read sets overrunbit.
  void BinInput(void* dst, unsigned long n) override;
  unsigned long RemainingSize() const override;
  void StringInput(std::string& out) override;
  // Every write empties the read buffer, so later reads see it.
  void seekp(unsigned long pos) override;
  virtual void seekp(long offset, std::ios_base::seekdir dir);
  unsigned long tellp() const override;
  virtual void seekg(long offset, std::ios_base::seekdir dir);
  virtual void expand(unsigned long n, unsigned char fill);
  void BinOutput(void const* src, unsigned long n) override;

 private:
  static constexpr unsigned long kNoBuffer = ~0UL;

  // Copies n bytes at pos into dst through the buffer; false after a file error.
  bool ReadBuffered(unsigned long pos, void* dst, unsigned long n);
  void TakeString(std::string* out);
  void EmptyBuffer() {
    mBufferLength = 0;
    mBufferStart = kNoBuffer;
  }
  // After the file grew: a read position below the end is no longer at the end.
  void ClearEndIfBelowSize();

  fil::File_t mFile;
  unsigned long mP = 0;
  unsigned long mG = 0;
  unsigned long mBufferLength = 0;
  unsigned long mBufferStart = kNoBuffer;
  unsigned char mBuffer[kBufferSize];
};

}  // namespace bin
