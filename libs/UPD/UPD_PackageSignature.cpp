#include "UPD_PackageSignature.h"

#include <fcntl.h>
#include <cerrno>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <unistd.h>

#include <memory>
#include <vector>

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

constexpr size_t kBlockBytes = size_t{1} << 20;

}  // namespace upd_packagesignature

namespace upd {

std::wstring PackageSigningKeyPath() { return win::AppResourcePath(L"UpdateSigningKey.pem"); }

bool VerifyPackageSignature(const std::string& path, const std::string& signature, const std::string& keyPath) {
  using namespace upd_packagesignature;
  if (signature.empty() || keyPath.empty()) return false;
  std::unique_ptr<FILE, FileCloser_t> keyFile(fopen(keyPath.c_str(), "rb"));
  if (!keyFile) return false;
  std::unique_ptr<EVP_PKEY, KeyDeleter_t> key(PEM_read_PUBKEY(keyFile.get(), nullptr, nullptr, nullptr));
  if (!key) return false;
  std::unique_ptr<EVP_MD_CTX, ContextDeleter_t> context(EVP_MD_CTX_new());
  if (!context || EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1) return false;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  std::vector<unsigned char> block(kBlockBytes);
  bool ok = true;
  for (;;) {
    const ssize_t n = read(fd, block.data(), block.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    if (n == 0) break;
    if (EVP_DigestVerifyUpdate(context.get(), block.data(), static_cast<size_t>(n)) != 1) {
      ok = false;
      break;
    }
  }
  close(fd);
  if (!ok) return false;
  return EVP_DigestVerifyFinal(context.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                               signature.size()) == 1;
}

}  // namespace upd
