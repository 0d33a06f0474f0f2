// Template and dock files: reading every key, the defaults and the lines of bad input,
// writing back (sorted, styled, atomically, keeping entries whose gauge is missing),
// thumbnails, finding templates and gauges by file name, and names that would lead out of
// their folder.
#include <gtest/gtest.h>

#include <json/reader.h>
#include <json/value.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "BASE_Utf.h"
#include "GRAPHICS_Factory.h"
#include "HUD_ClassicWidget.h"
#include "HUD_DefaultColors.h"
#include "HUD_GraphicsFactory.h"
#include "HUD_TemplateSamples.h"
#include "HUD_TestComponents.h"
#include "HUD_WidgetDock.h"
#include "HUD_WidgetDockFile.h"
#include "TLX_TestFolder.h"

namespace hud_widgetdockfile_tests {

namespace fs = std::filesystem;
using base::graphics::Color_t;
using hud::RelativePosition_t;
using hud::WidgetDock_t;
using T = hud::ValueDataType_t;

std::wstring W(const fs::path& path) { return base::string::FromUtf8(path.string()); }

// Binary mode keeps line ends as they are, so the texts compare byte for byte. A file that cannot
// be opened reads as an empty text.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Gauge paths can hold steps such as ".." from the template's folder to the "Widgets" folder
// beside it. These are folded away by text alone, so that a path compares equal to one built from
// the root.
fs::path Normal(const std::wstring& path) { return fs::path(base::string::ToUtf8(path)).lexically_normal(); }

Json::Value ParseFile(const fs::path& path) {
  Json::Value value;
  Json::Reader().parse(ReadText(path), value);
  return value;
}

class HudWidgetDockFile : public ::testing::Test {
 protected:
  // The graphics factory is shared by the process, so it is set before a test reads a template and
  // removed in TearDown, after the docks local to the test are gone. The sample files are written
  // anew for each test, so a test may overwrite them.
  void SetUp() override {
    hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>());
    hud::test::WriteTemplateFolder(root);
  }
  void TearDown() override { hud::DestroyGraphicsFactory(); }

  // Replaces the text in errors instead of adding to it, so a test that reads several templates
  // sees just the lines of the last one.
  std::unique_ptr<WidgetDock_t> Read(const std::string& name, std::wstring& errors) {
    std::wstringstream stream;
    auto dock = hud::MakeWidgetDock(W(root / "Templates" / name), stream);
    errors = stream.str();
    return dock;
  }

  // Has to stay ahead of root, which is initialised from it: members are built in the order of
  // their declaration.
  tlx::test::TempFolder_t folder;
  fs::path root = folder.Path();
};

TEST_F(HudWidgetDockFile, ReadsEveryKeyOfATemplate) {
  std::wstring errors;
  const auto dock = Read("full.cwt", errors);
  EXPECT_EQ(errors, L"") << errors;
  EXPECT_EQ(dock->Name(), L"Ride");
  EXPECT_EQ(dock->LocalizedCategory(), L"Cycling");
  EXPECT_EQ(dock->ThumbnailPath(), W(root / "Templates" / "ride.png"));
  EXPECT_EQ(dock->WidgetBackgroundColor().ARGB(), Color_t(10, 20, 30, 255).ARGB());
  EXPECT_EQ(dock->WidgetAccentColor().ARGB(), Color_t(200, 40, 40, 255).ARGB());
  EXPECT_EQ(dock->WidgetAccent2Color().ARGB(), Color_t(40, 40, 200, 128).ARGB());
  EXPECT_FALSE(dock->Unlisted());
  ASSERT_EQ(dock->Widgets().size(), 3u);
  auto entry = dock->Widgets().begin();
  EXPECT_EQ(entry->FileName(), L"text.cwg");
  // Found through the "Widgets" folder beside the template's folder.
  EXPECT_EQ(Normal(entry->FilePath()), root / "Widgets" / "text.cwg");
  EXPECT_EQ(entry->Widget()->ValueDataType(), T::speed);
  EXPECT_EQ(entry->Widget()->RelativePosition(), (RelativePosition_t{40, -130, RelativePosition_t::eLeft | 32}));
  ++entry;
  EXPECT_EQ(entry->Widget()->ValueDataType(), T::elevation);
  ++entry;
  EXPECT_EQ(entry->FilePath(), hud::cClassicWidgetFilePath);
  EXPECT_NE(dynamic_cast<hud::ClassicWidget_t*>(entry->Widget().get()), nullptr);
  EXPECT_EQ(entry->Widget()->ValueDataType(), T::generic);
  EXPECT_EQ(dock->CustomWidgetFilePaths().size(), 2u);
}

