// A private folder per test with helpers to make and inspect files.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fil_test {

using Bytes = std::vector<unsigned char>;

// n bytes whose values follow from their offsets, so a byte read at the wrong place shows.
inline Bytes Pattern(std::size_t n, unsigned seed = 0) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<unsigned char>((i * 131 + i / 251 + seed) & 0xFF);
  return b;
}

class TempFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string templ = (std::filesystem::temp_directory_path() / "fil_test_XXXXXX").string();
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    mFolder = templ;
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::permissions(mFolder, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(mFolder, ec);
  }

  std::wstring PathOf(std::string const& name) const { return (mFolder / name).wstring(); }

  std::wstring MakeFile(std::string const& name, Bytes const& content) const {
    std::ofstream out(mFolder / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<char const*>(content.data()), static_cast<std::streamsize>(content.size()));
    return PathOf(name);
  }

  Bytes ReadFile(std::string const& name) const {
    std::ifstream in(mFolder / name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  std::filesystem::path mFolder;
};

}  // namespace fil_test
