#include "FIL_File.h"

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <limits>
#include <vector>

#include "BASE_Utf.h"
#include "FIL_Exception.h"
#include "FND_RegularFile.h"
#include "GLO_Optional.h"

namespace fil {

FileIntf_t::~FileIntf_t() = default;

namespace detail {

std::wstring JoinFolderAndName(std::wstring const& folder, std::wstring const& name) {
  if (folder.empty() || folder.back() == L'/' || folder.back() == L'\\') return folder + name;
  return folder + L"/" + name;
}

bool ToSystemPath(std::wstring const& path, std::string& out) {
  if (path.find(L'\0') != std::wstring::npos) return false;
  out = base::string::ToUtf8(path);
  return true;
}

}  // namespace detail

namespace fil_file {

constexpr unsigned long kWindowSize = 512;
constexpr unsigned long kMaxOffset = static_cast<unsigned long>(std::numeric_limits<off_t>::max());

char const* StdioMode(FileIntf_t::OpenFor_t openFor) {
  switch (openFor) {
    case FileIntf_t::eOpenForRead: return "rb";
    case FileIntf_t::eOpenForWrite: return "wb";
    case FileIntf_t::eOpenForAppend: return "ab";
    case FileIntf_t::eOpenForReadWrite: return "r+b";
    case FileIntf_t::eOpenForReadWriteCreate: return "w+b";
    case FileIntf_t::eOpenForReadAppend: return "a+b";
  }
  BASE_ASSERT(false);
  return nullptr;
}

bool IsAppendMode(FileIntf_t::OpenFor_t openFor) {
  return openFor == FileIntf_t::eOpenForAppend || openFor == FileIntf_t::eOpenForReadAppend;
}

// Opens the stream. A file opened to be read (alone or with writing) must be a regular
// file: a named pipe, a device or a folder is refused without blocking. Opening to write a
// new file or to append is left to stdio, which also writes to devices.
std::FILE* OpenStream(std::string const& path, FileIntf_t::OpenFor_t openFor, char const* mode) {
  if (openFor != FileIntf_t::eOpenForRead && openFor != FileIntf_t::eOpenForReadWrite)
    return std::fopen(path.c_str(), mode);
  const int fd = fnd::OpenRegularFile(path, openFor == FileIntf_t::eOpenForRead ? O_RDONLY : O_RDWR);
  if (fd < 0) return nullptr;
  std::FILE* stream = ::fdopen(fd, mode);
  if (!stream) {
    const int error = errno;
    ::close(fd);
    errno = error;
  }
  return stream;
}

}  // namespace fil_file

// The open stream and what is known about it. The position is tracked here rather than
// asked of stdio for every call.
class FileImpl_t {
 public:
  ~FileImpl_t() {
    try {
      Close();
    } catch (...) {
      // A destructor cannot report a failed flush; Close() called explicitly does.
    }
  }

  void Open(std::wstring const& path, FileIntf_t::OpenFor_t openFor) {
    Close();
    char const* mode = fil_file::StdioMode(openFor);
    std::string systemPath;
    if (!detail::ToSystemPath(path, systemPath)) BASE_THROW(FileNotFound_t, path);
    std::FILE* stream = fil_file::OpenStream(systemPath, openFor, mode);
    if (!stream) {
      int error = errno;
      if (error == EROFS) BASE_THROW(FileWriteProtectError_t, path);
      if (error == EACCES || error == EPERM) BASE_THROW(FilePermissionError_t, path);
      BASE_THROW(FileNotFound_t, path);
    }
    off_t end = -1;
    if (fseeko(stream, 0, SEEK_END) == 0) end = ftello(stream);
    if (end >= 0 && !fil_file::IsAppendMode(openFor) && fseeko(stream, 0, SEEK_SET) != 0) end = -1;
    if (end < 0) {
      std::fclose(stream);
      BASE_THROW(base::file::Exception_t, L"The size of the file could not be read.", path);
    }
    mStream = stream;
    mDescriptor = ::fileno(stream);
    mSize = static_cast<unsigned long>(end);
    mPosition = fil_file::IsAppendMode(openFor) ? mSize : 0;
    mPath = path;
    mOpenFor = openFor;
    mLastWasWrite = false;
  }

