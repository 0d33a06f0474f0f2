#include "impl/GPXEX_StreamedTrackPoints.h"

#include <charconv>
#include <optional>
#include <sstream>
#include <string_view>

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMNodeList.hpp>
#include <xercesc/util/XMLString.hpp>

#include "BASE_Exception.h"
#include "WIN_SystemInfo.h"
#include "XML_String.h"
#include "impl/GPXEX_Bindings.h"
#include "impl/GPXEX_FindExtension.h"
#include "impl/GPXEX_Utilities.h"

namespace gpxex {

namespace gpxex_streamedtrackpoints {

bool Is(const XMLCh* text, const char16_t* word) { return text != nullptr && xercesc::XMLString::equals(text, word); }
bool Is(const XMLCh* text, const xml::XercesString_t& word) { return Is(text, word.c_str()); }

// The text as the binding reads an element's or attribute's text.
std::wstring Text(const std::u16string& text) { return xsd::cxx::xml::transcode<wchar_t>(text.data(), text.size()); }
std::wstring Text(const XMLCh* text) { return xsd::cxx::xml::transcode<wchar_t>(text); }

// The value of the unqualified attribute, or null.
const XMLCh* Attribute(std::span<const xml::TakenAttribute_t> attributes, const char16_t* name) {
  for (const xml::TakenAttribute_t& attribute : attributes) {
    if (attribute.ns == nullptr && Is(attribute.localName, name)) return attribute.value;
  }
  return nullptr;
}

// The text of a required attribute; a missing one fails as the binding fails on it.
std::wstring RequiredAttribute(std::span<const xml::TakenAttribute_t> attributes, const char16_t* name,
                               const wchar_t* wideName) {
  const XMLCh* value = Attribute(attributes, name);
  if (value == nullptr) throw xsd::cxx::tree::expected_attribute<wchar_t>(wideName, L"");
  return Text(value);
}

bool IsSpace(char16_t c) { return c == 0x20 || c == 0x0A || c == 0x0D || c == 0x09; }

// A plain numeral (spaces around it, an optional sign, digits and at most one point; no
// exponent, nothing else) read without the binding's stream. The binding's conversions of
// decimals and doubles hand the trimmed text to a stream that reads it as the C library
// does, which rounds the numeral's value correctly; so does this, so the value is the same.
// Any other text (an exponent, INF, NaN) goes through the binding: nothing here.
std::optional<double> PlainNumeral(std::u16string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  if (!text.empty() && text.front() == u'+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == u'-') return std::nullopt;
  }
  char buffer[64];
  if (text.empty() || text.size() > sizeof buffer) return std::nullopt;
  std::size_t digits = 0;
  std::size_t points = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c >= u'0' && c <= u'9') {
      ++digits;
    } else if (c == u'.') {
      ++points;
    } else if (c != u'-' || i != 0) {
      return std::nullopt;
    }
    buffer[i] = static_cast<char>(c);
  }
  if (digits == 0 || points > 1) return std::nullopt;
  double value = 0;
  const std::from_chars_result r = std::from_chars(buffer, buffer + text.size(), value, std::chars_format::fixed);
  if (r.ec != std::errc() || r.ptr != buffer + text.size()) return std::nullopt;
  return value;
}

// A plain unsigned numeral (spaces around it, an optional "+", one to four digits) as the
// binding's stream reads it into an unsigned short; anything else goes through the binding.
std::optional<unsigned short> PlainUnsigned(std::u16string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  if (!text.empty() && text.front() == u'+') text.remove_prefix(1);
  if (text.empty() || text.size() > 4) return std::nullopt;
  unsigned short value = 0;
  for (const char16_t c : text) {
    if (c < u'0' || c > u'9') return std::nullopt;
    value = static_cast<unsigned short>(value * 10 + (c - u'0'));
  }
  return value;
}

// The decimal or double that the binding's traits make of the text.
template <class Traits>
double Number(const std::u16string& text) {
  if (const std::optional<double> plain = PlainNumeral(text)) return *plain;
  return Traits::create(Text(text), nullptr, 0, nullptr);
}

// The unsigned byte that the binding's traits make of the text.
template <class Traits>
unsigned char Byte(const std::u16string& text) {
  if (const std::optional<unsigned short> plain = PlainUnsigned(text)) return static_cast<unsigned char>(*plain);
  return Traits::create(Text(text), nullptr, 0, nullptr);
}

