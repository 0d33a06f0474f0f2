// Importing a JNX raster-map file as a JNX overlay of a geodata database.
//
// The JNX file reader is not part of this program yet: an importer is installed through
// InstallJnxImporter (tests install a fake one). Without an installed importer every
// import gives no overlay and no path, which callers treat as a file that could not be
// imported, so nothing is changed or lost.
#pragma once

#include <cstdint>
#include <string>

#include "GDB_JnxOverlayDataId.h"
#include "GLO_Optional.h"

namespace gdb {
class Database_t;
}

namespace jnx {

class JnxImporterIntf_t {
 public:
  virtual ~JnxImporterIntf_t() = default;
  // See ImportJnxFile and ImportJnxFilePath.
  virtual glo::Optional_t<gdb::JnxOverlayDataId_t> ImportJnxFile(std::wstring const& source, gdb::Database_t& database,
                                                                 std::wstring const& target,
                                                                 std::wstring const& name) = 0;
  virtual std::wstring ImportJnxFilePath(std::wstring const& source, std::wstring const& folder) = 0;
  // See JnxProviderId, IsUserDataJnxFile and ReadMapJnxFile; the defaults read nothing.
  virtual glo::Optional_t<uint32_t> JnxProviderId(std::wstring const& path);
  virtual bool IsUserDataJnxFile(uint32_t providerId);
  virtual void ReadMapJnxFile(std::wstring const& path, gdb::Database_t& database, std::wstring const& name);
};

// Installs the process-wide importer (null removes it); the caller keeps ownership.
void InstallJnxImporter(JnxImporterIntf_t* importer);

// Copies the source to the target path when nothing exists there, keys the overlay by the
// name made unique in the database (the file's name when the name is empty), inserts a
// JNX overlay that records the target path as one completed transaction and gives its
// key; no key on any failure.
glo::Optional_t<gdb::JnxOverlayDataId_t> ImportJnxFile(std::wstring const& source, gdb::Database_t& database,
                                                       std::wstring const& target, std::wstring const& name);
// The path under which an import keeps the file in the folder (the folder, a name from
// the file's header, ".jnx"); empty when the file cannot be read.
std::wstring ImportJnxFilePath(std::wstring const& source, std::wstring const& folder);
// The provider id in the file's header; unset when it cannot be read.
glo::Optional_t<uint32_t> JnxProviderId(std::wstring const& path);
// Whether the provider id marks a file a user made (not a map raster file of a product).
bool IsUserDataJnxFile(uint32_t providerId);
// Reads a map raster file's header into the database under the name.
void ReadMapJnxFile(std::wstring const& path, gdb::Database_t& database, std::wstring const& name);

}  // namespace jnx
