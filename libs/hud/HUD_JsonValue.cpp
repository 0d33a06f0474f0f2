/*
 * Converts members of JSON objects into typed values with defaults, writes such values back, and
 * reads whole JSON files. A scalar reader finds its member with FindMember, converts it with one
 * of the To functions, and on refusal reports a line and returns the default. The readers of
 * rectangles, points and colours take the member with CompoundMember and then run the scalar
 * readers on its fields. Problems are collected as lines in the caller's error stream, so reading
 * goes on past a bad value.
 */
#include "HUD_JsonValue.h"

#include <json/reader.h>
#include <json/value.h>

#include <exception>
#include <iterator>
#include <limits>
#include <memory>
#include <ostream>
#include <sstream>

#include "BASE_File.h"
#include "BASE_Path.h"
#include "BASE_Utf.h"
#include "FND_RegularFile.h"

namespace hud_jsonvalue {

using base::string::FromUtf8;

// What a refusing reader expected, for the end of its line.
enum class Expected_t { number, boolean, text };

void ReportNotAnObject(const std::string& key, std::wostream& errors) {
  errors << L"Invalid value for key '" << FromUtf8(key) << L"', expected an object with keys and values.\n";
}

void ReportRefused(const std::string& key, Expected_t expected, std::wostream& errors) {
  // The quote opened here is closed by the text of the case below, so the text for a new kind has
  // to begin with the closing quote.
  errors << L"Invalid value for key '" << FromUtf8(key);
  switch (expected) {
    case Expected_t::number:
      errors << L"', expected a number.\n";
      break;
    case Expected_t::boolean:
      errors << L"', expected a bool.\n";
      break;
    case Expected_t::text:
      errors << L"', expected a string.\n";
      break;
  }
}

// The member of a scalar reader: the holder must be an object or null (null acting as an
// empty object); false when there is nothing to convert, with a line when the holder is
// of the wrong kind.
bool FindMember(const std::string& key, const Json::Value& holder, std::wostream& errors,
                const Json::Value*& member) {
  // This test has to come before find(), which JsonCpp accepts only on an object or null.
  if (!holder.isObject() && !holder.isNull()) {
    ReportNotAnObject(key, errors);
    return false;
  }
  // The result points into the holder and is valid only as long as the holder is unchanged. A
  // missing key gives null without a line, so the caller's default applies silently.
  member = holder.find(key.data(), key.data() + key.size());
  return member != nullptr;
}

// The whole-number conversion shared by the unsigned readers; false when refused.
bool ToWholeNumber(const Json::Value& value, uint32_t& result) {
  constexpr uint32_t cMax = std::numeric_limits<uint32_t>::max();
  switch (value.type()) {
    // A member that is present but null counts as 0. The default is for a missing or refused
    // member.
    case Json::nullValue:
      result = 0;
      return true;
    case Json::intValue: {
      const Json::Int64 v = value.asInt64();
      // The range is tested before the cast, which would otherwise wrap: 4294967296 would become
      // 0. Negative numbers are refused as well.
      if (v < 0 || v > static_cast<Json::Int64>(cMax)) return false;
      result = static_cast<uint32_t>(v);
      return true;
    }
    case Json::uintValue: {
      const Json::UInt64 v = value.asUInt64();
      if (v > cMax) return false;
      result = static_cast<uint32_t>(v);
      return true;
    }
    case Json::realValue: {
      const double r = value.asDouble();
      // Written so that NaN fails too.
      if (!(r >= 0.0 && r <= static_cast<double>(cMax))) return false;
      // The fraction is cut: 2.9 gives 2. A value such as -0.5 has already been refused, although
      // cutting would make it 0.
      result = static_cast<uint32_t>(r);
      return true;
    }
    case Json::booleanValue:
      result = value.asBool() ? 1 : 0;
      return true;
    default:
      return false;
  }
}

// Accepts the same kinds as ToWholeNumber but without a range, so negative numbers pass. A text is
// refused even when it spells a number. Whole numbers beyond 2^53 can lose their last digits in
// the double.
bool ToNumber(const Json::Value& value, double& result) {
  switch (value.type()) {
    case Json::nullValue:
      result = 0.0;
      return true;
    case Json::intValue:
      result = static_cast<double>(value.asInt64());
      return true;
    case Json::uintValue:
      result = static_cast<double>(value.asUInt64());
      return true;
    case Json::realValue:
      result = value.asDouble();
      return true;
    case Json::booleanValue:
      result = value.asBool() ? 1.0 : 0.0;
      return true;
    default:
      return false;
  }
}

bool ToSwitch(const Json::Value& value) {
  switch (value.type()) {
    case Json::nullValue:
      return false;
    case Json::intValue:
      return value.asInt64() != 0;
    case Json::uintValue:
      return value.asUInt64() != 0;
    case Json::realValue:
      return value.asDouble() != 0.0;
    case Json::booleanValue:
      return value.asBool();
    // A text is true when it has any characters, so the text "false" counts as true.
    case Json::stringValue: {
      const char* begin = nullptr;
      const char* end = nullptr;
      return value.getString(&begin, &end) && begin != end;
    }
    // Containers are true when they hold at least one element.
    case Json::arrayValue:
    case Json::objectValue:
      return value.size() != 0;
  }
  return false;
}

// Only text, booleans and null convert. A number is refused, not spelled out, so 5 does not become
// "5".
bool ToText(const Json::Value& value, std::wstring& result) {
  switch (value.type()) {
    case Json::nullValue:
      result.clear();
      return true;
    case Json::booleanValue:
      result = value.asBool() ? L"true" : L"false";
      return true;
    case Json::stringValue: {
      const char* begin = nullptr;
      const char* end = nullptr;
      // JsonCpp returns false for a text value without storage; it counts as empty text.
      if (!value.getString(&begin, &end)) {
        result.clear();
        return true;
      }
      // The length comes from the two pointers, so a zero character inside the text does not end
      // it. A failed conversion from UTF-8 is passed on as a refusal.
      return base::string::TryFromUtf8(std::string_view(begin, static_cast<size_t>(end - begin)), result);
    }
    default:
      return false;
  }
}

// The member of a compound reader: an empty object when the holder has none; false
// (with a line) when the holder is of the wrong kind. Foreign member names are reported
// with the given prefix.
bool CompoundMember(const std::string& key, const Json::Value& holder, const std::set<std::string>& known,
                    const wchar_t* unknownPrefix, std::wostream& errors, Json::Value& member) {
  if (!holder.isObject() && !holder.isNull()) {
    ReportNotAnObject(key, errors);
    return false;
  }
  const Json::Value* found = holder.find(key.data(), key.data() + key.size());
  // A copy is made, so the caller's fields do not depend on the holder.
  member = found != nullptr ? *found : Json::Value(Json::objectValue);
  // A member of another kind is passed on as it is, and the field readers then complain: a frame
  // given as 5 yields one line each for x, y, width and height, and the default rectangle.
  if (member.isObject()) {
    for (const std::string& name : member.getMemberNames()) {
      // A foreign name costs a line, not the value: the known fields are still read. The prefix
      // must open the quote that is closed here.
      if (known.count(name) == 0) errors << unknownPrefix << FromUtf8(name) << L"'\n";
    }
  }
  return true;
}

// The set is built at the first call and shared by later ones, hence the reference.
const std::set<std::string>& RectKeys() {
  static const std::set<std::string> keys{"x", "y", "width", "height"};
  return keys;
}

const std::set<std::string>& PointKeys() {
  static const std::set<std::string> keys{"x", "y"};
  return keys;
}

// True when a relative path, taken component by component, climbs above its start.
bool LeavesFolder(const std::wstring& relative) {
  // Depth counts the folders entered so far. "a/../b" goes 1, 0, 1 and stays inside; "a/../../b"
  // goes 1, 0, -1 and is caught at once, whatever names follow.
  long depth = 0;
  size_t start = 0;
  // The comparison includes the end so that the last part is handled too; start then lands one
  // past the size and ends the loop. An empty path makes one pass with an empty part.
  while (start <= relative.size()) {
    size_t slash = relative.find(L'/', start);
    if (slash == std::wstring::npos) slash = relative.size();
    const std::wstring_view part(relative.data() + start, slash - start);
    if (part == L"..") {
      // Only forward slashes separate parts here, so the caller has to convert backslashes first.
      // Empty parts, as from a doubled or leading slash, and "." leave the depth alone.
      if (--depth < 0) return true;
    } else if (!part.empty() && part != L".") {
      ++depth;
    }
    start = slash + 1;
  }
  return false;
}

}  // namespace hud_jsonvalue

