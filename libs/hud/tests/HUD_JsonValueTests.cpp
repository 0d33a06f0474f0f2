// The gauge JSON value readers and writers, the file reader and the leaf keys.
#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/value.h>
#include <json/writer.h>

#include <sstream>

#include "HUD_GaugeJsonSamples.h"
#include "HUD_JsonValue.h"
#include "TLX_NamedPipe.h"
#include "TLX_TestFolder.h"

namespace hud_jsonvalue_tests {

using base::graphics::Color_t;
using base::graphics::HorizontalAlignment_t;
using base::graphics::Point_t;
using base::graphics::Rect_t;
using base::graphics::VerticalAlignment_t;

// A parse error marks the test as failed but still returns a value: the fatal ASSERT macros cannot
// be used in a function that returns one.
Json::Value Parse(const std::string& text) {
  Json::CharReaderBuilder builder;
  Json::Value value;
  std::string messages;
  // The builder hands over a raw pointer that the caller has to delete.
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &value, &messages)) << messages;
  return value;
}

// {"k": <member>}, or {} when there is no member.
Json::Value Holder(const char* member) {
  // Keeps a missing key apart from the member "null", because readers answer them differently:
  // DoubleValue gives its default for the first and 0 for the second.
  return member == nullptr ? Json::Value(Json::objectValue) : Parse(std::string("{\"k\": ") + member + "}");
}

// Each text includes its line end, so the expected output of several calls is made by joining
// them.
const std::wstring cNumberLine = L"Invalid value for key 'k', expected a number.\n";
const std::wstring cStringLine = L"Invalid value for key 'k', expected a string.\n";
const std::wstring cObjectLine = L"Invalid value for key 'k', expected an object with keys and values.\n";

// The expected value is a double for all three tables; it holds every 8-bit and 32-bit integer
// exactly.
struct NumberCase_t {
  const char* member;  // nullptr: no member
  double expected;
  bool refused;
};

// Two outcomes give the default: a missing key, silently, and a refused kind, with one line. Null
// and the two truth values are converted, while text is refused even when it spells a number.
TEST(HudJsonValue, NumberReadersConvertOrRefuseEachKindOfMember) {
  // The default 77 is no result of a conversion here, so a fallback cannot be mistaken for one.
  // The last number is the largest unsigned 64-bit integer; as a double it rounds up to 2^64, both
  // in the reader and in the literal.
  const NumberCase_t doubles[] = {
      {"\"3\"", 77, true},  {nullptr, 77, false}, {"null", 0, false},  {"-2", -2, false}, {"2.5", 2.5, false},
      {"true", 1, false},   {"false", 0, false},  {"[]", 77, true},    {"{}", 77, true},
      {"18446744073709551615", 18446744073709551615.0, false},
  };
  for (const auto& c : doubles) {
    std::wstringstream errors;
    EXPECT_EQ(hud::DoubleValue("k", Holder(c.member), 77, errors), c.expected) << c.member;
    EXPECT_EQ(hud::GfxFloatValue("k", Holder(c.member), 77, errors), c.expected) << c.member;
    // Both readers write to the same stream, so a refused member leaves the line twice.
    EXPECT_EQ(errors.str(), c.refused ? cNumberLine + cNumberLine : L"") << c.member;
  }
  // Fractions are cut, so 12.9 gives 12 and 255.9 still fits as 255. Out of range means refused,
  // not wrapped: 256 does not become 0, and -0.5 is refused although cutting it would give 0.
  const NumberCase_t bytes[] = {
      {"255", 255, false}, {"256", 77, true},  {"12.9", 12, false}, {"true", 1, false},  {"-1", 77, true},
      {"255.9", 255, false}, {"-0.5", 77, true}, {"null", 0, false},  {"\"5\"", 77, true}, {"[1]", 77, true},
  };
  for (const auto& c : bytes) {
    std::wstringstream errors;
    EXPECT_EQ(hud::UInt8Value("k", Holder(c.member), 77, errors), c.expected) << c.member;
    EXPECT_EQ(errors.str(), c.refused ? cNumberLine : L"") << c.member;
  }
  // The upper end is stricter than for bytes: 4294967295.5 is refused, while 3000000000.7 is cut
  // as usual. The huge values show that a number far outside the range gives the default and a
  // line as well.
  const NumberCase_t words[] = {
      {"4294967295", 4294967295.0, false}, {"4294967296", 77, true}, {"4294967295.5", 77, true},
      {"1e20", 77, true},                  {"1e308", 77, true},      {"-9223372036854775808", 77, true},
      {"3000000000.7", 3000000000.0, false}, {"256", 256, false},
  };
  for (const auto& c : words) {
    std::wstringstream errors;
    EXPECT_EQ(hud::UInt32Value("k", Holder(c.member), 77, errors), c.expected) << c.member;
    EXPECT_EQ(errors.str(), c.refused ? cNumberLine : L"") << c.member;
  }
}

