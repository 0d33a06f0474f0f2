#include "KAV_VideoInfo.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cwchar>
#include <vector>

#include "BASE_Exception.h"
#include "BASE_FileManager.h"
#include "BASE_String.h"
#include "FND_RegularFile.h"
#include "GLO_Exception.h"
#include "GLO_WString.h"
#include "WIN_SystemInfo.h"
#include "BASE_Number.h"

namespace kav_video_info {

// The standard wide-text-to-integer reading in base 10 (leading white space, a sign, the
// longest run of digits, the rest ignored); false when the text starts with no number or
// the number does not fit the field.
bool ReadInteger(const std::wstring& text, long long low, long long high, long long& value) {
  errno = 0;
  wchar_t* end = nullptr;
  value = std::wcstoll(text.c_str(), &end, 10);
  return end != text.c_str() && errno != ERANGE && value >= low && value <= high;
}

// The standard wide-text-to-double reading; false when the text starts with no number or
// the number is beyond a double's range.
bool ReadReal(const std::wstring& text, double& value) {
  errno = 0;
  wchar_t* end = nullptr;
  value = base::number::WcsToDouble(text.c_str(), &end);
  return end != text.c_str() && errno != ERANGE && std::isfinite(value);
}

glo::Optional_t<kav::VideoInfo_t> FromText(const std::string& utf8) {
  glo::Optional_t<kav::VideoInfo_t> result;
  // Two or more "_" in a row are one separator; a "_" at either end is ignored.
  const std::vector<std::wstring> pieces = glo::StrTokenize(base::string::WStringWithNSString(utf8), L"_");
  if (pieces.size() < 5) return result;
  kav::VideoInfo_t info;
  info.cameraName = pieces[0];
  info.videoMode = pieces[1];
  long long width = 0;
  long long height = 0;
  long long sequence = 0;
  bool numbers = ReadInteger(pieces[2], INT32_MIN, INT32_MAX, width) &&
                 ReadInteger(pieces[3], INT32_MIN, INT32_MAX, height) && ReadReal(pieces[4], info.recordedFrameRate);
  if (numbers && pieces.size() >= 8) numbers = ReadInteger(pieces[7], 0, UINT32_MAX, sequence);
  if (!numbers) {
    win::Log(L"WARNING: Video UUID Atom had unexpected value type");
    return result;
  }
  info.videoWidth = static_cast<int32_t>(width);
  info.videoHeight = static_cast<int32_t>(height);
  if (pieces.size() >= 6) info.deviceIdentifier.Value(pieces[5]);
  if (pieces.size() >= 7) info.clipIdentifier.Value(pieces[6]);
  if (pieces.size() >= 8) info.clipSequenceNumber.Value(static_cast<uint32_t>(sequence));
  if (pieces.size() >= 9) win::Log(L"WARNING: Video UUID Atom has more values than expected");
  result.Value(info);
  return result;
}

// A byte source the box walk reads from: a file or memory.
class Source_t {
 public:
  virtual ~Source_t() = default;
  // Reads up to n bytes at the offset; fewer at the end.
  virtual std::size_t Read(uint64_t offset, uint8_t* into, std::size_t n) = 0;
};

class MemorySource_t : public Source_t {
 public:
  MemorySource_t(const uint8_t* bytes, std::size_t size) : mBytes(bytes), mSize(size) {}
  std::size_t Read(uint64_t offset, uint8_t* into, std::size_t n) override {
    if (offset >= mSize) return 0;
    const std::size_t count = static_cast<std::size_t>(std::min<uint64_t>(n, mSize - offset));
    std::copy(mBytes + offset, mBytes + offset + count, into);
    return count;
  }

 private:
  const uint8_t* mBytes;
  std::size_t mSize;
};

// The movie file read by offset. Only a regular file is opened: a named pipe or a device is
// refused without blocking.
class FileSource_t : public Source_t {
 public:
  explicit FileSource_t(const std::string& path) : mFd(fnd::OpenRegularFile(path, O_RDONLY)) {}
  ~FileSource_t() {
    if (mFd >= 0) ::close(mFd);
  }
  FileSource_t(const FileSource_t&) = delete;
  FileSource_t& operator=(const FileSource_t&) = delete;
  bool IsOpen() const { return mFd >= 0; }
  std::size_t Read(uint64_t offset, uint8_t* into, std::size_t n) override {
    std::size_t done = 0;
    while (done < n && offset + done <= static_cast<uint64_t>(INT64_MAX)) {
      const ssize_t got = ::pread(mFd, into + done, n - done, static_cast<off_t>(offset + done));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      done += static_cast<std::size_t>(got);
    }
    return done;
  }

 private:
  int mFd;
};

// The camera's text is a line of a few dozen bytes; a text without its NUL within this many
// bytes is treated as one that the file ends in (empty), so that a hostile file cannot make
// the reader take in gigabytes.
constexpr std::size_t kMaxText = 64u << 10;

// The bytes at the offset up to the next NUL; empty when the source ends (or the bound
// passes) before one.
std::string TextAt(Source_t& source, uint64_t offset) {
  std::string text;
  uint8_t buffer[512];
  while (text.size() < kMaxText) {
    const std::size_t count = source.Read(offset + text.size(), buffer, sizeof buffer);
    if (count == 0) return std::string();
    const uint8_t* nul = std::find(buffer, buffer + count, uint8_t{0});
    text.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(nul - buffer));
    if (nul != buffer + count) return text;
  }
  return std::string();
}

uint32_t BigEndian32(const uint8_t* bytes) {
  return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | uint32_t(bytes[3]);
}

glo::Optional_t<kav::VideoInfo_t> Walk(Source_t& source) {
  uint64_t offset = 0;
  for (;;) {
    uint8_t header[12];
    if (source.Read(offset, header, 8) != 8) break;
    const uint64_t size = BigEndian32(header);
    // Below 8, and the sizes 0 (to the end of the file) and 1 (a 64-bit size follows), end
    // the walk.
    if (size < 8) break;
    if (std::equal(header + 4, header + 8, "uuid")) {
      if (source.Read(offset + 8, header + 8, 4) != 4) break;
      if (std::equal(header + 8, header + 12, "KAVO")) return FromText(TextAt(source, offset + 12));
    }
    offset += size;
  }
  return glo::Optional_t<kav::VideoInfo_t>();
}

}  // namespace kav_video_info

namespace kav {

glo::Optional_t<VideoInfo_t> GetVideoInfo(const std::wstring& moviePath) {
  try {
    kav_video_info::FileSource_t source(base::file::platform::SystemPath(moviePath));
    if (!source.IsOpen()) return glo::Optional_t<VideoInfo_t>();
    return kav_video_info::Walk(source);
  } catch (const base::except::Exception_t&) {
    win::Log(L"Failed to read header info from file at: " + moviePath);
    return glo::Optional_t<VideoInfo_t>();
  }
}

glo::Optional_t<VideoInfo_t> GetVideoInfoFromBytes(const uint8_t* bytes, std::size_t size) {
  kav_video_info::MemorySource_t source(bytes, size);
  return kav_video_info::Walk(source);
}

bool IsNtscFrameRate(const std::set<double>& frameRates) {
  if (frameRates.empty()) return true;
  const double smallest = *frameRates.begin();
  if (smallest <= 25) return false;
  if (smallest > 48 && smallest <= 50) return false;
  return true;
}

bool IsPalFrameRate(const std::set<double>& frameRates) { return !IsNtscFrameRate(frameRates); }

}  // namespace kav
