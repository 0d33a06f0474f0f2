// The check that an update package comes from the maker: its detached signature (DER,
// made over the SHA-256 digest of the file) must verify against the maker's public key
// that ships with the program (resource "UpdateSigningKey.pem").
//
// Files are opened with fnd::OpenRegularFile and O_NOFOLLOW: a named pipe, a device or a
// link where the package or a signature is expected is refused at once, so a check never
// blocks.
#pragma once

#include <cstdint>
#include <string>

namespace upd {

// The shipped public key's path; empty when the program has none.
std::wstring PackageSigningKeyPath();

// True when `signature` verifies the file at `path` against the PEM public key at
// `keyPath`. The file is read in blocks; every failure (no file, no key, a key of no
// usable kind, a wrong signature) gives false.
bool VerifyPackageSignature(const std::string& path, const std::string& signature, const std::string& keyPath);

// What one read of a package gives: whether its signature verifies, its size in bytes
// and its SHA-256 digest (64 lower-case hexadecimal digits). Size and digest are set only
// when the file could be read whole.
struct PackageDigest_t {
  bool verified = false;
  bool read = false;
  uint64_t size = 0;
  std::string sha256;
};
PackageDigest_t VerifyPackageFile(const std::string& path, const std::string& signature, const std::string& keyPath);

// True when `signature` verifies `bytes` against the PEM public key at `keyPath`.
bool VerifySignature(const std::string& bytes, const std::string& signature, const std::string& keyPath);

// The regular file at the path, not a link, at most `maxBytes` of it; false otherwise.
bool ReadSignatureFile(const std::string& path, std::string& bytes, uint64_t maxBytes);

}  // namespace upd
