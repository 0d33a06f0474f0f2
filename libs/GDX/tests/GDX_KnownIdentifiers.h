// A map of known format identifiers per data-type keyword, as the device code passes one
// to the description readers: every keyword of the capability table with the format its
// tests use ("ASR" has none). For the reader tests and the fuzz target. Header-only.
#pragma once

#include "impl/GDX_MSTORIdentifiers.h"
#include "impl/GDX_MSTORKeywords.h"
#include "impl/GDX_TalvexDeviceFileIntf.h"

namespace gdx_known_identifiers {

inline gdx::KnownIdentifiers_t FullMap() {
  gdx::KnownIdentifiers_t map;
  for (const wchar_t* keyword : {gdx::gcGPSData, gdx::gcUserDataSync}) map[keyword] = {gdx::gcGPX};
  for (const wchar_t* keyword : {gdx::gcFitnessData, gdx::gcFITLocations, gdx::gcFITActivities}) map[keyword] = {gdx::gcFIT};
  for (const wchar_t* keyword : {gdx::gcLinkedPhotos, gdx::gcGeotaggedPhotos}) map[keyword] = {gdx::gcJPG};
  for (const wchar_t* keyword : {gdx::gcNMaps, gdx::gcPreinstalledMaps}) map[keyword] = {gdx::gcIMG};
  map[gdx::gcSupplementalMaps] = {gdx::gcIMG, gdx::gcIMGFormat1, gdx::gcIMGFormat2};
  map[gdx::gcSonarRecordings] = {gdx::gcSLR};
  map[gdx::gcCustomPOI] = {gdx::gcGPI};
  for (const wchar_t* keyword :
       {gdx::gcLaneAssist, gdx::gcPreinstalledLaneAssist, gdx::gcPreinstalledLaneAssistFull,
        gdx::gcPreinstalledLaneAssistPortrait, gdx::gcPreinstalledLaneAssistPortraitMedium,
        gdx::gcPreinstalledLaneAssistPortraitFull, gdx::gcPreinstalledLaneAssistTemplatePortrait}) {
    map[keyword] = {gdx::gcJCV};
  }
  map[gdx::gcKmlOverlays] = {gdx::gcKML};
  map[gdx::gcJnxOverlays] = {gdx::gcJNX};
  map[gdx::gcGeocacheVisitsTxt] = {gdx::gcGCVTXT};
  map[gdx::gcAdventureLogs] = {gdx::gcADV};
  map[gdx::gcNamedTrails] = {gdx::gcNTRL};
  map[gdx::gcPointAddressing] = {gdx::gcAPT};
  return map;
}

}  // namespace gdx_known_identifiers
