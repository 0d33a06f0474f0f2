#include "impl/GPXEX_Document.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include <xercesc/util/XMLUri.hpp>

#include "GDB_Links.h"
#include "GLO_Uri.h"
#include "GPXEX_Symbol.h"
#include "XML_String.h"

namespace gpxex {

namespace gpxex_document {

// The map-point kinds: waypoints that stand for a point of a route rather than for a
// place the user stored.
bool IsMapPoint(const gdb::WaypointType_t& type) {
  const int32_t kind = type.Type();
  return kind >= 8 && kind <= 12;
}

// Whether two waypoints of different kinds stand for the same place: the same position,
// description, symbol and links, and elevations unset in both or within one metre.
bool SamePlace(const gdb::Waypoint_t& a, const gdb::Waypoint_t& b) {
  if (!a.Position().Equals(b.Position())) return false;
  if (a.Description() != b.Description()) return false;
  if (a.Symbol() != b.Symbol()) return false;
  const glo::Optional_t<double>& ea = a.Elevation();
  const glo::Optional_t<double>& eb = b.Elevation();
  if (ea.IsKnown() != eb.IsKnown()) return false;
  if (ea.IsKnown() && std::fabs(ea.Value() - eb.Value()) > 1.0) return false;
  return a.Links() == b.Links();
}

// A valid URI reference to the XML parser: relative references allowed, spaces not.
bool IsValidUri(const std::wstring& text) {
  const xml::XercesString_t uri = xml::WideToXerces(text);
  return xercesc::XMLUri::isValidURI(true, uri.c_str(), false);
}

// Whether the text begins with a URI scheme: a letter, then letters, digits, "+", "-" or
// ".", then ":". A link without one is a file name or a relative reference.
bool HasUriScheme(const std::wstring& text) {
  const auto letter = [](wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); };
  if (text.empty() || !letter(text[0])) return false;
  for (std::size_t i = 1; i < text.size(); ++i) {
    const wchar_t c = text[i];
    if (c == L':') return true;
    if (!letter(c) && !(c >= L'0' && c <= L'9') && c != L'+' && c != L'-' && c != L'.') return false;
  }
  return false;
}

}  // namespace gpxex_document

DocumentIntf_t::~DocumentIntf_t() = default;

void Document_t::SendToDatabase(gdb::Database_t& database, const thr::CancelRequested_t& cancel) const {
  SendToDatabaseImpl(database, cancel);
}

gdb::wpt_iterator Document_t::SaveWaypointToDB(gdb::Database_t& database,
                                                const std::pair<gdb::WaypointId_t, gdb::Waypoint_t>& waypoint) const {
  namespace gd = gpxex_document;
  gdb::WaypointId_t key = waypoint.first;
  const gdb::Waypoint_t& value = waypoint.second;
  if (key.Name().Str().empty()) database.wpt_unique_key(key);

  const gdb::wpt_iterator found = database.wpt_find(key);
  if (found == database.wpt_end()) return database.wpt_insert(key, value);

  const gdb::WaypointId_t storedKey = (*found).first;
  const gdb::Waypoint_t& stored = (*found).second;
  const bool userKey = key.Type().IsUser();

  if (userKey && storedKey.Type().IsUser()) {
    if (stored.Equals(value)) return found;
    gdb::WaypointId_t unique = key;
    database.wpt_unique_key(unique);
    return database.wpt_insert(unique, value);
  }

  const bool userOverMapPoint = userKey && gd::IsMapPoint(storedKey.Type());
  if (gd::SamePlace(value, stored)) {
    if (!userOverMapPoint) return found;
    // The stored map point becomes the user's waypoint: its kind and the letter case of
    // its name change, its data stays.
    database.wpt_change_key(storedKey, key);
    return database.wpt_find(key);
  }
  if (userOverMapPoint) {
    gdb::WaypointId_t aside = storedKey;
    database.wpt_unique_key(aside);
    database.wpt_change_key(storedKey, aside);
    return database.wpt_insert(key, value);
  }
  gdb::WaypointId_t unique = key;
  database.wpt_unique_key(unique);
  return database.wpt_insert(unique, value);
}

gdb::Symbol_t Document_t::SymbolFromName(const xml::String_t& name) const {
  return gpxex::SymbolFromName(name.Value());
}

glo::Optional_t<xml::String_t> Document_t::GetLinkAsUrl(const std::wstring& link) const {
  namespace gd = gpxex_document;
  if (link.empty()) return {};
  // The reader decodes every "href", so a "%" of a file name must go out as "%25": a link
  // without a scheme that holds one is encoded even when it is already a valid reference.
  // Links with a scheme (web pages, "file://" URLs) keep their escapes as they are.
  const bool keepsPercent = link.find(L'%') == std::wstring::npos || gd::HasUriScheme(link);
  if (keepsPercent && gd::IsValidUri(link)) return xml::String_t(link);
  std::wstring slashed = link;
  std::replace(slashed.begin(), slashed.end(), L'\\', L'/');
  std::wstring encoded = glo::EncodeUri(slashed);
  if (gd::IsValidUri(encoded)) return xml::String_t(encoded);
  // A reference holds at most one "#", before a fragment; a file name with more cannot keep
  // them as they are. Without a scheme the link names a file, so each "#" goes out as "%23",
  // which reading decodes back.
  if (gd::HasUriScheme(link) || encoded.find(L'#') == std::wstring::npos) return {};
  std::wstring escaped;
  escaped.reserve(encoded.size() + 8);
  for (const wchar_t c : encoded) {
    if (c == L'#') {
      escaped += L"%23";
    } else {
      escaped += c;
    }
  }
  if (gd::IsValidUri(escaped)) return xml::String_t(escaped);
  return {};
}

}  // namespace gpxex