namespace hud {

using base::graphics::Color_t;
using base::graphics::HorizontalAlignment_t;
using base::graphics::Point_t;
using base::graphics::Rect_t;
using base::graphics::VerticalAlignment_t;

uint8_t UInt8Value(const std::string& key, const Json::Value& holder, uint8_t defaultValue, std::wostream& errors) {
  const Json::Value* member = nullptr;
  if (!hud_jsonvalue::FindMember(key, holder, errors, member)) return defaultValue;
  uint32_t result = 0;
  // The value is converted at full width and narrowed only after this test, so 256 is refused
  // where a direct cast would give 0. A real such as 255.9 has been cut to 255 by then and passes.
  if (!hud_jsonvalue::ToWholeNumber(*member, result) || result > std::numeric_limits<uint8_t>::max()) {
    hud_jsonvalue::ReportRefused(key, hud_jsonvalue::Expected_t::number, errors);
    return defaultValue;
  }
  return static_cast<uint8_t>(result);
}

uint32_t UInt32Value(const std::string& key, const Json::Value& holder, uint32_t defaultValue,
                     std::wostream& errors) {
  const Json::Value* member = nullptr;
  if (!hud_jsonvalue::FindMember(key, holder, errors, member)) return defaultValue;
  uint32_t result = 0;
  // Missing and refused members both end in the default, but only the refused one leaves a line.
  if (!hud_jsonvalue::ToWholeNumber(*member, result)) {
    hud_jsonvalue::ReportRefused(key, hud_jsonvalue::Expected_t::number, errors);
    return defaultValue;
  }
  return result;
}

double DoubleValue(const std::string& key, const Json::Value& holder, double defaultValue, std::wostream& errors) {
  const Json::Value* member = nullptr;
  if (!hud_jsonvalue::FindMember(key, holder, errors, member)) return defaultValue;
  double result = 0.0;
  if (!hud_jsonvalue::ToNumber(*member, result)) {
    hud_jsonvalue::ReportRefused(key, hud_jsonvalue::Expected_t::number, errors);
    return defaultValue;
  }
  return result;
}

double GfxFloatValue(const std::string& key, const Json::Value& holder, double defaultValue, std::wostream& errors) {
  return DoubleValue(key, holder, defaultValue, errors);
}

// The default serves a missing key or a holder of the wrong kind. A member that is present but
// null reads as false even when the default is true.
bool BoolValue(const std::string& key, const Json::Value& holder, bool defaultValue, std::wostream& errors) {
  const Json::Value* member = nullptr;
  if (!hud_jsonvalue::FindMember(key, holder, errors, member)) return defaultValue;
  // Every kind of JSON value has a truth value, so this reader never refuses a member.
  return hud_jsonvalue::ToSwitch(*member);
}

// A member that is present but empty or null gives empty text, not the default; callers that treat
// empty as missing test for it themselves.
std::wstring WStringValue(const std::string& key, const Json::Value& holder, const std::wstring& defaultValue,
                          std::wostream& errors) {
  const Json::Value* member = nullptr;
  if (!hud_jsonvalue::FindMember(key, holder, errors, member)) return defaultValue;
  std::wstring result;
  if (!hud_jsonvalue::ToText(*member, result)) {
    hud_jsonvalue::ReportRefused(key, hud_jsonvalue::Expected_t::text, errors);
    return defaultValue;
  }
  return result;
}

Rect_t GfxRectValue(const std::string& key, const Json::Value& holder, const Rect_t& defaultValue,
                    std::wostream& errors) {
  Json::Value member;
  // The default is applied field by field: {"x": 5} over a default of (0, 0, 100, 50) gives (5, 0,
  // 100, 50).
  if (!hud_jsonvalue::CompoundMember(key, holder, hud_jsonvalue::RectKeys(), L"Unknown frame key: '", errors,
                                     member)) {
    return defaultValue;
  }
  // One field after the other, so that the lines come in the order of the fields.
  const double x = DoubleValue("x", member, defaultValue.x, errors);
  const double y = DoubleValue("y", member, defaultValue.y, errors);
  const double width = DoubleValue("width", member, defaultValue.width, errors);
  const double height = DoubleValue("height", member, defaultValue.height, errors);
  return Rect_t(x, y, width, height);
}

Point_t GfxPointValue(const std::string& key, const Json::Value& holder, const Point_t& defaultValue,
                      std::wostream& errors) {
  // Fields left out keep the default's coordinate, as with rectangles.
  Json::Value member;
  if (!hud_jsonvalue::CompoundMember(key, holder, hud_jsonvalue::PointKeys(), L"Unknown point key: '", errors,
                                     member)) {
    return defaultValue;
  }
  const double x = DoubleValue("x", member, defaultValue.x, errors);
  const double y = DoubleValue("y", member, defaultValue.y, errors);
  return Point_t(x, y);
}

Color_t GfxColorValue(const std::string& key, const Json::Value& holder, const Color_t& defaultValue,
                      std::wostream& errors) {
  Json::Value member;
  if (!hud_jsonvalue::CompoundMember(key, holder, SupportedGfxColorKeys(), L"Unknown color key: '", errors,
                                     member)) {
    return defaultValue;
  }
  // Channels fall back one by one: with r = 255 and a = 300, red is taken, while alpha gets a line
  // and the default's alpha.
  const uint8_t r = UInt8Value("r", member, defaultValue.r, errors);
  const uint8_t g = UInt8Value("g", member, defaultValue.g, errors);
  const uint8_t b = UInt8Value("b", member, defaultValue.b, errors);
  const uint8_t a = UInt8Value("a", member, defaultValue.a, errors);
  return Color_t(r, g, b, a);
}

HorizontalAlignment_t GfxHorizontalAlignmentValue(const std::string& key, const Json::Value& holder,
                                                  HorizontalAlignment_t defaultValue, std::wostream& errors) {
  // Asking with an empty default makes a missing key and an empty text look alike, and both give
  // the default without a line from here. The words must match exactly, so "Center" is reported as
  // invalid.
  const std::wstring text = WStringValue(key, holder, L"", errors);
  if (text.empty()) return defaultValue;
  if (text == L"center") return HorizontalAlignment_t::center;
  if (text == L"right") return HorizontalAlignment_t::right;
  if (text == L"left") return HorizontalAlignment_t::left;
  errors << L"Invalid horizontal text alignment option '" << text << L"'\n";
  return defaultValue;
}

VerticalAlignment_t GfxVerticalAlignmentValue(const std::string& key, const Json::Value& holder,
                                              VerticalAlignment_t defaultValue, std::wostream& errors) {
  // Follows the horizontal reader's pattern: "middle", for example, is not among the words, so it
  // gets a line and the default.
  const std::wstring text = WStringValue(key, holder, L"", errors);
  if (text.empty()) return defaultValue;
  if (text == L"center") return VerticalAlignment_t::center;
  if (text == L"bottom") return VerticalAlignment_t::bottom;
  if (text == L"top") return VerticalAlignment_t::top;
  errors << L"Invalid vertical text alignment option '" << text << L"'\n";
  return defaultValue;
}

// Joins the named file to the folder. Unlike the scalar readers, it adds no line for a holder of
// the wrong kind.
std::wstring FilePathValue(const std::string& key, const Json::Value& holder, const std::wstring& folder,
                           const std::wstring& defaultPath, std::wostream& errors) {
  // A holder that is no object has no members at all.
  if (!holder.isObject() || holder.find(key.data(), key.data() + key.size()) == nullptr) return defaultPath;
  const std::wstring text = WStringValue(key, holder, L"", errors);
  if (text.empty()) {
    errors << L"Filepath cannot be empty for key: " << base::string::FromUtf8(key) << L"\n";
    return defaultPath;
  }
  // The text is tested on its own, before the folder is put in front, because the depth must be
  // counted from that folder. BackslashFreePath comes first since LeavesFolder splits only at
  // forward slashes.
  if (hud_jsonvalue::LeavesFolder(base::file::BackslashFreePath(text))) {
    errors << L"File path leaves its folder: " << text << L", for key: " << base::string::FromUtf8(key) << L"\n";
    return defaultPath;
  }
  const std::wstring result = base::file::NormalizePath(folder + L"/" + text);
  // A missing file is reported, yet its path is still returned. An empty result therefore means no
  // usable name, provided the default is empty; ImageComponent_t's constructor builds on that.
  if (!base::file::Exists(result)) {
    errors << L"File not found: " << result << L", for key: " << base::string::FromUtf8(key) << L"\n";
  }
  return result;
}

// The names written here must stay in step with RectKeys and GfxRectValue, or a written rectangle
// would not read back.
Json::Value ValueFromGfxRect(const Rect_t& rect) {
  Json::Value value(Json::objectValue);
  value["x"] = rect.x;
  value["y"] = rect.y;
  value["width"] = rect.width;
  value["height"] = rect.height;
  return value;
}

Json::Value ValueFromGfxPoint(const Point_t& point) {
  Json::Value value(Json::objectValue);
  value["x"] = point.x;
  value["y"] = point.y;
  return value;
}

// The channels go out as whole numbers from 0 to 255, the range that UInt8Value accepts when they
// are read back.
Json::Value ValueFromGfxColor(const Color_t& color) {
  Json::Value value(Json::objectValue);
  value["r"] = static_cast<int>(color.r);
  value["g"] = static_cast<int>(color.g);
  value["b"] = static_cast<int>(color.b);
  value["a"] = static_cast<int>(color.a);
  return value;
}

Json::Value ValueFromGfxHorizontalAlignment(HorizontalAlignment_t alignment) {
  switch (alignment) {
    case HorizontalAlignment_t::right:
      return Json::Value("right");
    case HorizontalAlignment_t::center:
      return Json::Value("center");
    // Whatever is neither right nor center is written as left. The words are those that
    // GfxHorizontalAlignmentValue understands.
    default:
      return Json::Value("left");
  }
}

Json::Value ValueFromGfxVerticalAlignment(VerticalAlignment_t alignment) {
  switch (alignment) {
    case VerticalAlignment_t::bottom:
      return Json::Value("bottom");
    case VerticalAlignment_t::center:
      return Json::Value("center");
    // Top is the fallback word here, as left is for the horizontal alignment.
    default:
      return Json::Value("top");
  }
}

// Failures return a null value after a line in the stream. The scalar readers treat a null holder
// as an empty object, so a caller that reads on simply gets its defaults.
Json::Value ReadJsonFile(const std::wstring& path, std::wostream& errors) {
  if (!base::file::Exists(path)) {
    errors << L"File not found: " << path << L"\n";
    return Json::Value();
  }
  // A file that cannot be opened reads as no text, which the parser refuses with its
  // own message.
  // A named pipe, a device or a folder is refused without blocking, and reads as no text.
  std::string text;
  if (!fnd::ReadRegularFile(base::string::ToUtf8(path), text)) text.clear();
  Json::CharReaderBuilder builder;
  // Comments in the file are accepted and kept with the values they belong to. With strictRoot
  // off, the root may be any JSON value, not just an object or array.
  builder["allowComments"] = true;
  builder["collectComments"] = true;
  builder["strictRoot"] = false;
  Json::Value root;
  std::string messages;
  bool parsed = false;
  try {
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    parsed = reader->parse(text.data(), text.data() + text.size(), &root, &messages);
  } catch (const std::exception& e) {
    // The parser throws for documents nested deeper than its stack limit.
    messages = std::string(e.what()) + "\n";
    parsed = false;
  }
  if (!parsed) {
    errors << L"Failed to read json file:\n" << base::string::FromUtf8(messages);
    // The parser may have filled part of the root before it failed, so a fresh null is returned in
    // its place.
    return Json::Value();
  }
  return root;
}

// Appends the names of members that hold a plain value, depth first; names of containers are left
// out. For {"a": {"b": 1}, "c": [{"d": 2}, 3], "e": null} the list gains b and d. The list is not
// cleared first, and a name found in two places is added twice.
void AllKeys(const Json::Value& value, std::list<std::string>& keys) {
  if (value.isObject()) {
    for (const std::string& name : value.getMemberNames()) {
      const Json::Value& member = value[name];
      // Null takes the recursive branch, where nothing matches it, so its name is not recorded.
      if (member.isArray() || member.isObject() || member.isNull()) {
        AllKeys(member, keys);
      } else {
        keys.push_back(name);
      }
    }
  } else if (value.isArray()) {
    for (const Json::Value& element : value) {
      // Plain elements of an array have no name and are passed over.
      if (element.isArray() || element.isObject() || element.isNull()) AllKeys(element, keys);
    }
  }
}

// GfxColorValue checks member names against this set, so a channel missing here would be reported
// as unknown.
const std::set<std::string>& SupportedGfxColorKeys() {
  static const std::set<std::string> keys{"a", "b", "g", "r"};
  return keys;
}

}  // namespace hud
