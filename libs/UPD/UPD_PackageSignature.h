// The check that an update package comes from the maker: its detached signature (DER,
// made over the SHA-256 digest of the file) must verify against the maker's public key
// that ships with the program (resource "UpdateSigningKey.pem").
#pragma once

#include <string>

namespace upd {

// The shipped public key's path; empty when the program has none.
std::wstring PackageSigningKeyPath();

// True when `signature` verifies the file at `path` against the PEM public key at
// `keyPath`. The file is read in blocks; every failure (no file, no key, a key of no
// usable kind, a wrong signature) gives false.
bool VerifyPackageSignature(const std::string& path, const std::string& signature, const std::string& keyPath);

}  // namespace upd