// No kind of member is refused here. Numbers are true unless zero, and texts, arrays and objects
// are true unless empty. So the text "false" is true, and so is [0], which has one element.
TEST(HudJsonValue, SwitchReaderTakesTheTruthOfAnyValue) {
  const std::pair<const char*, bool> cases[] = {
      {"\"false\"", true}, {"\"\"", false}, {"0", false},   {"-3", true},  {"0.0", false}, {"0.5", true},
      {"[]", false},       {"[0]", true},   {"{}", false},  {"{\"a\": 0}", true}, {"null", false},
      {"false", false},    {"true", true},
  };
  for (const auto& [member, expected] : cases) {
    std::wstringstream errors;
    // The default is the opposite of the expected answer, so a reader that fell back to it would
    // fail the test.
    EXPECT_EQ(hud::BoolValue("k", Holder(member), !expected, errors), expected) << member;
    EXPECT_EQ(errors.str(), L"") << member;
  }
  std::wstringstream errors;
  EXPECT_TRUE(hud::BoolValue("k", Holder(nullptr), true, errors));
  EXPECT_EQ(errors.str(), L"");
}

// Null gives an empty text, not the default, and truth values give their word. Numbers are
// refused, although they could be printed.
TEST(HudJsonValue, TextReaderDecodesUtf8AndRefusesTheRest) {
  // The doubled backslashes leave the escapes to the JSON parser. The last row ends in a surrogate
  // pair, which has to come out as the single character U+1F600.
  const std::tuple<const char*, std::wstring, bool> cases[] = {
      {"5", L"dflt", true},       {"null", L"", false},   {"true", L"true", false}, {"false", L"false", false},
      {"[\"a\"]", L"dflt", true}, {"{}", L"dflt", true},  {"2.5", L"dflt", true},
      {"\"Speed \\u00e9\\u6f22 \\ud83d\\ude00\"", L"Speed \u00e9\u6f22 \U0001F600", false},
  };
  for (const auto& [member, expected, refused] : cases) {
    std::wstringstream errors;
    EXPECT_EQ(hud::WStringValue("k", Holder(member), L"dflt", errors), expected) << member;
    EXPECT_EQ(errors.str(), refused ? cStringLine : L"") << member;
  }
  Json::Value holder(Json::objectValue);
  // Set directly, without the parser. The bytes ff and fe never occur in UTF-8, and one bad byte
  // is enough to give up the whole text for the default.
  holder["k"] = "bad \xff\xfe bytes";
  std::wstringstream errors;
  EXPECT_EQ(hud::WStringValue("k", holder, L"dflt", errors), L"dflt");
  EXPECT_EQ(errors.str(), cStringLine);
}

TEST(HudJsonValue, HolderThatIsNoObjectGivesTheDefaultWithALineAndNullActsAsEmpty) {
  for (const char* text : {"[1, 2]", "5", "\"text\"", "true"}) {
    const Json::Value holder = Parse(text);
    std::wstringstream errors;
    EXPECT_EQ(hud::DoubleValue("k", holder, 4, errors), 4);
    EXPECT_EQ(hud::WStringValue("k", holder, L"d", errors), L"d");
    EXPECT_EQ(hud::BoolValue("k", holder, true, errors), true);
    EXPECT_EQ(hud::GfxRectValue("k", holder, Rect_t(1, 2, 3, 4), errors).height, 4);
    // One line per call, all naming 'k': the rectangle reader stops at the holder and does not go
    // on to complain about its four fields.
    EXPECT_EQ(errors.str(), cObjectLine + cObjectLine + cObjectLine + cObjectLine) << text;
  }
  std::wstringstream errors;
  // A default-constructed Json::Value is null. It is taken as an object without keys, so the
  // default comes back without a line.
  EXPECT_EQ(hud::UInt32Value("k", Json::Value(), 9, errors), 9u);
  EXPECT_EQ(hud::GfxColorValue("k", Json::Value(), Color_t(1, 2, 3, 4), errors).a, 4);
  EXPECT_EQ(errors.str(), L"");
}

