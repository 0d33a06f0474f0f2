// The KML 2.2 elements the program reads and writes, mapped over the parser's DOM by hand:
// Document (its name), GroundOverlay (the elements of the ground-overlay table, in the
// order of the KML 2.2 schema), NetworkLink (its name and Link) and the link type of
// Icon and Link. Parsing expects an element that the KML schema has validated; what the
// schema leaves open (the content of a network link) is checked here, and anything else
// unexpected throws BindingError_t.
#pragma once

#include <optional>
#include <string>

#include "KML_Exception.h"
#include "XML_XercesFwd.h"

namespace kml::kml22 {

class BindingError_t : public Exception_t {
 public:
  BindingError_t(const char* file, uint16_t line, const std::wstring& message);
};

// KML's LinkType, as Icon and Link hold it.
struct Link_t {
  std::optional<std::wstring> href;
  std::optional<std::wstring> refreshMode;  // "onChange", "onInterval" or "onExpire"
  std::optional<double> refreshInterval;
  std::optional<double> viewRefreshTime;
  std::optional<double> viewBoundScale;
  std::optional<std::wstring> viewFormat;
  std::optional<std::wstring> httpQuery;
};

struct LatLonBox_t {
  std::optional<double> north;
  std::optional<double> south;
  std::optional<double> east;
  std::optional<double> west;
  std::optional<double> rotation;
};

struct GroundOverlay_t {
  std::optional<std::wstring> name;
  std::optional<bool> visibility;
  std::optional<bool> open;
  std::optional<std::wstring> address;
  std::optional<std::wstring> phoneNumber;
  std::optional<std::wstring> snippet;
  std::optional<std::wstring> description;
  std::optional<std::wstring> styleUrl;
  std::optional<int> drawOrder;
  std::optional<Link_t> icon;
  std::optional<double> altitude;
  std::optional<std::wstring> altitudeMode;  // "clampToGround", "relativeToGround" or "absolute"
  std::optional<LatLonBox_t> latLonBox;
};

struct Document_t {
  std::optional<std::wstring> name;
};

struct NetworkLink_t {
  std::optional<std::wstring> name;
  std::optional<Link_t> link;
};

// The element must be the KML 2.2 element of that name.
Document_t ParseDocument(const xercesc::DOMElement& element);
GroundOverlay_t ParseGroundOverlay(const xercesc::DOMElement& element);
NetworkLink_t ParseNetworkLink(const xercesc::DOMElement& element);

// Appends the overlay's elements to `element` (a GroundOverlay of the KML 2.2 namespace),
// in schema order.
void Serialize(xercesc::DOMElement& element, const GroundOverlay_t& overlay);

}  // namespace kml::kml22
