// A library of many clip folders is read on several threads: the records must come out
// whole and in the order of a single depth-first walk, projects made on the calling thread.
#include <dirent.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "BASE_Utf.h"
#include "FND_PropertyList.h"
#include "PROJECT_AppRecords.h"
#include "PROJECT_ProjectInfo.h"
#include "PROJECT_RawMovieInfo.h"
#include "TLX_TestFolder.h"

namespace project_records_thread_test {

namespace fs = std::filesystem;
using V = fnd::PlistValue_t;

void WriteRecord(const fs::path& path, const char* type, const std::string& name) {
  fs::create_directories(path.parent_path());
  ASSERT_TRUE(fnd::WritePropertyListFile(path.string(),
                                         V::Dictionary({{"Type", V::String(type)}, {"Name", V::String(name)}}),
                                         fnd::PlistFormat_t::kXml));
}

// The names of the records in the order a single walk finds them: each folder's entries in
// the order the file system lists them, folders entered where they are met.
void ExpectedOrder(const fs::path& folder, std::vector<std::string>& names) {
  DIR* dir = ::opendir(folder.c_str());
  ASSERT_NE(dir, nullptr);
  std::vector<std::string> entries;
  while (const dirent* entry = ::readdir(dir)) {
    if (entry->d_name[0] != '.') entries.emplace_back(entry->d_name);
  }
  ::closedir(dir);
  for (const std::string& entry : entries) {
    const fs::path path = folder / entry;
    if (fs::is_directory(fs::symlink_status(path))) {
      ExpectedOrder(path, names);
    } else if (path.extension() == ".plist") {
      const auto value = fnd::ReadPropertyListFile(path.string());
      const fnd::PlistDictionary_t* dictionary = value ? value->GetDictionary() : nullptr;
      if (!dictionary || !dictionary->count("Type")) continue;
      const std::string* type = dictionary->at("Type").GetString();
      if (type && (*type == "RawMovie" || *type == "Project")) names.push_back(*dictionary->at("Name").GetString());
    }
  }
}

TEST(MovieInfosAtPathThreads, ManyClipFoldersComeOutWholeInWalkOrder) {
  tlx::test::TempFolder_t folder("project_records_threads_");
  const fs::path root = folder.Path() / "Library";
  // Enough folders for every worker; projects, nested records and files that are no
  // record among them.
  for (int i = 0; i < 600; ++i) {
    const std::string n = std::to_string(i);
    if (i % 50 == 7) {
      WriteRecord(root / ("P" + n + ".localized") / "project.plist", "Project", "project " + n);
    } else if (i % 40 == 3) {
      WriteRecord(root / ("N" + n) / "deep" / "movie.plist", "RawMovie", "nested " + n);
      WriteRecord(root / ("N" + n) / "other.plist", "Other", "other " + n);
    } else {
      WriteRecord(root / ("C" + n + ".localized") / "movie.plist", "RawMovie", "clip " + n);
    }
  }
  WriteRecord(root / "top.plist", "RawMovie", "top");

  std::vector<std::string> expected;
  ExpectedOrder(root, expected);
  ASSERT_EQ(expected.size(), 601u);

  for (int round = 0; round < 3; ++round) {
    std::vector<std::string> names;
    for (const app::MovieRecord_t& record : app::MovieInfosAtPath(base::string::FromUtf8(root.string()))) {
      ASSERT_NE(!record.clip, !record.project);
      names.push_back(base::string::ToUtf8(record.clip ? record.clip->name() : record.project->name()));
    }
    EXPECT_EQ(names, expected);
  }
  EXPECT_EQ(app::ProjectInfosAtPath(base::string::FromUtf8(root.string())).size(), 12u);
}

}  // namespace project_records_thread_test
