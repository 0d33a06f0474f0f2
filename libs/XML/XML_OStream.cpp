/*
 * Gives the writer a Xerces format target to serialise into, backed either by a local file or by a
 * growing memory buffer. The constructor builds the target and the stream owns it. The library
 * member sits in the base class, so it is constructed before a target is made and destroyed after
 * the target is gone.
 */
#include "XML_OStream.h"

#include <xercesc/framework/LocalFileFormatTarget.hpp>
#include <xercesc/framework/MemBufFormatTarget.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLException.hpp>

#include "BASE_Exception.h"
#include "XML_Exception.h"
#include "XML_String.h"

namespace xml {

OStream_t::OStream_t() = default;
OStream_t::~OStream_t() = default;

OFileStream_t::OFileStream_t(const std::wstring& path) {
  try {
    mTarget = std::make_unique<xercesc::LocalFileFormatTarget>(
        WideToXerces(path).c_str(), xercesc::XMLPlatformUtils::fgMemoryManager);
  } catch (const xercesc::XMLException& e) {
    ConvertXmlException(e, std::wstring());
  }
}

OFileStream_t::~OFileStream_t() {
  // Flushing the rest of the buffer may fail (a full disk); nothing can be reported here.
  try {
    mTarget.reset();
  } catch (...) {
  }
}

xercesc::XMLFormatTarget& OFileStream_t::OutputTarget() {
  BASE_ASSERT(mTarget != nullptr);
  return *mTarget;
}

OStringStream_t::OStringStream_t()
    : mTarget(std::make_unique<xercesc::MemBufFormatTarget>(
          1023, xercesc::XMLPlatformUtils::fgMemoryManager)) {}

OStringStream_t::~OStringStream_t() = default;

xercesc::XMLFormatTarget& OStringStream_t::OutputTarget() {
  BASE_ASSERT(mTarget != nullptr);
  return *mTarget;
}

std::string OStringStream_t::Str() const {
  // The length is passed with the pointer, so a zero byte in the output does not cut the result
  // short.
  return std::string(reinterpret_cast<const char*>(mTarget->getRawBuffer()), mTarget->getLen());
}

}  // namespace xml
