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

glo::Optional_t<uint32_t> JnxImporterIntf_t::JnxProviderId(std::wstring const&) { return {}; }
bool JnxImporterIntf_t::IsUserDataJnxFile(uint32_t) { return false; }
void JnxImporterIntf_t::ReadMapJnxFile(std::wstring const&, gdb::Database_t&, std::wstring const&) {}

glo::Optional_t<uint32_t> JnxProviderId(std::wstring const& path) {
  JnxImporterIntf_t* importer = jnx_import::gImporter.load(std::memory_order_acquire);
  if (importer == nullptr) return {};
  return importer->JnxProviderId(path);
}

bool IsUserDataJnxFile(uint32_t providerId) {
  JnxImporterIntf_t* importer = jnx_import::gImporter.load(std::memory_order_acquire);
  return importer != nullptr && importer->IsUserDataJnxFile(providerId);
}

void ReadMapJnxFile(std::wstring const& path, gdb::Database_t& database, std::wstring const& name) {
  JnxImporterIntf_t* importer = jnx_import::gImporter.load(std::memory_order_acquire);
  if (importer != nullptr) importer->ReadMapJnxFile(path, database, name);
}

}  // namespace jnx
