// Single values of gauge, template, dock and titles documents, read from and written
// into JSON, and the reading of such a document from a file.
//
// Readers never throw and never fail: a missing key gives the default silently; a value
// that cannot be used appends one line to the caller's error stream and gives the default.
// Keys are narrow UTF-8 strings; texts become wide strings.
//
// Callers that use these functions include <json/value.h> themselves; this header only
// names the JSON value type, so it stays cheap to include.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <list>
#include <set>
#include <string>

#include "BASE_Geometry.h"

namespace Json {
class Value;
}

namespace hud {

// Scalars. A null holder counts as an empty object; a holder that is neither an object
// nor null adds "Invalid value for key '<key>', expected an object with keys and values."
uint8_t UInt8Value(const std::string& key, const Json::Value& holder, uint8_t defaultValue, std::wostream& errors);
uint32_t UInt32Value(const std::string& key, const Json::Value& holder, uint32_t defaultValue,
                     std::wostream& errors);
double DoubleValue(const std::string& key, const Json::Value& holder, double defaultValue, std::wostream& errors);
double GfxFloatValue(const std::string& key, const Json::Value& holder, double defaultValue, std::wostream& errors);
bool BoolValue(const std::string& key, const Json::Value& holder, bool defaultValue, std::wostream& errors);
std::wstring WStringValue(const std::string& key, const Json::Value& holder, const std::wstring& defaultValue,
                          std::wostream& errors);

// Compound values: each field falls back to the default's field on its own; foreign
// members of the object are reported, one line each.
base::graphics::Rect_t GfxRectValue(const std::string& key, const Json::Value& holder,
                                    const base::graphics::Rect_t& defaultValue, std::wostream& errors);
base::graphics::Point_t GfxPointValue(const std::string& key, const Json::Value& holder,
                                      const base::graphics::Point_t& defaultValue, std::wostream& errors);
base::graphics::Color_t GfxColorValue(const std::string& key, const Json::Value& holder,
                                      const base::graphics::Color_t& defaultValue, std::wostream& errors);

// "left", "center", "right" and "top", "center", "bottom", compared exactly; an empty or
// missing text gives the default silently.
base::graphics::HorizontalAlignment_t GfxHorizontalAlignmentValue(const std::string& key, const Json::Value& holder,
                                                                  base::graphics::HorizontalAlignment_t defaultValue,
                                                                  std::wostream& errors);
base::graphics::VerticalAlignment_t GfxVerticalAlignmentValue(const std::string& key, const Json::Value& holder,
                                                              base::graphics::VerticalAlignment_t defaultValue,
                                                              std::wostream& errors);

// A path relative to the document's folder, resolved to folder + "/" + text and
// normalised. A missing file is reported but the path is still returned. A text that
// climbs out of the folder ("..") is refused with a line and gives the default: a
// downloaded gauge must not make the renderer open files elsewhere.
std::wstring FilePathValue(const std::string& key, const Json::Value& holder, const std::wstring& folder,
                           const std::wstring& defaultPath, std::wostream& errors);

// Writers: rectangle and point fields as real numbers, colour channels as integers,
// alignments as their words.
Json::Value ValueFromGfxRect(const base::graphics::Rect_t& rect);
Json::Value ValueFromGfxPoint(const base::graphics::Point_t& point);
Json::Value ValueFromGfxColor(const base::graphics::Color_t& color);
Json::Value ValueFromGfxHorizontalAlignment(base::graphics::HorizontalAlignment_t alignment);
Json::Value ValueFromGfxVerticalAlignment(base::graphics::VerticalAlignment_t alignment);

// The JSON value of a file (comments allowed, any value at the top level); null, with a
// line, when the file is missing or does not parse.
Json::Value ReadJsonFile(const std::wstring& path, std::wostream& errors);

// Appends every leaf key of a document (a key whose value is neither an array, an
// object nor null), objects visited in key order, arrays in element order.
void AllKeys(const Json::Value& value, std::list<std::string>& keys);

// {"a", "b", "g", "r"}.
const std::set<std::string>& SupportedGfxColorKeys();

}  // namespace hud