TEST_F(HudWidgetDockFile, WritesWhatItReadsSortedAndStyled) {
  std::wstring errors;
  const auto dock = Read("full.cwt", errors);
  // The test does not make these folders, so the save must create them both.
  const fs::path saved = root / "Saved" / "deep" / "ride copy.cwt";
  ASSERT_TRUE(dock->Serialize(W(saved), false));
  const std::string text = ReadText(saved);
  // Searching backwards from position 0 can match only at the start, so this asks what the text
  // begins with: the first key in sorted order, an indent of three spaces and a space before the
  // colon.
  EXPECT_EQ(text.rfind("{\n   \"accent2Color\" : {\n", 0), 0u) << text;
  // No thumbnail beside the copy yet, so none is named.
  EXPECT_FALSE(ParseFile(saved).isMember("thumbnailPath"));
  const Json::Value original = ParseFile(root / "Templates" / "full.cwt");
  const Json::Value written = ParseFile(saved);
  EXPECT_TRUE(hud::test::SameJson(written["widgets"], original["widgets"])) << text;
  EXPECT_EQ(written["accentColor"], original["accentColor"]);
  EXPECT_EQ(written["name"], "Ride");
  EXPECT_EQ(written["category"], "Cycling");

  // Gauges travel with the copy when they lie beside it.
  std::wstring again;
  // The copy lies in Saved/deep, so "Widgets" in Saved is the folder beside its own. The gauge
  // must then be found there and not in the original root/Widgets.
  fs::copy(root / "Widgets", root / "Saved" / "Widgets");
  const auto reread = hud::MakeWidgetDock(W(saved));
  ASSERT_EQ(reread->Widgets().size(), 3u);
  EXPECT_EQ(Normal(reread->Widgets().front().FilePath()), root / "Saved" / "Widgets" / "text.cwg");
}

TEST_F(HudWidgetDockFile, DefaultsOfAnEmptyTemplate) {
  std::wstring errors;
  auto dock = Read("accent_only.cwt", errors);
  EXPECT_EQ(errors, L"");
  EXPECT_EQ(dock->WidgetAccentColor().ARGB(), Color_t(1, 2, 3, 255).ARGB());
  // The second accent defaults to the first accent's default.
  EXPECT_EQ(dock->WidgetAccent2Color().ARGB(), hud::DefaultAccentColor().ARGB());
  EXPECT_EQ(dock->WidgetBackgroundColor().ARGB(), hud::DefaultBackgroundColor().ARGB());
  dock = Read("empty.cwt", errors);
  EXPECT_TRUE(dock->Widgets().empty());
  EXPECT_EQ(dock->Name(), L"");
  ASSERT_TRUE(dock->Serialize(W(root / "out.cwt"), false));
  const Json::Value written = ParseFile(root / "out.cwt");
  // An empty name is left out, while the empty category is written. The colours are written too
  // although the template did not set them, so the saved file holds the defaults as its own
  // values.
  EXPECT_EQ(written.getMemberNames(),
            (std::vector<std::string>{"accent2Color", "accentColor", "backgroundColor", "category", "widgets"}));
  EXPECT_TRUE(written["widgets"].isArray());
}

