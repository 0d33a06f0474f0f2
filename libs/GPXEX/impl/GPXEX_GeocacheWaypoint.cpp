// The geocaching "cache" element and the OpenCaching "opencaching" element of a geocache
// waypoint, built directly as DOM documents: every value of these elements is text, and
// the readers find them by namespace and local name.
#include "impl/GPXEX_GeocacheWaypoint.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMImplementation.hpp>
#include <xercesc/dom/DOMImplementationRegistry.hpp>
#include <xercesc/dom/DOMText.hpp>

#include "BASE_Exception.h"
#include "XML_String.h"
#include "impl/GPXEX_RouteWaypoint.h"
#include "impl/GPXEX_Utilities.h"

namespace gpxex {

namespace gpxex_geocachewaypoint {

// DOM requires a namespace declaration attribute such as xmlns:groundspeak to be in this
// namespace.
const char16_t* const scXmlnsNamespace = u"http://www.w3.org/2000/xmlns/";

// General notation with six significant digits, as printf's "%g" writes it, whatever the
// locale.
std::wstring General(double value) {
  // Six significant digits with sign, point and exponent fit easily in 64 characters, as in
  // "-1.23457e-308", so the conversion cannot run out of room. The characters are plain ASCII and
  // widen one by one.
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
  return std::wstring(text, result.ptr);
}

// The shortest text that reads back as the same float, in the XML Schema lexical form.
std::wstring FloatText(float value) {
  // NaN and the infinities are handled first because to_chars would write "nan" and "inf", which
  // the schema form does not use.
  if (std::isnan(value)) return L"NaN";
  if (std::isinf(value)) return value > 0 ? L"INF" : L"-INF";
  char text[64];
  // The float overload is what keeps the text short: 3.7f gives "3.7", whereas the same value
  // widened to double would need many more digits.
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::wstring(text, result.ptr);
}

// Makes elements of one namespace under one prefix in a new document.
class Builder_t {
 public:
  Builder_t(const xml::XercesString_t& ns, const std::wstring& prefix, const std::wstring& rootName)
      : mNamespace(ns), mPrefix(prefix) {
    xercesc::DOMImplementation* implementation = xercesc::DOMImplementationRegistry::getDOMImplementation(u"");
    mDocument.reset(implementation->createDocument(mNamespace.c_str(), QName(rootName).c_str(), nullptr));
    // The declaration is put into the tree as a real attribute, so the prefix stays bound when the
    // root element is copied into another document.
    Root().setAttributeNS(scXmlnsNamespace, xml::WideToXerces(L"xmlns:" + mPrefix).c_str(), mNamespace.c_str());
  }

  xercesc::DOMElement& Root() { return *mDocument->getDocumentElement(); }

  // The new element belongs to the document, and the reference stays usable as long as the
  // document lives. Children appear in the order of the calls.
  xercesc::DOMElement& Add(xercesc::DOMElement& parent, const std::wstring& name) {
    xercesc::DOMElement* element = mDocument->createElementNS(mNamespace.c_str(), QName(name).c_str());
    parent.appendChild(element);
    return *element;
  }
  xercesc::DOMElement& Add(xercesc::DOMElement& parent, const std::wstring& name, const std::wstring& text) {
    xercesc::DOMElement& element = Add(parent, name);
    // The value goes in as a text node, so markup inside a description remains text and does not
    // become child elements. An empty value still produces the element.
    element.appendChild(mDocument->createTextNode(xml::WideToXerces(text).c_str()));
    return element;
  }
  // The child only when the text is not empty.
  void AddIfNotEmpty(xercesc::DOMElement& parent, const std::wstring& name, const std::wstring& text) {
    if (!text.empty()) Add(parent, name, text);
  }
  // The attribute has no prefix and is set even when the value is empty; callers that want it left
  // out must test first.
  static void Attribute(xercesc::DOMElement& element, const std::wstring& name, const std::wstring& value) {
    element.setAttribute(xml::WideToXerces(name).c_str(), xml::WideToXerces(value).c_str());
  }

  // Ownership passes to the caller and the builder is left without a document, so this has to be
  // the last call on it.
  glo::AutoPtr<xercesc::DOMDocument> Release() { return glo::AutoPtr<xercesc::DOMDocument>(mDocument.release()); }

