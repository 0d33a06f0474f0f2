/*
 * Computes MD5 digests by feeding blocks of a file, a stream or a converted text to one OpenSSL
 * context and writing the result as hexadecimal digits. Each public function creates its own
 * Md5_t, calls Add for each block it reads and ends with a single Text, so no state is shared
 * between calls.
 */
#include "WIN_Md5.h"

#include <openssl/evp.h>

#include <istream>
#include <memory>
#include <vector>

#include "BASE_Utf.h"
#include "FIL_File.h"
#include "GLO_Exception.h"
#include "WIN_Error.h"

namespace win {
namespace {

struct ContextDeleter_t {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

// One running digest; every failure of the digest library is a win::Error_t.
class Md5_t {
 public:
  Md5_t() : mContext(EVP_MD_CTX_new()) {
    if (!mContext || EVP_DigestInit_ex(mContext.get(), EVP_md5(), nullptr) != 1) BASE_THROW(Error_t);
  }
  void Add(const void* data, size_t size) {
    if (EVP_DigestUpdate(mContext.get(), data, size) != 1) BASE_THROW(Error_t);
  }
  // Finalises the context, so it may be called once per object and no Add may follow.
  std::string Text() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(mContext.get(), digest, &length) != 1) BASE_THROW(Error_t);
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
      // High half first: the byte 0xA3 becomes "a3".
      text += kHex[digest[i] >> 4];
      text += kHex[digest[i] & 0x0F];
    }
    return text;
  }

 private:
  std::unique_ptr<EVP_MD_CTX, ContextDeleter_t> mContext;
};

// Widens char by char, which is correct only for ASCII such as the hexadecimal digits passed here.
std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

}  // namespace

BytesProcessedIntf_t::~BytesProcessedIntf_t() = default;

void BytesProcessedIntf_t::BytesProcessed(unsigned long long) {}

std::wstring CreateMD5Sum(const std::wstring& path) {
  BytesProcessedIntf_t none;
  return detail::CreateMD5Sum(path, none, [] { return false; });
}

namespace detail {

std::wstring CreateMD5Sum(const std::wstring& path, BytesProcessedIntf_t& progress,
                          const std::function<bool()>& cancelled) {
  // Sent before the file is opened, so progress hears the 0 even if opening throws.
  progress.BytesProcessed(0);
  Md5_t digest;
  fil::File_t file(path, fil::FileIntf_t::eOpenForRead);
  std::vector<unsigned char> block(32768);
  for (;;) {
    const unsigned long got = file.Read(block.data(), block.size());
    if (got == 0) break;
    digest.Add(block.data(), got);
    progress.BytesProcessed(got);
    // Asked after the last block too, so a cancel there still discards a finished digest. An empty
    // file never reaches this test.
    if (cancelled && cancelled()) {
      digest.Text();
      BASE_THROW(glo::Terminate_t);
    }
  }
  return Wide(digest.Text());
}

}  // namespace detail

std::wstring CreateMD5Sum(std::istream& stream) {
  Md5_t digest;
  char block[1024];
  for (;;) {
    stream.read(block, sizeof block);
    // A short last read sets the stream's fail state but still delivers bytes, so the count
    // decides: 1500 bytes arrive as 1024, 476 and then 0.
    const std::streamsize got = stream.gcount();
    if (got <= 0) break;
    digest.Add(block, static_cast<size_t>(got));
  }
  return Wide(digest.Text());
}

std::string Rotate13AndCreateMD5Sum(const std::wstring& text) {
  std::string bytes = base::string::ToUtf8(text);
  for (char& c : bytes) {
    if (c >= 'a' && c <= 'z') {
      // The remainder wraps past the end: 'z' is 25, 25 + 13 = 38, and 38 % 26 = 12 gives 'm'.
      // Bytes of multi-byte UTF-8 characters lie outside both letter ranges and stay unchanged.
      c = static_cast<char>('a' + (c - 'a' + 13) % 26);
    } else if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>('A' + (c - 'A' + 13) % 26);
    }
  }
  Md5_t digest;
  digest.Add(bytes.data(), bytes.size());
  return digest.Text();
}

}  // namespace win
