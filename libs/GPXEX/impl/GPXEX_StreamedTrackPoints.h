// Track points converted while a GPX 1.1 file is parsed, for an import that does not keep
// them in the document: the parser hands every "trkpt" over as events (never as DOM nodes
// nor as binding objects), and each becomes a trackpoint at its end, in one list per
// "trkseg" element, in document order.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "GDB_Trackpoint.h"
#include "XML_Reader.h"
#include "impl/GPXEX_TrackPointSensors.h"
#include "impl/GPXEX_Utilities.h"

namespace gpxex {

struct StreamedTrackPoints_t {
  // The points of each segment, in document order; a point whose latitude lies beyond a
  // pole is left out (and written to the log) as the import of a whole segment does. A
  // deque gives its memory back point by point as the import moves the points on.
  std::vector<std::deque<gdb::Trackpoint_t>> segments;
  // The next segment the import takes.
  std::size_t next = 0;
};

// The position of a converted point; a latitude beyond a pole leaves the point out (written
// to the log; false), as the import of a whole segment does.
bool PlaceTrackPoint(double lat, double lon, gdb::Trackpoint_t& point);
// The rest of a converted point: its elevation, its time (a time before the time scale's
// start leaves the point without one) and its sensor values.
void FinishTrackPoint(const std::optional<double>& ele, const XsdDateTime_t* time, const TrackPointSensors_t& sensors,
                      gdb::Trackpoint_t& point);

// Takes every "trkpt" of GPX 1.1 from the parser and converts it as the GPX 1.1 binding and
// the document's conversion of a point do: the same conversions of the same texts (the
// binding's own, for numbers and times), the same choice among the extension elements.
class TrackPointTaker_t : public xml::ElementTaker_t {
 public:
  TrackPointTaker_t();
  ~TrackPointTaker_t() override;

  bool Takes(const XMLCh* ns, const XMLCh* localName) override;
  void StartElement(unsigned depth, const XMLCh* ns, const XMLCh* localName,
                    std::span<const xml::TakenAttribute_t> attributes) override;
  void Characters(const XMLCh* chars, std::size_t length) override;
  void EndElement(unsigned depth) override;
  void Taken(xercesc::DOMNode& segment) override;

  // The lists of the document's "trkseg" elements, in document order (empty for a segment
  // without points); the taker starts afresh.
  std::unique_ptr<StreamedTrackPoints_t> Points(const xercesc::DOMDocument& document);
  // The binding's message for the first point it could not convert; empty when none
  // (a valid file always converts).
  const std::wstring& ConversionError() const { return mConversionError; }

 private:
  // What the text being collected belongs to.
  enum class Leaf_t {
    none, ele, time,
    v1Atemp, v1Wtemp, v1Depth, v1Hr, v1Cad,
    gpxxTemperature, gpxxDepth,
    apres, bpres,
    power,
  };
  // The extension element being read: one of those the point's sensor values come from.
  enum class Extension_t { none, v1, v3, v2, pressure, acceleration };

  void StartExtension(const XMLCh* ns, const XMLCh* localName);
  void StartExtensionChild(const XMLCh* localName, std::span<const xml::TakenAttribute_t> attributes);
  void EndLeaf();
  void EndExtension();
  // Records the binding's message of a failed conversion of the point's own values.
  template <class Exception>
  void ConversionFailed(const Exception& e);

  // The point being read.
  bool mLatLonConverted = false;
  double mLat = 0;
  double mLon = 0;
  std::optional<double> mEle;
  std::optional<std::wstring> mTime;
  TrackPointSensors_t mSensors;
  bool mInExtensions = false;
  // The extension element being read, its values so far and whether a conversion failed.
  Extension_t mExtension = Extension_t::none;
  // The namespace the extension element is in: its children share it.
  std::u16string mExtensionNs;
  bool mExtensionFailed = false;
  TrackPointSensors_t mPending;
  // The leaf whose text is collected, its depth and its text.
  Leaf_t mLeaf = Leaf_t::none;
  unsigned mLeafDepth = 0;
  unsigned mOpenDepth = 0;
  std::u16string mText;

  std::unordered_map<const xercesc::DOMNode*, std::deque<gdb::Trackpoint_t>> mSegments;
  // The list of the last point's segment.
  const xercesc::DOMNode* mSegment = nullptr;
  std::deque<gdb::Trackpoint_t>* mPoints = nullptr;
  std::wstring mConversionError;
};

}  // namespace gpxex
