// A private folder per test below $TMPDIR, removed afterwards.
#pragma once

#include <string>

#include "TLX_TestFolder.h"

namespace win_test {

// Meant only as a base for fixtures, hence the protected constructor. Names are relative to
// mFolder; P gives a narrow path for std and POSIX calls, W a wide one.
class TempFolder : public tlx::test::TempFolderTest_t {
 protected:
  TempFolder() : TempFolderTest_t("winfile-") {}

  std::string P(const std::string& relative) const { return (mFolder / relative).string(); }
  std::wstring W(const std::string& relative) const { return PathOf(relative); }
  void Write(const std::string& relative, const std::string& content) const { MakeTextFile(relative, content); }
  std::string Read(const std::string& relative) const { return ReadTextFile(relative); }
};

}  // namespace win_test