// A latitude or longitude attribute as the binding's type of it reads it.
template <class Type>
double Coordinate(std::span<const xml::TakenAttribute_t> attributes, const char16_t* name, const wchar_t* wideName) {
  if (const XMLCh* value = Attribute(attributes, name)) {
    if (const std::optional<double> plain = PlainNumeral(value)) return *plain;
  }
  return static_cast<double>(Type(RequiredAttribute(attributes, name, wideName), nullptr));
}

}  // namespace gpxex_streamedtrackpoints

TrackPointTaker_t::TrackPointTaker_t() = default;
TrackPointTaker_t::~TrackPointTaker_t() = default;

bool TrackPointTaker_t::Takes(const XMLCh* ns, const XMLCh* localName) {
  // Validation keeps a GPX 1.1 "trkpt" inside a "trkseg" of the document.
  return gpxex_streamedtrackpoints::Is(ns, gcGpx11Namespace) && gpxex_streamedtrackpoints::Is(localName, u"trkpt");
}

template <class Exception>
void TrackPointTaker_t::ConversionFailed(const Exception& e) {
  if (!mConversionError.empty()) return;
  std::wostringstream text;
  text << e;
  mConversionError = text.str();
}

void TrackPointTaker_t::StartElement(unsigned depth, const XMLCh* ns, const XMLCh* localName,
                                     std::span<const xml::TakenAttribute_t> attributes) {
  namespace st = gpxex_streamedtrackpoints;
  mOpenDepth = depth + 1;
  if (depth == 0) {
    // A new point.
    mLatLonConverted = false;
    mEle.reset();
    mTime.reset();
    mSensors = TrackPointSensors_t();
    mInExtensions = false;
    mExtension = Extension_t::none;
    mLeaf = Leaf_t::none;
    try {
      mLat = st::Coordinate<gpx11::latitudeType>(attributes, u"lat", L"lat");
      mLon = st::Coordinate<gpx11::longitudeType>(attributes, u"lon", L"lon");
      mLatLonConverted = true;
    } catch (const xml_schema::exception& e) {
      ConversionFailed(e);
    }
    return;
  }
  if (depth == 1) {
    if (!st::Is(ns, gcGpx11Namespace)) return;
    if (st::Is(localName, u"ele")) {
      mLeaf = Leaf_t::ele;
    } else if (st::Is(localName, u"time")) {
      mLeaf = Leaf_t::time;
    } else if (st::Is(localName, u"extensions")) {
      mInExtensions = true;
      return;
    } else {
      return;
    }
    mLeafDepth = depth;
    mText.clear();
    return;
  }
  if (!mInExtensions) return;
  if (depth == 2) {
    StartExtension(ns, localName);
  } else if (depth == 3 && mExtension != Extension_t::none) {
    // The children of an extension element share its namespace (checked by validation and
    // by the namespace test below).
    if (st::Is(ns, mExtensionNs.c_str())) StartExtensionChild(localName, attributes);
  }
}

void TrackPointTaker_t::StartExtension(const XMLCh* ns, const XMLCh* localName) {
  namespace st = gpxex_streamedtrackpoints;
  // The first of each kind that converts counts (the binding passes over one that fails);
  // every PowerInWatts is read, the last one counts.
  mExtension = Extension_t::none;
  if (st::Is(ns, gcPwrx1Namespace) && st::Is(localName, gcPowerExtName)) {
    mLeaf = Leaf_t::power;
    mLeafDepth = 2;
    mText.clear();
    return;
  }
  // The track-point schemas are read under any host (see ReadAsNamespace).
  const xml::XercesString_t* readAs = ns != nullptr ? ReadAsNamespace(std::u16string_view(ns)) : nullptr;
  mExtensionNs = ns != nullptr ? ns : u"";
  if (st::Is(localName, gcGpxxTrkPtExtName)) {
    if (readAs == &gcGpxTrkx1Namespace && !mSensors.v1) {
      mExtension = Extension_t::v1;
      mPending.v1.emplace();
    } else if (readAs == &gcGpxx3Namespace && !mSensors.v3) {
      mExtension = Extension_t::v3;
      mPending.v3.emplace();
    } else if (st::Is(ns, gcGpxx2Namespace) && !mSensors.v2) {
      mExtension = Extension_t::v2;
      mPending.v2.emplace();
    }
  } else if (st::Is(ns, gcPrsx1Namespace) && st::Is(localName, gcPressureExtName) && !mSensors.pressure) {
    mExtension = Extension_t::pressure;
    mPending.pressure.emplace();
  } else if (st::Is(ns, gcAccx1Namespace) && st::Is(localName, gcAccelerationExtName) && !mSensors.accelerations) {
    mExtension = Extension_t::acceleration;
    mPending.accelerations.emplace();
  }
  mExtensionFailed = false;
}

