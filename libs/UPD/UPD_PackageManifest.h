// The signed manifest that travels beside an update package and binds what the package
// signature alone does not: which package it is and which version it installs. An offer
// comes unsigned from the update service, so the version the program trusts is the one
// the maker signed here, not the one the offer names.
//
// Files, all beside the package (the same address with a suffix):
//   "<package>.sig"           the package signature (UPD_PackageSignature.h)
//   "<package>.manifest"      the manifest below
//   "<package>.manifest.sig"  DER signature over the manifest's bytes, SHA-256, same key
//
// Manifest format: UTF-8 text of exactly five lines, in this order, each "key=value"
// ended by a line feed (no carriage return, no blank or other lines, no spaces around
// "="), at most 4096 bytes:
//   name=<the package's file name, as the last component of its address>
//   size=<its length in bytes, decimal digits without sign or leading zero>
//   sha256=<SHA-256 of its bytes, 64 lower-case hexadecimal digits>
//   version=<major>.<minor>.<build>.<revision>, each 0 to 65535 in decimal digits
//   buildtype=<"Release", "Beta", "Alpha" or "Internal">
// Numbers are read locale-free. Anything else is not a manifest.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "BASE_System.h"

namespace upd {

struct PackageManifest_t {
  std::string name;  // UTF-8
  uint64_t size = 0;
  std::string sha256;
  base::system::Version_t version;
  std::wstring buildType;
};

constexpr uint64_t kMaxManifestBytes = 4096;

// The manifest the text holds; empty when the text is not exactly the format above.
std::optional<PackageManifest_t> ParsePackageManifest(const std::string& text);

// Checks the downloaded package at `packagePath` with its three files beside it against
// the maker's key: the package signature, the manifest signature, the manifest's name,
// size and SHA-256 against the package read once, its version newer than the running
// one, and its version and build type equal to the offer's. Empty when the package may
// be installed; otherwise why not, for the log and the user.
std::optional<std::wstring> CheckSignedPackage(const std::string& packagePath, const std::string& keyPath,
                                               const base::system::Version_t& offeredVersion,
                                               const std::wstring& offeredBuildType,
                                               const base::system::Version_t& runningVersion);

}  // namespace upd
