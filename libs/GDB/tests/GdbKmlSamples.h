// Sample KML overlay values shared by the geodata tests and the fuzz seeds.
#pragma once

#include <memory>
#include <string>

#include "GDB_KmlGroundOverlay.h"
#include "GDB_KmlOverlayData.h"
#include "GDB_RouteTrail.h"

namespace gdbtest {

// A lat/lon box with its corners computed.
inline gdb::KmlGroundOverlay_t::DegreesBox_t KmlBox(double north, double south, double east, double west,
                                                    glo::Optional_t<double> rotation = glo::Optional_t<double>()) {
  gdb::KmlGroundOverlay_t::DegreesBox_t box(north, south, east, west, rotation);
  box.UpdatePosition();
  return box;
}

// A ground overlay with every value known, waiting for a download that failed.
inline gdb::KmlGroundOverlay_t KmlFullGroundOverlay() {
  using Overlay_t = gdb::KmlGroundOverlay_t;
  using Icon_t = Overlay_t::Icon_t;
  const Overlay_t::LookAtType_t look(geo::Position_t(1000, -2000), 120.5, 10.0, 45.0, 900.0);
  Overlay_t overlay(std::wstring(L"Ridge \u00e9"), false, true, std::wstring(L"Street 1"), std::wstring(L"+43 1"),
                    std::wstring(L"snip"), std::wstring(L"<b>desc</b>"), look, std::wstring(L"#style"), 0x80FF0000u,
                    -3, KmlBox(47.5, 47.25, 13.5, 13.0, 12.5));
  overlay.FilePath(L"/data/doc.kml");
  overlay.ImagePath(L"/data/files/i.png", false, true);
  overlay.Icon(glo::Optional_t<Icon_t>(Icon_t(std::wstring(L"files/i.png"), Icon_t::onInterval, 4.5f, 0.75f,
                                              std::wstring(L"BBOX=[bboxWest]"), std::wstring(L"q=1"))));
  overlay.DownloadState(Overlay_t::failed);
  return overlay;
}

// A ground overlay that needs a download (or not) in the given state; its image is
// nowhere.
inline gdb::KmlGroundOverlay_t KmlGround(bool downloadable, gdb::KmlGroundOverlay_t::DownloadState_t state) {
  gdb::KmlGroundOverlay_t overlay;
  overlay.ImagePath(L"/nowhere/i.png", false, downloadable);
  overlay.DownloadState(state);
  return overlay;
}

// An overlay record of two ground overlays (one still downloading), with an added time,
// a draw order and one extension record.
inline gdb::KmlOverlayData_t KmlOverlayDataSample() {
  const geo::Box_t box(geo::Position_t(1000, 3000), geo::Position_t(-1000, 2000));
  gdb::KmlOverlayData_t data({{gdb::KmlGroundOverlayId_t("g2"), KmlGround(true, gdb::KmlGroundOverlay_t::started)},
                              {gdb::KmlGroundOverlayId_t("g1"), KmlGround(false, gdb::KmlGroundOverlay_t::completed)}},
                             box, L"/data/KmlOverlays/Alps \u00e9/");
  data.AddedTime(glo::Time_t(1600000000L));
  data.DrawOrder(-5);
  data.Extensions().AddOrReplaceExtension(std::make_shared<gdb::RouteTrail_t>(L"Trail", 7, 9), 3);
  return data;
}

}  // namespace gdbtest