void TrackPointTaker_t::StartExtensionChild(const XMLCh* localName,
                                            std::span<const xml::TakenAttribute_t> attributes) {
  namespace st = gpxex_streamedtrackpoints;
  Leaf_t leaf = Leaf_t::none;
  switch (mExtension) {
    case Extension_t::v1:
      leaf = st::Is(localName, u"atemp")   ? Leaf_t::v1Atemp
             : st::Is(localName, u"wtemp") ? Leaf_t::v1Wtemp
             : st::Is(localName, u"depth") ? Leaf_t::v1Depth
             : st::Is(localName, u"hr")    ? Leaf_t::v1Hr
             : st::Is(localName, u"cad")   ? Leaf_t::v1Cad
                                           : Leaf_t::none;
      break;
    case Extension_t::v3:
    case Extension_t::v2:
      leaf = st::Is(localName, u"Temperature") ? Leaf_t::gpxxTemperature
             : st::Is(localName, u"Depth")     ? Leaf_t::gpxxDepth
                                               : Leaf_t::none;
      break;
    case Extension_t::pressure:
      leaf = st::Is(localName, u"apres") ? Leaf_t::apres : st::Is(localName, u"bpres") ? Leaf_t::bpres : Leaf_t::none;
      break;
    case Extension_t::acceleration:
      if (st::Is(localName, u"accel")) {
        using Sample = accx1::AccelerationType_t;
        try {
          TrackPointSensors_t::Acceleration_t sample;
          sample.offset = Sample::offset_traits::create(st::RequiredAttribute(attributes, u"offset", L"offset"), nullptr, 0, nullptr);
          sample.x = Sample::x_traits::create(st::RequiredAttribute(attributes, u"x", L"x"), nullptr, 0, nullptr);
          sample.y = Sample::y_traits::create(st::RequiredAttribute(attributes, u"y", L"y"), nullptr, 0, nullptr);
          sample.z = Sample::z_traits::create(st::RequiredAttribute(attributes, u"z", L"z"), nullptr, 0, nullptr);
          mPending.accelerations->push_back(sample);
        } catch (const xml_schema::exception&) {
          mExtensionFailed = true;
        }
      }
      return;
    case Extension_t::none:
      return;
  }
  if (leaf == Leaf_t::none) return;
  mLeaf = leaf;
  mLeafDepth = 3;
  mText.clear();
}

void TrackPointTaker_t::Characters(const XMLCh* chars, std::size_t length) {
  // Only the leaf's own text: an element's text as the binding reads it.
  if (mLeaf != Leaf_t::none && mOpenDepth == mLeafDepth + 1) mText.append(chars, length);
}

void TrackPointTaker_t::EndLeaf() {
  namespace st = gpxex_streamedtrackpoints;
  const Leaf_t leaf = mLeaf;
  mLeaf = Leaf_t::none;
  if (leaf == Leaf_t::time) {
    // Converted with the point, where a time before the time scale's start is dropped.
    mTime = st::Text(mText);
    return;
  }
  if (leaf == Leaf_t::power) {
    mSensors.power = SimpleExtensionNumber(xml::XercesToWide(mText));
    return;
  }
  const std::u16string& text = mText;
  try {
    switch (leaf) {
      case Leaf_t::ele:
        mEle = st::Number<gpx11::wptType::ele_traits>(text);
        break;
      case Leaf_t::v1Atemp:
        mPending.v1->atemp = st::Number<trkx1::TrackPointExtension_t::atemp_traits>(text);
        break;
      case Leaf_t::v1Wtemp:
        mPending.v1->wtemp = st::Number<trkx1::TrackPointExtension_t::wtemp_traits>(text);
        break;
      case Leaf_t::v1Depth:
        mPending.v1->depth = st::Number<trkx1::TrackPointExtension_t::depth_traits>(text);
        break;
      case Leaf_t::v1Hr:
        mPending.v1->hr = st::Byte<trkx1::TrackPointExtension_t::hr_traits>(text);
        break;
      case Leaf_t::v1Cad:
        mPending.v1->cad = st::Byte<trkx1::TrackPointExtension_t::cad_traits>(text);
        break;
      case Leaf_t::gpxxTemperature:
      case Leaf_t::gpxxDepth: {
        TrackPointSensors_t::Gpxx_t& values = mExtension == Extension_t::v3 ? *mPending.v3 : *mPending.v2;
        if (leaf == Leaf_t::gpxxTemperature) {
          values.temperature = mExtension == Extension_t::v3
                                   ? st::Number<gpxx3::TrackPointExtension_t::Temperature_traits>(text)
                                   : st::Number<gpxx2::TrackPointExtension_t::Temperature_traits>(text);
        } else {
          values.depth = mExtension == Extension_t::v3
                             ? st::Number<gpxx3::TrackPointExtension_t::Depth_traits>(text)
                             : st::Number<gpxx2::TrackPointExtension_t::Depth_traits>(text);
        }
        break;
      }
      case Leaf_t::apres:
        mPending.pressure->apres = st::Number<prsx1::PressureExtension_t::apres_traits>(text);
        break;
      case Leaf_t::bpres:
        mPending.pressure->bpres = st::Number<prsx1::PressureExtension_t::bpres_traits>(text);
        break;
      default:
        break;
    }
  } catch (const xml_schema::exception& e) {
    if (leaf == Leaf_t::ele) {
      ConversionFailed(e);
    } else {
      mExtensionFailed = true;
    }
  }
}