 private:
  xml::XercesString_t QName(const std::wstring& name) const { return xml::WideToXerces(mPrefix + L":" + name); }

  xml::XercesString_t mNamespace;
  std::wstring mPrefix;
  glo::AutoPtr<xercesc::DOMDocument> mDocument;
};

}  // namespace gpxex_geocachewaypoint

// Rounds to the nearest half, with ties going away from zero: 1.7 doubles to 3.4, becomes 3.9 and
// is cut to 3, giving "1.5"; 1.75 doubles to 3.5, becomes 4.0 and gives "2".
std::wstring GeocacheRatingText(float rating) {
  const float doubled = 2.0f * rating;
  // Beyond the range of a 32-bit count of halves a float is a whole number already, and NaN
  // and the infinities have no nearest half: such a rating (a file can hold any) is written
  // as it is rather than converted out of range.
  if (!(std::fabs(doubled) < 2147483648.0f)) return gpxex_geocachewaypoint::General(static_cast<double>(rating));
  // The cast below cuts towards zero, so the half must be added with the sign of the value: -1.7
  // goes through -3.4 and -3.9 to -3 and gives "-1.5". The sum is formed in double because a large
  // float could not hold the added half.
  const double rounded = doubled >= 0.0f ? static_cast<double>(doubled) + 0.5 : static_cast<double>(doubled) - 0.5;
  const auto halves = static_cast<int32_t>(rounded);
  return gpxex_geocachewaypoint::General(static_cast<float>(halves * 0.5));
}

// A half turn of 180 degrees is 2147483648 semicircles, so 1073741824 gives "90". Six significant
// digits leave four decimals for a two-digit degree value: 47.123456 is written as "47.1235".
std::wstring GeocachePositionText(geo::Semicircle_t semicircles) {
  return gpxex_geocachewaypoint::General(semicircles * 180.0 / 2147483648.0);
}

// Builds the cache element from top to bottom, child by child, and hands over the finished
// document. The waypoint must have geocache data, and only the waypoint half of the pair is used.
// Empty texts and unknown ratings are left out, while list entries are written even when their
// text is empty.
glo::AutoPtr<xercesc::DOMDocument> GeocacheWaypoint(
    const gdb::reference_pair<gdb::WaypointId_t, gdb::Waypoint_t>& waypoint) {
  const glo::Optional_t<gdb::GeocacheData_t>& optional = waypoint.second.GeocacheData();
  if (!optional.IsKnown()) ::base::except::Assert_t("libs/GPXEX/impl/GPXEX_Document11", __LINE__);
  const gdb::GeocacheData_t& data = optional.Value();
  gpxex_geocachewaypoint::Builder_t b(gcGpxGc10Namespace, L"groundspeak", L"cache");
  xercesc::DOMElement& cache = b.Root();

  b.AddIfNotEmpty(cache, L"name", data.Name());
  b.AddIfNotEmpty(cache, L"placed_by", data.PlacedBy());
  for (const gdb::GeocacheData_t::Person_t& owner : data.Owners()) {
    // Add returns the element it has just made, so the attribute lands on this owner and not on
    // the cache.
    b.Attribute(b.Add(cache, L"owner", owner.name), L"id", owner.id);
  }
  b.AddIfNotEmpty(cache, L"type", data.Type());
  b.AddIfNotEmpty(cache, L"container", data.Container());
  // The unknown value is an ordinary float and would otherwise be written out as if it were a
  // rating.
  if (data.Difficulty() != gdb::GeocacheData_t::gcUnknownRating)
    b.Add(cache, L"difficulty", GeocacheRatingText(data.Difficulty()));
  if (data.Terrain() != gdb::GeocacheData_t::gcUnknownRating)
    b.Add(cache, L"terrain", GeocacheRatingText(data.Terrain()));
  b.AddIfNotEmpty(cache, L"country", data.Country());
  b.AddIfNotEmpty(cache, L"state", data.State());
  for (const gdb::GeocacheData_t::Description_t& description : data.ShortDescriptions()) {
    // The reader lowers the case before it compares, so these spellings come back as the same
    // flag.
    b.Attribute(b.Add(cache, L"short_description", description.text), L"html", description.html ? L"True" : L"False");
  }
  for (const gdb::GeocacheData_t::Description_t& description : data.LongDescriptions()) {
    b.Attribute(b.Add(cache, L"long_description", description.text), L"html", description.html ? L"True" : L"False");
  }
  b.AddIfNotEmpty(cache, L"encoded_hints", data.EncodedHints());

  const std::vector<gdb::GeocacheData_t::Log_t>& logs = data.Logs();
  // The list element is made only when it will have entries, so no empty logs element is written.
  if (!logs.empty()) {
    xercesc::DOMElement& list = b.Add(cache, L"logs");
    for (const gdb::GeocacheData_t::Log_t& log : logs) {
      xercesc::DOMElement& entry = b.Add(list, L"log");
      b.AddIfNotEmpty(entry, L"date", log.date);
      b.AddIfNotEmpty(entry, L"type", log.type);
      for (const gdb::GeocacheData_t::Person_t& finder : log.finders) {
        b.Attribute(b.Add(entry, L"finder", finder.name), L"id", finder.id);
      }
      for (const gdb::GeocacheData_t::Text_t& text : log.texts) {
        b.Attribute(b.Add(entry, L"text", text.text), L"encoded", text.encoded);
      }
      for (const geo::Position_t& position : log.logWpts) {
        xercesc::DOMElement& wpt = b.Add(entry, L"log_wpt");
        b.Attribute(wpt, L"lat", GeocachePositionText(position.Lat()));
        b.Attribute(wpt, L"lon", GeocachePositionText(position.Lon()));
      }
      // A log without an id gets no attribute, unlike the finders above and the cache below, whose
      // id is written even when empty.
      if (!log.id.empty()) b.Attribute(entry, L"id", log.id);
    }
  }

  const std::vector<gdb::GeocacheData_t::TravelBug_t>& bugs = data.TravelBugs();
  if (!bugs.empty()) {
    xercesc::DOMElement& list = b.Add(cache, L"travelbugs");
    for (const gdb::GeocacheData_t::TravelBug_t& bug : bugs) {
      xercesc::DOMElement& entry = b.Add(list, L"travelbug");
      b.AddIfNotEmpty(entry, L"name", bug.name);
      b.Attribute(entry, L"id", bug.id);
      b.Attribute(entry, L"ref", bug.ref);
    }
  }

  // These three are written for every cache, empty or not. Availability and archive state are kept
  // as text and pass through unchanged.
  b.Attribute(cache, L"id", data.Id());
  b.Attribute(cache, L"available", data.Available());
  b.Attribute(cache, L"archived", data.Archived());
  return b.Release();
}

glo::AutoPtr<xercesc::DOMDocument> OpenCachingElement(const gdb::GeocacheData_t& data) {
  // A rating that is not a number counts as known.
  const auto known = [](float rating) { return !(rating == gdb::GeocacheData_t::gcUnknownRating); };
  // One known rating is enough for a ratings element. With no known rating and no tags the result
  // is an empty pointer, which the caller has to test for before using it.
  const bool ratings =
      known(data.Awesomeness()) || known(data.Difficulty()) || known(data.Size()) || known(data.Terrain());
  if (!ratings && data.Tags().empty()) return glo::AutoPtr<xercesc::DOMDocument>();

  gpxex_geocachewaypoint::Builder_t b(gcOcx1Namespace, L"opencaching", L"opencaching");
  if (ratings) {
    xercesc::DOMElement& list = b.Add(b.Root(), L"ratings");
    const auto rating = [&](const wchar_t* name, float value) {
      // Ratings are not rounded to halves here: a difficulty of 1.7 is "1.7" in this element but
      // "1.5" in the cache element. As AddOpenCachingExtToWpt lets this one replace the other, the
      // exact value survives being written and read again.
      if (known(value)) b.Add(list, name, gpxex_geocachewaypoint::FloatText(value));
    };
    rating(L"awesomeness", data.Awesomeness());
    rating(L"difficulty", data.Difficulty());
    rating(L"size", data.Size());
    rating(L"terrain", data.Terrain());
  }
  if (!data.Tags().empty()) {
    xercesc::DOMElement& list = b.Add(b.Root(), L"tags");
    // Each tag becomes an element of its own, in the order the data gives them, and an empty tag
    // is written too.
    for (const std::wstring& tag : data.Tags()) b.Add(list, L"tag", tag);
  }
  return b.Release();
}

}  // namespace gpxex