  // Closes and forgets the file. A stream whose buffered bytes could not be written
  // throws after everything is reset.
  void Close() {
    DiscardWindow();
    mWindow.clear();
    if (!mStream) return;
    std::FILE* stream = mStream;
    std::wstring path = mPath;
    mStream = nullptr;
    mDescriptor = -1;
    mSize = 0;
    mPosition = 0;
    mPath.clear();
    if (std::fclose(stream) != 0) {
      BASE_THROW(base::file::Exception_t, L"The file could not be written completely.", path);
    }
  }

  void RequireOpen() const {
    if (!mStream) BASE_THROW(FileNotOpen_t, mPath);
  }

  unsigned long Read(void* dst, unsigned long n) {
    RequireOpen();
    if (n == 0) return 0;
    SwitchDirection(false);
    std::size_t got = std::fread(dst, 1, n, mStream);
    mPosition += got;
    bool atEnd = std::feof(mStream) != 0;
    std::clearerr(mStream);
    if (got < n && !atEnd) BASE_THROW(base::file::Exception_t, L"The file could not be read.", mPath);
    return got;
  }

  unsigned long ReadAt(unsigned long offset, void* dst, unsigned long n) {
    RequireOpen();
    if (offset != mPosition) SeekTo(offset);
    return Read(dst, n);
  }

  void Write(void const* src, unsigned long n) {
    RequireOpen();
    if (n == 0) return;
    DiscardWindow();
    SwitchDirection(true);
    // Stdio writes of the append modes land at the end wherever the position stands.
    if (fil_file::IsAppendMode(mOpenFor)) mPosition = mSize;
    std::size_t put = std::fwrite(src, 1, n, mStream);
    mPosition += put;
    if (mPosition > mSize) mSize = mPosition;
    if (put < n) {
      std::clearerr(mStream);
      BASE_THROW(base::file::Exception_t, L"The file could not be written.", mPath);
    }
  }

  void AbsoluteSeek(unsigned long offset) {
    RequireOpen();
    if (offset == mPosition) return;
    SeekTo(offset);
  }

  unsigned long RelativeSeek(long delta) {
    RequireOpen();
    if (fseeko(mStream, delta, SEEK_CUR) != 0) {
      BASE_THROW(base::file::Exception_t, L"The file position could not be moved.", mPath);
    }
    off_t now = ftello(mStream);
    if (now < 0) BASE_THROW(base::file::Exception_t, L"The file position could not be read.", mPath);
    mPosition = static_cast<unsigned long>(now);
    mLastWasWrite = false;
    return mPosition;
  }

  unsigned int GetBuffer(unsigned char const** ptr, unsigned int* backCount) {
    *ptr = nullptr;
    if (backCount) *backCount = 0;
    RequireOpen();
    if (mWindow.empty()) mWindow.resize(fil_file::kWindowSize);
    unsigned long pos = mPosition;
    // Past the last byte there is nothing to look at, forwards or backwards.
    if (pos >= mSize) return 0;
    unsigned long start = pos - pos % fil_file::kWindowSize;
    unsigned long len = std::min(mSize - start, fil_file::kWindowSize);
    if (!mWindowStart.IsKnown() || mWindowStart.Value() != start) {
      mWindowStart.MakeUnknown();
      SeekStream(start, start);
      std::size_t got = std::fread(mWindow.data(), 1, len, mStream);
      bool atEnd = std::feof(mStream) != 0;
      std::clearerr(mStream);
      SeekStream(pos, pos);
      if (got < len && !atEnd) BASE_THROW(base::file::Exception_t, L"The file could not be read.", mPath);
      mWindowCount = got;
      mWindowStart.Value(start);
    }
    unsigned long in = pos - start;
    // A file cut short by someone else since it was opened holds fewer bytes.
    if (mWindowCount <= in) return 0;
    *ptr = mWindow.data() + in;
    if (backCount) *backCount = static_cast<unsigned int>(in + 1);
    return static_cast<unsigned int>(mWindowCount - in);
  }

