// A private folder per test below $TMPDIR, removed afterwards.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "BASE_Utf.h"

namespace win_test {

class TempFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/winfile-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    mRoot = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    // Locked files would stop the clean-up of a non-root run.
    for (auto it = std::filesystem::recursive_directory_iterator(mRoot, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add |
                                       std::filesystem::perm_options::nofollow,
                                   ignored);
    }
    std::filesystem::remove_all(mRoot, ignored);
  }

  std::string P(const std::string& relative) const { return (mRoot / relative).string(); }
  std::wstring W(const std::string& relative) const { return base::string::FromUtf8(P(relative)); }
  void Write(const std::string& relative, const std::string& content) const {
    std::filesystem::create_directories((mRoot / relative).parent_path());
    std::ofstream(mRoot / relative, std::ios::binary) << content;
  }
  std::string Read(const std::string& relative) const {
    std::ifstream in(mRoot / relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::filesystem::path mRoot;
};

}  // namespace win_test