TEST(HudJsonValue, ColourFieldsFallBackOneByOneAndForeignKeysAreNamed) {
  const Color_t dflt(1, 2, 3, 4);
  std::wstringstream errors;
  // Only r is given, so g, b and a keep 2, 3 and 4. The foreign key is named and otherwise
  // ignored.
  Color_t c = hud::GfxColorValue("k", Holder(R"({"r": 10, "q": 0})"), dflt, errors);
  EXPECT_EQ(c.ARGB(), Color_t(10, 2, 3, 4).ARGB());
  EXPECT_EQ(errors.str(), L"Unknown color key: 'q'\n");

  // Empties the stream, so that the next comparison sees only new lines.
  errors.str(L"");
  // Here the holder is fine but the member is no object. Each channel is then read from the number
  // 5 and complains under its own name, which makes four lines instead of one for 'k'.
  c = hud::GfxColorValue("k", Holder("5"), dflt, errors);
  EXPECT_EQ(c.ARGB(), dflt.ARGB());
  EXPECT_EQ(errors.str(),
            L"Invalid value for key 'r', expected an object with keys and values.\n"
            L"Invalid value for key 'g', expected an object with keys and values.\n"
            L"Invalid value for key 'b', expected an object with keys and values.\n"
            L"Invalid value for key 'a', expected an object with keys and values.\n");

  errors.str(L"");
  // Every channel goes its own way: 300 is too large and leaves 1, 12.9 is cut to 12, the text
  // leaves 3, and null gives 0. Foreign keys are reported before the channels, whatever their
  // place in the text.
  c = hud::GfxColorValue("k", Holder(R"({"z": 1, "r": 300, "g": 12.9, "b": "x", "a": null, "\u00e9": 2})"), dflt,
                         errors);
  EXPECT_EQ(c.ARGB(), Color_t(1, 12, 3, 0).ARGB());
  EXPECT_EQ(errors.str(),
            L"Unknown color key: 'z'\nUnknown color key: '\u00e9'\n"
            L"Invalid value for key 'r', expected a number.\n"
            L"Invalid value for key 'b', expected a number.\n");
}

TEST(HudJsonValue, RectanglesAndPoints) {
  const Rect_t dflt(1, 2, 3, 4);
  std::wstringstream errors;
  EXPECT_TRUE(hud::GfxRectValue("k", Holder(nullptr), dflt, errors).Equals(dflt));
  EXPECT_EQ(errors.str(), L"");

  // Short forms are not understood: 'w' is only reported, and the width stays 3. The height is a
  // text and stays 4. JsonCpp keeps members sorted by key, so 'b' is reported before 'w' although
  // it is written after it.
  const Rect_t r = hud::GfxRectValue("k", Holder(R"({"y": -7.5, "w": 1, "height": "9", "b": 0, "x": 5})"), dflt,
                                     errors);
  EXPECT_TRUE(r.Equals(Rect_t(5, -7.5, 3, 4)));
  EXPECT_EQ(errors.str(),
            L"Unknown frame key: 'b'\nUnknown frame key: 'w'\n"
            L"Invalid value for key 'height', expected a number.\n");

  errors.str(L"");
  // A key that is left out keeps its own default, here x = 1.
  const Point_t p = hud::GfxPointValue("k", Holder(R"({"y": 8, "z": 1})"), Point_t(1, 2), errors);
  EXPECT_EQ(p.x, 1);
  EXPECT_EQ(p.y, 8);
  EXPECT_EQ(errors.str(), L"Unknown point key: 'z'\n");
}

