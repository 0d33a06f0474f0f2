/*
 * Converts a title between its plain members and the JSON object kept in the titles file. The
 * reading constructor starts from the struct's member initialisers and replaces them key by key,
 * while problems gather in the caller's stream. JsonRepresentation writes under the same key
 * constants, which keeps the two directions in step.
 */
#include "HUD_TitleDescription.h"

#include <json/value.h>

#include <ostream>

#include "BASE_Utf.h"
#include "HUD_JsonValue.h"

namespace hud {

namespace hud_titledescription {

// These strings are the file format: after renaming one, titles saved under the old name fall back
// to that key's default.
const std::string cTextKey = "text";
const std::string cFontFamilyKey = "fontFamily";
const std::string cFontSizeKey = "fontSize";
const std::string cFontColorKey = "fontColor";
const std::string cHorizontalAlignmentKey = "horizontalAlignment";
const std::string cDisplayTimeKey = "displayTime";
// From here on the keys belong to the nested display time object, not to the title itself.
const std::string cStartTimeKey = "startTime";
const std::string cDurationKey = "duration";
const std::string cFadeDurationKey = "fadeDuration";

}  // namespace hud_titledescription

TitleDescription_t::TitleDescription_t(const std::wstring& text_, const std::wstring& fontFamily_, double fontSize_,
                                       const base::graphics::Color_t& fontColor_,
                                       base::graphics::HorizontalAlignment_t horizontalAlignment_,
                                       const DisplayTime_t& displayTime_)
    : text(text_),
      fontFamily(fontFamily_),
      fontSize(fontSize_),
      fontColor(fontColor_),
      horizontalAlignment(horizontalAlignment_),
      displayTime(displayTime_) {}

TitleDescription_t::TitleDescription_t(const Json::Value& json, std::wostream& errors) {
  namespace keys = hud_titledescription;
  // Each member is passed as its own fallback, so a title without a font size keeps the struct's
  // 0.
  text = WStringValue(keys::cTextKey, json, text, errors);
  fontFamily = WStringValue(keys::cFontFamilyKey, json, fontFamily, errors);
  fontSize = DoubleValue(keys::cFontSizeKey, json, fontSize, errors);
  fontColor = GfxColorValue(keys::cFontColorKey, json, fontColor, errors);
  horizontalAlignment = GfxHorizontalAlignmentValue(keys::cHorizontalAlignmentKey, json, horizontalAlignment, errors);

  // A title that is no object has no display time to look for; null reads as an empty
  // object, like everywhere else in these documents.
  if (!json.isObject() && !json.isNull()) {
    // Returning here leaves all three times at 0.
    errors << L"Invalid value for key '" << base::string::FromUtf8(keys::cDisplayTimeKey)
           << L"', expected an object with keys and values.\n";
    return;
  }
  // JsonCpp refuses find on an array, string or number, hence the object test first. For an absent
  // key it gives null and adds nothing.
  const Json::Value* times = json.isObject() ? json.find(keys::cDisplayTimeKey.data(),
                                                         keys::cDisplayTimeKey.data() + keys::cDisplayTimeKey.size())
                                             : nullptr;
  if (times == nullptr) return;
  // With {"startTime": 12} the start becomes 12 while duration and fade stay 0.
  displayTime.start = DoubleValue(keys::cStartTimeKey, *times, displayTime.start, errors);
  displayTime.duration = DoubleValue(keys::cDurationKey, *times, displayTime.duration, errors);
  displayTime.fade = DoubleValue(keys::cFadeDurationKey, *times, displayTime.fade, errors);
}

Json::Value TitleDescription_t::JsonRepresentation() const {
  namespace keys = hud_titledescription;
  Json::Value json(Json::objectValue);
  // JsonCpp keeps strings as bytes, so the wide text goes out as UTF-8.
  json[keys::cTextKey] = base::string::ToUtf8(text);
  json[keys::cFontFamilyKey] = base::string::ToUtf8(fontFamily);
  json[keys::cFontSizeKey] = fontSize;
  json[keys::cFontColorKey] = ValueFromGfxColor(fontColor);
  json[keys::cHorizontalAlignmentKey] = ValueFromGfxHorizontalAlignment(horizontalAlignment);
  Json::Value times(Json::objectValue);
  times[keys::cStartTimeKey] = displayTime.start;
  times[keys::cDurationKey] = displayTime.duration;
  times[keys::cFadeDurationKey] = displayTime.fade;
  json[keys::cDisplayTimeKey] = times;
  return json;
}

}  // namespace hud