TEST_F(HudWidgetDockFile, OddEntriesAndNamesThatLeaveTheirFolder) {
  std::wstring errors;
  const auto dock = Read("odd_entries.cwt", errors);
  EXPECT_TRUE(dock->Unlisted());
  EXPECT_NE(errors.find(L"Unknown key found: fileName\n"), std::wstring::npos) << errors;
  EXPECT_NE(errors.find(L"Unknown key found: z\n"), std::wstring::npos) << errors;
  EXPECT_NE(errors.find(L"Gauge file name leaves its folder: ../escape/text.cwg\n"), std::wstring::npos);
  EXPECT_NE(errors.find(L"Gauge file name leaves its folder: /etc/text.cwg\n"), std::wstring::npos);
  // Found: the entry with an empty valueType, and the one with a damaged origin.
  ASSERT_EQ(dock->Widgets().size(), 2u);
  EXPECT_EQ(dock->Widgets().front().Widget()->ValueDataType(), T::generic);
  EXPECT_EQ(dock->Widgets().back().Widget()->RelativePosition().edges,
            RelativePosition_t::eLeft | RelativePosition_t::eTop);
  // Of the six entries the first and the last find their gauge; the four between are listed here
  // in the order of the file. The text.cwg among them is unresolved because of its unknown
  // valueType "warpSpeed", not because the file is missing.
  EXPECT_EQ(dock->UnresolvedWidgetFileNames(),
            (std::list<std::wstring>{L"text.cwg", L"missing.cwg", L"../escape/text.cwg", L"/etc/text.cwg"}));

  // Saving keeps the entries whose gauge was not found, in their places, as they were.
  ASSERT_TRUE(dock->Serialize(W(root / "Templates" / "odd_entries.cwt"), false));
  const Json::Value written = ParseFile(root / "Templates" / "odd_entries.cwt");
  // The template was read as unlisted, but that mark is not written back.
  EXPECT_FALSE(written.isMember("unlisted"));
  const Json::Value& widgets = written["widgets"];
  ASSERT_EQ(widgets.size(), 6u);
  // A found entry is written from its gauge: the empty valueType is gone and both axes of the
  // origin are spelled out. The missing gauge at index 2 keeps its origin with x alone, since kept
  // entries are not completed.
  EXPECT_TRUE(hud::test::SameJson(widgets[0], hud::test::ParseJson(R"({"filename": "text.cwg",
      "origin": {"x": {"offset": 0, "fromEdge": "min"}, "y": {"offset": 0, "fromEdge": "min"}}})")));
  EXPECT_EQ(widgets[1]["valueType"], "warpSpeed");
  EXPECT_TRUE(hud::test::SameJson(widgets[2], hud::test::ParseJson(R"({"filename": "missing.cwg", "valueType": "power",
      "origin": {"x": {"offset": 5, "fromEdge": "max"}}})")));
  EXPECT_EQ(widgets[3]["filename"], "../escape/text.cwg");
  EXPECT_EQ(widgets[4]["filename"], "/etc/text.cwg");
  EXPECT_EQ(widgets[5]["filename"], "text.cwg");
}

TEST_F(HudWidgetDockFile, KeptEntriesWithKeysTheWriterCannotWriteReadBackTheSame) {
  // A key holding a NUL would be cut to "valueType" by the writer and name a known type.
  const std::string text = std::string(R"({"widgets": [{"filename": "text.cwg", "valueType": "warp", "valueType)") +
                           '\0' + R"(x": "power"}]})";
  std::ofstream(root / "Templates" / "nul.cwt", std::ios::binary) << text;
  std::wstring errors;
  const auto dock = Read("nul.cwt", errors);
  EXPECT_TRUE(dock->Widgets().empty());
  ASSERT_TRUE(dock->Serialize(W(root / "Templates" / "nul.cwt"), false));
  // Were the second key cut short on saving, "power" could take the place of "warp", and the entry
  // that was unresolved at first would turn into a gauge when read again.
  const auto reread = Read("nul.cwt", errors);
  EXPECT_TRUE(reread->Widgets().empty());
  EXPECT_EQ(reread->UnresolvedWidgetFileNames(), (std::list<std::wstring>{L"text.cwg"}));
}

TEST_F(HudWidgetDockFile, DamagedDocumentsNeverStopTheReader) {
  // A dock comes back for each sample, damaged or not; what is wrong with it is told through the
  // error text, not by a null pointer.
  for (const auto& [name, text] : hud::test::TemplateSamples()) {
    std::wstring errors;
    const auto dock = Read(name, errors);
    ASSERT_NE(dock, nullptr) << name;
  }
  std::wstring errors;
  const auto dock = Read("damaged.cwt", errors);
  EXPECT_NE(errors.find(L"File path leaves its folder: ../../etc/passwd"), std::wstring::npos) << errors;
  EXPECT_NE(errors.find(L"Invalid value for key 'widgets', expected an array.\n"), std::wstring::npos);
  EXPECT_NE(errors.find(L"Unknown key found: q\n"), std::wstring::npos);
  EXPECT_EQ(dock->ThumbnailPath(), L"");
  EXPECT_EQ(dock->Name(), L"");
  // Unreadable JSON and a missing file are told apart by how the error text begins.
  Read("broken.cwt", errors);
  EXPECT_EQ(errors.rfind(L"Failed to read json file:", 0), 0u);
  Read("nothing.cwt", errors);
  EXPECT_EQ(errors.rfind(L"File not found: ", 0), 0u);
}

