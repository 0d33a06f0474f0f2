#include "ZIP_Gzip.h"

#include <zlib.h>

#include <cstdio>
#include <memory>

#include "BASE_Utf.h"
#include "FIL_File.h"
#include "WIN_TempFile.h"
#include "ZIP_Exception.h"

namespace zip {

namespace {

constexpr size_t cBufferSize = 128 * 1024;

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

}  // namespace

void CompressFile(std::string const& source, std::string const& destination) {
  std::FILE* in = std::fopen(source.c_str(), "rb");
  if (in == nullptr) BASE_THROW(Exception_t, std::string("Failed to open the file"));
  gzFile out = gzopen(destination.c_str(), "wb");
  if (out == nullptr) {
    std::fclose(in);
    BASE_THROW(Exception_t, std::string("Failed to create the file"));
  }
  std::vector<char> buffer(cBufferSize);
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
  if (closeFailed) BASE_THROW(Exception_t, std::string("The File was written incorrectly"));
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

  gzFile in = gzopen(source.c_str(), "rb");
  if (in == nullptr) BASE_THROW(Exception_t, std::wstring());
  std::FILE* out = std::fopen(target.c_str(), "wb");
  if (out == nullptr) {
    gzclose(in);
    BASE_THROW(Exception_t, std::wstring());
  }
  std::vector<char> buffer(cBufferSize);
  for (;;) {
    const int n = gzread(in, buffer.data(), static_cast<unsigned int>(buffer.size()));
    if (n < 0) {
      gzclose(in);
      std::fclose(out);
      BASE_THROW(Exception_t, std::wstring());
    }
    if (n == 0) break;
    if (std::fwrite(buffer.data(), 1, static_cast<size_t>(n), out) != static_cast<size_t>(n)) {
      gzclose(in);
      std::fclose(out);
      BASE_THROW(Exception_t, std::wstring());
    }
  }
  // A gzip stream cut short ends like a whole one; only the close tells them apart. The
  // written bytes reach the disk only when the file is closed.
  const bool truncated = gzclose(in) != Z_OK;
  const bool closeFailed = std::fclose(out) != 0;
  if (truncated || closeFailed) BASE_THROW(Exception_t, std::wstring());
}

void CompressedBuffer(std::vector<unsigned char> const& input, std::vector<unsigned char>& output) {
  CompressBytes(input.data(), input.size(), output);
}

void CompressedString(std::string const& input, std::vector<unsigned char>& output) {
  CompressBytes(input.data(), input.size(), output);
}

void UncompressString(std::vector<unsigned char> const& input, std::string& output) {
  auto a = NewTempFile();
  WriteBytes(a->Path(), input.data(), input.size());
  auto b = NewTempFile();
  UncompressFile(base::string::ToUtf8(a->Path()), glo::Optional_t<std::string>(base::string::ToUtf8(b->Path())));
  ReadBytes(b->Path(), output);
}

}  // namespace zip
