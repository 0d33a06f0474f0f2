#include "KAV_VideoInfo.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstdint>
#include <vector>

#include "BASE_FileManager.h"
#include "BASE_String.h"
#include "FND_RegularFile.h"
#include "WIN_SystemInfo.h"

namespace kav_video_info {

// Reads the atom text: one run of non-space characters after the tag.
std::string FirstWord(const std::string& payload) {
  std::size_t first = 0;
  while (first < payload.size() && std::isspace(static_cast<unsigned char>(payload[first]))) ++first;
  std::size_t last = first;
  while (last < payload.size() && payload[last] != '\0' && !std::isspace(static_cast<unsigned char>(payload[last]))) {
    ++last;
  }
  return payload.substr(first, last - first);
}

std::vector<std::string> SplitFields(const std::string& text) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t bar = text.find('_', start);
    fields.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return fields;
}

bool ParseInt(const std::string& text, int32_t& value) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const long long parsed = std::strtoll(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || parsed < INT32_MIN || parsed > INT32_MAX) return false;
  value = static_cast<int32_t>(parsed);
  return true;
}

bool ParseUnsigned(const std::string& text, uint32_t& value) {
  if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) return false;
  errno = 0;
  char* end = nullptr;
  const unsigned long long parsed = std::strtoull(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || parsed > UINT32_MAX) return false;
  value = static_cast<uint32_t>(parsed);
  return true;
}

bool ParseReal(const std::string& text, double& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return *end == '\0';
}

glo::Optional_t<kav::VideoInfo_t> FromText(const std::string& text) {
  glo::Optional_t<kav::VideoInfo_t> result;
  const std::vector<std::string> fields = SplitFields(text);
  if (fields.size() < 5) return result;
  kav::VideoInfo_t info;
  info.mCameraName = base::string::WStringWithNSString(fields[0]);
  info.mVideoMode = base::string::WStringWithNSString(fields[1]);
  bool numbersRead = ParseInt(fields[2], info.mVideoWidth) && ParseInt(fields[3], info.mVideoHeight) &&
                     ParseReal(fields[4], info.mRecordedFrameRate);
  if (numbersRead && fields.size() > 5) info.mDeviceId.Value(base::string::WStringWithNSString(fields[5]));
  if (numbersRead && fields.size() > 6) info.mClipId.Value(base::string::WStringWithNSString(fields[6]));
  if (numbersRead && fields.size() > 7) {
    uint32_t sequence = 0;
    numbersRead = ParseUnsigned(fields[7], sequence);
    if (numbersRead) info.mClipSequenceNum.Value(sequence);
  }
  if (!numbersRead) {
    win::Log(L"WARNING: Video UUID Atom had unexpected value type");
    return result;
  }
  if (fields.size() > 8) win::Log(L"WARNING: Video UUID Atom has more values than expected");
  result.Value(info);
  return result;
}

// A byte source the atom walk reads from: a file or memory.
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
    const std::size_t count = std::min<uint64_t>(n, mSize - offset);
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

// The camera text is one short word; more than this is no camera atom.
constexpr uint64_t kMaxPayload = 4096;

glo::Optional_t<kav::VideoInfo_t> Walk(Source_t& source) {
  uint64_t offset = 0;
  for (;;) {
    uint8_t header[12];
    if (source.Read(offset, header, 8) != 8) break;
    const uint64_t size = (uint64_t(header[0]) << 24) | (uint64_t(header[1]) << 16) | (uint64_t(header[2]) << 8) |
                          uint64_t(header[3]);
    if (size < 8) break;
    if (header[4] == 'u' && header[5] == 'u' && header[6] == 'i' && header[7] == 'd' && size >= 12 &&
        source.Read(offset + 8, header + 8, 4) == 4 && header[8] == 'K' && header[9] == 'A' && header[10] == 'V' &&
        header[11] == 'O') {
      const uint64_t length = std::min<uint64_t>(size - 12, kMaxPayload);
      std::string payload(length, '\0');
      payload.resize(source.Read(offset + 12, reinterpret_cast<uint8_t*>(payload.data()), length));
      return FromText(FirstWord(payload));
    }
    offset += size;
  }
  return glo::Optional_t<kav::VideoInfo_t>();
}

}  // namespace kav_video_info

namespace kav {

glo::Optional_t<VideoInfo_t> GetVideoInfo(const std::wstring& moviePath) {
  kav_video_info::FileSource_t source(base::file::platform::SystemPath(moviePath));
  if (!source.IsOpen()) {
    win::Log(L"Failed to read header info from file at: " + moviePath);
    return glo::Optional_t<VideoInfo_t>();
  }
  return kav_video_info::Walk(source);
}

glo::Optional_t<VideoInfo_t> GetVideoInfoFromBytes(const uint8_t* bytes, std::size_t size) {
  kav_video_info::MemorySource_t source(bytes, size);
  return kav_video_info::Walk(source);
}

}  // namespace kav
