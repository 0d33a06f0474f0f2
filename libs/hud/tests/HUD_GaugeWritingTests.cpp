// Storing gauges: a written gauge file reads back the same with its pictures beside it,
// file paths from folder spellings, clone folders with their manifest, and pictures that
// would be read or written through a link or outside their folders.
#include <gtest/gtest.h>

#include <json/value.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

#include "BASE_Utf.h"
#include "GRAPHICS_Factory.h"
#include "HUD_EditableWidget.h"
#include "HUD_GaugeWriting.h"
#include "HUD_GraphicsFactory.h"
#include "HUD_GroupComponent.h"
#include "HUD_ImageComponent.h"
#include "HUD_TemplateSamples.h"
#include "HUD_TestComponents.h"
#include "TLX_NamedPipe.h"
#include "TLX_TestFolder.h"
#include "TLX_TestPaths.h"
#include "TLX_CommaLocale.h"

namespace hud_gaugewriting_tests {

namespace fs = std::filesystem;
using hud::test::ParseJson;
using hud::test::SameJson;

// A gauge of a caption and two pictures in sub-folders, the second a logo.
const char* const cGauge = R"({
  "frame": {"x": 0, "y": 0, "width": 30, "height": 12},
  "supportedTypes": ["speed"],
  "thumbnailPath": "thumb.png",
  "components": [
    {"type": "text", "textValue": "km/h", "frame": {"x": 1, "y": 2, "width": 20, "height": 5}},
    {"type": "image", "imagePath": "pics/row.png", "frame": {"x": 0, "y": 0, "width": 30, "height": 6}},
    {"type": "image", "imagePath": "logo/row.png", "isLogo": true,
     "frame": {"x": 0, "y": 6, "width": 30, "height": 6}}]})";

class HudGaugeWriting : public ::testing::Test {
 protected:
  void SetUp() override {
    hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>());
    source = folder.Path() / "source";
    for (const char* sub : {"pics", "logo"}) {
      fs::create_directories(source / sub);
      WritePicture(source / sub / "row.png");
    }
    std::ofstream(source / "gauge.cwg") << cGauge;
    WritePicture(source / "thumb.png");
  }
  void TearDown() override { hud::DestroyGraphicsFactory(); }

  static void WritePicture(const fs::path& path) {
    const std::vector<uint8_t> png = hud::test::RowPicture();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
  }
  static std::wstring Wide(const fs::path& path) { return base::string::FromUtf8(path.string()); }
  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::unique_ptr<hud::EditableWidget_t> Open(const fs::path& path, std::wstring* errors = nullptr) {
    std::wstringstream stream;
    auto gauge = hud::MakeEditableWidget(Wide(path), stream);
    if (errors != nullptr) *errors = stream.str();
    return gauge;
  }
  static std::vector<const hud::ImageComponent_t*> Images(const hud::Widget_t& gauge) {
    std::vector<const hud::ImageComponent_t*> images;
    for (const auto& child : gauge.Group().Children()) {
      if (const auto* image = dynamic_cast<const hud::ImageComponent_t*>(child.get())) images.push_back(image);
    }
    return images;
  }

  tlx::test::TempFolder_t folder;
  fs::path source;
};

