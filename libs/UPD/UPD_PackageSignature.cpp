#include "UPD_PackageSignature.h"

#include <fcntl.h>
#include <cerrno>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <unistd.h>

#include <memory>
#include <vector>

#include "FND_RegularFile.h"
#include "WIN_Folders.h"

namespace upd_packagesignature {

struct FileCloser_t {
  void operator()(FILE* file) const { fclose(file); }
};
struct KeyDeleter_t {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct ContextDeleter_t {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using Context_t = std::unique_ptr<EVP_MD_CTX, ContextDeleter_t>;

constexpr size_t kBlockBytes = size_t{1} << 20;

// A verification context over SHA-256 for the PEM public key at the path; empty when the
// key cannot be read.
Context_t VerifyContext(const std::string& keyPath) {
  if (keyPath.empty()) return Context_t();
  std::unique_ptr<FILE, FileCloser_t> keyFile(fopen(keyPath.c_str(), "rb"));
  if (!keyFile) return Context_t();
  std::unique_ptr<EVP_PKEY, KeyDeleter_t> key(PEM_read_PUBKEY(keyFile.get(), nullptr, nullptr, nullptr));
  if (!key) return Context_t();
  Context_t context(EVP_MD_CTX_new());
  // The context keeps its own reference to the key.
  if (!context || EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1)
    return Context_t();
  return context;
}

bool Final(EVP_MD_CTX* context, const std::string& signature) {
  return EVP_DigestVerifyFinal(context, reinterpret_cast<const unsigned char*>(signature.data()), signature.size()) ==
         1;
}

std::string Hex(const unsigned char* bytes, unsigned size) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (unsigned i = 0; i < size; ++i) {
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 15];
  }
  return text;
}

}  // namespace upd_packagesignature

namespace upd {

std::wstring PackageSigningKeyPath() { return win::AppResourcePath(L"UpdateSigningKey.pem"); }

bool VerifyPackageSignature(const std::string& path, const std::string& signature, const std::string& keyPath) {
  return VerifyPackageFile(path, signature, keyPath).verified;
}

PackageDigest_t VerifyPackageFile(const std::string& path, const std::string& signature, const std::string& keyPath) {
  using namespace upd_packagesignature;
  PackageDigest_t result;
  Context_t context = VerifyContext(keyPath);
  Context_t digest(EVP_MD_CTX_new());
  if (!context || !digest || EVP_DigestInit_ex(digest.get(), EVP_sha256(), nullptr) != 1) return result;
  const int fd = fnd::OpenRegularFile(path, O_RDONLY | O_NOFOLLOW);
  if (fd < 0) return result;
  std::vector<unsigned char> block(kBlockBytes);
  bool ok = true;
  uint64_t size = 0;
  for (;;) {
    const ssize_t n = read(fd, block.data(), block.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    if (n == 0) break;
    size += static_cast<uint64_t>(n);
    if (EVP_DigestVerifyUpdate(context.get(), block.data(), static_cast<size_t>(n)) != 1 ||
        EVP_DigestUpdate(digest.get(), block.data(), static_cast<size_t>(n)) != 1) {
      ok = false;
      break;
    }
  }
  close(fd);
  if (!ok) return result;
  unsigned char sum[EVP_MAX_MD_SIZE];
  unsigned sumSize = 0;
  if (EVP_DigestFinal_ex(digest.get(), sum, &sumSize) != 1) return result;
  result.read = true;
  result.size = size;
  result.sha256 = Hex(sum, sumSize);
  result.verified = !signature.empty() && Final(context.get(), signature);
  return result;
}

bool VerifySignature(const std::string& bytes, const std::string& signature, const std::string& keyPath) {
  using namespace upd_packagesignature;
  if (signature.empty()) return false;
  Context_t context = VerifyContext(keyPath);
  if (!context || EVP_DigestVerifyUpdate(context.get(), bytes.data(), bytes.size()) != 1) return false;
  return Final(context.get(), signature);
}

bool ReadSignatureFile(const std::string& path, std::string& bytes, uint64_t maxBytes) {
  return fnd::ReadRegularFile(path, bytes, static_cast<size_t>(maxBytes), O_NOFOLLOW);
}

}  // namespace upd
