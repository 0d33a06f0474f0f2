#include "impl/GDX_MSTORIdentifiers.h"

namespace gdx {

const wchar_t* const gcIMG = L"IMG";
const wchar_t* const gcIMGFormat1 = L"IMG-Format1";
const wchar_t* const gcIMGFormat2 = L"IMG-Format2";
const wchar_t* const gcGPX = L"http://www.topografix.com/GPX/1/1";
const wchar_t* const gcADM = L"ADM 1.1 Default";
const wchar_t* const gcGPI = L"GPI0.0";
const wchar_t* const gcACTX = L"http://www.talvex.com/xmlschemas/TrainingCenterDatabase/v2";
const wchar_t* const gcJPG = L"JPG";
const wchar_t* const gcJCV = L"JCV";
const wchar_t* const gcJNX = L"JNX";
const wchar_t* const gcJNX4 = L"JNX 4";
const wchar_t* const gcKML = L"http://www.opengis.net/kml/2.2";
const wchar_t* const gcGCVTXT = L"TXT";
const wchar_t* const gcFIT = L"FIT";
const wchar_t* const gcADV = L"ADV";
const wchar_t* const gcFDBK = L"FDBK";
const wchar_t* const gcSTTS = L"STTS";
const wchar_t* const gcFCD = L"FCD";
const wchar_t* const gcERR_RPT = L"ERR_RPT";
const wchar_t* const gcSLR = L"SLR";
const wchar_t* const gcRDS = L"RDS";
const wchar_t* const gcNTRL = L"NTRL";
const wchar_t* const gcXML = L"XML";
const wchar_t* const gcRSD = L"RSD";
const wchar_t* const gcAPT = L"APT";

}  // namespace gdx