TEST_F(HudGaugeWriting, AWrittenGaugeReadsBackWithItsPictures) {
  auto gauge = Open(source / "gauge.cwg");
  const fs::path target = folder.Path() / "new" / "deeper";
  ASSERT_TRUE(oly::WriteWidget(*gauge, Wide(target), L"copy.cwg"));
  const std::string text = Read(target / "copy.cwg");
  EXPECT_NE(text.find("\n\t\"components\""), std::string::npos) << text;  // one tab per level
  for (const char* picture : {"pics/row.png", "logo/row.png"}) {
    EXPECT_EQ(Read(target / picture), Read(source / picture)) << picture;
  }
  // The open gauge now uses the copies.
  for (const auto* image : Images(*gauge)) EXPECT_EQ(image->BaseFolder(), Wide(target) + L"/");

  std::wstring errors;
  auto reread = Open(target / "copy.cwg", &errors);
  EXPECT_EQ(errors, L"");
  // The thumbnail lies beside the new file and is named relative to it.
  EXPECT_EQ(reread->ThumbnailPath(), Wide(target / "thumb.png"));
  EXPECT_EQ(Read(target / "thumb.png"), Read(source / "thumb.png"));
  auto json = gauge->JsonRepresentation();
  (*json)["thumbnailPath"] = (*reread->JsonRepresentation())["thumbnailPath"];
  EXPECT_TRUE(SameJson(*reread->JsonRepresentation(), *json));
  EXPECT_EQ(reread->SupportedTypes(), gauge->SupportedTypes());
  EXPECT_EQ(reread->AuxiliaryTypes().count(hud::WidgetType_t(hud::NonDataWidgetType_t::logo)), 1u);
  // The copy draws what the source draws.
  const auto draw = [](const hud::Widget_t& widget) {
    auto bitmap = hud::GraphicsFactory().CreateBitmap(30, 12);
    if (auto render = bitmap->RenderLock()) widget.Draw(render->Renderer(), widget.Frame());
    auto pixels = bitmap->PixelLock();
    return std::vector<int>{pixels->ColorAt(5, 3).a, pixels->ColorAt(5, 9).a};
  };
  EXPECT_EQ(draw(*reread), draw(*Open(source / "gauge.cwg")));
  EXPECT_NE(draw(*reread)[1], 0);

  // Into the folder the pictures already live in: nothing to copy, and true.
  fs::remove(source / "gauge.cwg");
  auto again = Open(target / "copy.cwg");
  fs::last_write_time(target / "pics" / "row.png", fs::file_time_type());
  EXPECT_TRUE(oly::WriteWidget(*again, Wide(target) + L"/", L"copy.cwg"));
  EXPECT_EQ(fs::last_write_time(target / "pics" / "row.png"), fs::file_time_type());
  // A missing picture is passed over.
  fs::remove(target / "logo" / "row.png");
  EXPECT_TRUE(oly::WriteWidget(*again, Wide(folder.Path() / "third"), L"g.cwg"));
  EXPECT_TRUE(fs::exists(folder.Path() / "third" / "pics" / "row.png"));
  EXPECT_FALSE(fs::exists(folder.Path() / "third" / "logo"));
}

// Every gauge the programs ship, written and read back, gives the gauge that was written,
// and reads as cleanly as the shipped file did.
TEST_F(HudGaugeWriting, EveryBuiltInGaugeReadsBackAsWritten) {
  const fs::path resources = fs::path(tlx::test::SourceDir()) / "resources";
  std::vector<fs::path> files = {resources / "SpecialWidgets" / "Classic.cwg"};
  for (const auto& entry : fs::directory_iterator(resources / "Widgets")) {
    if (entry.path().extension() == ".cwg") files.push_back(entry.path());
  }
  ASSERT_GT(files.size(), 5u);
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    std::wstring errors;
    auto gauge = Open(file, &errors);
    EXPECT_EQ(errors, L"");
    const fs::path target = folder.Path() / "shipped" / file.stem();
    ASSERT_TRUE(oly::WriteWidget(*gauge, Wide(target), L"g.cwg"));
    auto reread = Open(target / "g.cwg", &errors);
    EXPECT_EQ(errors, L"");
    auto json = gauge->JsonRepresentation();
    auto again = reread->JsonRepresentation();
    json->removeMember("thumbnailPath");
    again->removeMember("thumbnailPath");
    EXPECT_TRUE(SameJson(*again, *json)) << again->toStyledString();
  }
}

