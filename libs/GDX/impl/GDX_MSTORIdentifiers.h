// The format identifiers of description files (the Identifier inside each File element): what
// format a data type's files have.
#pragma once

namespace gdx {

extern const wchar_t* const gcIMG;  // "IMG"
extern const wchar_t* const gcIMGFormat1;  // "IMG-Format1"
extern const wchar_t* const gcIMGFormat2;  // "IMG-Format2"
extern const wchar_t* const gcGPX;  // "http://www.topografix.com/GPX/1/1"
extern const wchar_t* const gcADM;  // "ADM 1.1 Default"
extern const wchar_t* const gcGPI;  // "GPI0.0"
extern const wchar_t* const gcACTX;  // "http://www.talvex.com/xmlschemas/TrainingCenterDatabase/v2"
extern const wchar_t* const gcJPG;  // "JPG"
extern const wchar_t* const gcJCV;  // "JCV"
extern const wchar_t* const gcJNX;  // "JNX"
extern const wchar_t* const gcJNX4;  // "JNX 4"
extern const wchar_t* const gcKML;  // "http://www.opengis.net/kml/2.2"
extern const wchar_t* const gcGCVTXT;  // "TXT"
extern const wchar_t* const gcFIT;  // "FIT"
extern const wchar_t* const gcADV;  // "ADV"
extern const wchar_t* const gcFDBK;  // "FDBK"
extern const wchar_t* const gcSTTS;  // "STTS"
extern const wchar_t* const gcFCD;  // "FCD"
extern const wchar_t* const gcERR_RPT;  // "ERR_RPT"
extern const wchar_t* const gcSLR;  // "SLR"
extern const wchar_t* const gcRDS;  // "RDS"
extern const wchar_t* const gcNTRL;  // "NTRL"
extern const wchar_t* const gcXML;  // "XML"
extern const wchar_t* const gcRSD;  // "RSD"
extern const wchar_t* const gcAPT;  // "APT"

}  // namespace gdx
