// Track points of a GPX 1.1 document and the trackpoints of a track: position, elevation,
// time and the sensor values of the maker's extension elements, read and written without
// any change of unit.
#include <memory>
#include <optional>
#include <type_traits>
#include <sstream>

#include "BASE_Exception.h"
#include "GDB_Track.h"
#include "GDB_Trackpoint.h"
#include "WIN_SystemInfo.h"
#include "impl/GPXEX_Bindings.h"
#include "impl/GPXEX_Document11.h"
#include "impl/GPXEX_ExtensionDocuments.h"
#include "impl/GPXEX_FindExtension.h"
#include "impl/GPXEX_TrackPointSensors.h"
#include "impl/GPXEX_TrackPointText.h"
#include "impl/GPXEX_Utilities.h"

namespace gpxex {

namespace gpxex_document11trackpoints {

const wchar_t* const scTrkx1Prefix = L"gpxtpx";
const wchar_t* const scGpxx3Prefix = L"gpxx";
const wchar_t* const scPrsx1Prefix = L"prs";
const wchar_t* const scAccx1Prefix = L"acc";
const wchar_t* const scPwrx1Prefix = L"pwr";

// The optional value of a binding as an optional of the same value.
template <class Optional>
auto Value(const Optional& from) -> std::optional<std::decay_t<decltype(*from)>> {
  if (from) return *from;
  return std::nullopt;
}

// The sensor values of the extension elements, as the bindings type them.
TrackPointSensors_t Sensors(const gpx11::extensionsType& extensions) {
  const ElementSequence_t& elements = extensions.any();
  TrackPointSensors_t sensors;
  if (const auto v1 = FindExtension<trkx1::TrackPointExtension_t>(elements, gcGpxTrkx1Namespace, gcGpxxTrkPtExtName);
      v1.get() != nullptr) {
    sensors.v1 = TrackPointSensors_t::V1_t{Value(v1->atemp()), Value(v1->wtemp()), Value(v1->depth()),
                                           Value(v1->hr()), Value(v1->cad())};
  }
  if (const auto v3 = FindExtension<gpxx3::TrackPointExtension_t>(elements, gcGpxx3Namespace, gcGpxxTrkPtExtName);
      v3.get() != nullptr) {
    sensors.v3 = TrackPointSensors_t::Gpxx_t{Value(v3->Temperature()), Value(v3->Depth())};
  }
  if (const auto v2 = FindExtension<gpxx2::TrackPointExtension_t>(elements, gcGpxx2Namespace, gcGpxxTrkPtExtName);
      v2.get() != nullptr) {
    sensors.v2 = TrackPointSensors_t::Gpxx_t{Value(v2->Temperature()), Value(v2->Depth())};
  }
  if (const auto pressure = FindExtension<prsx1::PressureExtension_t>(elements, gcPrsx1Namespace, gcPressureExtName);
      pressure.get() != nullptr) {
    sensors.pressure = TrackPointSensors_t::Pressure_t{Value(pressure->apres()), Value(pressure->bpres())};
  }
  if (const auto acceleration =
          FindExtension<accx1::AccelerationExtension_t>(elements, gcAccx1Namespace, gcAccelerationExtName);
      acceleration.get() != nullptr) {
    sensors.accelerations.emplace();
    for (const accx1::AccelerationType_t& sample : acceleration->accel()) {
      sensors.accelerations->push_back({sample.offset(), sample.x(), sample.y(), sample.z()});
    }
  }
  sensors.power = FindSimpleExtension<unsigned short>(elements, gcPwrx1Namespace, gcPowerExtName);
  return sensors;
}

template <class T>
void CopyIfPresent(const std::optional<T>& from, glo::Optional_t<T>& to) {
  if (from) to = *from;
}

}  // namespace gpxex_document11trackpoints

gdb::Trackpoint_t Document11_t::GdbTrackPt(const gpx11::wptType& trkpt) const {
  gdb::Trackpoint_t point;
  point.Position.LatDegrees(static_cast<double>(trkpt.lat()));
  point.Position.LonDegrees(static_cast<double>(trkpt.lon()));
  if (trkpt.ele()) point.Altitude = static_cast<double>(*trkpt.ele());
  // A time the point cannot keep (before 1970, or beyond what its record stores) leaves the
  // point in the track without a time.
  if (trkpt.time()) point.Time = ImportedTime(*trkpt.time());
  if (trkpt.extensions()) ApplyTrackPointSensors(gpxex_document11trackpoints::Sensors(*trkpt.extensions()), point);
  return point;
}

void ApplyTrackPointSensors(const TrackPointSensors_t& sensors, gdb::Trackpoint_t& point) {
  using gpxex_document11trackpoints::CopyIfPresent;
  point.Power = sensors.power;
  if (sensors.v1) {
    CopyIfPresent(sensors.v1->atemp, point.AmbientTemperature);
    CopyIfPresent(sensors.v1->wtemp, point.WaterTemperature);
    CopyIfPresent(sensors.v1->depth, point.Depth);
    CopyIfPresent(sensors.v1->hr, point.HeartRate);
    CopyIfPresent(sensors.v1->cad, point.Cadence);
  } else if (const std::optional<TrackPointSensors_t::Gpxx_t>& gpxx = sensors.v3 ? sensors.v3 : sensors.v2) {
    CopyIfPresent(gpxx->temperature, point.Temperature);
    CopyIfPresent(gpxx->depth, point.Depth);
  }
  if (sensors.pressure) {
    CopyIfPresent(sensors.pressure->apres, point.AmbientPressure);
    CopyIfPresent(sensors.pressure->bpres, point.BarometricPressure);
  }
  if (sensors.accelerations) {
    for (const TrackPointSensors_t::Acceleration_t& sample : *sensors.accelerations) {
      // The offset's 16 bits as a signed key; a repeated offset keeps its first sample.
      const auto key = static_cast<int16_t>(sample.offset);
      point.Accelerations.emplace(key, gdb::Trackpoint_t::AccelerationVector_t{sample.x, sample.y, sample.z});
    }
  }
}

std::size_t Document11_t::AppendTrackSegment(const gpx11::trksegType& segment, gdb::Track_t& track) const {
  std::size_t skipped = 0;
  std::size_t index = 0;
  for (const gpx11::wptType& trkpt : segment.trkpt()) {
    try {
      track.push_back(GdbTrackPt(trkpt));
    } catch (const base::except::OutOfRange_t&) {
      ++skipped;
      std::wostringstream text;
      text << L"GPX track point " << index << L" left out: latitude " << static_cast<double>(trkpt.lat())
           << L" lies beyond a pole";
      win::Log(text.str());
    }
    ++index;
  }
  return skipped;
}

void Document11_t::GpxTrackPointExtensions(const gdb::Trackpoint_t& point, gpx11::wptType& trkpt) const {
  namespace tp = gpxex_document11trackpoints;
  if (mMode != eWriteBothExtensions && mMode != eWriteV3ExtensionsOnly && mMode != eWriteV1ExtensionsOnly)
    ::base::except::Assert_t("libs/GPXEX/impl/GPXEX_Document11", __LINE__);

  const TrackPointExtensionValues_t values = TrackPointExtensionValues(point, mMode);
  ExtensionDocuments_t documents;

  if (values.v1) {
    trkx1::TrackPointExtension_t v1;
    if (values.atemp.IsKnown()) v1.atemp(values.atemp.Value());
    if (values.wtemp.IsKnown()) v1.wtemp(values.wtemp.Value());
    if (values.depth.IsKnown()) v1.depth(values.depth.Value());
    if (values.hr.IsKnown()) v1.hr(values.hr.Value());
    if (values.cad.IsKnown()) v1.cad(values.cad.Value());
    AppendExtension(documents, v1, tp::scTrkx1Prefix, gcGpxTrkx1Namespace,
                    [](const auto& x, const auto& m, xml_schema::flags f) { return trkx1::TrackPointExtension(x, m, f); });
  }

  if (values.v3) {
    gpxx3::TrackPointExtension_t gpxx;
    if (values.temperature.IsKnown()) gpxx.Temperature(values.temperature.Value());
    if (values.v3Depth.IsKnown()) gpxx.Depth(values.v3Depth.Value());
    AppendExtension(documents, gpxx, tp::scGpxx3Prefix, gcGpxx3Namespace,
                    [](const auto& x, const auto& m, xml_schema::flags f) { return gpxx3::TrackPointExtension(x, m, f); });
  }

  if (values.apres.IsKnown() || values.bpres.IsKnown()) {
    prsx1::PressureExtension_t pressure;
    if (values.apres.IsKnown()) pressure.apres(values.apres.Value());
    if (values.bpres.IsKnown()) pressure.bpres(values.bpres.Value());
    AppendExtension(documents, pressure, tp::scPrsx1Prefix, gcPrsx1Namespace,
                    [](const auto& x, const auto& m, xml_schema::flags f) { return prsx1::PressureExtension(x, m, f); });
  }

  if (!point.Accelerations.empty()) {
    accx1::AccelerationExtension_t acceleration;
    for (const auto& [key, sample] : point.Accelerations) {
      // The signed key's 16 bits as the unsigned offset: -25536 is written as 40000.
      acceleration.accel().push_back(
          accx1::AccelerationType_t(static_cast<uint16_t>(key), sample.x, sample.y, sample.z));
    }
    AppendExtension(documents, acceleration, tp::scAccx1Prefix, gcAccx1Namespace,
                    [](const auto& x, const auto& m, xml_schema::flags f) { return accx1::AccelerationExtension(x, m, f); });
  }

  if (point.Power.IsKnown()) {
    const xml_schema::unsigned_short power = point.Power.Value();
    AppendExtension(documents, power, tp::scPwrx1Prefix, gcPwrx1Namespace,
                    [](const auto& x, const auto& m, xml_schema::flags f) { return pwrx1::PowerInWatts(x, m, f); });
  }

  if (documents.empty()) return;
  std::unique_ptr<gpx11::extensionsType> extensions(new gpx11::extensionsType());
  BuildExtensionsSequence(documents, *extensions);
  trkpt.extensions(std::move(extensions));
}

}  // namespace gpxex
