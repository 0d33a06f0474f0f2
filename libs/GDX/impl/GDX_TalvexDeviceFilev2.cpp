/*
 * Reads a version 2 description file with five extension schemas and the caller's extra namespaces
 * registered and, if that raises an XML error, once more with the base schema alone.
 */
#include "impl/GDX_TalvexDeviceFilev2.h"

#include "GLO_Exception.h"
#include "XML_Exception.h"
#include "impl/GDX_MSTORExtensions.h"

namespace gdx {

TalvexDeviceFilev2_t::TalvexDeviceFilev2_t(const xml::Document_t& document, const std::wstring& path)
    : TalvexDeviceFileImpl_t<2>(document, path) {}

TalvexDeviceFilev2_t::TalvexDeviceFilev2_t(const std::wstring& path, const xml::NamespaceMap_t& extraNamespaces)
    : TalvexDeviceFileImpl_t<2>(path) {
  try {
    Read(extraNamespaces);
  } catch (const xml::Exception_t& e) {
    throw glo::CommunicationsError_t("libs/GDX/impl/GDX_TalvexDeviceFilev2", static_cast<uint16_t>(__LINE__), e.Message());
  }
  // Checks the root that Read has just loaded, so it has to come after it.
  CheckRoot();
}

TalvexDeviceFilev2_t::~TalvexDeviceFilev2_t() = default;

void TalvexDeviceFilev2_t::Read(const xml::NamespaceMap_t& extraNamespaces) {
  // The second attempt drops the caller's extra namespaces too, so a file refused only for its
  // extension content can still be read.
  if (!ReadWithExtensions(extraNamespaces)) ReadWithBaseSchema();
}

bool TalvexDeviceFilev2_t::ReadWithExtensions(const xml::NamespaceMap_t& extraNamespaces) {
  xml::NamespaceMap_t namespaces = MSTOR2::Namespaces(MSTOR2::gcSchema);
  // The base schema goes in first because merge leaves a key that is already present as it is.
  namespaces.merge(mstordx1::Namespaces(mstordx1::gcSchema));
  namespaces.merge(mstordx2::Namespaces(mstordx2::gcSchema));
  namespaces.merge(mstorcm1::Namespaces(mstorcm1::gcSchema));
  namespaces.merge(mstordl1::Namespaces(mstordl1::gcSchema));
  namespaces.merge(dtlx1::Namespaces(dtlx1::gcSchema));
  // A namespace already registered keeps its first entry.
  if (!extraNamespaces.empty()) namespaces.insert(extraNamespaces.begin(), extraNamespaces.end());
  try {
    ReadWith(namespaces);
  } catch (const xml::Exception_t&) {
    return false;
  }
  return true;
}

void TalvexDeviceFilev2_t::ReadWithBaseSchema() { ReadWith(MSTOR2::Namespaces(MSTOR2::gcSchema)); }

}  // namespace gdx