  std::FILE* mStream = nullptr;
  // The open stream's descriptor, -1 when closed; set only by Open and Close.
  int mDescriptor = -1;
  unsigned long mSize = 0;
  unsigned long mPosition = 0;
  std::wstring mPath;
  std::vector<unsigned char> mWindow;
  glo::Optional_t<unsigned long> mWindowStart;
  unsigned long mWindowCount = 0;  // the bytes of the window that hold file data
  FileIntf_t::OpenFor_t mOpenFor = FileIntf_t::eOpenForRead;
  bool mLastWasWrite = false;

 private:
  void DiscardWindow() {
    mWindowStart.MakeUnknown();
    mWindowCount = 0;
  }

  // Moves the stream and the tracked position to offset.
  void SeekTo(unsigned long offset) {
    SeekStream(offset, offset);
    mPosition = offset;
  }

  // Moves the stream only; a failure reports the offset asked for.
  void SeekStream(unsigned long to, unsigned long reported) {
    if (to > fil_file::kMaxOffset || fseeko(mStream, static_cast<off_t>(to), SEEK_SET) != 0) {
      BASE_THROW(BadFilePosition_t, mPath, reported);
    }
    mLastWasWrite = false;
  }

  // Stdio needs a positioning call between a write and a following read (and the other
  // way round) on the same stream.
  void SwitchDirection(bool toWrite) {
    if (mLastWasWrite != toWrite) {
      if (mPosition <= fil_file::kMaxOffset) fseeko(mStream, static_cast<off_t>(mPosition), SEEK_SET);
      mLastWasWrite = toWrite;
    }
  }
};

File_t::File_t() : mImpl(new FileImpl_t) {}

File_t::File_t(std::wstring const& path, OpenFor_t openFor, ShareMode_t share) : mImpl(new FileImpl_t) {
  try {
    Open(path, openFor, share);
  } catch (...) {
    delete mImpl;
    throw;
  }
}

File_t::File_t(std::wstring const& name, std::wstring const& folder, OpenFor_t openFor, ShareMode_t share)
    : File_t(detail::JoinFolderAndName(folder, name), openFor, share) {}

File_t::File_t(File_t const& other) : FileIntf_t(), mImpl(new FileImpl_t) {
  if (!other.IsOpen()) return;
  try {
    Open(other.Name(), eOpenForRead);
  } catch (...) {
    delete mImpl;
    throw;
  }
}

File_t::~File_t() { delete mImpl; }

void File_t::Open(std::wstring const& path, OpenFor_t openFor, ShareMode_t) { mImpl->Open(path, openFor); }
void File_t::Close() { mImpl->Close(); }
bool File_t::IsOpen() const { return mImpl->mStream != nullptr; }
std::wstring const& File_t::Name() const { return mImpl->mPath; }

unsigned long File_t::Size() const {
  mImpl->RequireOpen();
  return mImpl->mSize;
}

unsigned long File_t::Read(void* dst, unsigned long n) { return mImpl->Read(dst, n); }
unsigned long File_t::ReadAt(unsigned long offset, void* dst, unsigned long n) {
  return mImpl->ReadAt(offset, dst, n);
}
void File_t::Write(void const* src, unsigned long n) { mImpl->Write(src, n); }

void File_t::StartWriteback(unsigned long from, unsigned long to) const {
  int const fd = mImpl->mDescriptor;
  if (fd < 0 || to <= from) return;
  // Only a hint: a failure leaves the bytes to the final flush, which reports errors.
  ::sync_file_range(fd, static_cast<off_t>(from), static_cast<off_t>(to - from), SYNC_FILE_RANGE_WRITE);
}

unsigned long File_t::CurrentPosition() const {
  mImpl->RequireOpen();
  return mImpl->mPosition;
}

unsigned long File_t::RelativeSeek(long delta) { return mImpl->RelativeSeek(delta); }
void File_t::AbsoluteSeek(unsigned long offset) { mImpl->AbsoluteSeek(offset); }
unsigned int File_t::GetBuffer(unsigned char const** ptr, unsigned int* backCount) {
  return mImpl->GetBuffer(ptr, backCount);
}
File_t* File_t::CloneForRead() const { return new File_t(*this); }

}  // namespace fil