TEST_F(HudWidgetDockFile, ThumbnailsTravelWithTheTemplateOnlyWhenAsked) {
  std::wstring errors;
  const auto dock = Read("full.cwt", errors);
  const fs::path bundle = root / "Bundle" / "ride.cwt";
  // With true the picture is copied next to the new template, and the file names it relative to
  // that folder.
  EXPECT_TRUE(dock->Serialize(W(bundle), true));
  EXPECT_EQ(ReadText(root / "Bundle" / "ride.png"), ReadText(root / "Templates" / "ride.png"));
  EXPECT_EQ(ParseFile(bundle)["thumbnailPath"], "ride.png");
  // Once the picture lies beside the target, it is named without being asked.
  EXPECT_TRUE(dock->Serialize(W(root / "Bundle" / "again.cwt"), false));
  EXPECT_EQ(ParseFile(root / "Bundle" / "again.cwt")["thumbnailPath"], "ride.png");

  WidgetDock_t bare;
  // A false result does not mean that no file was written: this dock has no thumbnail to carry
  // along, so the request fails, yet the template is there with an empty thumbnailPath.
  EXPECT_FALSE(bare.Serialize(W(root / "Bundle" / "bare.cwt"), true));
  EXPECT_EQ(ParseFile(root / "Bundle" / "bare.cwt")["thumbnailPath"], "");
}

TEST_F(HudWidgetDockFile, ThumbnailsThroughLinksAreRefused) {
  // The link leads to a picture within the same test folder, so it is refused for being a link and
  // not for where it leads.
  fs::create_symlink(root / "Widgets" / "row.png", root / "Templates" / "linked.png");
  std::ofstream(root / "Templates" / "linked.cwt") << R"({"thumbnailPath": "linked.png"})";
  std::wstring errors;
  const auto dock = Read("linked.cwt", errors);
  EXPECT_EQ(dock->ThumbnailPath(), L"");
  EXPECT_NE(errors.find(L"Thumbnail is reached through a link"), std::wstring::npos);
}

TEST_F(HudWidgetDockFile, SavesReplaceTheFileInOneStepAndReportFailure) {
  std::wstring errors;
  const auto dock = Read("full.cwt", errors);
  const fs::path target = root / "Templates" / "full.cwt";
  // A second name of the old file keeps the old content: the new file is a new one.
  fs::create_hard_link(target, root / "old.cwt");
  const std::string before = ReadText(target);
  ASSERT_TRUE(dock->Serialize(W(target), false));
  EXPECT_EQ(ReadText(root / "old.cwt"), before);
  // The saved text must differ from the old one, or the check before it would also hold if nothing
  // had been written.
  EXPECT_NE(ReadText(target), before);
  for (const auto& entry : fs::directory_iterator(root / "Templates")) {
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
  }
  // A folder that cannot be made: the save fails and says so.
  std::ofstream(root / "plain") << "x";
  // Here "plain" is a regular file, so no folder of that name can be made for the template.
  EXPECT_FALSE(dock->Serialize(W(root / "plain" / "t.cwt"), false));
}

TEST_F(HudWidgetDockFile, FindsTemplatesByFileName) {
  const fs::path builtIn = root / "a", user = root / "b";
  fs::create_directories(builtIn / "deep");
  fs::create_directories(user);
  std::ofstream(builtIn / "deep" / "Ride.cwt") << R"({"name": "built in"})";
  std::ofstream(user / "Ride.cwt") << R"({"name": "user"})";
  std::ofstream(user / "other.cwt") << R"({"name": "other"})";
  // Both folders hold a Ride.cwt. The one listed first wins, and it is found although it lies a
  // level deeper, in "deep", since the search goes into subfolders.
  const hud::SearchPaths_t folders{W(builtIn), W(user)};
  std::wstringstream errors;
  EXPECT_EQ(hud::FindAndMakeWidgetDock(L"Ride.cwt", folders, errors)->Name(), L"built in");
  EXPECT_EQ(hud::FindAndMakeWidgetDock(L"other.cwt", folders, errors)->Name(), L"other");
  // This search heeds the case of the name, unlike AbsolutePathForWidgetDockFilename below, which
  // finds other.cwt for OTHER.CWT and returns the name as it is on disk.
  EXPECT_EQ(hud::FindAndMakeWidgetDock(L"ride.cwt", folders, errors), nullptr);
  EXPECT_EQ(hud::FindAndMakeWidgetDock(L"", folders, errors), nullptr);
  // The default folders: the built-in templates and nothing of this name.
  EXPECT_EQ(hud::FindAndMakeWidgetDock(L"Ride.cwt", errors), nullptr);
  EXPECT_EQ(hud::AbsolutePathForWidgetDockFilename(L"OTHER.CWT", W(user)).value(), W(user / "other.cwt"));
  EXPECT_FALSE(hud::AbsolutePathForWidgetDockFilename(L"none.cwt", W(user)));
}

}  // namespace hud_widgetdockfile_tests
