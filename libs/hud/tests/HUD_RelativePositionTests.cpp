// Relative positions in their JSON form.
#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/value.h>

#include <sstream>

#include "HUD_RelativePosition.h"

namespace hud_relativeposition_tests {

using hud::RelativePosition_t;

// Unreadable text only marks the test as failed: the EXPECT lets the function go on and return
// whatever value was read.
Json::Value Parse(const std::string& text) {
  Json::CharReaderBuilder builder;
  Json::Value value;
  std::string messages;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &value, &messages)) << messages;
  return value;
}

const std::wstring cOffsetLine = L"Invalid value for key 'offset', expected an object with keys and values.\n";
const std::wstring cEdgeLine = L"Invalid value for key 'fromEdge', expected an object with keys and values.\n";

TEST(HudRelativePosition, ReadsOffsetsAndReferencesOfBothAxes) {
  // The offsets 7 and 9 come back wherever a member is missing or unusable. The edges do not: the
  // cases expect 1 + 2 then, not the right and bottom edges set here.
  const RelativePosition_t dflt{7, 9, RelativePosition_t::eRight | RelativePosition_t::eBottom};
  struct Case_t {
    const char* position;  // the member under "p"; nullptr: none
    RelativePosition_t expected;
    std::wstring lines;
  };
  // Per axis the words map to bits: "min" is 1 for x and 2 for y, "mid" 4 and 8, "max" 16 and 32,
  // so x "max" with y "mid" gives 16 + 8. An unknown word such as "MAX" counts as "min" without an
  // error line, and so does a null axis, while a missing axis or an array gives both lines.
  const Case_t cases[] = {
      {R"({"x": {"offset": 10, "fromEdge": "max"}, "y": {"offset": -5, "fromEdge": "mid"}})", {10, -5, 16 + 8}, L""},
      {R"({"x": {"offset": 1.5, "fromEdge": "mid"}, "y": {"offset": 2, "fromEdge": "max"}})", {1.5, 2, 4 + 32}, L""},
      {R"({"x": {"offset": 3, "fromEdge": "min"}})", {3, 9, 1 + 2}, cOffsetLine + cEdgeLine},
      {nullptr, {7, 9, 1 + 2}, cOffsetLine + cEdgeLine + cOffsetLine + cEdgeLine},
      {"5", {7, 9, 1 + 2}, cOffsetLine + cEdgeLine + cOffsetLine + cEdgeLine},
      {R"({"x": {"offset": 3, "fromEdge": "MAX"}, "y": {"fromEdge": "bottom"}})", {3, 9, 1 + 2}, L""},
      {R"({"x": null, "y": {"offset": "far", "fromEdge": 4}})", {7, 9, 1 + 2},
       L"Invalid value for key 'offset', expected a number.\nInvalid value for key 'fromEdge', expected a string.\n"},
      {R"({"x": [1], "y": {"offset": 4, "fromEdge": "max", "extra": 1}})", {7, 4, 1 + 32}, cOffsetLine + cEdgeLine},
  };
  for (const auto& c : cases) {
    const Json::Value holder = c.position ? Parse(std::string("{\"p\": ") + c.position + "}") : Parse("{}");
    std::wstringstream errors;
    const RelativePosition_t read = hud::RelativePositionValue("p", holder, dflt, errors);
    EXPECT_EQ(read.xOffset, c.expected.xOffset) << c.position;
    EXPECT_EQ(read.yOffset, c.expected.yOffset) << c.position;
    EXPECT_EQ(read.edges, c.expected.edges) << c.position;
    EXPECT_EQ(errors.str(), c.lines) << c.position;
  }
  std::wstringstream errors;
  // A holder that is itself an array is read like one without the member: edges 1 + 2 and the four
  // lines, x before y.
  EXPECT_EQ(hud::RelativePositionValue("p", Parse("[1]"), dflt, errors).edges, 3u);
  EXPECT_EQ(errors.str(), cOffsetLine + cEdgeLine + cOffsetLine + cEdgeLine);
}

TEST(HudRelativePosition, WritesTheFormItReads) {
  const RelativePosition_t position{10, -5, 16 + 8};
  const Json::Value written = hud::ValueFromRelativePosition(position);
  // JsonCpp values of different number types are unequal, so the expected text needs 10.0; a plain
  // 10 would parse as an integer and fail the comparison.
  EXPECT_EQ(written, Parse(R"({"x": {"offset": 10.0, "fromEdge": "max"}, "y": {"offset": -5.0, "fromEdge": "mid"}})"));
  EXPECT_EQ(written["x"]["offset"].type(), Json::realValue);
  Json::Value holder(Json::objectValue);
  holder["p"] = written;
  std::wstringstream errors;
  EXPECT_EQ(hud::RelativePositionValue("p", holder, {}, errors), position);
  EXPECT_EQ(errors.str(), L"");

  // Both horizontal flags: "min" wins. No horizontal flag: an empty word, read back as "min".
  EXPECT_EQ(hud::ValueFromRelativePosition({0, 0, 1 + 16 + 2})["x"]["fromEdge"].asString(), "min");
  const Json::Value bare = hud::ValueFromRelativePosition({0.25, 0.5, 32});
  EXPECT_EQ(bare["x"]["fromEdge"].asString(), "");
  EXPECT_EQ(bare["y"]["fromEdge"].asString(), "max");
  holder["p"] = bare;
  // The stream is still the one of the first read, so its being empty below covers both reads.
  EXPECT_EQ(hud::RelativePositionValue("p", holder, {}, errors), (RelativePosition_t{0.25, 0.5, 1 + 32}));
  EXPECT_EQ(errors.str(), L"");
  EXPECT_EQ(hud::SupportedRelativePositionKeys(), (std::set<std::string>{"fromEdge", "offset", "x", "y"}));
}

}  // namespace hud_relativeposition_tests
