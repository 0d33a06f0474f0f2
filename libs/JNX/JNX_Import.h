// JNX raster-map files and the raster overlays of the geodata database: importing a file
// as an overlay, registering a map product's file found on a device, naming the stored
// files, questions to a file, copying an overlay's file, and turning overlays whose tiles
// are still separate image files into JNX files.
//
// Provider id: the header's u32 at offset 32. Below 10000 the file is user data (it is
// imported and copied); 10000 and above it belongs to a map product (registered where it
// lies). Files written by this system carry 0.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "GDB_JnxOverlayDataId.h"
#include "GLO_Optional.h"
#include "THR_Progress.h"

namespace gdb {
class Database_t;
class JnxOverlayData_t;
}  // namespace gdb

namespace jnx {

// Copies the source to the store path unless a file is there already (then that file is
// used), reads it and inserts an overlay for it, keyed by the source's base name or, when
// a name is given, by that name made unique in the database. Never raises: unset when
// nothing was imported (a copied file stays where it was copied).
glo::Optional_t<gdb::JnxOverlayDataId_t> ImportJnxFile(const std::wstring& sourcePath, gdb::Database_t& database,
                                                       const std::wstring& storePath,
                                                       const glo::Optional_t<std::wstring>& name);
// Registers a map product's file in place under the name made unique. Never raises.
void ReadMapJnxFile(const std::wstring& path, gdb::Database_t& database, const std::wstring& name);
// folder + the file's first overlay text + ".jnx"; empty when the file cannot be read or
// the text is no plain file name.
std::wstring ImportJnxFilePath(const std::wstring& sourcePath, const std::wstring& folder);
// folder + the key's name + ".jnx".
std::wstring JnxFileExportPath(const gdb::JnxOverlayDataId_t& key, const std::wstring& folder);
// False when the file cannot be read as a JNX file.
bool JnxProviderId(const std::wstring& path, uint32_t& id);
bool IsUserDataJnxFile(uint32_t providerId);
// These three need an overlay with a JNX file path.
bool JnxFileVersion(const gdb::JnxOverlayData_t& overlay, uint32_t& version);
// True as well when the file cannot be read.
bool HasFailedDownloads(const gdb::JnxOverlayData_t& overlay);
// True when the file cannot be read, the set is empty or lacks the file's version.
bool HasUnsupportedFileVersion(const gdb::JnxOverlayData_t& overlay, const std::set<uint32_t>& versions);
// Copies the overlay's file to the destination and reads the copy (JNX errors pass);
// nothing for an overlay without a file.
void WriteJnxFile(const gdb::JnxOverlayData_t& overlay, const std::wstring& destination);
// Whether an overlay still keeps its tiles as separate image files (no JNX file path).
bool LegacyFilesFound(const gdb::Database_t& database);
// Turns every such overlay into the JNX file folder + first text + ".jnx". True when all
// had tiles and were converted; win::InsufficientDiskSpace_t passes, other failures of an
// overlay make the result false and the next overlay follows.
bool CompactJnxData(gdb::Database_t& database, const std::wstring& folder,
                    thr::PhasedProgressBase_t<std::wstring>& phasedProgress, thr::Progress_t& progress);

}  // namespace jnx
