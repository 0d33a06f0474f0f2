#include "ZIP_Gzip.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <memory>
#include <string_view>

#include "BASE_Utf.h"
#include "FIL_File.h"
#include "FND_AtomicFile.h"
#include "FND_RegularFile.h"
#include "WIN_TempFile.h"
#include "ZIP_Exception.h"
#include "ZIP_Utilities.h"

namespace zip {

namespace zip_gzip {

constexpr size_t cBufferSize = 128 * 1024;
constexpr unsigned long long cNoLimit = ~0ull;

// Temporary files are made exclusively in the user's private temporary folder and
// deleted when the operation ends, also on errors.
std::unique_ptr<win::SmartTempFile_t> NewTempFile() {
  return std::make_unique<win::SmartTempFile_t>(L"zip", L"gzp", 0);
}

void WriteBytes(std::wstring const& path, void const* data, size_t n) {
  fil::File_t file(path, fil::FileIntf_t::eOpenForWrite);
  if (n != 0) file.Write(data, n);
  file.Close();
}

template <class Bytes>
void ReadBytes(std::wstring const& path, Bytes& output) {
  fil::File_t file(path, fil::FileIntf_t::eOpenForRead);
  output.clear();
  output.resize(file.Size());
  if (!output.empty() && file.Read(output.data(), output.size()) != output.size())
    BASE_THROW(Exception_t, std::wstring());
}

void CompressBytes(void const* data, size_t n, std::vector<unsigned char>& output) {
  auto a = NewTempFile();
  WriteBytes(a->Path(), data, n);
  auto b = NewTempFile();
  CompressFile(base::string::ToUtf8(a->Path()), base::string::ToUtf8(b->Path()));
  ReadBytes(b->Path(), output);
}

struct GzCloser_t {
  void operator()(gzFile_s* file) const { gzclose(file); }
};
using GzReader_t = std::unique_ptr<gzFile_s, GzCloser_t>;

// Opens a gzip file for reading. zlib would read any other file as it stands, so the
// signature is checked first: only gzip data is expanded.
GzReader_t OpenGzipSource(std::string const& source) {
  // Only a regular file: a named pipe or a device is refused without blocking.
  const int fd = fnd::OpenRegularFile(source, O_RDONLY);
  if (fd < 0) BASE_THROW(Exception_t, std::wstring());
  unsigned char magic[2] = {};
  if (::pread(fd, magic, sizeof magic, 0) != static_cast<ssize_t>(sizeof magic) || magic[0] != 0x1f ||
      magic[1] != 0x8b) {
    ::close(fd);
    BASE_THROW(Exception_t, std::string("The file is not in the gzip format"));
  }
  gzFile in = gzdopen(fd, "rb");
  if (in == nullptr) {
    ::close(fd);
    BASE_THROW(Exception_t, std::wstring());
  }
  return GzReader_t(in);
}

// Expands source into target through a temporary file beside target; target is replaced
// only when the whole stream expanded within maxBytes and its checksum matched.
void Expand(std::string const& source, std::string const& target, unsigned long long maxBytes) {
  GzReader_t in = OpenGzipSource(source);
  fnd::AtomicFileWriter_t out(target, detail::NewFileMode());
  if (!out.Open()) BASE_THROW(Exception_t, std::wstring());
  std::vector<char> buffer(cBufferSize);
  unsigned long long total = 0;
  for (;;) {
    const int n = gzread(in.get(), buffer.data(), static_cast<unsigned int>(buffer.size()));
    if (n < 0) BASE_THROW(Exception_t, std::wstring());  // damaged data or a wrong checksum
    if (n == 0) break;
    total += static_cast<unsigned long long>(n);
    if (total > maxBytes)
      BASE_THROW(Exception_t, std::string("The uncompressed data exceeds the allowed size"));
    if (!out.Write(std::string_view(buffer.data(), static_cast<size_t>(n))))
      BASE_THROW(Exception_t, std::wstring());
  }
  // A gzip stream cut short ends like a whole one; only the close tells them apart.
  if (gzclose(in.release()) != Z_OK) BASE_THROW(Exception_t, std::wstring());
  if (!out.Commit()) BASE_THROW(Exception_t, std::wstring());
}

}  // namespace zip_gzip

void CompressFile(std::string const& source, std::string const& destination) {
  // Only a regular file: a named pipe or a device is refused without blocking.
  const int fd = fnd::OpenRegularFile(source, O_RDONLY);
  std::FILE* in = fd < 0 ? nullptr : ::fdopen(fd, "rb");
  if (in == nullptr) {
    if (fd >= 0) ::close(fd);
    BASE_THROW(Exception_t, std::string("Failed to open the file"));
  }
  // The gzip file is written beside the destination and renamed over it once whole: a
  // failure leaves an earlier destination as it was, and a source compressed onto its
  // own path is read whole before it is replaced.
  fnd::AtomicFileWriter_t pending(destination, detail::NewFileMode());
  gzFile out = nullptr;
  if (pending.Open()) {
    pending.CloseFd();
    out = gzopen(pending.TempPath().c_str(), "wb");
  }
  if (out == nullptr) {
    std::fclose(in);
    BASE_THROW(Exception_t, std::string("Failed to create the file"));
  }
  std::vector<char> buffer(zip_gzip::cBufferSize);
  for (;;) {
    const size_t n = std::fread(buffer.data(), 1, buffer.size(), in);
    if (n == 0) break;
    if (gzwrite(out, buffer.data(), static_cast<unsigned int>(n)) != static_cast<int>(n)) {
      std::fclose(in);
      gzclose(out);
      BASE_THROW(Exception_t, std::string("The File was written incorrectly"));
    }
  }
  // A read error must not pass for the end of the source, and the last compressed bytes
  // reach the disk only when the gzip file is closed.
  const bool readFailed = std::ferror(in) != 0;
  std::fclose(in);
  const bool closeFailed = gzclose(out) != Z_OK;
  if (readFailed) BASE_THROW(Exception_t, std::string("Failed to open the file"));
  if (closeFailed || !pending.Commit()) BASE_THROW(Exception_t, std::string("The File was written incorrectly"));
}

void UncompressFile(std::string const& path, glo::Optional_t<std::string> const& destination) {
  std::string source;
  std::string target;
  static const std::string gz = ".gz";
  if (destination.IsKnown()) {
    source = path;
    target = destination.Value();
  } else if (path.size() >= gz.size() && path.compare(path.size() - gz.size(), gz.size(), gz) == 0) {
    source = path;
    target = path.substr(0, path.size() - gz.size());
  } else {
    source = path + gz;
    target = path;
  }
  zip_gzip::Expand(source, target, zip_gzip::cNoLimit);
}

void CompressedBuffer(std::vector<unsigned char> const& input, std::vector<unsigned char>& output) {
  zip_gzip::CompressBytes(input.data(), input.size(), output);
}

void CompressedString(std::string const& input, std::vector<unsigned char>& output) {
  zip_gzip::CompressBytes(input.data(), input.size(), output);
}

void UncompressString(std::vector<unsigned char> const& input, std::string& output,
                      unsigned long long maxBytes) {
  auto a = zip_gzip::NewTempFile();
  zip_gzip::WriteBytes(a->Path(), input.data(), input.size());
  auto b = zip_gzip::NewTempFile();
  zip_gzip::Expand(base::string::ToUtf8(a->Path()), base::string::ToUtf8(b->Path()), maxBytes);
  zip_gzip::ReadBytes(b->Path(), output);
}

}  // namespace zip
