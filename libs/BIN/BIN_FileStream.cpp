/*
 * Turns stream calls into file operations and keeps their outcome as bits in the stream state.
 * ifstream and ofstream use the file's own position as their read or write position, so code that
 * moves it for a moment, as peek and expand do, has to put it back. fstream keeps mG and mP
 * itself: its seeks change only these numbers, and a write first moves the file to mP. Reaching
 * the size sets endbit while the stream stays usable; reading on from there sets overrunbit. Each
 * open closes the previous file first.
 */
#include "BIN_FileStream.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "BASE_Exception.h"
#include "FIL_File.h"

namespace bin {

namespace {

// True when something other than a folder exists at the path.
bool FileExists(std::wstring const& path) {
  // A path that cannot be converted counts as a missing file, and so does one that stat cannot
  // reach.
  std::string systemPath;
  if (!fil::detail::ToSystemPath(path, systemPath)) return false;
  struct stat st;
  return ::stat(systemPath.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// Clears the given bits and keeps the others.
void ClearBits(ios& stream, uint32_t bits) {
  // The state is rebuilt from nothing because setstate only adds bits: the survivors are saved,
  // everything is cleared, and the survivors are set again.
  uint32_t state = stream.rdstate() & ~bits;
  stream.clear();
  stream.setstate(state);
}

// Closes the file; true when that went well.
bool CloseFile(fil::File_t& file) {
  try {
    file.Close();
    return true;
  } catch (base::except::Exception_t const&) {
    return false;
  }
}

// The absolute position of a relative seek; dir is none of beg, cur, end: false.
bool Resolve(long offset, std::ios_base::seekdir dir, unsigned long current, unsigned long size,
             unsigned long& out) {
  unsigned long base = 0;
  if (dir == std::ios_base::beg) base = 0;
  else if (dir == std::ios_base::cur) base = current;
  else if (dir == std::ios_base::end) base = size;
  else return false;
  // With offset -3 and base 3 the sum is 0, and 2 >= 3 leaves it alone. With offset -5 and base 3
  // the test below finds 4 >= 3 and gives ~0UL. Adding 1 before negating keeps the most negative
  // long from overflowing.
  out = base + static_cast<unsigned long>(offset);
  // A target before the start wraps to a huge value, which the absolute seek refuses.
  if (offset < 0 && static_cast<unsigned long>(-(offset + 1)) >= base) out = ~0UL;
  return true;
}

// Whether a skip over input may go on: a closed or failed stream does nothing, one at
// its end sets overrunbit.
bool MaySkip(ios& stream, bool open) {
  // The end is tested apart from good(), since endbit alone leaves good() true; without the second
  // test a skip at the end would pass as a success.
  if (!open || !stream.good()) return false;
  if (stream.eof()) {
    stream.setstate(ios::overrunbit);
    return false;
  }
  return true;
}

// Appends n bytes of fill at the end of the file, 4 KiB at a time; the file position
// ends at the new end. File errors throw.
void AppendFill(fil::File_t& file, unsigned long n, unsigned char fill) {
  file.AbsoluteSeek(file.Size());
  unsigned char chunk[4096];
  // Only the part of the chunk that will be written is filled. For n = 10000 the loop writes 4096,
  // 4096 and 1808 bytes, all from this one filling.
  std::memset(chunk, fill, std::min<unsigned long>(n, sizeof chunk));
  for (unsigned long left = n; left > 0;) {
    const unsigned long step = std::min<unsigned long>(left, sizeof chunk);
    file.Write(chunk, step);
    left -= step;
  }
}

}  // namespace

// ---- ifstream ---------------------------------------------------------------------------

ifstream::ifstream() = default;

ifstream::ifstream(std::wstring const& path, fil::FileIntf_t::ShareMode_t share) { open(path, share); }

ifstream::~ifstream() = default;

void ifstream::open(std::wstring const& path, fil::FileIntf_t::ShareMode_t share) {
  close();
  if (!FileExists(path)) {
    setstate(errorbit);
    return;
  }
  try {
    mFile.Open(path, fil::FileIntf_t::eOpenForRead, share);
    // An empty file is at its end from the start, so the first read already reports an overrun.
    if (mFile.Size() == 0) setstate(endbit);
  } catch (base::except::Exception_t const&) {
    setstate(errorbit);
  }
}

void ifstream::close() {
  if (!mFile.IsOpen()) return;
  // The result is dropped: the file was only read, so no data can be lost by a failed close.
  CloseFile(mFile);
  clear();
}

unsigned long ifstream::size() const { return mFile.IsOpen() ? mFile.Size() : 0; }

void ifstream::BinInput(void* dst, unsigned long n) {
  if (!mFile.IsOpen() || !good() || n == 0 || eof()) {
    setstate(overrunbit);
    return;
  }
  try {
    unsigned long pos = mFile.CurrentPosition();
    unsigned long size = mFile.Size();
    // Comparing with what is left, rather than adding n to pos, cannot overflow for a huge n. In a
    // 10-byte file at position 8, reading 2 bytes succeeds and sets endbit, while reading 3 sets
    // overrunbit and leaves the position at 8.
    if (n > size - pos) {
      setstate(overrunbit);
      return;
    }
    // Fewer bytes than the size promised means the file was cut short meanwhile.
    if (mFile.Read(dst, n) != n) setstate(errorbit);
    else if (mFile.CurrentPosition() == size) setstate(endbit);
  } catch (base::except::Exception_t const&) {
    setstate(errorbit);
  }
}

// Reads byte by byte until the NUL, which is consumed but not stored. If the file ends first, out
// keeps the bytes gathered so far; the string operators of istream therefore read into a local
// string and hand it on only when good() holds.
void ifstream::TakeString(std::string* out) {
  try {
    for (;;) {
      char c = 0;
      if (mFile.Read(&c, 1) != 1) {
        setstate(overrunbit);
        return;
      }
      if (c == '\0') break;
      if (out) out->push_back(c);
    }
    if (mFile.CurrentPosition() >= mFile.Size()) setstate(endbit);
  } catch (base::except::Exception_t const&) {
    setstate(errorbit);
  }
}

void ifstream::StringInput(std::string& out) {
  if (!mFile.IsOpen() || !good() || eof()) {
    setstate(overrunbit);
    return;
  }
  TakeString(&out);
}

// Unlike StringInput, which sets overrunbit on a closed file, this leaves the state of a closed
// stream alone.
void ifstream::ignore_string() {
  if (MaySkip(*this, mFile.IsOpen())) TakeString(nullptr);
}

void ifstream::ignore(unsigned long n) {
  if (n == 0 || !MaySkip(*this, mFile.IsOpen())) return;
  try {
    unsigned long size = mFile.Size();
    unsigned long pos = mFile.CurrentPosition();
    // A skip past the end stops at the size and sets endbit, not overrunbit: with size 10,
    // position 7 and n = 5 the target is 10. The inner min keeps the subtraction from wrapping if
    // the file has shrunk below the position.
    unsigned long target = n > size - std::min(pos, size) ? size : pos + n;
    mFile.AbsoluteSeek(target);
    if (target == size) setstate(endbit);
  } catch (base::except::Exception_t const&) {
    setstate(errorbit);
  }
}

int ifstream::peek() {
  // The whole state is tested, not good(), so a stream standing at its end also gives -1.
  if (!mFile.IsOpen() || rdstate() != 0) return -1;
  try {
    // Unsigned, so that a byte 0xFF is returned as 255 and stays distinct from the -1 for no byte.
    unsigned char c = 0;
    if (mFile.Read(&c, 1) != 1) return -1;
    mFile.RelativeSeek(-1);
    return c;
  } catch (base::except::Exception_t const&) {
    setstate(errorbit);
    return -1;
  }
}

void ifstream::seekg(unsigned long pos) {
  // eof() is not a reason to refuse: seeking back is how a stream leaves its end, and endbit is
  // then cleared below.
  if (!mFile.IsOpen() || !good()) return;
  try {
    unsigned long size = mFile.Size();
    if (pos > size) {
      setstate(overrunbit);
      return;
    }
    mFile.AbsoluteSeek(pos);
    if (pos == size) setstate(endbit);
    else ClearBits(*this, endbit);
  } catch (base::except::Exception_t const&) {
    setstate(errorbit);
  }
}

unsigned long ifstream::tellg() const {
  if (!mFile.IsOpen() || !good()) return ~0UL;
  return mFile.CurrentPosition();
}

unsigned long ifstream::RemainingSize() const {
  // A stream that cannot tell its position has nothing left to read.
  if (!mFile.IsOpen() || !good()) return 0;
  unsigned long size = mFile.Size();
  // The size may have dropped since the last read, so the position is capped to give 0 instead of
  // a wrapped difference. istream::read limits its request to this value.
  return size - std::min(tellg(), size);
}

// ---- ofstream ---------------------------------------------------------------------------

ofstream::ofstream() = default;

ofstream::ofstream(std::wstring const& path, fil::FileIntf_t::ShareMode_t share) { open(path, share); }

ofstream::~ofstream() = default;

void ofstream::open(std::wstring const& path, fil::FileIntf_t::ShareMode_t share) {
  close();
  try {
    mFile.Open(path, fil::FileIntf_t::eOpenForWrite, share);
  } catch (base::except::Exception_t const&) {
    setstate(errorbit);
  }
}

void ofstream::close() {
  if (!mFile.IsOpen()) return;
  bool closed = CloseFile(mFile);
  // The order matters: clearing after setstate would wipe the report of a failed close. Bits left
  // by earlier writes go too, so a caller interested in them reads the state before closing.
  clear();
  if (!closed) setstate(errorbit);
}

void ofstream::BinOutput(void const* src, unsigned long n) {
  if (!mFile.IsOpen() || !good()) return;
  try {
    mFile.Write(src, n);
  } catch (base::except::Exception_t const&) {
    setstate(errorbit);
  }
}

void ofstream::StartWriteback(unsigned long from, unsigned long to) const { mFile.StartWriteback(from, to); }

void ofstream::seekp(unsigned long pos) {
  if (!mFile.IsOpen() || !good()) return;
  try {
    // The size itself is allowed, as the place to append; anything beyond it is refused, so a seek
    // never leaves a gap in the file.
    if (pos > mFile.Size()) {
      setstate(overrunbit);
      return;
    }
    mFile.AbsoluteSeek(pos);
  } catch (base::except::Exception_t const&) {
    setstate(errorbit);
  }
}

unsigned long ofstream::tellp() const {
  if (!mFile.IsOpen() || !good()) return ~0UL;
  return mFile.CurrentPosition();
}

void ofstream::seekp(long offset, std::ios_base::seekdir dir) {
  if (!mFile.IsOpen() || !good()) return;
  unsigned long target = 0;
  // An unknown dir changes neither position nor state. With size 100, offset -10 from end gives
  // 90, which the absolute seekp then checks and applies.
  if (Resolve(offset, dir, tellp(), mFile.Size(), target)) seekp(target);
}

void ofstream::expand(unsigned long n, unsigned char fill) {
  if (n == 0 || !good() || !mFile.IsOpen()) return;
  try {
    // Appending moves the file's only position, which is also the write position here, so it is
    // saved and restored.
    unsigned long pos = mFile.CurrentPosition();
    AppendFill(mFile, n, fill);
    mFile.AbsoluteSeek(pos);
  } catch (base::except::Exception_t const&) {
    setstate(errorbit);
  }
}

// ---- fstream ----------------------------------------------------------------------------

namespace {

// The open mode of the file for the mode bits without ate and binary; false when the
// combination is not one of the known ones.
bool FileModeOf(unsigned int openmode, fil::FileIntf_t::OpenFor_t& out) {
  struct Entry {
    unsigned int bits;
    fil::FileIntf_t::OpenFor_t mode;
  };
  static Entry const table[] = {
      {0x08, fil::FileIntf_t::eOpenForRead},
      {0x10, fil::FileIntf_t::eOpenForWrite},
      {0x30, fil::FileIntf_t::eOpenForWrite},
      {0x11, fil::FileIntf_t::eOpenForAppend},
      {0x18, fil::FileIntf_t::eOpenForReadWrite},
      {0x38, fil::FileIntf_t::eOpenForReadWriteCreate},
      {0x19, fil::FileIntf_t::eOpenForReadAppend},
  };
  // Ate and binary do not affect how the file is opened: in, out and binary together are 0x1C,
  // which reduces to 0x18 and finds read-write. The match is exact, so app alone (0x01) is
  // refused.
  unsigned int bits = openmode & ~(0x02u | 0x04u);
  for (Entry const& e : table) {
    if (e.bits == bits) {
      out = e.mode;
      return true;
    }
  }
  return false;
}

constexpr unsigned int kAte = 0x02;

}  // namespace

fstream::fstream() = default;

fstream::fstream(std::wstring const& path, unsigned int openmode, fil::FileIntf_t::ShareMode_t share) {
  open(path, openmode, share);
}

fstream::~fstream() = default;

void fstream::open(std::wstring const& path, unsigned int openmode, fil::FileIntf_t::ShareMode_t share) {
  close();
  fil::FileIntf_t::OpenFor_t mode;
  if (!FileModeOf(openmode, mode)) {
    setstate(errorbit);
    return;
  }
  try {
    mFile.Open(path, mode, share);
  } catch (base::except::Exception_t const&) {
    setstate(errorbit);
    return;
  }
  EmptyBuffer();
  try {
    if (openmode & kAte) {
      unsigned long size = mFile.Size();
      mFile.AbsoluteSeek(size);
      // Both positions start at the size, but endbit is not set; the first read from here sets
      // endbit or overrunbit.
      mG = mP = size;
    } else {
      mFile.AbsoluteSeek(0);
      if (mFile.Size() == 0) setstate(endbit);
      mG = mP = 0;
    }
  } catch (base::except::Exception_t const&) {
    // Closing clears the state, so errorbit has to be set after it.
    close();
    setstate(errorbit);
  }
}

void fstream::close() {
  // The buffer and positions are reset even when no file is open, so nothing of an earlier file
  // reaches the next one.
  EmptyBuffer();
  mG = mP = 0;
  if (!mFile.IsOpen()) return;
  bool closed = CloseFile(mFile);
  clear();
  if (!closed) setstate(errorbit);
}

unsigned long fstream::size() const { return mFile.IsOpen() ? mFile.Size() : 0; }

// Serves n bytes from the buffer, or refills it starting at pos with up to 1024 bytes. In a
// 3000-byte file a miss at 2500 loads the last 500. The caller keeps n below kBufferSize and
// within the file; a refill with fewer than n bytes is an error.
bool fstream::ReadBuffered(unsigned long pos, void* dst, unsigned long n) {
  bool served = mBufferStart != kNoBuffer && mBufferLength > 0 && pos >= mBufferStart &&
                pos - mBufferStart + n < mBufferLength;
  if (!served) {
    // The buffer is marked empty before the read overwrites it, so a failed refill cannot leave
    // old bounds over changed bytes.
    EmptyBuffer();
    unsigned long size = mFile.Size();
    unsigned long len = std::min(size - std::min(pos, size), kBufferSize);
    try {
      // Fewer bytes than the size promised means the file was cut short meanwhile.
      if (mFile.ReadAt(pos, mBuffer, len) != len || len < n) {
        setstate(errorbit);
        return false;
      }
    } catch (base::except::Exception_t const&) {
      setstate(errorbit);
      return false;
    }
    mBufferStart = pos;
    mBufferLength = len;
  }
  std::memcpy(dst, mBuffer + (pos - mBufferStart), n);
  return true;
}

void fstream::BinInput(void* dst, unsigned long n) {
  // Without a file there is nothing to deliver: the typed reads must not take the
  // untouched target bytes for a value.
  if (!mFile.IsOpen()) setstate(overrunbit);
  if (!mFile.IsOpen() || !good()) return;
  unsigned long size = mFile.Size();
  if (eof() || n > size - std::min(mG, size)) {
    setstate(overrunbit);
    return;
  }
  if (n == 0) {
    // Nothing to copy, but a read position at the size (after opening at the end, say)
    // now stands at the end.
    if (mG == size) setstate(endbit);
    return;
  }
  // A large read goes straight into dst and leaves the buffer valid, since the file's content does
  // not change.
  if (n >= kBufferSize) {
    try {
      if (mFile.ReadAt(mG, dst, n) != n) setstate(errorbit);
      mG = mFile.CurrentPosition();
    } catch (base::except::Exception_t const&) {
      setstate(errorbit);
      return;
    }
  } else {
    if (!ReadBuffered(mG, dst, n)) return;
    mG += n;
  }
  if (mG == size) setstate(endbit);
}

// Works like the ifstream one, but each byte comes through the buffer, so a short string rarely
// costs more than one file read. Running out of bytes leaves mG at the size.
void fstream::TakeString(std::string* out) {
  unsigned long size = mFile.Size();
  for (;;) {
    if (mG >= size) {
      setstate(overrunbit);
      return;
    }
    char c = 0;
    if (!ReadBuffered(mG, &c, 1)) return;
    ++mG;
    if (c == '\0') break;
    if (out) out->push_back(c);
  }
  if (mG == size) setstate(endbit);
}

void fstream::StringInput(std::string& out) {
  if (!mFile.IsOpen()) setstate(overrunbit);
  if (!mFile.IsOpen() || !good()) return;
  if (eof()) {
    setstate(overrunbit);
    return;
  }
  TakeString(&out);
}

void fstream::ignore_string() {
  if (MaySkip(*this, mFile.IsOpen())) TakeString(nullptr);
}

void fstream::ignore(unsigned long n) {
  if (n == 0 || !MaySkip(*this, mFile.IsOpen())) return;
  unsigned long size = mFile.Size();
  // Only the number moves. The buffer can stay, because ReadBuffered checks whether it covers the
  // new position.
  mG = n > size - std::min(mG, size) ? size : mG + n;
  if (mG == size) setstate(endbit);
}

int fstream::peek() {
  if (!mFile.IsOpen() || rdstate() != 0) return -1;
  try {
    unsigned char c = 0;
    // Reads at mG without advancing it, so there is no step back as in ifstream.
    if (mFile.ReadAt(mG, &c, 1) != 1) return -1;
    return c;
  } catch (base::except::Exception_t const&) {
    setstate(errorbit);
    return -1;
  }
}

void fstream::seekg(unsigned long pos) {
  if (!mFile.IsOpen() || !good()) return;
  unsigned long size = mFile.Size();
  if (pos > size) {
    setstate(overrunbit);
    return;
  }
  mG = pos;
  if (mG == size) setstate(endbit);
  else ClearBits(*this, endbit);
}

void fstream::seekg(long offset, std::ios_base::seekdir dir) {
  if (!mFile.IsOpen() || !good()) return;
  unsigned long target = 0;
  if (Resolve(offset, dir, mG, mFile.Size(), target)) seekg(target);
}

unsigned long fstream::tellg() const {
  if (!mFile.IsOpen() || !good()) return ~0UL;
  return mG;
}

unsigned long fstream::RemainingSize() const {
  if (!mFile.IsOpen()) return 0;
  unsigned long size = mFile.Size();
  // Depends on mG alone, so a failed stream still reports the bytes behind it; BinInput is what
  // refuses to read them.
  return size - std::min(mG, size);
}

void fstream::ClearEndIfBelowSize() {
  // With size 10 and mG 10, writing 4 bytes at the end makes the size 14, and reading can go on.
  // Overwriting existing bytes leaves the size, and so endbit, as it was.
  if (eof() && mG < mFile.Size()) ClearBits(*this, endbit);
}

void fstream::BinOutput(void const* src, unsigned long n) {
  if (!mFile.IsOpen() || !good()) return;
  // Emptied before the write, because even one that fails may have changed part of the file.
  EmptyBuffer();
  try {
    // Reads move the file's position as well, so it cannot be relied on to be at mP.
    mFile.AbsoluteSeek(mP);
    mFile.Write(src, n);
    mP = mFile.CurrentPosition();
  } catch (base::except::Exception_t const&) {
    setstate(errorbit);
    return;
  }
  ClearEndIfBelowSize();
}

void fstream::seekp(unsigned long pos) {
  if (!mFile.IsOpen() || !good()) return;
  if (pos > mFile.Size()) {
    setstate(overrunbit);
    return;
  }
  mP = pos;
}

void fstream::seekp(long offset, std::ios_base::seekdir dir) {
  if (!mFile.IsOpen() || !good()) return;
  unsigned long target = 0;
  if (Resolve(offset, dir, mP, mFile.Size(), target)) seekp(target);
}

unsigned long fstream::tellp() const {
  if (!mFile.IsOpen() || !good()) return ~0UL;
  return mP;
}

void fstream::expand(unsigned long n, unsigned char fill) {
  if (n == 0 || !good() || !mFile.IsOpen()) return;
  EmptyBuffer();
  try {
    // Leaves the file positioned at the new end; neither mP nor mG needs restoring, as the next
    // write seeks to mP itself.
    AppendFill(mFile, n, fill);
  } catch (base::except::Exception_t const&) {
    setstate(errorbit);
    return;
  }
  ClearEndIfBelowSize();
}

}  // namespace bin
