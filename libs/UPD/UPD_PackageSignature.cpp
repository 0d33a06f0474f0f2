/*
 * Verifies signatures over SHA-256 digests with OpenSSL, for a package on disk or for bytes in
 * memory. Both ways compute the digest first and then pass it to one shared routine, which loads
 * the public key anew for each check. A package is hashed block by block, so its size does not
 * affect the memory used, and the same pass yields the length and the hexadecimal digest for the
 * caller.
 */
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

// These deleters let unique_ptr release the C handles on every early return below.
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

struct KeyContextDeleter_t {
  void operator()(EVP_PKEY_CTX* context) const { EVP_PKEY_CTX_free(context); }
};

// True when the signature verifies the SHA-256 digest against the PEM public key at the
// path: the signature is made over the SHA-256 digest of the signed bytes, so the digest
// taken in one read serves both the signature and the comparison with a manifest.
bool VerifyDigest(const unsigned char* digest, unsigned digestSize, const std::string& signature,
                  const std::string& keyPath) {
  if (signature.empty() || keyPath.empty()) return false;
  std::unique_ptr<FILE, FileCloser_t> keyFile(fopen(keyPath.c_str(), "rb"));
  if (!keyFile) return false;
  std::unique_ptr<EVP_PKEY, KeyDeleter_t> key(PEM_read_PUBKEY(keyFile.get(), nullptr, nullptr, nullptr));
  if (!key) return false;
  std::unique_ptr<EVP_PKEY_CTX, KeyContextDeleter_t> context(EVP_PKEY_CTX_new(key.get(), nullptr));
  // EVP_PKEY_verify does no hashing itself; naming SHA-256 here tells it what kind of digest it is
  // given, so the digest passed in must be a SHA-256 one.
  if (!context || EVP_PKEY_verify_init(context.get()) != 1 ||
      EVP_PKEY_CTX_set_signature_md(context.get(), EVP_sha256()) != 1)
    return false;
  // The call gives 1 for a match, 0 for a wrong signature and a negative value for an error, so
  // only a comparison with 1 will do; a plain truth test would accept errors.
  return EVP_PKEY_verify(context.get(), reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                         digest, digestSize) == 1;
}

// Writes the high half of each byte first: 0xAF becomes "af", and the 32 bytes of a SHA-256 digest
// become 64 characters.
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
  Context_t digest(EVP_MD_CTX_new());
  if (!digest || EVP_DigestInit_ex(digest.get(), EVP_sha256(), nullptr) != 1) return result;
  const int fd = fnd::OpenRegularFile(path, O_RDONLY | O_NOFOLLOW);
  if (fd < 0) return result;
  std::vector<unsigned char> block(kBlockBytes);
  bool ok = true;
  uint64_t size = 0;
  for (;;) {
    const ssize_t n = read(fd, block.data(), block.size());
    if (n < 0) {
      // A read interrupted by a signal has delivered nothing, so it is repeated without touching
      // the size or the digest.
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    if (n == 0) break;
    size += static_cast<uint64_t>(n);
    if (EVP_DigestUpdate(digest.get(), block.data(), static_cast<size_t>(n)) != 1) {
      ok = false;
      break;
    }
  }
  // Every way out of the loop is a break, so the descriptor is closed here on success and on
  // failure alike.
  close(fd);
  unsigned char sum[EVP_MAX_MD_SIZE];
  unsigned sumSize = 0;
  if (!ok || EVP_DigestFinal_ex(digest.get(), sum, &sumSize) != 1) return result;
  // From here on size and digest are reported even if the signature turns out wrong, so callers
  // must look at verified and not at read alone.
  result.read = true;
  result.size = size;
  result.sha256 = Hex(sum, sumSize);
  result.verified = VerifyDigest(sum, sumSize, signature, keyPath);
  return result;
}

bool VerifySignature(const std::string& bytes, const std::string& signature, const std::string& keyPath) {
  using namespace upd_packagesignature;
  unsigned char sum[EVP_MAX_MD_SIZE];
  unsigned sumSize = 0;
  // Empty input has a digest too and is not refused here; the signature alone decides.
  if (EVP_Digest(bytes.data(), bytes.size(), sum, &sumSize, EVP_sha256(), nullptr) != 1) return false;
  return VerifyDigest(sum, sumSize, signature, keyPath);
}

bool ReadSignatureFile(const std::string& path, std::string& bytes, uint64_t maxBytes) {
  return fnd::ReadRegularFile(path, bytes, static_cast<size_t>(maxBytes), O_NOFOLLOW);
}

}  // namespace upd
