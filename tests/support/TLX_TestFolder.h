// A private temporary folder for a test, with helpers to make and read files in it.
// Shared by the tests of every library; header-only.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "BASE_Utf.h"

namespace tlx::test {

using Bytes = std::vector<unsigned char>;

// A fresh folder made with mkdtemp under $TMPDIR (else /tmp), removed with everything in it
// when the object goes. A folder that cannot be made throws, so no test runs without one.
class TempFolder_t {
 public:
  // `prefix` starts the folder's name; six random characters follow.
  explicit TempFolder_t(std::string const& prefix = "tlx_test_") : mFolder(Make(prefix)) {}

  ~TempFolder_t() {
    std::error_code ignored;
    // A test may have taken rights away (read-only files, locked folders); give the owner
    // its rights back first so that a run as an ordinary user can still clean up.
    std::filesystem::permissions(mFolder, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    for (auto it = std::filesystem::recursive_directory_iterator(mFolder, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add | std::filesystem::perm_options::nofollow,
                                   ignored);
    }
    std::filesystem::remove_all(mFolder, ignored);
  }

  TempFolder_t(TempFolder_t const&) = delete;
  TempFolder_t& operator=(TempFolder_t const&) = delete;

  std::filesystem::path const& Path() const { return mFolder; }

  // The full path of `name` (relative to the folder) as the libraries take it.
  std::wstring PathOf(std::string const& name) const { return base::string::FromUtf8((mFolder / name).string()); }

  // Writes `content` to `name`, replacing what was there and making missing folders on the
  // way. The file's full path.
  std::wstring MakeFile(std::string const& name, Bytes const& content) const {
    std::ofstream out(Open(name));
    out.write(reinterpret_cast<char const*>(content.data()), static_cast<std::streamsize>(content.size()));
    return PathOf(name);
  }
  std::wstring MakeTextFile(std::string const& name, std::string const& content) const {
    std::ofstream out(Open(name));
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    return PathOf(name);
  }

  // The bytes of `name`; empty when it can't be read.
  Bytes ReadFile(std::string const& name) const { return ReadWhole<Bytes>(mFolder / name); }
  std::string ReadTextFile(std::string const& name) const { return ReadWhole<std::string>(mFolder / name); }

 protected:
  std::filesystem::path const mFolder;

 private:
  // Reads a file in blocks: a file of many megabytes read a character at a time through a
  // stream iterator costs seconds in the sanitized build.
  template <class Buffer_t>
  static Buffer_t ReadWhole(std::filesystem::path const& path) {
    std::ifstream in(path, std::ios::binary);
    Buffer_t buffer;
    std::vector<char> block(std::size_t{1} << 16);
    while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0)
      buffer.insert(buffer.end(), block.data(), block.data() + in.gcount());
    return buffer;
  }

  static std::filesystem::path Make(std::string const& prefix) {
    char const* tmp = std::getenv("TMPDIR");
    std::filesystem::path const base = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
    std::error_code ignored;
    std::filesystem::create_directories(base, ignored);
    std::string pattern = (base / (prefix + "XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a folder like " + pattern);
    return pattern;
  }

  std::ofstream Open(std::string const& name) const {
    std::error_code ignored;
    std::filesystem::create_directories((mFolder / name).parent_path(), ignored);
    return std::ofstream(mFolder / name, std::ios::binary | std::ios::trunc);
  }
};

// A test fixture with its own folder for each test.
class TempFolderTest_t : public ::testing::Test, public TempFolder_t {
 protected:
  explicit TempFolderTest_t(std::string const& prefix) : TempFolder_t(prefix) {}
};

}  // namespace tlx::test
