// Opening files as gauges or templates, bringing images into a gauge's folder, and the
// titles of a gauge's value kinds.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>

#include "BASE_String.h"
#include "DW_AppUtilities.h"
#include "DW_TestSupport.h"
#include "HUD_EditableWidget.h"
#include "HUD_GroupComponent.h"
#include "HUD_ValueData.h"
#include "HUD_WidgetDock.h"
#include "TLX_TestFolder.h"

namespace dw_app_utilities_test {

// The bare resource text with no argument filled in, used to show that a real message differs from
// it.
std::string Text(const char* key) { return base::string::Resource("crl", key, __FILE__, __LINE__); }

enum class Kind_t { none, gauge, dock };

// A null view counts as none, because both casts of a null pointer give null.
Kind_t KindOf(const hud::View_t* view) {
  if (dynamic_cast<const hud::EditableWidget_t*>(view)) return Kind_t::gauge;
  if (dynamic_cast<const hud::WidgetDock_t*>(view)) return Kind_t::dock;
  return Kind_t::none;
}

// A gauge with components is expected whatever the extension, even ".cwt". Content that yields no
// components is accepted by extension only, in upper case too: template text in "c.CWG" therefore
// comes back as a gauge with 0 components, while the same text in "e.json" is a template with 1.
// Empty content under any other extension gives nothing.
TEST(OlyViewFromFile, ContentDecidesTheKindAndTheExtensionOnlyForEmptyContent) {
  tlx::test::TempFolder_t folder;
  struct Case_t {
    const char* name;
    const char* content;
    Kind_t kind;
    size_t components;
  } const cases[] = {
      {"a.cwg", dw_test::cGaugeWithText, Kind_t::gauge, 1},
      {"a.cwt", dw_test::cGaugeWithText, Kind_t::gauge, 1},
      {"a.json", dw_test::cGaugeWithText, Kind_t::gauge, 1},
      {"b.cwg", dw_test::cEmptyGauge, Kind_t::gauge, 0},
      {"c.CWG", dw_test::cTemplateWithGauge, Kind_t::gauge, 0},
      {"d.cwt", dw_test::cEmptyGauge, Kind_t::dock, 0},
      {"e.cwt", dw_test::cTemplateWithGauge, Kind_t::dock, 1},
      {"e.json", dw_test::cTemplateWithGauge, Kind_t::dock, 1},
      {"f.json", dw_test::cEmptyGauge, Kind_t::none, 0},
      {"g.txt", "{}", Kind_t::none, 0},
  };
  for (const auto& c : cases) {
    // Names the row in a failure message, since all rows share the same checks.
    SCOPED_TRACE(c.name);
    const std::string path = dw_test::WriteFile((folder.Path() / c.name).string(), c.content);
    std::string error;
    const auto view = app::OlyViewFromFile(path, error);
    EXPECT_EQ(KindOf(view.get()), c.kind);
    // The count means group children for a gauge and widgets for a template; rows of kind none
    // check neither.
    if (auto* gauge = dynamic_cast<hud::EditableWidget_t*>(view.get())) {
      EXPECT_EQ(gauge->Group().Children().size(), c.components);
    }
    if (auto* dock = dynamic_cast<hud::WidgetDock_t*>(view.get())) { EXPECT_EQ(dock->Widgets().size(), c.components); }
    // Rows without components may come with messages, so an empty error is required only where
    // something was really read.
    if (c.kind != Kind_t::none && c.components > 0) {
      EXPECT_EQ(error, "");
    }
  }
}

TEST(OlyViewFromFile, EngineMessagesBecomeOneTextWithoutTheLastLineBreak) {
  tlx::test::TempFolder_t folder;
  // The umlaut also takes the path through the conversions between narrow and wide text.
  const std::string missing = (folder.Path() / "Müll.cwg").string();
  std::string error;
  const auto view = app::OlyViewFromFile(missing, error);
  EXPECT_EQ(KindOf(view.get()), Kind_t::gauge);  // an empty gauge under its extension
  std::wostringstream messages;
  // The widget is discarded: the call is made for its messages, so the test compares with the
  // engine's own wording rather than a copy of it.
  hud::MakeEditableWidget(base::string::WStringWithNSString(missing), messages);
  std::string expected = base::string::StringWithWString(messages.str());
  // Fatal checks, because back() and pop_back() below need a text that is not empty.
  ASSERT_FALSE(expected.empty());
  ASSERT_EQ(expected.back(), '\n');
  expected.pop_back();
  EXPECT_NE(expected.find("File not found: "), std::string::npos);
  EXPECT_EQ(error, base::string::Resource("crl", "there_were_errors_in_the_json_file", __FILE__, __LINE__, expected));
  // Shows that the engine's messages were really inserted into the resource text.
  EXPECT_NE(error, Text("there_were_errors_in_the_json_file"));

  // A broken file of another extension: nothing, and the template attempt's messages.
  const std::string broken = dw_test::WriteFile((folder.Path() / "broken.json").string(), "{ not json");
  std::string brokenError;
  EXPECT_EQ(app::OlyViewFromFile(broken, brokenError), nullptr);
  EXPECT_NE(brokenError, "");
  EXPECT_EQ(brokenError.back() == '\n', false);

  // Without a path the error text must stay as the caller left it, not be cleared.
  std::string untouched = "before";
  EXPECT_EQ(app::OlyViewFromFile(std::nullopt, untouched), nullptr);
  EXPECT_EQ(untouched, "before");
}

// ---- Images ----

struct ImageFolders_t {
  // Must stay the first member: the two paths below are initialised from it, and members are
  // initialised in order of declaration.
  tlx::test::TempFolder_t root;
  std::string gauge = (root.Path() / "Gäuge").string();
  std::string outside = (root.Path() / "picked").string();
  ImageFolders_t() {
    // The "images" folder is not made here, so the first copy has to work without it.
    std::filesystem::create_directories(gauge);
    std::filesystem::create_directories(outside);
  }
};

TEST(CopyImage, CopiesIntoImagesUnderAFreeNameAndLeavesImagesAlreadyThere) {
  ImageFolders_t f;
  const std::string png = dw_test::WriteFile(f.outside + "/dial face.png", "PNG-1");
  std::string error;
  EXPECT_EQ(AppUtilities::copyImageFromUrl(png, f.gauge, &error), std::optional<std::string>("images/dial face.png"));
  EXPECT_TRUE(std::filesystem::is_regular_file(f.gauge + "/images/dial face.png"));
  // The same source again, this time with a slash at the end of the gauge folder: the name must
  // gain " 2" and the answer must still be relative without a doubled slash.
  EXPECT_EQ(AppUtilities::copyImageFromUrl(png, f.gauge + "/", &error),
            std::optional<std::string>("images/dial face 2.png"));
  EXPECT_TRUE(std::filesystem::is_regular_file(f.gauge + "/images/dial face 2.png"));
  // Chosen from the gauge's own images: not copied again.
  EXPECT_EQ(AppUtilities::copyImageFromUrl(f.gauge + "/images/dial face.png", f.gauge, &error),
            std::optional<std::string>("images/dial face.png"));
  // A further copy would have taken the next free number, so its absence shows that nothing was
  // copied.
  EXPECT_FALSE(std::filesystem::exists(f.gauge + "/images/dial face 3.png"));
}

TEST(CopyImage, AFileNamedImagesSendsTheImageBesideTheGauge) {
  ImageFolders_t f;
  // With a plain file in its place the "images" folder cannot be created, so the image goes
  // directly into the gauge's folder and the answer has no folder part.
  dw_test::WriteFile(f.gauge + "/images", "not a folder");
  const std::string png = dw_test::WriteFile(f.outside + "/x.png", "PNG");
  std::string error;
  EXPECT_EQ(AppUtilities::copyImageFromUrl(png, f.gauge, &error), std::optional<std::string>("x.png"));
  EXPECT_TRUE(std::filesystem::is_regular_file(f.gauge + "/x.png"));
}

TEST(CopyImage, AFailedCopyAnswersNothingWithTheErrorAndLeavesNothingBehind) {
  ImageFolders_t f;
  std::string error;
  EXPECT_EQ(AppUtilities::copyImageFromUrl(f.outside + "/missing.png", f.gauge, &error), std::nullopt);
  EXPECT_NE(error, "");
  // No partial file may remain under the target name, or a later copy would find that name taken.
  EXPECT_FALSE(std::filesystem::exists(f.gauge + "/images/missing.png"));
  // A folder as the source cannot be copied as a file either.
  error.clear();
  // The error was cleared above so that the text checked next can only come from this second
  // failure.
  std::filesystem::create_directories(f.outside + "/folder.png");
  EXPECT_EQ(AppUtilities::copyImageFromUrl(f.outside + "/folder.png", f.gauge, &error), std::nullopt);
  EXPECT_NE(error, "");
  EXPECT_FALSE(std::filesystem::exists(f.gauge + "/images/folder.png"));
}

// ---- Titles ----

TEST(SupportedValueTypeTitles, ListValueKindsOtherThanGenericInTheSetsOrder) {
  // The rows cover three cases: a text component with "speed" gives that title, "generic" gives
  // none, and "speed" with only a track line gives none either, so the titles depend on the
  // components as well as on the listed types.
  tlx::test::TempFolder_t folder;
  const std::string text = R"([{"type": "text", "frame": {"x": 0, "y": 0, "width": 5, "height": 5}, "textValue": "a"}])";
  const std::string track = R"([{"type": "trackLine", "frame": {"x": 0, "y": 0, "width": 5, "height": 5}}])";
  struct Case_t {
    const char* types;
    std::string components;
    std::vector<std::wstring> titles;
  } const cases[] = {
      {R"(["speed"])", text, {hud::ValueData_t::TitleStringForType(hud::ValueDataType_t::speed)}},
      {R"(["generic"])", "[]", {}},
      {R"(["speed"])", track, {}},
  };
  for (const auto& c : cases) {
    // Types alone would not tell the rows apart, since "speed" occurs twice; the components are
    // added to the trace.
    SCOPED_TRACE(std::string(c.types) + c.components);
    // Every row overwrites the same file, so each widget must be read before the next row is
    // written.
    const std::string path = dw_test::WriteFile(
        (folder.Path() / "t.cwg").string(),
        std::string(R"({"frame": {"x": 0, "y": 0, "width": 10, "height": 10}, "supportedTypes": )") + c.types +
            R"(, "components": )" + c.components + "}");
    const auto widget = hud::MakeEditableWidget(base::string::WStringWithNSString(path));
    EXPECT_EQ(AppUtilities::supportedValueTypeTitles(*widget), c.titles);
  }
}

}  // namespace dw_app_utilities_test
