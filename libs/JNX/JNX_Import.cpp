#include "JNX_Import.h"

#include <atomic>

namespace jnx {

namespace jnx_import {
std::atomic<JnxImporterIntf_t*> gImporter{nullptr};
}  // namespace jnx_import

void InstallJnxImporter(JnxImporterIntf_t* importer) {
  jnx_import::gImporter.store(importer, std::memory_order_release);
}

glo::Optional_t<gdb::JnxOverlayDataId_t> ImportJnxFile(std::wstring const& source, gdb::Database_t& database,
                                                       std::wstring const& target, std::wstring const& name) {
  JnxImporterIntf_t* importer = jnx_import::gImporter.load(std::memory_order_acquire);
  if (importer == nullptr) return {};
  return importer->ImportJnxFile(source, database, target, name);
}

std::wstring ImportJnxFilePath(std::wstring const& source, std::wstring const& folder) {
  JnxImporterIntf_t* importer = jnx_import::gImporter.load(std::memory_order_acquire);
  if (importer == nullptr) return {};
  return importer->ImportJnxFilePath(source, folder);
}

}  // namespace jnx