// A transparency set in the designer is written with its element and read back; a gauge
// without one writes no key for it, and a value from outside 0 to 1 reads as its nearer end.
TEST_F(HudGaugeWriting, ATransparencyIsKeptWhereItWasSet) {
  auto gauge = Open(source / "gauge.cwg");
  const fs::path plain = folder.Path() / "plain";
  ASSERT_TRUE(oly::WriteWidget(*gauge, Wide(plain), L"g.cwg"));
  EXPECT_EQ(Read(plain / "g.cwg").find("transparency"), std::string::npos);

  // As the panels store it: whole percent divided in single precision.
  const double typed = static_cast<double>(57.0f / 100.0f);
  const std::vector<std::shared_ptr<hud::Component_t>> children(gauge->Group().Children().begin(),
                                                                 gauge->Group().Children().end());
  ASSERT_EQ(children.size(), 3u);
  children[0]->Transparency(0.25);
  children[1]->Transparency(typed);
  const fs::path target = folder.Path() / "set";
  ASSERT_TRUE(oly::WriteWidget(*gauge, Wide(target), L"g.cwg"));
  std::wstring errors;
  auto reread = Open(target / "g.cwg", &errors);
  EXPECT_EQ(errors, L"");
  const std::vector<std::shared_ptr<hud::Component_t>> read(reread->Group().Children().begin(),
                                                             reread->Group().Children().end());
  ASSERT_EQ(read.size(), 3u);
  EXPECT_EQ(read[0]->Transparency(), 0.25);
  EXPECT_EQ(read[1]->Transparency(), typed);
  EXPECT_EQ(read[2]->Transparency(), 0.0);
  const std::string text = Read(target / "g.cwg");
  size_t keys = 0;
  for (size_t at = text.find("\"transparency\""); at != std::string::npos;
       at = text.find("\"transparency\"", at + 1)) {
    ++keys;
  }
  EXPECT_EQ(keys, 2u) << text;

  const fs::path edited = folder.Path() / "edited.cwg";
  std::ofstream(edited) << R"({"frame": {"x": 0, "y": 0, "width": 10, "height": 10}, "components": [
      {"type": "text", "transparency": 2.5}, {"type": "text", "transparency": -1},
      {"type": "text", "transparency": "half"}, {"type": "text", "transparency": 1}]})";
  auto outside = Open(edited, &errors);
  EXPECT_EQ(errors, L"Invalid value for key 'transparency', expected a number.\n");
  std::vector<double> values;
  for (const auto& child : outside->Group().Children()) values.push_back(child->Transparency());
  EXPECT_EQ(values, (std::vector<double>{1.0, 0.0, 0.0, 1.0}));
}

TEST_F(HudGaugeWriting, FolderSpellingsGiveOneFilePath) {
  auto gauge = Open(source / "gauge.cwg");
  for (const std::wstring suffix : {L"", L"/"}) {
    fs::remove(folder.Path() / "a" / "b" / "g.cwg");
    ASSERT_TRUE(oly::WriteWidget(*gauge, Wide(folder.Path() / "a" / "b") + suffix, L"g.cwg"));
    EXPECT_TRUE(fs::exists(folder.Path() / "a" / "b" / "g.cwg"));
  }
  // A folder ending in a backslash gets no "/" added: it is that folder.
  ASSERT_TRUE(oly::WriteWidget(*gauge, Wide(folder.Path() / "c") + L"\\", L"g.cwg"));
  EXPECT_TRUE(fs::exists(folder.Path() / "c" / "g.cwg"));
  EXPECT_TRUE(fs::exists(folder.Path() / "c" / "pics" / "row.png"));
  // A file that cannot be written.
  std::ofstream(folder.Path() / "plain") << "x";
  EXPECT_FALSE(oly::WriteWidget(*gauge, Wide(folder.Path() / "plain"), L"g.cwg"));
}

TEST_F(HudGaugeWriting, PicturesAreNeverCopiedThroughLinks) {
  const fs::path outside = folder.Path() / "outside";
  fs::create_directories(outside);
  // The target's picture folder is a link to a folder outside: writing the gauge must not
  // put a file there.
  const fs::path target = folder.Path() / "target";
  fs::create_directories(target);
  fs::create_directory_symlink(outside, target / "pics");
  auto gauge = Open(source / "gauge.cwg");
  EXPECT_FALSE(oly::WriteWidget(*gauge, Wide(target), L"g.cwg"));
  EXPECT_FALSE(fs::exists(outside / "row.png"));
  EXPECT_TRUE(fs::exists(target / "logo" / "row.png"));

  // A source picture that is a link to a file outside is not read into the new folder.
  WritePicture(outside / "secret.png");
  fs::remove(source / "pics" / "row.png");
  fs::create_symlink(outside / "secret.png", source / "pics" / "row.png");
  auto linked = Open(source / "gauge.cwg");
  const fs::path second = folder.Path() / "second";
  EXPECT_FALSE(oly::WriteWidget(*linked, Wide(second), L"g.cwg"));
  EXPECT_FALSE(fs::exists(second / "pics" / "row.png"));
  EXPECT_EQ(Images(*linked).front()->BaseFolder(), Wide(source) + L"/");
}

