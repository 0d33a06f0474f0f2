/*
 * Reads a version 1 description file with the custom-maps and limits schemas registered beside the
 * base schema and, if that raises an XML error, once more with the base schema alone.
 */
#include "impl/GDX_TalvexDeviceFilev1.h"

#include "GLO_Exception.h"
#include "XML_Exception.h"
#include "XML_IStream.h"
#include "impl/GDX_MSTORExtensions.h"

namespace gdx {

TalvexDeviceFilev1_t::TalvexDeviceFilev1_t(const xml::Document_t& document, const std::wstring& path)
    : TalvexDeviceFileImpl_t<1>(document, path) {}

TalvexDeviceFilev1_t::TalvexDeviceFilev1_t(const std::wstring& path) : TalvexDeviceFileImpl_t<1>(path) {
  try {
    Read();
  } catch (const xml::Exception_t& e) {
    // Only an error of the base-schema attempt arrives here, because ReadWithExtensions swallows
    // its own.
    throw glo::CommunicationsError_t("libs/GDX/impl/GDX_TalvexDeviceFilev1", static_cast<uint16_t>(__LINE__), e.Message());
  }
  // Checks the root that Read has just loaded, so it has to come after it.
  CheckRoot();
}

TalvexDeviceFilev1_t::~TalvexDeviceFilev1_t() = default;

void TalvexDeviceFilev1_t::Read() {
  if (!ReadWithExtensions()) ReadWithBaseSchema();
}

bool TalvexDeviceFilev1_t::ReadWithExtensions() {
  xml::NamespaceMap_t namespaces = MSTOR1::Namespaces(MSTOR1::gcSchema);
  namespaces.merge(mstorcm1::Namespaces(mstorcm1::gcSchema));
  namespaces.merge(mstordl1::Namespaces(mstordl1::gcSchema));
  try {
    ReadWith(namespaces);
  } catch (const xml::Exception_t&) {
    return false;
  }
  return true;
}

void TalvexDeviceFilev1_t::ReadWithBaseSchema() { ReadWith(MSTOR1::Namespaces(MSTOR1::gcSchema)); }

}  // namespace gdx