// The words are case-sensitive, and "center" is the only one that both readers accept.
TEST(HudJsonValue, AlignmentsAreExactWords) {
  struct Case_t {
    const char* member;
    HorizontalAlignment_t horizontal;
    VerticalAlignment_t vertical;
    std::wstring lines;
  };
  const auto hl = HorizontalAlignment_t::left, hc = HorizontalAlignment_t::center, hr = HorizontalAlignment_t::right;
  const auto vt = VerticalAlignment_t::top, vc = VerticalAlignment_t::center, vb = VerticalAlignment_t::bottom;
  // Rows with "right" and "bottom" expect the same value as the default; what shows that the word
  // was accepted is the missing line from that reader. An empty text acts like a missing member.
  // The number is refused as a text, so no line about an option follows.
  const Case_t cases[] = {
      {"\"center\"", hc, vc, L""},
      {"\"right\"", hr, vb,
       L"Invalid vertical text alignment option 'right'\n"},
      {"\"bottom\"", hr, vb, L"Invalid horizontal text alignment option 'bottom'\n"},
      {"\"left\"", hl, vb, L"Invalid vertical text alignment option 'left'\n"},
      {"\"top\"", hr, vt, L"Invalid horizontal text alignment option 'top'\n"},
      {"\"Center\"", hr, vb,
       L"Invalid horizontal text alignment option 'Center'\nInvalid vertical text alignment option 'Center'\n"},
      {"\"\"", hr, vb, L""},
      {nullptr, hr, vb, L""},
      {"5", hr, vb, cStringLine + cStringLine},
  };
  for (const auto& c : cases) {
    std::wstringstream errors;
    // Horizontal is read first, and the expected lines stand in that order.
    EXPECT_EQ(hud::GfxHorizontalAlignmentValue("k", Holder(c.member), hr, errors), c.horizontal) << c.member;
    EXPECT_EQ(hud::GfxVerticalAlignmentValue("k", Holder(c.member), vb, errors), c.vertical) << c.member;
    EXPECT_EQ(errors.str(), c.lines) << c.member;
  }
}

