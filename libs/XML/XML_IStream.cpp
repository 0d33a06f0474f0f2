/*
 * Presents a file or a byte string to the parser as a DOMLSInput, together with a set of
 * namespaces. Each constructor builds an input source and puts it in a wrapper held by Input_t,
 * which InputSource returns by reference, so the stream must outlive the parse. A file is opened
 * only when the parser asks for its bytes, whereas a string is copied at once.
 */
#include "XML_IStream.h"

#include <cstring>

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/framework/Wrapper4InputSource.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLException.hpp>

#include "BASE_Exception.h"
#include "XML_Exception.h"
#include "XML_FileInputSource.h"

namespace xml {

const wchar_t* const gXsdRsrcType = L"XSD";
const wchar_t* const gXslRsrcType = L"XSL";

IStream_t::IStream_t(const NamespaceMap_t& namespaces) : mNamespaces(namespaces) {}

IStream_t::~IStream_t() = default;

void IStream_t::AddNamespaces(const NamespaceMap_t& namespaces) {
  for (const auto& entry : namespaces) mNamespaces.insert(entry);
}

// An LS input wrapping (and owning) the parser input source.
struct IFileStream_t::Input_t {
  std::unique_ptr<xercesc::Wrapper4InputSource> wrapper;
};

IFileStream_t::IFileStream_t(const std::wstring& path, const NamespaceMap_t& namespaces)
    : IStream_t(namespaces), mInput(std::make_unique<Input_t>()) {
  try {
    auto* source = new FileInputSource_t(path);
    // The true argument makes the wrapper adopt the source and delete it with itself.
    mInput->wrapper = std::make_unique<xercesc::Wrapper4InputSource>(
        source, true, xercesc::XMLPlatformUtils::fgMemoryManager);
  } catch (const xercesc::XMLException& e) {
    ConvertXmlException(e, std::wstring());
  }
}

IFileStream_t::~IFileStream_t() = default;

xercesc::DOMLSInput& IFileStream_t::InputSource() { return *mInput->wrapper; }

struct IStringStream_t::Input_t {
  std::unique_ptr<xercesc::Wrapper4InputSource> wrapper;
};

IStringStream_t::IStringStream_t(const std::string& bytes, const NamespaceMap_t& namespaces)
    : IStream_t(namespaces), mInput(std::make_unique<Input_t>()) {
  // The input owns the copy and frees it with delete[].
  auto* copy = new XMLByte[bytes.size() + 1];
  std::memcpy(copy, bytes.data(), bytes.size());
  // The added zero is not counted in the size given to the source: "abc" takes 4 bytes and is read
  // as 3, and an empty string takes 1 and is read as 0.
  copy[bytes.size()] = 0;
  xercesc::MemBufInputSource* source = nullptr;
  try {
    source = new xercesc::MemBufInputSource(copy, bytes.size(), u"String Stream", true,
                                            xercesc::XMLPlatformUtils::fgMemoryManager);
  } catch (const xercesc::XMLException& e) {
    // No source exists to own the copy, and it must be freed before ConvertXmlException, which
    // does not return.
    delete[] copy;
    ConvertXmlException(e, std::wstring());
  }
  // From here on the source owns the copy, so this handler must not free it as the one above does.
  try {
    mInput->wrapper = std::make_unique<xercesc::Wrapper4InputSource>(
        source, true, xercesc::XMLPlatformUtils::fgMemoryManager);
  } catch (const xercesc::XMLException& e) {
    ConvertXmlException(e, std::wstring());
  }
}

IStringStream_t::~IStringStream_t() = default;

xercesc::DOMLSInput& IStringStream_t::InputSource() { return *mInput->wrapper; }

}  // namespace xml
