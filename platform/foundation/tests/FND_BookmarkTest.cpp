// Bookmark records: made for a place that exists, resolved while something stands at its
// path, stale when another file stands there, and nothing for damaged or oversized records.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "FND_Bookmark.h"
#include "FND_PropertyList.h"
#include "TLX_TestFolder.h"

namespace fnd_bookmark_test {

namespace fs = std::filesystem;

std::string_view View(const fnd::BookmarkData_t& data) {
  return std::string_view(reinterpret_cast<const char*>(data.data()), data.size());
}

TEST(Bookmark, ResolvesWhileThePlaceStandsAndIsStaleForAnotherFile) {
  tlx::test::TempFolder_t folder("fnd_bookmark_");
  const fs::path place = folder.Path() / "Fahrt \u00fc";
  std::ofstream(place) << "movie";
  const std::string url = "file://" + place.string();
  const std::optional<fnd::BookmarkData_t> bookmark = fnd::CreateBookmarkData(url, place.string());
  ASSERT_TRUE(bookmark);
  auto resolved = fnd::ResolveBookmarkData(View(*bookmark));
  ASSERT_TRUE(resolved);
  EXPECT_EQ(resolved->url, url);
  EXPECT_EQ(resolved->path, place.string());
  EXPECT_FALSE(resolved->isStale);
  // Moved away: nothing stands at the path.
  fs::rename(place, folder.Path() / "moved");
  EXPECT_FALSE(fnd::ResolveBookmarkData(View(*bookmark)));
  // Another file at the path: resolved, but stale.
  std::ofstream(place) << "other";
  resolved = fnd::ResolveBookmarkData(View(*bookmark));
  ASSERT_TRUE(resolved);
  EXPECT_TRUE(resolved->isStale);
  EXPECT_TRUE(fnd::StartAccessingSecurityScopedResource(url));
  fnd::StopAccessingSecurityScopedResource(url);
}

TEST(Bookmark, NoBookmarkOfNothingAndNoPlaceOfADamagedRecord) {
  tlx::test::TempFolder_t folder("fnd_bookmark_");
  EXPECT_FALSE(fnd::CreateBookmarkData("file:///x", (folder.Path() / "missing").string()));
  EXPECT_FALSE(fnd::CreateBookmarkData("file:///x", "relative/path"));
  EXPECT_FALSE(fnd::ResolveBookmarkData(""));
  EXPECT_FALSE(fnd::ResolveBookmarkData("junk"));
  // A property list of the wrong shape, and one whose path is not absolute.
  fnd::PlistDictionary_t record;
  record["URL"] = fnd::PlistValue_t::String("file:///");
  record["Path"] = fnd::PlistValue_t::String("tmp");
  record["Device"] = fnd::PlistValue_t::Integer(1);
  record["Inode"] = fnd::PlistValue_t::Integer(2);
  EXPECT_FALSE(fnd::ResolveBookmarkData(
      fnd::SerializePropertyList(fnd::PlistValue_t::Dictionary(record), fnd::PlistFormat_t::kBinary)));
  record["Path"] = fnd::PlistValue_t::String("/");
  record["Inode"] = fnd::PlistValue_t::String("2");
  EXPECT_FALSE(fnd::ResolveBookmarkData(
      fnd::SerializePropertyList(fnd::PlistValue_t::Dictionary(record), fnd::PlistFormat_t::kXml)));
  record["Inode"] = fnd::PlistValue_t::Integer(2);
  EXPECT_TRUE(fnd::ResolveBookmarkData(
      fnd::SerializePropertyList(fnd::PlistValue_t::Dictionary(record), fnd::PlistFormat_t::kXml)));
  // Oversized records are refused unread.
  EXPECT_FALSE(fnd::ResolveBookmarkData(std::string(fnd::kMaximumBookmarkSize + 1, ' ')));
}

}  // namespace fnd_bookmark_test
