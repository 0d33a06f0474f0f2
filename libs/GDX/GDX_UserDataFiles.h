// The user-data file entry points behind the device services: GPX and ADM files and ADM
// disk images, FIT activity, course and location files, and the older mapping product's
// volume and map list file ("PLOTVANE.PVN"), each read into or written from a geodata
// database with the caller's choice of transfer kinds. The default device services answer
// their file services with these.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "GDX_Device.h"
#include "GLO_Optional.h"
#include "GLO_SmartPtr.h"

namespace bin {
class istream;
}
namespace dsk {
class Disk_t;
class Media_t;
}  // namespace dsk
namespace thr {
class Progress_t;
}

namespace gdx {

// Told before each data file of an ADM disk image is read or written.
class AdmImagePhaseChangeIntf_t {
 public:
  virtual ~AdmImagePhaseChangeIntf_t();
  virtual void TransferringWaypoints() = 0;
  virtual void TransferringProximityWaypoints() = 0;
  virtual void TransferringRoutes() = 0;
  virtual void TransferringTracks() = 0;
};

namespace files {

// Removes from the whole database what the transfer kinds do not want: without waypoints
// and routes both go; without waypoints the waypoints that no route uses; without routes
// the routes; without tracks the tracks.
void ApplyXferTypes(gdb::Database_t& database, const XferTypes_t& types);

// A copy of the database, filtered, written as GPX 1.1 with both finishing style sheets.
void WriteGpxFile(const gdb::Database_t& database, const XferTypes_t& types, int mode, const std::wstring& path,
                  const thr::CancelRequested_t& cancel);
void WriteGpxFile(const gdb::Database_t& database, const XferTypes_t& types, int mode, const std::wstring& path);
// Reads the GPX file into the database (2 steps of progress), then filters it.
void ReadGpxFile(thr::Progress_t& progress, const std::wstring& path, const XferTypes_t& types,
                 gdb::Database_t& database, const thr::CancelRequested_t& cancel);
// The collections' geodata database, unfiltered, written as GPX 1.1 with the trip data of
// the routes that trip days hold in the routes' extensions.
void WriteGpxFile(const gfi::Database_t& database, int mode, const std::wstring& path,
                  const thr::CancelRequested_t& cancel);
// Reads the GPX file into the collections' geodata database, as above.
void ReadGpxFile(thr::Progress_t& progress, const std::wstring& path, const XferTypes_t& types,
                 gfi::Database_t& database, const thr::CancelRequested_t& cancel);

// An activity file (the program's own activity document, schema "ACTX2") turned into GPX
// 1.1 by the style sheet "XslTransforms/ACTX2toGPX11.xsl" in a temporary file (1 step),
// read (1 step) and filtered. When the transform fails the user is told
// "IDS_GDX_FILE_ERROR" with the path through the message box and nothing is read.
void ReadActxFile(thr::Progress_t& progress, const std::wstring& path, const XferTypes_t& types,
                  gdb::Database_t& database, const thr::CancelRequested_t& cancel, tui::MessageBoxIntf_t& messageBox);

// The user-data partition's "USERDATA.PRX" and "USERDATA.WPT" (waypoints), "USERDATA.RTE"
// and "USERDATA.TRK", as far as they exist and are wanted, through one ADM reader.
void ReadAdmImage(thr::Progress_t& progress, AdmImagePhaseChangeIntf_t& phases, const glo::SmartPtr_t<dsk::Disk_t>& disk,
                  const XferTypes_t& types, gdb::Database_t& database);
// Lays the wanted lists into the image's user-data partition (made when the image has only
// a map partition or none), formatted for user data.
void WriteAdmImage(thr::Progress_t& progress, AdmImagePhaseChangeIntf_t& phases, const gdb::Database_t& database,
                   const XferTypes_t& types, const glo::SmartPtr_t<dsk::Disk_t>& disk);
// An ADM disk image file: one step of the caller's progress.
void ReadAdmFile(thr::Progress_t& progress, const thr::CancelRequested_t& cancel, const std::wstring& path,
                 const XferTypes_t& types, gdb::Database_t& database);
// The same, telling the user "IDS_GDX_72" (damaged) or "IDS_GDX_74" (another version)
// before the error passes on.
void ReadAdmFile(tui::MessageBoxIntf_t& messageBox, thr::Progress_t& progress, const thr::CancelRequested_t& cancel,
                 const std::wstring& path, const XferTypes_t& types, gdb::Database_t& database);
// A new ADM disk image file at the path, at most `sizeLimit` bytes (0xFFFFFFFF at most).
// When the data does not fit the user is told "IDS_GDX_48" with the target name and the
// call ends with glo::ExitThread_t.
void WriteAdmFile(tui::MessageBoxIntf_t& messageBox, const thr::CancelRequested_t& cancel,
                  const gdb::Database_t& database, const XferTypes_t& types, const std::wstring& targetName,
                  const glo::Optional_t<unsigned long long>& sizeLimit, const std::wstring& path);

// FIT files through the FIT reader; cancel test and progress are not used.
void ReadFitLocations(const thr::CancelRequested_t& cancel, thr::Progress_t& progress, const std::wstring& path,
                      gdb::Database_t& database);
void ReadFitActivities(const thr::CancelRequested_t& cancel, thr::Progress_t& progress, const std::wstring& path,
                       gdb::Database_t& database);
void ReadFitCourses(const thr::CancelRequested_t& cancel, thr::Progress_t& progress, const std::wstring& path,
                    gdb::Database_t& database);

// The 'V' (volume) and 'L' (map) records of a PVN stream into the database, its undo
// journal switched off meanwhile. Failure leaves the stream bad: a short 'V' or 'L' record,
// or no such record at all, also removes every map of the database.
void ReadPvnFile(bin::istream& in, gdb::Database_t& database);
// The file form: true when the file was opened and read.
bool ReadPvnFile(const std::wstring& path, gdb::Database_t& database);
// Copies the first partition's "PLOTVANE.PVN" of the medium's disk image to the path;
// nothing when there is none.
void ReceivePvnFile(const glo::SmartPtr_t<dsk::Media_t>& media, const std::wstring& path);
// The same for a medium owned by a shared pointer (the transfers' media).
void ReceivePvnFile(const std::shared_ptr<dsk::Media_t>& media, const std::wstring& path);

namespace detail {
// The text encoding of the map product's texts, kept for the last product asked for (a
// process-wide cache under a lock). Product id 0 is looked up every time.
unsigned int PvnProductEncoding(uint32_t productId);
// How many times the product's encoding was looked up rather than taken from the cache.
unsigned long PvnProductLookups();
}  // namespace detail

}  // namespace files
}  // namespace gdx
