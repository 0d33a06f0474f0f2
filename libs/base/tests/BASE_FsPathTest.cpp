// Wide paths made into file-system paths and back: the file named is the one whose name is
// the UTF-8 form, whatever the program's locale.
#include "BASE_FsPath.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <clocale>
#include <fstream>
#include <set>

#include "BASE_Utf.h"
#include "TLX_TestFolder.h"

namespace base_fs_path_test {

using base::file::FsPath;
using base::file::WidePath;

TEST(FsPath, NamesBeyondAsciiNameTheirUtf8Files) {
  tlx::test::TempFolder_t folder{"base_fs_path_"};
  const std::wstring top = WidePath(folder.Path());
  const std::wstring names[] = {L"Fahrt \u00fcber den Pa\u00df.MP4", L"\u5c71\u8def\u9a91\u884c.mp4",
                                L"Ride \U0001F6B4\u200d\u2640\ufe0f.mp4", L"\u6d65", L"plain.txt"};
  for (const char* locale : {"C", "C.UTF-8"}) {
    SCOPED_TRACE(locale);
    std::setlocale(LC_ALL, locale);
    std::set<std::wstring> made;
    for (const std::wstring& name : names) {
      const std::wstring wide = top + L"/Kamera \u00dc/" + name;
      const std::filesystem::path path = FsPath(wide);
      EXPECT_EQ(path.native(), base::string::ToUtf8(wide));
      EXPECT_EQ(WidePath(path), wide);
      EXPECT_EQ(WidePath(path.filename()), name);
      std::filesystem::create_directories(path.parent_path());
      std::ofstream(path) << "x";
      struct stat info {};
      EXPECT_EQ(::stat(base::string::ToUtf8(wide).c_str(), &info), 0);
      made.insert(name);
    }
    std::set<std::wstring> listed;
    for (const auto& entry : std::filesystem::directory_iterator(FsPath(top + L"/Kamera \u00dc"))) {
      listed.insert(WidePath(entry.path().filename()));
    }
    EXPECT_EQ(listed, made);
    std::filesystem::remove_all(FsPath(top + L"/Kamera \u00dc"));
  }
  std::setlocale(LC_ALL, "C");
  // A name whose bytes are no UTF-8 reads with U+FFFD in place of each bad byte.
  EXPECT_EQ(WidePath(std::filesystem::path("/a/\xff" "b")), L"/a/\ufffd" L"b");
}

}  // namespace base_fs_path_test