void TrackPointTaker_t::EndExtension() {
  const Extension_t extension = mExtension;
  mExtension = Extension_t::none;
  if (mExtensionFailed) {
    mPending = TrackPointSensors_t();
    return;
  }
  switch (extension) {
    case Extension_t::v1:
      mSensors.v1 = std::move(mPending.v1);
      break;
    case Extension_t::v3:
      mSensors.v3 = std::move(mPending.v3);
      break;
    case Extension_t::v2:
      mSensors.v2 = std::move(mPending.v2);
      break;
    case Extension_t::pressure:
      mSensors.pressure = std::move(mPending.pressure);
      break;
    case Extension_t::acceleration:
      mSensors.accelerations = std::move(mPending.accelerations);
      break;
    case Extension_t::none:
      break;
  }
  mPending = TrackPointSensors_t();
}

void TrackPointTaker_t::EndElement(unsigned depth) {
  mOpenDepth = depth;
  if (mLeaf != Leaf_t::none && depth == mLeafDepth) {
    EndLeaf();
  } else if (depth == 2 && mExtension != Extension_t::none) {
    EndExtension();
  } else if (depth == 1) {
    mInExtensions = false;
  }
}

bool PlaceTrackPoint(double lat, double lon, gdb::Trackpoint_t& point) {
  try {
    point.Position.LatDegrees(lat);
    point.Position.LonDegrees(lon);
  } catch (const base::except::OutOfRange_t&) {
    // A point beyond a pole is left out, as when the tree's points are imported.
    win::Log(L"GPX track point left out: its latitude lies beyond a pole");
    return false;
  }
  return true;
}

void FinishTrackPoint(const std::optional<double>& ele, const XsdDateTime_t* time, const TrackPointSensors_t& sensors,
                      gdb::Trackpoint_t& point) {
  if (ele) point.Altitude = *ele;
  // A time the point cannot keep (before 1970, or beyond what its record stores) leaves the
  // point without a time.
  if (time != nullptr) point.Time = ImportedTime(*time);
  ApplyTrackPointSensors(sensors, point);
}

void TrackPointTaker_t::Taken(xercesc::DOMNode& segment) {
  // A point the binding could not convert is reported once the file is read.
  if (!mLatLonConverted) return;
  gdb::Trackpoint_t point;
  if (!PlaceTrackPoint(mLat, mLon, point)) return;
  std::optional<gpx11::wptType::time_type> time;
  if (mTime) {
    try {
      time.emplace(*mTime, nullptr);
    } catch (const xml_schema::exception& e) {
      ConversionFailed(e);
      return;
    }
  }
  FinishTrackPoint(mEle, time ? &*time : nullptr, mSensors, point);
  if (&segment != mSegment) {
    mSegment = &segment;
    mPoints = &mSegments[&segment];
  }
  mPoints->push_back(std::move(point));
}

std::unique_ptr<StreamedTrackPoints_t> TrackPointTaker_t::Points(const xercesc::DOMDocument& document) {
  auto points = std::make_unique<StreamedTrackPoints_t>();
  xercesc::DOMNodeList* segments = document.getElementsByTagNameNS(gcGpx11Namespace.c_str(), u"trkseg");
  for (XMLSize_t i = 0; i < segments->getLength(); ++i) {
    points->segments.emplace_back();
    const auto found = mSegments.find(segments->item(i));
    if (found != mSegments.end()) points->segments.back().swap(found->second);
  }
  mSegments.clear();
  mSegment = nullptr;
  mPoints = nullptr;
  return points;
}

}  // namespace gpxex
