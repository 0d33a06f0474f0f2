// The data-type keywords of description files (DataType/Name) and the transfer
// directions of their files. The readers compare document texts with these without regard
// to case.
#pragma once

namespace gdx {

extern const wchar_t* const gcCustomPOI;  // "CustomPOI"
extern const wchar_t* const gcGPSData;  // "GPSData"
extern const wchar_t* const gcUserDataSync;  // "UserDataSync"
extern const wchar_t* const gcLinkedPhotos;  // "LinkedPhotos"
extern const wchar_t* const gcGeotaggedPhotos;  // "GeotaggedPhotos"
extern const wchar_t* const gcInputToUnit;  // "InputToUnit"
extern const wchar_t* const gcInputOutput;  // "InputOutput"
extern const wchar_t* const gcOutputFromUnit;  // "OutputFromUnit"
extern const wchar_t* const gcSupplementalMaps;  // "SupplementalMaps"
extern const wchar_t* const gcPreinstalledMaps;  // "PreProgrammedMaps"
extern const wchar_t* const gcBuiltinMaps;  // "BuiltInMaps"
extern const wchar_t* const gcASR;  // "ASR"
extern const wchar_t* const gcFitnessData;  // "FitnessHistory"
extern const wchar_t* const gcLaneAssist;  // "LaneAssist"
extern const wchar_t* const gcPreinstalledLaneAssist;  // "PreProgrammedLaneAssist"
extern const wchar_t* const gcPreinstalledLaneAssistFull;  // "PreProgrammedLaneAssistFull"
extern const wchar_t* const gcPreinstalledLaneAssistPortrait;  // "PreProgrammedLaneAssistPortrait"
extern const wchar_t* const gcPreinstalledLaneAssistPortraitMedium;  // "PreProgrammedLaneAssistPortraitMedium"
extern const wchar_t* const gcPreinstalledLaneAssistPortraitFull;  // "PreProgrammedLaneAssistPortraitFull"
extern const wchar_t* const gcPreinstalledLaneAssistTemplatePortrait;  // "PreProgrammedLaneAssistTemplatePortrait"
extern const wchar_t* const gcKmlOverlays;  // "CustomMaps"
extern const wchar_t* const gcJnxOverlays;  // "Skyview"
extern const wchar_t* const gcBaseMaps;  // "BaseMaps"
extern const wchar_t* const gcGeocacheVisitsTxt;  // "geocache_visits"
extern const wchar_t* const gcFITLocations;  // "FIT_TYPE_8"
extern const wchar_t* const gcFITActivities;  // "FIT_TYPE_4"
extern const wchar_t* const gcFITCourses;  // "FIT_TYPE_6"
extern const wchar_t* const gcAdventures;  // "Adventure"
extern const wchar_t* const gcUIStats;  // "UIStats"
extern const wchar_t* const gcLBA;  // "LBA"
extern const wchar_t* const gcFCDProbes;  // "FCDProbes"
extern const wchar_t* const gcPOIFeedback;  // "POIFeedback"
extern const wchar_t* const gcErrorShutdownReports;  // "ErrorShutdownReports"
extern const wchar_t* const gcSpeedCorrections;  // "SpeedCorrections"
extern const wchar_t* const gcNMaps;  // "NMaps"
extern const wchar_t* const gcNamedTrails;  // "NamedTrails"
extern const wchar_t* const gcSupplementalMaps1;  // "SupplementalMaps1"
extern const wchar_t* const gcAdventureLogs;  // "Adventure_Logs"
extern const wchar_t* const gcSonarRecordings;  // "SonarRecordings"
extern const wchar_t* const gcPointAddressing;  // "External Point Addressing"

}  // namespace gdx
