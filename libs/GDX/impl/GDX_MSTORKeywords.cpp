#include "impl/GDX_MSTORKeywords.h"

namespace gdx {

const wchar_t* const gcCustomPOI = L"CustomPOI";
const wchar_t* const gcGPSData = L"GPSData";
const wchar_t* const gcUserDataSync = L"UserDataSync";
const wchar_t* const gcLinkedPhotos = L"LinkedPhotos";
const wchar_t* const gcGeotaggedPhotos = L"GeotaggedPhotos";
const wchar_t* const gcInputToUnit = L"InputToUnit";
const wchar_t* const gcInputOutput = L"InputOutput";
const wchar_t* const gcOutputFromUnit = L"OutputFromUnit";
const wchar_t* const gcSupplementalMaps = L"SupplementalMaps";
const wchar_t* const gcPreinstalledMaps = L"PreProgrammedMaps";
const wchar_t* const gcBuiltinMaps = L"BuiltInMaps";
const wchar_t* const gcASR = L"ASR";
const wchar_t* const gcFitnessData = L"FitnessHistory";
const wchar_t* const gcLaneAssist = L"LaneAssist";
const wchar_t* const gcPreinstalledLaneAssist = L"PreProgrammedLaneAssist";
const wchar_t* const gcPreinstalledLaneAssistMedium = L"PreProgrammedLaneAssist";
const wchar_t* const gcPreinstalledLaneAssistFull = L"PreProgrammedLaneAssistFull";
const wchar_t* const gcPreinstalledLaneAssistPortrait = L"PreProgrammedLaneAssistPortrait";
const wchar_t* const gcPreinstalledLaneAssistPortraitMedium = L"PreProgrammedLaneAssistPortraitMedium";
const wchar_t* const gcPreinstalledLaneAssistPortraitFull = L"PreProgrammedLaneAssistPortraitFull";
const wchar_t* const gcPreinstalledLaneAssistTemplatePortrait = L"PreProgrammedLaneAssistTemplatePortrait";
const wchar_t* const gcKmlOverlays = L"CustomMaps";
const wchar_t* const gcJnxOverlays = L"Skyview";
const wchar_t* const gcBaseMaps = L"BaseMaps";
const wchar_t* const gcGeocacheVisitsTxt = L"geocache_visits";
const wchar_t* const gcFITLocations = L"FIT_TYPE_8";
const wchar_t* const gcFITActivities = L"FIT_TYPE_4";
const wchar_t* const gcFITCourses = L"FIT_TYPE_6";
const wchar_t* const gcAdventures = L"Adventure";
const wchar_t* const gcUIStats = L"UIStats";
const wchar_t* const gcLBA = L"LBA";
const wchar_t* const gcFCDProbes = L"FCDProbes";
const wchar_t* const gcPOIFeedback = L"POIFeedback";
const wchar_t* const gcErrorShutdownReports = L"ErrorShutdownReports";
const wchar_t* const gcSpeedCorrections = L"SpeedCorrections";
const wchar_t* const gcNMaps = L"NMaps";
const wchar_t* const gcNamedTrails = L"NamedTrails";
const wchar_t* const gcSupplementalMaps1 = L"SupplementalMaps1";
const wchar_t* const gcAdventureLogs = L"Adventure_Logs";
const wchar_t* const gcSonarRecordings = L"SonarRecordings";
const wchar_t* const gcPointAddressing = L"External Point Addressing";

}  // namespace gdx
