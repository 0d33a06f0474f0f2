/*
 * Turns DOM elements of the KML 2.2 namespace into plain structs of optional fields, and appends a
 * ground overlay's fields to a DOM element again. A parse function checks its element with Expect,
 * then gives Children a table from local names to lambdas, each of which fills one field through
 * Once. Numbers, booleans and enumerated values get their characters from Text, and bad content
 * ends in Fail, which throws BindingError_t. Serialize goes the other way through Append and
 * AppendText and writes just the fields that are set. Nothing is kept between calls.
 */
#include "KML_Elements.h"

#include <xercesc/dom/DOM.hpp>

#include <charconv>
#include <cmath>
#include <cwctype>
#include <functional>
#include <map>

#include "BASE_Utf.h"
#include "KML_Namespaces.h"
#include "XML_String.h"

namespace kml::kml22 {

// Derives from kml::Exception_t and not from InvalidKmlFile_t, so a handler for the latter does
// not catch it.
BindingError_t::BindingError_t(const char* file, uint16_t line, const std::wstring& message)
    : Exception_t(file, line, message) {}

namespace kml_elements {

using xercesc::DOMElement;
using xercesc::DOMNode;

bool IsKml(const DOMNode& node) {
  // A node without a namespace has a null URI, which must be tested before a string is built from
  // it; such a node does not count as KML.
  const XMLCh* ns = node.getNamespaceURI();
  return ns != nullptr && xml::XercesString_t(ns) == gckml22Namespace;
}

std::wstring LocalName(const DOMElement& element) {
  // The DOM gives a null local name for elements created without namespace support; the tag name
  // stands in for it.
  const XMLCh* name = element.getLocalName();
  return xml::XercesToWide(name != nullptr ? name : element.getTagName());
}

// Being noreturn, it lets Bool and Enumerated end in a call to it without returning a value.
[[noreturn]] void Fail(const std::wstring& what) { BASE_THROW(BindingError_t, what); }

// The text of an element that may hold text only.
std::wstring Text(const DOMElement& element) {
  // getTextContent joins the text of all descendants, so without this loop <name>a<b>c</b></name>
  // would read as "ac".
  for (const DOMNode* child = element.getFirstChild(); child != nullptr; child = child->getNextSibling()) {
    if (child->getNodeType() == DOMNode::ELEMENT_NODE) Fail(L"Unexpected element in " + LocalName(element));
  }
  // Not trimmed: a name or href keeps its surrounding white space, while the readers of numbers,
  // booleans and enumerations trim for themselves.
  return xml::XercesToWide(element.getTextContent());
}

// Narrows the half-open range [first, last) from both ends. " 12 " gives first 1 and last 3, hence
// "12"; for blank text the two meet and the result is empty.
std::wstring Trimmed(const std::wstring& text) {
  size_t first = 0;
  size_t last = text.size();
  while (first < last && std::iswspace(static_cast<wint_t>(text[first]))) ++first;
  while (last > first && std::iswspace(static_cast<wint_t>(text[last - 1]))) --last;
  return text.substr(first, last - first);
}

// XML Schema double: a decimal or exponent form, "INF", "-INF" or "NaN".
double Double(const DOMElement& element) {
  // Trimmed because from_chars does not skip white space, and it ignores the locale, so the
  // decimal separator is a point on every system.
  std::string text = base::string::ToUtf8(Trimmed(Text(element)));
  if (text == "INF" || text == "+INF") return HUGE_VAL;
  if (text == "-INF") return -HUGE_VAL;
  if (text == "NaN") return std::nan("");
  // from_chars accepts a leading minus but no plus, so "+1.5" is read as "1.5".
  if (!text.empty() && text[0] == '+') text.erase(0, 1);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Only the forms above: "inf" or "nan" spelled otherwise are no XML Schema doubles.
  const bool word = text.find_first_of("iInN") != std::string::npos;
  // The end pointer catches trailing characters: "12abc" converts to 12 but stops at "a" and is
  // refused. A value out of range, such as "1e999", sets the error code.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || word) {
    Fail(L"Not a number: " + Text(element));
  }
  return value;
}

int Int(const DOMElement& element) {
  std::string text = base::string::ToUtf8(Trimmed(Text(element)));
  if (!text.empty() && text[0] == '+') text.erase(0, 1);
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // "12.5" stops at the point and is refused rather than cut to 12; a number too large for int
  // fails through the error code.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) Fail(L"Not an integer: " + Text(element));
  return value;
}

// The comparison is case-sensitive: "True" is refused.
bool Bool(const DOMElement& element) {
  const std::wstring text = Trimmed(Text(element));
  if (text == L"1" || text == L"true") return true;
  if (text == L"0" || text == L"false") return false;
  Fail(L"Not a boolean: " + text);
}

// Returns the trimmed text, so the stored field equals one of the names exactly and later code can
// compare it directly.
std::wstring Enumerated(const DOMElement& element, std::initializer_list<const wchar_t*> names) {
  const std::wstring text = Trimmed(Text(element));
  for (const wchar_t* name : names) {
    if (text == name) return text;
  }
  Fail(L"Unknown value: " + text);
}

// Callers name T explicitly, since it cannot be deduced from a lambda or function passed for a
// std::function.
template <class T>
void Once(std::optional<T>& field, const DOMElement& element, const std::function<T(const DOMElement&)>& read) {
  // A set optional marks the element as seen, even when its text was empty: a second <name/> also
  // throws.
  if (field) Fail(L"Repeated element " + LocalName(element));
  field = read(element);
}

// Calls `handle` with each child element of the KML namespace, by local name; children
// of other namespaces are passed over.
void Children(const DOMElement& element,
              const std::map<std::wstring, std::function<void(const DOMElement&)>>& handlers) {
  for (const DOMElement* child = element.getFirstElementChild(); child != nullptr;
       child = child->getNextElementSibling()) {
    if (!IsKml(*child)) continue;
    const auto handler = handlers.find(LocalName(*child));
    // A KML element without a handler is skipped silently, so its content is lost if the overlay
    // is written again. Handlers run before Children returns, which keeps the locals they capture
    // by reference alive.
    if (handler != handlers.end()) handler->second(*child);
  }
}

// An element without children still gives a Link_t, so the caller's optional is set while all
// fields in it are empty.
Link_t ParseLink(const DOMElement& element) {
  Link_t link;
  Children(element, {
                        {L"href", [&](const DOMElement& e) { Once<std::wstring>(link.href, e, Text); }},
                        {L"refreshMode",
                         [&](const DOMElement& e) {
                           Once<std::wstring>(link.refreshMode, e, [](const DOMElement& x) {
                             return Enumerated(x, {L"onChange", L"onInterval", L"onExpire"});
                           });
                         }},
                        {L"refreshInterval", [&](const DOMElement& e) { Once<double>(link.refreshInterval, e, Double); }},
                        {L"viewRefreshTime", [&](const DOMElement& e) { Once<double>(link.viewRefreshTime, e, Double); }},
                        {L"viewBoundScale", [&](const DOMElement& e) { Once<double>(link.viewBoundScale, e, Double); }},
                        {L"viewFormat", [&](const DOMElement& e) { Once<std::wstring>(link.viewFormat, e, Text); }},
                        {L"httpQuery", [&](const DOMElement& e) { Once<std::wstring>(link.httpQuery, e, Text); }},
                    });
  return link;
}

// A missing side is no error here; ReadGroundOverlays in the import leaves out an overlay that
// lacks one of the four and adds a warning.
LatLonBox_t ParseBox(const DOMElement& element) {
  LatLonBox_t box;
  Children(element, {
                        {L"north", [&](const DOMElement& e) { Once<double>(box.north, e, Double); }},
                        {L"south", [&](const DOMElement& e) { Once<double>(box.south, e, Double); }},
                        {L"east", [&](const DOMElement& e) { Once<double>(box.east, e, Double); }},
                        {L"west", [&](const DOMElement& e) { Once<double>(box.west, e, Double); }},
                        {L"rotation", [&](const DOMElement& e) { Once<double>(box.rotation, e, Double); }},
                    });
  return box;
}

// Needed first in each parse function: Children would accept any parent, and a Placemark's name
// would pass for a document's.
void Expect(const DOMElement& element, const wchar_t* name) {
  if (!IsKml(element) || LocalName(element) != name) Fail(std::wstring(L"Expected ") + name);
}

// ---- Writing ----

xercesc::DOMElement& Append(DOMElement& parent, const wchar_t* name) {
  const xml::XercesString_t local = xml::WideToXerces(name);
  // The namespace makes IsKml recognise the element when it is read back. The DOM document owns
  // the new node, so nobody deletes it here.
  DOMElement* child = parent.getOwnerDocument()->createElementNS(gckml22Namespace.c_str(), local.c_str());
  parent.appendChild(child);
  return *child;
}

void AppendText(DOMElement& parent, const wchar_t* name, const std::wstring& text) {
  DOMElement& child = Append(parent, name);
  const xml::XercesString_t value = xml::WideToXerces(text);
  // The text goes in unescaped; turning "&" into "&amp;" is the task of whatever writes the DOM
  // out.
  child.appendChild(parent.getOwnerDocument()->createTextNode(value.c_str()));
}

// The shortest text that reads back as the same double, in the XML Schema's spelling.
std::wstring DoubleText(double value) {
  // to_chars would spell these values "nan" and "inf", which Double refuses.
  if (std::isnan(value)) return L"NaN";
  if (std::isinf(value)) return value > 0 ? L"INF" : L"-INF";
  // The shortest form of a double takes at most 24 characters, so the conversion cannot run out of
  // room. to_chars adds no terminating null, hence the string built from two pointers.
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return base::string::FromUtf8(std::string(buffer, result.ptr));
}

void AppendOpt(DOMElement& parent, const wchar_t* name, const std::optional<std::wstring>& value) {
  // An empty but set string still writes its element, so reading it back gives a set field again.
  if (value) AppendText(parent, name, *value);
}
void AppendOpt(DOMElement& parent, const wchar_t* name, const std::optional<double>& value) {
  if (value) AppendText(parent, name, DoubleText(*value));
}

}  // namespace kml_elements