// A picture that cannot be copied leaves the gauge saved there before as it was, rather
// than a new gauge file naming pictures that are not there.
TEST_F(HudGaugeWriting, AFailedPictureCopyKeepsThePreviousGauge) {
  // The first picture is far larger than the gauge file, so that a size limit between the
  // two stops its copy and nothing else.
  const size_t fileLimit = 64 << 10;
  {
    std::ofstream(source / "pics" / "row.png", std::ios::binary | std::ios::app) << std::string(4 * fileLimit, '\0');
  }
  const fs::path target = folder.Path() / "target";
  struct Case_t {
    const char* name;
    std::function<void()> obstruct;
    bool fullDisk;  // written by a child process that may write no file beyond fileLimit
  };
  const std::vector<Case_t> cases = {
      {"disk full", [] {}, true},
      {"picture folder is a file", [&] { std::ofstream(target / "pics") << "x"; }, false},
  };
  for (const Case_t& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(target);
    fs::create_directories(target);
    std::ofstream(target / "g.cwg") << "previous gauge";
    c.obstruct();
    auto gauge = Open(source / "gauge.cwg");
    bool written = true;
    if (c.fullDisk) {
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);  // a write beyond the limit fails with EFBIG instead
        const rlimit limit{fileLimit, fileLimit};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(2);
        ::_exit(oly::WriteWidget(*gauge, Wide(target), L"g.cwg") ? 0 : 1);
      }
      int status = 0;
      ASSERT_EQ(child, ::waitpid(child, &status, 0));
      ASSERT_TRUE(WIFEXITED(status));
      ASSERT_NE(2, WEXITSTATUS(status));
      written = WEXITSTATUS(status) == 0;
    } else {
      written = oly::WriteWidget(*gauge, Wide(target), L"g.cwg");
    }
    EXPECT_FALSE(written);
    EXPECT_EQ("previous gauge", Read(target / "g.cwg"));
  }
  // Without the obstacle the same gauge is written whole.
  fs::remove(target / "pics");
  auto gauge = Open(source / "gauge.cwg");
  ASSERT_TRUE(oly::WriteWidget(*gauge, Wide(target), L"g.cwg"));
  EXPECT_EQ(Read(target / "pics" / "row.png"), Read(source / "pics" / "row.png"));
  EXPECT_NE("previous gauge", Read(target / "g.cwg"));
}

