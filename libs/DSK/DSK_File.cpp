/*
 * Gives a file of an image a position, an open mode and a 512-byte read window on top of a
 * FileBuffer_t, which holds the size and blocks. Binding looks the name up in a directory, opening
 * joins the buffer's open count, and reads and writes then pass mPosition by reference for the
 * buffer to advance. Close also drops the binding, whereas a mode-only Open on an open object
 * stays on its file. Whole-file copies, within the image or to and from the host, run in pieces of
 * 2048 bytes.
 */
#include "DSK_File.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "BASE_Exception.h"
#include "BIN_FileStream.h"
#include "DSK_Directory.h"
#include "DSK_DirectoryImpl.h"
#include "DSK_Disk.h"
#include "DSK_FileBuffer.h"
#include "FIL_Exception.h"

namespace dsk {

namespace DSK_File {

constexpr unsigned long kCopyPiece = 2048;

// Reads the file from its start to its end in pieces of 2048 bytes, handing each to `sink`.
template <class Sink>
void CopyPieces(File_t& source, Sink&& sink) {
  source.AbsoluteSeek(0);
  std::vector<unsigned char> piece(kCopyPiece);
  while (!source.EndOfFile()) {
    // The last piece is clipped to what is left, so that the position lands exactly on the size
    // and EndOfFile() ends the loop: 5000 bytes go out as 2048, 2048 and 904. For an empty file
    // the sink is not called.
    const unsigned long n = std::min<unsigned long>(kCopyPiece, source.Size() - source.CurrentPosition());
    source.Read(piece.data(), n);
    sink(piece.data(), n);
  }
}

}  // namespace DSK_File

File_t::File_t() = default;

File_t::File_t(FileBuffer_t* buffer) : mBuffer(buffer) {}

File_t::File_t(const std::wstring& name, const Directory_t& directory, OpenMode_t mode) {
  Bind(name, directory, mode);
  Open(mode);
}

File_t::File_t(const std::wstring& name, const Directory_t& directory, OpenMode_t mode,
               const glo::SmartPtr_t<Disk_t>& disk)
    : mDisk(disk) {
  Bind(name, directory, mode);
  Open(mode);
}

// Opens for reading whatever the mode of the other object. Copying an object that is open for
// writing therefore throws fil::FileIsOpen_t, and copying an unbound one fil::BadFile_t.
File_t::File_t(const File_t& other) : mDisk(other.mDisk), mBuffer(other.mBuffer) { Open(eRead); }

File_t::~File_t() {
  // The last close of a changed file writes its directory and can throw; an exception that left
  // the destructor would end the program.
  try {
    Close();
  } catch (...) {
  }
}

void File_t::Bind(const std::wstring& name, const Directory_t& directory, OpenMode_t mode) {
  BASE_ASSERT(!directory.IsNull());
  DirectoryImpl_t& dir = *directory.Impl();
  // The name is normalised before the lookup, so one without an 8.3 form is refused before a file
  // can be created for it.
  FileBuffer_t* buffer = dir.GetFileBuffer(Make8Dot3(name));
  if (!buffer) {
    if (mode == eRead) BASE_THROW(fil::FileNotFound_t, name);
    buffer = dir.CreateFileBuffer(name, false);
  }
  mBuffer = buffer;
}

void File_t::Open(OpenMode_t mode) {
  if (!mBuffer) BASE_THROW(fil::BadFile_t, std::wstring());
  if (mOpen) {
    // Reopening: the object stays bound to its file.
    mOpen = false;
    // mOpen is cleared first: if this close or the open below throws, the object counts as closed
    // and the destructor does not close the buffer a second time.
    mBuffer->Close();
  }
  mBuffer->Open(mode == eRead ? FileBuffer_t::eRead : FileBuffer_t::eWrite);
  mMode = mode;
  mOpen = true;
  // eWrite starts at 0 but cuts nothing; old content stays until it is overwritten or Truncate()
  // is called.
  mPosition = mode == eAppend ? mBuffer->Size() : 0;
  mWindowStart.MakeUnknown();
  // While a reader holds the buffer, FileBuffer_t::Open refuses a writer, so bytes copied into the
  // window keep matching the file.
  mHasWindow = mode == eRead;
  if (mHasWindow) mWindow.fill(0);
}

void File_t::Open(const std::wstring& name, const Directory_t& directory, OpenMode_t mode) {
  Close();
  // Close() returns early for an object that is bound but not open, so the old binding is dropped
  // here; if Bind throws, the object is bound to no file.
  mBuffer = nullptr;
  Bind(name, directory, mode);
  Open(mode);
}

void File_t::Close() {
  if (!mOpen) return;
  mOpen = false;
  FileBuffer_t* buffer = mBuffer;
  // Unbound before the buffer closes, so that this holds even when writing the directory throws.
  mBuffer = nullptr;
  buffer->Close();
}

FileBuffer_t& File_t::RequireOpen() const {
  if (!mOpen) BASE_THROW(fil::FileNotOpen_t, mBuffer ? mBuffer->Name() : std::wstring());
  return *mBuffer;
}

const std::wstring& File_t::Name() const {
  if (!mBuffer) BASE_THROW(fil::FileNotOpen_t, std::wstring());
  return mBuffer->Name();
}

unsigned long File_t::Size() const {
  if (!mBuffer) BASE_THROW(fil::FileNotOpen_t, std::wstring());
  return mBuffer->Size();
}

bool File_t::IsReadOnly() const {
  if (!mBuffer) BASE_THROW(fil::FileNotOpen_t, std::wstring());
  return mBuffer->IsReadOnly();
}

bool File_t::IsDirectory() const {
  if (!mBuffer) BASE_THROW(fil::FileNotOpen_t, std::wstring());
  return mBuffer->IsDirectory();
}

unsigned long File_t::Read(void* dst, unsigned long n) {
  RequireOpen().Read(dst, n, mPosition);
  return n;
}

unsigned long File_t::ReadAt(unsigned long position, void* dst, unsigned long n) {
  FileBuffer_t& buffer = RequireOpen();
  if (position > buffer.Size()) BASE_THROW(fil::BadFilePosition_t, buffer.Name(), position);
  mPosition = position;
  buffer.Read(dst, n, mPosition);
  return n;
}

bool File_t::EndOfFile() const { return mPosition == RequireOpen().Size(); }

unsigned long File_t::CurrentPosition() const {
  RequireOpen();
  return mPosition;
}

unsigned long File_t::RelativeSeek(long delta) {
  FileBuffer_t& buffer = RequireOpen();
  // A negative delta works through unsigned wrap-around: from position 100, -30 gives 70, while
  // -101 wraps to a huge number that the size check refuses.
  const uint64_t position = mPosition + static_cast<uint64_t>(delta);
  if (position > buffer.Size()) BASE_THROW(fil::BadFilePosition_t, buffer.Name(), position);
  mPosition = position;
  return mPosition;
}

void File_t::AbsoluteSeek(unsigned long position) {
  FileBuffer_t& buffer = RequireOpen();
  if (position > buffer.Size()) BASE_THROW(fil::BadFilePosition_t, buffer.Name(), position);
  mPosition = position;
}

File_t::OpenMode_t File_t::OpenMode() const {
  RequireOpen();
  return mMode;
}

// Moves no position, so the caller has to seek past the bytes it used. With a size of 1300 and the
// position at 1100, the window starts at 1024 and holds 276 bytes; the pointer is at offset 76,
// backCount is 77 (the current byte included) and the result is 200.
unsigned int File_t::GetBuffer(unsigned char const** ptr, unsigned int* backCount) {
  *ptr = nullptr;
  if (!mOpen || mMode != eRead || !mHasWindow) return 0;
  FileBuffer_t& buffer = *mBuffer;
  const uint64_t start = mPosition & ~uint64_t{511};
  const uint64_t held = std::min<uint64_t>(buffer.Size() - start, mWindow.size());
  if (!mWindowStart.IsKnown() || mWindowStart.Value() != start) {
    try {
      // Forgotten before the read, since a read that fails halfway must not leave the window
      // labelled with its previous start.
      mWindowStart.MakeUnknown();
      if (held > 0) {
        uint64_t position = start;
        buffer.Read(mWindow.data(), held, position);
      }
      mWindowStart.Value(start);
    } catch (const fil::MediaUnavailable_t&) {
      // An unavailable medium is passed on to the caller; other read errors look like a file
      // without a window.
      throw;
    } catch (const glo::Exception_t&) {
      return 0;
    }
  }
  const uint64_t offset = mPosition - start;
  if (held - offset > std::numeric_limits<uint32_t>::max() || offset + 1 > std::numeric_limits<uint32_t>::max()) {
    BASE_THROW(base::except::OutOfRange_t, L"read window");
  }
  *ptr = mWindow.data() + offset;
  if (backCount) *backCount = static_cast<unsigned int>(offset + 1);
  return static_cast<unsigned int>(held - offset);
}

// The caller owns the clone, which starts at position 0 with a window of its own.
File_t* File_t::CloneForRead() const { return new File_t(*this); }

void File_t::Write(void const* src, unsigned long n) {
  FileBuffer_t& buffer = RequireOpen();
  if (mMode == eRead || buffer.IsReadOnly()) BASE_THROW(fil::BadFile_t, buffer.Name());
  buffer.Write(src, n, mPosition);
}

void File_t::Truncate() {
  FileBuffer_t& buffer = RequireOpen();
  if (mMode == eRead || buffer.IsReadOnly()) BASE_THROW(fil::BadFile_t, buffer.Name());
  buffer.Truncate(mPosition);
}

// Cuts nothing: a longer target keeps its tail, and a Truncate() right afterwards would cut it at
// the end of the copied bytes. A source that was open stays open, positioned at its end; one
// opened here is closed again, which also unbinds it.
void File_t::CopyFrom(File_t& source) {
  if (!mOpen || mMode == eRead || mBuffer->IsReadOnly()) BASE_THROW(fil::BadFile_t, mBuffer ? mBuffer->Name() : std::wstring());
  const bool opened = !source.IsOpen();
  if (opened) source.Open(eRead);
  try {
    mPosition = 0;
    DSK_File::CopyPieces(source, [this](const unsigned char* bytes, unsigned long n) { Write(bytes, n); });
  } catch (...) {
    if (opened) source.Close();
    throw;
  }
  if (opened) source.Close();
}

// Splits at the first dot and leaves the case alone. A trailing dot disappears, so "README." and
// "README" name the same file.
std::wstring File_t::Make8Dot3(const std::wstring& name) {
  const std::size_t dot = name.find(L'.');
  const std::wstring base = name.substr(0, dot);
  const std::wstring extension = dot == std::wstring::npos ? std::wstring() : name.substr(dot + 1);
  if (base.size() > 8 || extension.size() > 3) BASE_THROW(fil::BadFileName_t, name);
  return extension.empty() ? base : base + L"." + extension;
}

void CopyDskFile(File_t& file, const std::wstring& path) {
  bin::ofstream out(path, fil::FileIntf_t::eShareNone);
  if (!out.good()) BASE_THROW(base::file::Exception_t, path);
  DSK_File::CopyPieces(file, [&out](const unsigned char* bytes, unsigned long n) { out.BinOutput(bytes, n); });
  out.close();
  // Tested again after the close, so that a failure while copying or closing is reported as well.
  if (!out.good()) BASE_THROW(base::file::Exception_t, path);
}

void CopyDskFile(const std::wstring& path, File_t& file) {
  if (!file.IsOpen() || file.OpenMode() == File_t::eRead || file.IsReadOnly()) {
    BASE_THROW(fil::BadFile_t, file.IsOpen() ? file.Name() : std::wstring());
  }
  bin::ifstream in(path, fil::FileIntf_t::eShareNone);
  if ((in.rdstate() & bin::ios::errorbit) != 0) BASE_THROW(base::file::Exception_t, path);
  // Starts at 0 in append mode too, and does not cut what lies beyond the host file's length.
  file.AbsoluteSeek(0);
  std::vector<unsigned char> piece(DSK_File::kCopyPiece);
  for (;;) {
    const unsigned long n = std::min<unsigned long>(DSK_File::kCopyPiece, in.RemainingSize());
    if (n == 0) break;
    in.BinInput(piece.data(), n);
    if (!in.good()) break;
    file.Write(piece.data(), n);
  }
}

}  // namespace dsk
