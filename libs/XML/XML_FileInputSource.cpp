/*
 * Opens a file when the parser asks for it and serves its bytes from a file descriptor. The source
 * holds just the path; each successful makeStream call opens the file anew and returns a stream
 * that closes its descriptor when destroyed.
 */
#include "XML_FileInputSource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <xercesc/util/BinInputStream.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include "BASE_Exception.h"
#include "BASE_Utf.h"
#include "FND_RegularFile.h"
#include "XML_Exception.h"
#include "XML_String.h"

namespace xml {

namespace xml_fileinputsource {

// Reads an open file descriptor, which it owns.
class FdInputStream_t : public xercesc::BinInputStream {
 public:
  explicit FdInputStream_t(int fd) : mFd(fd) {}
  ~FdInputStream_t() override { ::close(mFd); }
  // A copy would close the same descriptor a second time.
  FdInputStream_t(const FdInputStream_t&) = delete;
  FdInputStream_t& operator=(const FdInputStream_t&) = delete;

  XMLFilePos curPos() const override { return mPosition; }
  XMLSize_t readBytes(XMLByte* const toFill, const XMLSize_t maxToRead) override {
    for (;;) {
      // A count below maxToRead is normal and zero means the end: with 40 bytes left, a request
      // for 100 returns 40 and the next one 0.
      const ssize_t count = ::read(mFd, toFill, maxToRead);
      if (count >= 0) {
        mPosition += static_cast<XMLFilePos>(count);
        return static_cast<XMLSize_t>(count);
      }
      // EINTR means a signal came before any byte was read, so the loop repeats the read with the
      // position unchanged.
      if (errno != EINTR) BASE_THROW(ParseException_t, L"Fatal Error: cannot read the file");
    }
  }
  const XMLCh* getContentType() const override { return nullptr; }

 private:
  int mFd;
  XMLFilePos mPosition = 0;
};

}  // namespace xml_fileinputsource

FileInputSource_t::FileInputSource_t(const std::wstring& path)
    : xercesc::InputSource(xercesc::XMLPlatformUtils::fgMemoryManager),
      mPath(base::string::ToUtf8(path)) {
  setSystemId(WideToXerces(path).c_str());
}

xercesc::BinInputStream* FileInputSource_t::makeStream() const {
  // Opening without blocking: opening a named pipe that no one writes to would wait.
  const int fd = fnd::OpenRegularFile(mPath, O_RDONLY);
  if (fd < 0) {
    // EINVAL and EISDIR are taken to mean that the path is not a regular file. Another errno, such
    // as ENOENT for a missing file, returns null.
    if (errno != EINVAL && errno != EISDIR) return nullptr;
    BASE_THROW(ParseException_t, L"Fatal Error: \nFile Path: " + base::string::FromUtf8(mPath) +
                                     L"\nMessage: not a regular file");
  }
  return new xml_fileinputsource::FdInputStream_t(fd);
}

}  // namespace xml