TEST(HudJsonValue, FilePathsResolveAgainstTheFolder) {
  tlx::test::TempFolder_t folder;
  // Creates the folder img too, which one of the rows uses as a path that is no file.
  folder.MakeTextFile("img/x.png", "png");
  // Closing slashes are removed, or the expected paths would hold a double one. The size check in
  // the loop keeps a lone "/" from becoming empty.
  std::wstring base = folder.PathOf("");
  while (base.size() > 1 && base.back() == L'/') base.pop_back();
  struct Case_t {
    const char* member;
    std::wstring expected;
    std::wstring lines;
  };
  // A path to nothing, or to a folder, is reported but still returned; an empty path or one that
  // leaves the folder gives the default. Leading "./" and doubled slashes are dropped, while
  // "img/.." stays in the text. What counts is the depth along the way: "img/../../x.png" goes 1,
  // 0, -1 and is refused. Backslashes separate names as well. The number is read as an empty text,
  // hence its two lines.
  const Case_t cases[] = {
      {"\"./img//x.png\"", base + L"/img/x.png", L""},
      {"\"img/../img/x.png\"", base + L"/img/../img/x.png", L""},
      {"\"img/y.png\"", base + L"/img/y.png", L"File not found: " + base + L"/img/y.png, for key: k\n"},
      {"\"img\"", base + L"/img", L"File not found: " + base + L"/img, for key: k\n"},
      {"5", L"dflt", cStringLine + L"Filepath cannot be empty for key: k\n"},
      {"\"\"", L"dflt", L"Filepath cannot be empty for key: k\n"},
      {nullptr, L"dflt", L""},
      // A downloaded gauge must not reach files outside its own folder.
      {"\"../x.png\"", L"dflt", L"File path leaves its folder: ../x.png, for key: k\n"},
      {"\"img/../../x.png\"", L"dflt", L"File path leaves its folder: img/../../x.png, for key: k\n"},
      {"\"img\\\\..\\\\..\\\\x.png\"", L"dflt", L"File path leaves its folder: img\\..\\..\\x.png, for key: k\n"},
  };
  for (const auto& c : cases) {
    std::wstringstream errors;
    EXPECT_EQ(hud::FilePathValue("k", Holder(c.member), base, L"dflt", errors), c.expected) << c.member;
    EXPECT_EQ(errors.str(), c.lines) << c.member;
  }
  std::wstringstream errors;
  // The path is built even where no such file is found, so the caller gets the full name along
  // with the line.
  EXPECT_EQ(hud::FilePathValue("k", Holder(R"("./img//x.png")"), L"/a/b", L"", errors), L"/a/b/img/x.png");
  EXPECT_EQ(errors.str(), L"File not found: /a/b/img/x.png, for key: k\n");
  errors.str(L"");
  // An array as the holder gives the default without a line here, unlike with the number, text and
  // rectangle readers.
  EXPECT_EQ(hud::FilePathValue("k", Parse("[1]"), base, L"dflt", errors), L"dflt");
  EXPECT_EQ(errors.str(), L"");
}

// Every failure comes back as a null value with the reason in the stream, so callers have to look
// at one of the two.
TEST(HudJsonValue, ReadJsonFileNeverThrows) {
  tlx::test::TempFolder_t folder;
  std::wstringstream errors;
  // A folder is treated as a missing file.
  EXPECT_TRUE(hud::ReadJsonFile(folder.PathOf(""), errors).isNull());
  EXPECT_EQ(errors.str(), L"File not found: " + folder.PathOf("") + L"\n");

  errors.str(L"");
  // An empty object is a valid document and has to stay distinct from the null that stands for
  // failure.
  const Json::Value empty = hud::ReadJsonFile(folder.MakeTextFile("c.cwg", "{ // a comment\n }"), errors);
  EXPECT_TRUE(empty.isObject());
  EXPECT_EQ(empty.size(), 0u);
  EXPECT_EQ(errors.str(), L"");

  // Comments may stand before and after the document, and the root may be an array or a bare text.
  EXPECT_EQ(hud::ReadJsonFile(folder.MakeTextFile("n.cwg", "/* top */ [1, 2] // end"), errors).size(), 2u);
  // The escape comes back as the two UTF-8 bytes c3 a9.
  EXPECT_EQ(hud::ReadJsonFile(folder.MakeTextFile("s.cwg", "\"\\u00e9\""), errors).asString(), "\xc3\xa9");
  EXPECT_EQ(errors.str(), L"");

  // Following 100000 nested arrays by recursion could use up the stack, so this has to end as an
  // ordinary read failure.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  for (const std::string& bad : {std::string("{\"a\": }"), std::string(), std::string("{\"a\": 1"), deep}) {
    errors.str(L"");
    EXPECT_TRUE(hud::ReadJsonFile(folder.MakeTextFile("bad.cwg", bad), errors).isNull());
    const std::wstring text = errors.str();
    // A search from the back that may start only at 0 tests for a prefix. The rest is the parser's
    // own wording, so the test only asks that something follows.
    EXPECT_EQ(text.rfind(L"Failed to read json file:\n", 0), 0u) << text;
    EXPECT_GT(text.size(), std::wstring(L"Failed to read json file:\n").size()) << text;
  }
}

// Gauges, docks, templates and titles are all read through it: a named pipe no one writes
// to where the file should be is refused at once, as a file that holds no document.
TEST(HudJsonValue, ReadJsonFileRefusesANamedPipeWithoutBlocking) {
  tlx::test::TempFolder_t folder;
  const std::string fifo = (folder.Path() / "pipe.cwg").string();
  // Without the pipe the read below would only meet a missing file, so the test stops here.
  ASSERT_TRUE(tlx::test::MakeNamedPipe(fifo));
  // On POSIX systems a plain open of a pipe for reading waits until someone opens it for writing,
  // so a reader that just opened the path would hang.
  tlx::test::WithinTimeOnPipe(fifo, [&] {
    std::wstringstream errors;
    EXPECT_TRUE(hud::ReadJsonFile(folder.PathOf("pipe.cwg"), errors).isNull());
    EXPECT_EQ(errors.str().rfind(L"Failed to read json file:\n", 0), 0u) << errors.str();
  });
}

TEST(HudJsonValue, WrittenValuesReadBackEqual) {
  // Chosen to be hard to print: 0.1 and 123456.789 have no exact binary form, and the other two
  // have extreme exponents. Equality holds only if the text keeps enough digits.
  const Rect_t rect(0.1, -1e-300, 123456.789, 1e300);
  const Point_t point(1.0 / 3.0, -4);
  const Color_t color(0, 127, 128, 255);
  Json::Value document(Json::objectValue);
  document["frame"] = hud::ValueFromGfxRect(rect);
  document["point"] = hud::ValueFromGfxPoint(point);
  document["color"] = hud::ValueFromGfxColor(color);
  document["h"] = hud::ValueFromGfxHorizontalAlignment(HorizontalAlignment_t::right);
  document["v"] = hud::ValueFromGfxVerticalAlignment(VerticalAlignment_t::center);
  EXPECT_EQ(document["frame"]["x"].type(), Json::realValue);
  // Whole numbers are stored as reals too, so the kind of a coordinate does not depend on its
  // value. Colour channels are integers.
  EXPECT_EQ(hud::ValueFromGfxRect(Rect_t(1, 2, 3, 4))["height"].type(), Json::realValue);
  EXPECT_EQ(document["color"]["g"].type(), Json::intValue);

  tlx::test::TempFolder_t folder;
  Json::StreamWriterBuilder writer;
  // Goes through a real file and the parser, so the printed text is tested and not just the values
  // in memory.
  const std::wstring path = folder.MakeTextFile("w.cwg", Json::writeString(writer, document));
  std::wstringstream errors;
  const Json::Value back = hud::ReadJsonFile(path, errors);
  EXPECT_TRUE(hud::GfxRectValue("frame", back, Rect_t(), errors).Equals(rect));
  const Point_t p = hud::GfxPointValue("point", back, Point_t(), errors);
  EXPECT_EQ(p.x, point.x);
  EXPECT_EQ(p.y, point.y);
  EXPECT_EQ(hud::GfxColorValue("color", back, Color_t(), errors).ARGB(), color.ARGB());
  // The defaults left and top differ from the written right and center, so a silent fallback would
  // show.
  EXPECT_EQ(hud::GfxHorizontalAlignmentValue("h", back, HorizontalAlignment_t::left, errors),
            HorizontalAlignment_t::right);
  EXPECT_EQ(hud::GfxVerticalAlignmentValue("v", back, VerticalAlignment_t::top, errors), VerticalAlignment_t::center);
  EXPECT_EQ(errors.str(), L"");
  // Covers words the round trip above leaves out. The first pair is spelled out because the
  // element type of the list is deduced from it.
  for (auto [a, word] : {std::pair{HorizontalAlignment_t::left, "left"}, {HorizontalAlignment_t::center, "center"}}) {
    EXPECT_EQ(hud::ValueFromGfxHorizontalAlignment(a).asString(), word);
  }
  for (auto [a, word] : {std::pair{VerticalAlignment_t::top, "top"}, {VerticalAlignment_t::bottom, "bottom"}}) {
    EXPECT_EQ(hud::ValueFromGfxVerticalAlignment(a).asString(), word);
  }
}

TEST(HudJsonValue, AllKeysListsLeafKeysInKeyOrder) {
  std::list<std::string> keys;
  // Members are visited in sorted order: a is listed, b and d are only entered, which gives c and
  // e, and f is left out because it is null.
  hud::AllKeys(Parse(R"({"f": null, "d": [{"e": 1}], "b": {"c": 2}, "a": 3})"), keys);
  EXPECT_EQ(keys, (std::list<std::string>{"a", "c", "e"}));

  keys.clear();
  // Arrays are searched to any depth here, but their bare elements have no key to list. The key y
  // holds an array, so only the x inside it appears. Repeated keys are kept.
  hud::AllKeys(Parse(R"([{"x": 1, "y": [5, {"x": "s"}]}, 7, null, [[{"z": false}]]])"), keys);
  EXPECT_EQ(keys, (std::list<std::string>{"x", "x", "z"}));

  // New keys are added to the list without clearing it, and a root that is a bare number or null
  // adds nothing.
  keys = {"kept"};
  hud::AllKeys(Parse("5"), keys);
  hud::AllKeys(Json::Value(), keys);
  EXPECT_EQ(keys, (std::list<std::string>{"kept"}));
  EXPECT_EQ(hud::SupportedGfxColorKeys(), (std::set<std::string>{"a", "b", "g", "r"}));
}

TEST(HudJsonValue, SampleDocumentsReadWithoutThrowing) {
  tlx::test::TempFolder_t folder;
  for (const auto& [name, text] : hud::test::GaugeJsonSamples()) {
    std::wstringstream errors;
    // Even the damaged sample has to parse: its faults lie in the values, not in the JSON syntax.
    const Json::Value document = hud::ReadJsonFile(folder.MakeTextFile(name, text), errors);
    EXPECT_EQ(errors.str(), L"") << name;
    // The results are dropped on purpose. These calls only have to return, and to leave their
    // lines in the stream.
    hud::GfxRectValue("frame", document, Rect_t(), errors);
    hud::GfxColorValue("fontColor", document, Color_t(), errors);
    hud::UInt32Value("fontSize", document, 0, errors);
    hud::FilePathValue("imagePath", document, folder.PathOf(""), L"", errors);
    // Only looks for the lines it knows, since the sample may cause others.
    if (name == "damaged.cwg") {
      EXPECT_NE(errors.str().find(L"Unknown frame key: 'w'\n"), std::wstring::npos);
      EXPECT_NE(errors.str().find(L"Invalid value for key 'fontSize', expected a number.\n"), std::wstring::npos);
      EXPECT_NE(errors.str().find(L"File path leaves its folder"), std::wstring::npos);
    }
    // Compared as a whole: the missing picture has to be the one complaint about this sample.
    if (name == "text_gauge.cwg") {
      EXPECT_EQ(errors.str(), L"File not found: " + folder.PathOf("images/needle.png") + L", for key: imagePath\n");
    }
  }
}

}  // namespace hud_jsonvalue_tests
