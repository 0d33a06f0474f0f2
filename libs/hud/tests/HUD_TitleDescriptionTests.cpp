// Title descriptions: their defaults, the JSON round trip, and damaged JSON read without
// throwing, each problem as a line.
#include <gtest/gtest.h>

#include <json/value.h>
#include <json/writer.h>

#include <sstream>

#include "HUD_TestComponents.h"
#include "HUD_TitleDescription.h"
#include "HUD_TitleSamples.h"

namespace hud_titledescription_tests {

using base::graphics::Color_t;
using base::graphics::HorizontalAlignment_t;
using hud::TitleDescription_t;
using hud::test::ParseJson;

// Compares field by field, so a failure names the field that differs. The times and sizes are
// compared exactly, which works because the samples use numbers such as 36.5 and 10.25 that binary
// floating point holds without rounding.
void ExpectSame(const TitleDescription_t& x, const TitleDescription_t& y) {
  EXPECT_EQ(x.text, y.text);
  EXPECT_EQ(x.fontFamily, y.fontFamily);
  EXPECT_EQ(x.fontSize, y.fontSize);
  EXPECT_EQ(x.fontColor.ARGB(), y.fontColor.ARGB());
  EXPECT_EQ(x.horizontalAlignment, y.horizontalAlignment);
  EXPECT_EQ(x.displayTime.start, y.displayTime.start);
  EXPECT_EQ(x.displayTime.duration, y.displayTime.duration);
  EXPECT_EQ(x.displayTime.fade, y.displayTime.fade);
}

// Returns the description even when the input was damaged, so a test can check both the lines and
// what was kept. The previous content of errors is replaced.
TitleDescription_t Read(const Json::Value& json, std::wstring& errors) {
  std::wstringstream stream;
  TitleDescription_t description(json, stream);
  errors = stream.str();
  return description;
}

TEST(HudTitleDescription, EmptyObjectGivesTheDefaultsSilently) {
  std::wstring errors;
  // An object without keys, not a null value: absent keys are silent, whereas input that is no
  // object is reported, as the damaged cases show.
  const TitleDescription_t read = Read(Json::Value(Json::objectValue), errors);
  EXPECT_EQ(errors, L"");
  ExpectSame(read, TitleDescription_t());
  // Comparing with a default-constructed description would not notice if both changed together, so
  // the values themselves are pinned here.
  EXPECT_EQ(read.text, L"");
  EXPECT_EQ(read.fontSize, 0.0);
  EXPECT_EQ(read.fontColor.ARGB(), Color_t(0, 0, 0, 255).ARGB());
  EXPECT_EQ(read.horizontalAlignment, HorizontalAlignment_t::center);
  EXPECT_EQ(read.displayTime.start + read.displayTime.duration + read.displayTime.fade, 0.0);
}

// Runs through every shared sample, so a sample added to the list is covered without a change
// here.
TEST(HudTitleDescription, WrittenAndReadAgainGivesTheSameValues) {
  for (const TitleDescription_t& sample : hud::test::SampleTitleDescriptions()) {
    // Through text as well, as the titles file stores it.
    const std::string text = Json::StyledWriter().write(sample.JsonRepresentation());
    std::wstring errors;
    const TitleDescription_t read = Read(ParseJson(text), errors);
    // The written text is added to a failure message, since the loop does not otherwise tell which
    // sample went wrong.
    EXPECT_EQ(errors, L"") << text;
    ExpectSame(read, sample);
  }
}

TEST(HudTitleDescription, JsonFormHasTheKeysAndWords) {
  // The second sample is used because it is left-aligned, has a partly transparent colour and
  // contains a letter outside ASCII.
  const TitleDescription_t sample = hud::test::SampleTitleDescriptions()[1];
  const Json::Value json = sample.JsonRepresentation();
  // The JSON library returns the names in sorted order, so the list is alphabetical and does not
  // reflect the order of writing. An additional key would fail here too.
  EXPECT_EQ(json.getMemberNames(), (std::vector<std::string>{"displayTime", "fontColor", "fontFamily", "fontSize",
                                                             "horizontalAlignment", "text"}));
  EXPECT_EQ(json["horizontalAlignment"].asString(), "left");
  // The text is held as a wide string and stored as UTF-8, where the accented letter takes two
  // bytes. The space after it also ends the hex escape in this literal.
  EXPECT_EQ(json["text"].asString(), "Col du Galibier \xc3\xa0 2642 m");
  EXPECT_EQ(json["fontColor"]["r"].asInt(), 230);
  EXPECT_EQ(json["fontColor"]["a"].asInt(), 200);
  EXPECT_EQ(json["displayTime"]["startTime"].asDouble(), 10.25);
  EXPECT_EQ(json["displayTime"]["duration"].asDouble(), 2.75);
  EXPECT_EQ(json["displayTime"]["fadeDuration"].asDouble(), 0.0);
}

TEST(HudTitleDescription, DamagedValuesKeepTheirDefaultsWithOneLineEach) {
  // The shared tail starts with the closing quote of the key, so the pieces below open a quote
  // that this string closes.
  const std::wstring notAnObject = L"', expected an object with keys and values.\n";
  struct Case_t {
    const char* json;
    std::wstring errors;
  };
  // The lines come in reading order, and an unknown colour key is reported before the bad channel.
  // A colour channel of 300 is refused like a wrong type. If displayTime is no object, its three
  // keys are reported one by one; if the whole input is an array, displayTime is reported once,
  // along with the five other keys.
  const Case_t cases[] = {
      {R"({"text": 5, "fontSize": "big", "horizontalAlignment": "middle"})",
       L"Invalid value for key 'text', expected a string.\n"
       L"Invalid value for key 'fontSize', expected a number.\n"
       L"Invalid horizontal text alignment option 'middle'\n"},
      {R"({"fontColor": {"r": 300, "q": 1}})", L"Unknown color key: 'q'\n"
                                                L"Invalid value for key 'r', expected a number.\n"},
      {R"({"displayTime": {"startTime": "soon", "duration": 3}})",
       L"Invalid value for key 'startTime', expected a number.\n"},
      {R"({"displayTime": 7})", L"Invalid value for key 'startTime" + notAnObject +
                                    L"Invalid value for key 'duration" + notAnObject +
                                    L"Invalid value for key 'fadeDuration" + notAnObject},
      {R"([1, 2])", L"Invalid value for key 'text" + notAnObject + L"Invalid value for key 'fontFamily" +
                        notAnObject + L"Invalid value for key 'fontSize" + notAnObject +
                        L"Invalid value for key 'fontColor" + notAnObject +
                        L"Invalid value for key 'horizontalAlignment" + notAnObject +
                        L"Invalid value for key 'displayTime" + notAnObject},
  };
  for (const Case_t& c : cases) {
    std::wstring errors;
    const TitleDescription_t read = Read(ParseJson(c.json), errors);
    EXPECT_EQ(errors, c.errors) << c.json;
    EXPECT_EQ(read.text, L"");
    EXPECT_EQ(read.fontSize, 0.0);
    EXPECT_EQ(read.horizontalAlignment, HorizontalAlignment_t::center);
    // Start and fade are at their defaults in every row. The duration is left out because one row
    // gives a valid 3, which is kept.
    EXPECT_EQ(read.displayTime.start, 0.0);
    EXPECT_EQ(read.displayTime.fade, 0.0);
  }
  // The good parts of a partly damaged title are kept.
  std::wstring errors;
  const TitleDescription_t read = Read(ParseJson(R"({"displayTime": {"startTime": "soon", "duration": 3}})"), errors);
  // The bad startTime beside it does not discard the valid duration.
  EXPECT_EQ(read.displayTime.duration, 3.0);
}

}  // namespace hud_titledescription_tests
