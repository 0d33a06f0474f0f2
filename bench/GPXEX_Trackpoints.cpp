// The trackpoint conversions of a GPX 1.1 track of n points, each point carrying every
// sensor value: writing each point's extension elements (GpxTrackPointExtensions, mode 0:
// five elements, each serialised into a DOM document of its own and copied into the
// point's extensions), against the reference of making the same five elements directly in
// the extensions' own document; and reading the points back into trackpoints (GdbTrackPt:
// every element sought and typed by its binding).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>

#include "GDB_Trackpoint.h"
#include "XML_Lib.h"
#include "impl/GPXEX_Bindings.h"
#include "impl/GPXEX_Document11.h"
#include "impl/GPXEX_Utilities.h"

namespace gpxex_trackpoints {

// Times building and reading back n extended track points, where n is the argument each benchmark
// gets at registration. Trkpt supplies the bare position in all three runs. SamplePoint supplies
// the sensor values for the two runs that go through the document object, while the reference run
// writes fixed texts. Both writing runs build and destroy their whole vector inside the timed
// loop; the reading run fills its vector once beforehand, so only the conversions back are timed.
// Each run declares its library object first, so that it is destroyed after every document and
// point of that run.
gdb::Trackpoint_t SamplePoint(size_t i) {
  gdb::Trackpoint_t p;
  p.Temperature = 20.5;
  p.AmbientTemperature = 21.0;
  p.WaterTemperature = 15.25;
  p.Depth = 1.5;
  // The remainder keeps the value within 100 to 179, which fits an unsigned char for every i; for
  // i = 100 it is 100 + 20 = 120.
  p.HeartRate = static_cast<unsigned char>(100 + i % 80);
  p.Cadence = static_cast<unsigned char>(60 + i % 40);
  p.AmbientPressure = 92000.0 + static_cast<double>(i % 100);
  p.BarometricPressure = 101325.0;
  p.Accelerations[0] = {0.1f, -0.2f, 9.8f};
  // The second key gives the point two acceleration entries; the reference makes one element each
  // for the same offsets, 0 and 500.
  p.Accelerations[500] = {0.2f, -0.1f, 9.7f};
  p.Power = static_cast<unsigned short>(200 + i % 50);
  return p;
}

gpx11::wptType Trkpt(size_t i) {
  // Latitude grows by 0.00001 degrees a point, so with 36000 points the last one lies at 47.35999,
  // well inside the valid range.
  return gpx11::wptType(gpx11::latitudeType(47.0 + 1e-5 * static_cast<double>(i)), gpx11::longitudeType(8.0));
}

void BM_WriteExtensions(benchmark::State& state) {
  const xml::Lib_t lib;
  const size_t n = static_cast<size_t>(state.range(0));
  const gpxex::Document11_t document(gpxex::eWriteBothExtensions);
  for (auto _ : state) {
    std::vector<gpx11::wptType> points;
    // Reserving up front keeps the vector from reallocating and relocating points already built
    // while the clock runs.
    points.reserve(n);
    for (size_t i = 0; i < n; ++i) {
      points.push_back(Trkpt(i));
      document.GpxTrackPointExtensions(SamplePoint(i), points.back());
    }
    benchmark::DoNotOptimize(points.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * n));
}

// The reference: the same elements, children and attributes made in place.
void AddElement(xercesc::DOMDocument& dom, gpx11::extensionsType& extensions, const xml::XercesString_t& ns,
                const char16_t* name, const std::vector<std::pair<const char16_t*, std::u16string>>& children) {
  // The document passed in must be the one belonging to these extensions, as the element made here
  // is handed to them at the end. Parent and children come from the same document because DOM
  // refuses to append a node owned by another.
  xercesc::DOMElement* element = dom.createElementNS(ns.c_str(), name);
  for (const auto& [child, text] : children) {
    xercesc::DOMElement* e = dom.createElementNS(ns.c_str(), child);
    e->setTextContent(text.c_str());
    element->appendChild(e);
  }
  extensions.any().push_back(element);
}

void BM_WriteDirectDomReference(benchmark::State& state) {
  const xml::Lib_t lib;
  const size_t n = static_cast<size_t>(state.range(0));
  for (auto _ : state) {
    std::vector<gpx11::wptType> points;
    points.reserve(n);
    for (size_t i = 0; i < n; ++i) {
      points.push_back(Trkpt(i));
      std::unique_ptr<gpx11::extensionsType> extensions(new gpx11::extensionsType());
      xercesc::DOMDocument& dom = extensions->dom_document();
      AddElement(dom, *extensions, gpxex::gcGpxTrkx1Namespace, u"gpxtpx:TrackPointExtension",
                 {{u"gpxtpx:atemp", u"21"}, {u"gpxtpx:wtemp", u"15.25"}, {u"gpxtpx:depth", u"1.5"},
                  {u"gpxtpx:hr", u"120"}, {u"gpxtpx:cad", u"80"}});
      AddElement(dom, *extensions, gpxex::gcGpxx3Namespace, u"gpxx:TrackPointExtension",
                 {{u"gpxx:Temperature", u"20.5"}, {u"gpxx:Depth", u"1.5"}});
      AddElement(dom, *extensions, gpxex::gcPrsx1Namespace, u"prs:PressureExtension",
                 {{u"prs:apres", u"92000"}, {u"prs:bpres", u"101325"}});
      // Built by hand because AddElement gives its children text only, whereas these carry their
      // values as attributes.
      xercesc::DOMElement* acc = dom.createElementNS(gpxex::gcAccx1Namespace.c_str(), u"acc:AccelerationExtension");
      for (const char16_t* offset : {u"0", u"500"}) {
        xercesc::DOMElement* accel = dom.createElementNS(gpxex::gcAccx1Namespace.c_str(), u"acc:accel");
        accel->setAttribute(u"offset", offset);
        accel->setAttribute(u"x", u"0.1");
        accel->setAttribute(u"y", u"-0.2");
        accel->setAttribute(u"z", u"9.8");
        acc->appendChild(accel);
      }
      extensions->any().push_back(acc);
      xercesc::DOMElement* power = dom.createElementNS(gpxex::gcPwrx1Namespace.c_str(), u"pwr:PowerInWatts");
      power->setTextContent(u"220");
      extensions->any().push_back(power);
      // The extensions are handed over only once all five elements are in place; the pointer must
      // not be used after this.
      points.back().extensions(std::move(extensions));
    }
    benchmark::DoNotOptimize(points.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * n));
}

void BM_ReadTrackPoints(benchmark::State& state) {
  const xml::Lib_t lib;
  const size_t n = static_cast<size_t>(state.range(0));
  const gpxex::Document11_t document(gpxex::eWriteBothExtensions);
  std::vector<gpx11::wptType> points;
  points.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    points.push_back(Trkpt(i));
    document.GpxTrackPointExtensions(SamplePoint(i), points.back());
  }
  for (auto _ : state) {
    size_t heartRates = 0;
    // Counting the known heart rates makes each converted point contribute to a result that is
    // kept.
    for (const gpx11::wptType& trkpt : points) heartRates += document.GdbTrackPt(trkpt).HeartRate.IsKnown() ? 1 : 0;
    benchmark::DoNotOptimize(heartRates);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * n));
}

BENCHMARK(BM_WriteDirectDomReference)->Arg(36000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WriteExtensions)->Arg(36000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadTrackPoints)->Arg(36000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace gpxex_trackpoints