Document_t ParseDocument(const xercesc::DOMElement& element) {
  using namespace kml_elements;
  Expect(element, L"Document");
  Document_t document;
  // Children visits direct children only, so the names of features inside the document do not
  // count as repetitions.
  Children(element, {{L"name", [&](const DOMElement& e) { Once<std::wstring>(document.name, e, Text); }}});
  return document;
}

GroundOverlay_t ParseGroundOverlay(const xercesc::DOMElement& element) {
  using namespace kml_elements;
  Expect(element, L"GroundOverlay");
  GroundOverlay_t o;
  // For <Icon><href>a.png</href></Icon> the Icon handler runs ParseLink through Once, and its own
  // table sets icon->href to "a.png".
  Children(element, {
                        {L"name", [&](const DOMElement& e) { Once<std::wstring>(o.name, e, Text); }},
                        {L"visibility", [&](const DOMElement& e) { Once<bool>(o.visibility, e, Bool); }},
                        {L"open", [&](const DOMElement& e) { Once<bool>(o.open, e, Bool); }},
                        {L"address", [&](const DOMElement& e) { Once<std::wstring>(o.address, e, Text); }},
                        {L"phoneNumber", [&](const DOMElement& e) { Once<std::wstring>(o.phoneNumber, e, Text); }},
                        {L"Snippet", [&](const DOMElement& e) { Once<std::wstring>(o.snippet, e, Text); }},
                        {L"description", [&](const DOMElement& e) { Once<std::wstring>(o.description, e, Text); }},
                        {L"styleUrl", [&](const DOMElement& e) { Once<std::wstring>(o.styleUrl, e, Text); }},
                        {L"drawOrder", [&](const DOMElement& e) { Once<int>(o.drawOrder, e, Int); }},
                        {L"Icon", [&](const DOMElement& e) { Once<Link_t>(o.icon, e, ParseLink); }},
                        {L"altitude", [&](const DOMElement& e) { Once<double>(o.altitude, e, Double); }},
                        {L"altitudeMode",
                         [&](const DOMElement& e) {
                           // An altitudeMode of an extension namespace never gets here, as
                           // Children passes it over, so it may stand beside KML's own.
                           Once<std::wstring>(o.altitudeMode, e, [](const DOMElement& x) {
                             return Enumerated(x, {L"clampToGround", L"relativeToGround", L"absolute"});
                           });
                         }},
                        {L"LatLonBox", [&](const DOMElement& e) { Once<LatLonBox_t>(o.latLonBox, e, ParseBox); }},
                    });
  return o;
}

