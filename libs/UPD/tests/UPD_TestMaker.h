// The maker's side of an update package in the update tests, done by the openssl tool, not
// by the program's code: a key pair made for the test, detached signatures of bytes, and
// the signed manifest's text with the package's SHA-256 from sha256sum.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "TLX_Spawn.h"
#include "TLX_TestFolder.h"

namespace updtest {

class Maker_t {
 public:
  // An EC key on P-256, or with `rsa` a 2048-bit RSA key.
  explicit Maker_t(bool rsa = false) {
    EXPECT_EQ(tlx::test::Spawn({"openssl", "genpkey", "-algorithm", rsa ? "RSA" : "EC", "-pkeyopt",
                                rsa ? "rsa_keygen_bits:2048" : "ec_paramgen_curve:P-256", "-out", Path("private.pem")}),
              0);
    EXPECT_EQ(tlx::test::Spawn({"openssl", "pkey", "-in", Path("private.pem"), "-pubout", "-out", PublicKey()}), 0);
  }
  // The public key's PEM file.
  std::string PublicKey() const { return Path("public.pem"); }
  // A DER signature over the SHA-256 digest of the bytes.
  std::string Sign(const std::string& bytes) const {
    const std::string in = Path("in" + std::to_string(++mCount));
    const std::string out = in + ".sig";
    std::ofstream(in, std::ios::binary) << bytes;
    EXPECT_EQ(tlx::test::Spawn({"openssl", "dgst", "-sha256", "-sign", Path("private.pem"), "-out", out, in}), 0);
    return Read(out);
  }
  // The manifest of a package of these bytes.
  static std::string Manifest(const std::string& name, const std::string& bytes, const std::string& version,
                              const std::string& buildType = "Release") {
    tlx::test::TempFolder_t folder("updmanifest.");
    const std::string file = (folder.Path() / "package").string();
    std::ofstream(file, std::ios::binary) << bytes;
    const std::string sum = tlx::test::SpawnOutput({"sha256sum", file}).substr(0, 64);
    return "name=" + name + "\nsize=" + std::to_string(bytes.size()) + "\nsha256=" + sum + "\nversion=" + version +
           "\nbuildtype=" + buildType + "\n";
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

 private:
  std::string Path(const std::string& name) const { return (mFolder.Path() / name).string(); }
  tlx::test::TempFolder_t mFolder{"updmaker."};
  mutable std::atomic<int> mCount{0};
};

}  // namespace updtest
