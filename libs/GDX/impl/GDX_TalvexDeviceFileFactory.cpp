#include "impl/GDX_TalvexDeviceFileFactory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "BASE_Utf.h"
#include "FND_RegularFile.h"

#include "GDX_Exception.h"
#include "GLO_Exception.h"
#include "XML_Document.h"
#include "XML_Exception.h"
#include "XML_IStream.h"
#include "impl/GDX_MSTORBindings.h"
#include "impl/GDX_MSTORExtensions.h"
#include "impl/GDX_TalvexDeviceFilev1.h"
#include "impl/GDX_TalvexDeviceFilev2.h"

namespace gdx {

namespace gdx_talvexdevicefilefactory {

const char* const kSource = "libs/GDX/impl/GDX_TalvexDeviceFileFactory";

// The size of the regular file at the path; -1 when there is none or it cannot be opened,
// which the read then reports in its own words.
off_t RegularFileSize(const std::wstring& path) {
  const int fd = fnd::OpenRegularFile(base::string::ToUtf8(path), O_RDONLY);
  if (fd < 0) return -1;
  struct stat status {};
  const off_t size = ::fstat(fd, &status) == 0 ? status.st_size : -1;
  ::close(fd);
  return size;
}

}  // namespace gdx_talvexdevicefilefactory

TalvexDeviceFileIntf_t::~TalvexDeviceFileIntf_t() = default;

TalvexDeviceFileFactoryIntf_t::~TalvexDeviceFileFactoryIntf_t() = default;

glo::AutoPtr<TalvexDeviceFileIntf_t> TalvexDeviceFileFactory_t::GetDeviceFile(const std::wstring& path) const {
  using gdx_talvexdevicefilefactory::kSource;
  // The file comes from the unit's volume: one larger than any description is refused
  // before it is parsed.
  if (const off_t size = gdx_talvexdevicefilefactory::RegularFileSize(path); size > kMaxDescriptionFileBytes) {
    throw InvalidTalvexDeviceFile_t(kSource, static_cast<uint16_t>(__LINE__),
                                    L"The device description file holds " + std::to_wstring(size) +
                                        L" bytes, more than the " + std::to_wstring(kMaxDescriptionFileBytes) +
                                        L" bytes a description may take");
  }
  xml::Document_t document;
  try {
    xml::IFileStream_t stream(path, xml::NamespaceMap_t());
    stream.AddNamespaces(MSTOR1::Namespaces(MSTOR1::gcSchema));
    stream.AddNamespaces(MSTOR2::Namespaces(MSTOR2::gcSchema));
    stream.AddNamespaces(mstorcm1::Namespaces(mstorcm1::gcSchema));
    stream.AddNamespaces(mstordl1::Namespaces(mstordl1::gcSchema));
    stream.AddNamespaces(mstordx1::Namespaces(mstordx1::gcSchema));
    stream.AddNamespaces(mstordx2::Namespaces(mstordx2::gcSchema));
    stream.AddNamespaces(dtlx1::Namespaces(dtlx1::gcSchema));
    document.Read(stream);
  } catch (const xml::Exception_t&) {
    // An extension element that breaks its schema, for instance: read again with the two
    // description schemas only, so that every extension element becomes unknown.
    try {
      xml::IFileStream_t stream(path, MSTOR1::Namespaces(MSTOR1::gcSchema));
      stream.AddNamespaces(MSTOR2::Namespaces(MSTOR2::gcSchema));
      document.Read(stream);
    } catch (const xml::Exception_t& e) {
      throw InvalidTalvexDeviceFile_t(kSource, static_cast<uint16_t>(__LINE__), e.Message());
    }
  }
  const xml::Wildcard_t* root = document.Root().Get();
  if (root == nullptr) throw InvalidTalvexDeviceFile_t(kSource, static_cast<uint16_t>(__LINE__), L"Unsupported Schema");
  try {
    if (dynamic_cast<const MSTOR1::Device_t*>(root) != nullptr) {
      return glo::AutoPtr<TalvexDeviceFileIntf_t>(new TalvexDeviceFilev1_t(document, path));
    }
    if (dynamic_cast<const MSTOR2::Device_t*>(root) != nullptr) {
      return glo::AutoPtr<TalvexDeviceFileIntf_t>(new TalvexDeviceFilev2_t(document, path));
    }
  } catch (const glo::CommunicationsError_t& e) {
    throw InvalidTalvexDeviceFile_t(kSource, static_cast<uint16_t>(__LINE__), e.Message());
  }
  throw InvalidTalvexDeviceFile_t(kSource, static_cast<uint16_t>(__LINE__), L"Unsupported Schema");
}

}  // namespace gdx