NetworkLink_t ParseNetworkLink(const xercesc::DOMElement& element) {
  using namespace kml_elements;
  Expect(element, L"NetworkLink");
  NetworkLink_t link;
  Children(element, {
                        {L"name", [&](const DOMElement& e) { Once<std::wstring>(link.name, e, Text); }},
                        {L"Link", [&](const DOMElement& e) { Once<Link_t>(link.link, e, ParseLink); }},
                    });
  return link;
}

// The order of the statements is the schema's sequence, and a new field must go in at its place
// there. Elements are added and never replaced: a second call on the same element would repeat
// them, which ParseGroundOverlay refuses.
void Serialize(xercesc::DOMElement& element, const GroundOverlay_t& o) {
  using namespace kml_elements;
  AppendOpt(element, L"name", o.name);
  // Tests whether the field is set, not its value: an explicit false is written, an unset field
  // leaves no element.
  if (o.visibility) AppendText(element, L"visibility", *o.visibility ? L"true" : L"false");
  if (o.open) AppendText(element, L"open", *o.open ? L"true" : L"false");
  AppendOpt(element, L"address", o.address);
  AppendOpt(element, L"phoneNumber", o.phoneNumber);
  AppendOpt(element, L"Snippet", o.snippet);
  AppendOpt(element, L"description", o.description);
  AppendOpt(element, L"styleUrl", o.styleUrl);
  if (o.drawOrder) AppendText(element, L"drawOrder", std::to_wstring(*o.drawOrder));
  // An icon with no fields set still writes an empty Icon, so its presence survives a round trip.
  if (o.icon) {
    DOMElement& icon = Append(element, L"Icon");
    AppendOpt(icon, L"href", o.icon->href);
    AppendOpt(icon, L"refreshMode", o.icon->refreshMode);
    AppendOpt(icon, L"refreshInterval", o.icon->refreshInterval);
    AppendOpt(icon, L"viewRefreshTime", o.icon->viewRefreshTime);
    AppendOpt(icon, L"viewBoundScale", o.icon->viewBoundScale);
    AppendOpt(icon, L"viewFormat", o.icon->viewFormat);
    AppendOpt(icon, L"httpQuery", o.icon->httpQuery);
  }
  AppendOpt(element, L"altitude", o.altitude);
  AppendOpt(element, L"altitudeMode", o.altitudeMode);
  if (o.latLonBox) {
    DOMElement& box = Append(element, L"LatLonBox");
    AppendOpt(box, L"north", o.latLonBox->north);
    AppendOpt(box, L"south", o.latLonBox->south);
    AppendOpt(box, L"east", o.latLonBox->east);
    AppendOpt(box, L"west", o.latLonBox->west);
    AppendOpt(box, L"rotation", o.latLonBox->rotation);
  }
}

}  // namespace kml::kml22