TEST_F(HudGaugeWriting, ClonesLiveInManagedFoldersOfTheirOwn) {
  const fs::path destination = folder.Path() / "clones";
  const std::wregex uuid(L"[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}");
  const struct {
    std::wstring name;
    std::wstring folderStart;
    std::wstring file;
  } cases[] = {{L"Speed", L"Speed-", L"Speed.cwg"},
               {L"Speed.cwg", L"Speed.cwg-", L"Speed.cwg"},
               {L"a:b", L"a:b-", L"a_b.cwg"},
               {L"x/../y", L"x_.._y-", L"x_.._y.cwg"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(base::string::ToUtf8(c.name));
    const std::wstring path = oly::CloneGauge(Wide(source / "gauge.cwg"), Wide(destination), c.name);
    ASSERT_TRUE(fs::exists(base::string::ToUtf8(path)));
    const fs::path file(base::string::ToUtf8(path));
    EXPECT_EQ(base::string::FromUtf8(file.filename().string()), c.file);
    EXPECT_EQ(file.parent_path().parent_path(), destination);  // one folder deep, whatever the name
    const std::wstring folderName = base::string::FromUtf8(file.parent_path().filename().string());
    EXPECT_EQ(folderName.substr(0, c.folderStart.size()), c.folderStart);
    EXPECT_TRUE(std::regex_match(folderName.substr(c.folderStart.size()), uuid));
    EXPECT_EQ(base::string::FromUtf8(Read(file.parent_path() / ".manifest")), folderName);
    EXPECT_TRUE(oly::IsGaugeFolderTalvexManaged(path));
    EXPECT_TRUE(fs::exists(file.parent_path() / "pics" / "row.png"));
  }

  // The manifest must hold exactly the folder's name.
  const fs::path plain = folder.Path() / "Plain-1";
  fs::create_directories(plain);
  const std::wstring inPlain = Wide(plain / "g.cwg");
  EXPECT_FALSE(oly::IsGaugeFolderTalvexManaged(inPlain));
  for (const auto& [content, managed] : {std::pair<std::string, bool>{"Plain-1", true}, {"Plain-1\n", false},
                                         {"", false}, {"Other", false}}) {
    std::ofstream(plain / ".manifest", std::ios::binary | std::ios::trunc) << content;
    EXPECT_EQ(oly::IsGaugeFolderTalvexManaged(inPlain), managed) << content;
  }
  // A named pipe no one writes to as the manifest is no manifest, told at once.
  fs::remove(plain / ".manifest");
  ASSERT_TRUE(tlx::test::MakeNamedPipe((plain / ".manifest").string()));
  tlx::test::WithinTimeOnPipe((plain / ".manifest").string(),
                              [&] { EXPECT_FALSE(oly::IsGaugeFolderTalvexManaged(inPlain)); });
}

TEST(HudGaugeFolders, ApplicationFoldersAndNames) {
  const std::wstring& widgets = oly::AppSupportWidgetPath(oly::DialwrightShortApplicationName());
  EXPECT_EQ(&widgets, &oly::AppSupportWidgetPath(L"Dialwright"));
  const std::wstring tail = L"/Talvex/Dialwright/Telemetry/Widgets/";
  ASSERT_GE(widgets.size(), tail.size());
  EXPECT_EQ(widgets.substr(widgets.size() - tail.size()), tail);
  const std::wstring& templates = oly::AppSupportTemplatePath(L"Dialwright");
  EXPECT_EQ(templates.substr(0, templates.size() - 10), widgets.substr(0, widgets.size() - 8));
  EXPECT_NE(oly::AppSupportWidgetPath(L"Clipwright"), widgets);
  EXPECT_EQ(oly::DialwrightLongApplicationName(), L"Talvex Dialwright");
}

// A gauge file written and read under a locale with a decimal comma is the one written and
// read under the C locale. The locale is the C library's, as the programs run: the JSON
// library reads numbers through the C++ global locale, which the programs leave classic.
TEST_F(HudGaugeWriting, AGaugeUnderACommaLocaleIsTheSame) {
  std::ofstream(source / "decimal.cwg") << R"({"frame": {"x": 0.5, "y": 1.25, "width": 30.75, "height": 12},
    "supportedTypes": ["speed"], "components": [{"type": "text", "textValue": "km/h",
    "frame": {"x": 1.5, "y": 2, "width": 20.125, "height": 5}}]})";
  auto gauge = Open(source / "decimal.cwg");
  ASSERT_TRUE(gauge);
  ASSERT_TRUE(oly::WriteWidget(*gauge, Wide(folder.Path() / "c"), L"g.cwg"));
  const std::string plain = Read(folder.Path() / "c" / "g.cwg");
  ASSERT_NE(plain.find("30.75"), std::string::npos) << plain;
  const tlx::test::CommaLocale_t comma(tlx::test::CommaLocale_t::Scope_t::cLibrary);
  if (!comma.Available()) GTEST_SKIP() << comma.Why();
  auto again = Open(source / "decimal.cwg");
  ASSERT_TRUE(again);
  ASSERT_TRUE(oly::WriteWidget(*again, Wide(folder.Path() / "comma"), L"g.cwg"));
  EXPECT_EQ(Read(folder.Path() / "comma" / "g.cwg"), plain);
  std::wstring errors;
  auto reread = Open(folder.Path() / "c" / "g.cwg", &errors);
  EXPECT_EQ(errors, L"");
  EXPECT_TRUE(SameJson(*reread->JsonRepresentation(), *again->JsonRepresentation()));
}

}  // namespace hud_gaugewriting_tests
