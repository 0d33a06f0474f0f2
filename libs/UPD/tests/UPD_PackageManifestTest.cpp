// The signed manifest beside an update package: its strict format, and the check that a
// downloaded package is the one the maker signed for the offered version, newer than the
// running one. Keys, signatures and digests are made by the openssl tool and sha256sum.
// Named pipes and links where a package or a signature is expected are refused at once.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BASE_Utf.h"
#include "TLX_NamedPipe.h"
#include "TLX_TestFolder.h"
#include "UPD_PackageManifest.h"
#include "UPD_PackageSignature.h"
#include "UPD_TestMaker.h"

namespace upd_packagemanifesttest {

using base::system::Version_t;

const std::string kGood = updtest::Maker_t::Manifest("App_3.0.deb", "package", "3.0.0.0");

TEST(UpdPackageManifest, TheExactFormatIsRead) {
  const std::optional<upd::PackageManifest_t> manifest = upd::ParsePackageManifest(
      "name=\xc3\x9c" "ber.deb\nsize=0\nsha256=" + std::string(64, 'a') + "\nversion=65535.0.10.7\nbuildtype=Beta\n");
  ASSERT_TRUE(manifest);
  EXPECT_EQ(manifest->name, "\xc3\x9c" "ber.deb");
  EXPECT_EQ(manifest->size, 0u);
  EXPECT_EQ(manifest->sha256, std::string(64, 'a'));
  EXPECT_EQ(manifest->version, Version_t(65535, 0, 10, 7));
  EXPECT_EQ(manifest->buildType, L"Beta");
  ASSERT_TRUE(upd::ParsePackageManifest(kGood));
  EXPECT_EQ(upd::ParsePackageManifest(kGood)->size, 7u);

  const auto replaced = [](const std::string& from, const std::string& to) {
    std::string text = kGood;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  const std::vector<std::string> bad = {
      "", kGood.substr(0, kGood.size() - 1), kGood + "\n", kGood + "extra=1\n", replaced("\n", "\r\n"),
      replaced("size=7", "size =7"), replaced("size=7", "size= 7"), replaced("size=7", "size=07"),
      replaced("size=7", "size=+7"), replaced("size=7", "size=-7"), replaced("size=7", "size=18446744073709551616"),
      replaced("size=7", "size=7.0"), replaced("version=3.0.0.0", "version=3.0.0"),
      replaced("version=3.0.0.0", "version=3.0.0.0.0"), replaced("version=3.0.0.0", "version=3.0.0.65536"),
      replaced("version=3.0.0.0", "version=3..0.0"), replaced("version=3.0.0.0", "version=3,0.0.0"),
      replaced("buildtype=Release", "buildtype=release"), replaced("buildtype=Release", "buildtype=Final"),
      replaced("name=App_3.0.deb", "name=a/App_3.0.deb"), replaced("name=App_3.0.deb", "name=.."),
      replaced("name=App_3.0.deb", "name="), replaced("name=App_3.0.deb", "name=\xff.deb"),
      replaced("name=App_3.0.deb\nsize=7\n", "size=7\nname=App_3.0.deb\n"),
      replaced("name=App_3.0.deb", "name=" + std::string(4096, 'a'))};
  for (const std::string& text : bad) EXPECT_FALSE(upd::ParsePackageManifest(text)) << text;
  const size_t at = kGood.find("sha256=") + 7;
  for (const std::string& digest : {std::string(63, 'a'), std::string(65, 'a'), std::string(64, 'A')}) {
    std::string text = kGood;
    text.replace(at, 64, digest);
    EXPECT_FALSE(upd::ParsePackageManifest(text)) << text;
  }
}

class UpdSignedPackage : public ::testing::Test {
 protected:
  void SetUp() override { Make(mPackageBytes, "3.0.0.0"); }
  std::string Path(const std::string& name = "App_3.0.deb") const { return (mFolder.Path() / name).string(); }
  static void Write(const std::string& path, const std::string& bytes) {
    std::filesystem::remove(path);
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // The package with its signature, and a manifest signed by the maker.
  void Make(const std::string& bytes, const std::string& version, const std::string& buildType = "Release",
            const std::string& name = "App_3.0.deb") {
    Write(Path(), bytes);
    Write(Path() + ".sig", mMaker->Sign(bytes));
    SignManifest(updtest::Maker_t::Manifest(name, bytes, version, buildType));
  }
  void SignManifest(const std::string& text) {
    Write(Path() + ".manifest", text);
    Write(Path() + ".manifest.sig", mMaker->Sign(text));
  }
  std::optional<std::wstring> Check(Version_t offered = Version_t(3, 0, 0, 0), std::wstring type = L"Release",
                                    Version_t running = Version_t(2, 5, 0, 0)) const {
    return upd::CheckSignedPackage(Path(), mMaker->PublicKey(), offered, type, running);
  }

  tlx::test::TempFolder_t mFolder{"updpackage."};
  std::unique_ptr<updtest::Maker_t> mMaker = std::make_unique<updtest::Maker_t>();
  std::string mPackageBytes = std::string(5000, 'p');
};

TEST_F(UpdSignedPackage, OnlyTheSignedPackageOfTheOfferedNewerVersionPasses) {
  EXPECT_EQ(Check(), std::nullopt);

  // An older signed package offered as newer: refused, and the message says why.
  Make(mPackageBytes, "2.0.0.0");
  EXPECT_EQ(Check(), L"The update package's signed version 2.0.0.0 is not newer than the running version 2.5.0.0; "
                     L"it is refused.");
  // Offered as newer, signed for another newer version or build type, or for the running one.
  Make(mPackageBytes, "2.6.0.0");
  EXPECT_EQ(Check(), L"The update package's signed version 2.6.0.0 (Release) is not the offered version 3.0.0.0 "
                     L"(Release); it is refused.");
  Make(mPackageBytes, "3.0.0.0", "Beta");
  EXPECT_TRUE(Check());
  EXPECT_EQ(Check(Version_t(3, 0, 0, 0), L"Beta"), std::nullopt);
  Make(mPackageBytes, "3.0.0.0");
  EXPECT_TRUE(Check(Version_t(3, 0, 0, 0), L"Release", Version_t(3, 0, 0, 0)));

  // The manifest names another package: name, size or digest.
  Make(mPackageBytes, "3.0.0.0", "Release", "App_3.1.deb");
  EXPECT_NE(Check().value_or(L"").find(L"not the one its signed manifest names"), std::wstring::npos);
  SignManifest(updtest::Maker_t::Manifest("App_3.0.deb", mPackageBytes + "x", "3.0.0.0"));
  EXPECT_TRUE(Check());
  std::string sameSize = mPackageBytes;
  sameSize[0] = 'q';
  SignManifest(updtest::Maker_t::Manifest("App_3.0.deb", sameSize, "3.0.0.0"));
  EXPECT_NE(Check().value_or(L"").find(L"not the one its signed manifest names"), std::wstring::npos);

  // A manifest not signed by the maker, changed after signing, missing or malformed.
  Make(mPackageBytes, "3.0.0.0");
  Write(Path() + ".manifest.sig", updtest::Maker_t().Sign(updtest::Maker_t::Read(Path() + ".manifest")));
  EXPECT_EQ(Check(), L"The update package's manifest signature does not verify.");
  Make(mPackageBytes, "2.0.0.0");
  const std::string older = updtest::Maker_t::Read(Path() + ".manifest");
  Make(mPackageBytes, "3.0.0.0");
  Write(Path() + ".manifest", older);
  EXPECT_EQ(Check(), L"The update package's manifest signature does not verify.");
  std::filesystem::remove(Path() + ".manifest");
  EXPECT_EQ(Check(), L"The update package's signed manifest is missing or no plain file.");
  SignManifest(kGood + "\n");
  EXPECT_EQ(Check(), L"The update package's signed manifest is malformed.");

  // An RSA key of the maker serves as well.
  mMaker = std::make_unique<updtest::Maker_t>(true);
  Make(mPackageBytes, "3.0.0.0");
  EXPECT_EQ(Check(), std::nullopt);

  // The package signature still decides first.
  Make(mPackageBytes, "3.0.0.0");
  Write(Path(), mPackageBytes + "x");
  EXPECT_EQ(Check(), L"The update package's signature does not verify.");
}

TEST_F(UpdSignedPackage, PipesAndLinksAreRefusedAtOnce) {
  for (const std::string ending : {"", ".sig", ".manifest", ".manifest.sig"}) {
    SCOPED_TRACE(ending);
    Make(mPackageBytes, "3.0.0.0");
    const std::string path = Path() + ending;
    // A link to a good copy of the file is refused as well.
    const std::string copy = Path("copy");
    std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove(path);
    ASSERT_EQ(::symlink(copy.c_str(), path.c_str()), 0);
    EXPECT_TRUE(Check());
    std::filesystem::remove(path);
    ASSERT_TRUE(tlx::test::MakeNamedPipe(path));
    tlx::test::WithinTimeOnPipe(path, [&] {
      EXPECT_TRUE(Check());
      if (ending.empty()) {
        EXPECT_FALSE(upd::VerifyPackageSignature(path, "signature", mMaker->PublicKey()));
      }
    });
    std::filesystem::remove(path);
  }
}

}  // namespace upd_packagemanifesttest
