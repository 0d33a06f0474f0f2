// Output ends of the XML layer: a file or a memory buffer the writer serialises into.
#pragma once

#include <memory>
#include <string>

#include "GLO_NonCopyable.h"
#include "XML_Lib.h"
#include "XML_XercesFwd.h"

namespace xml {

class OStream_t : private glo::NonCopyable_t {
 public:
  OStream_t();
  virtual ~OStream_t();
  // The parser output target, owned by the stream.
  virtual xercesc::XMLFormatTarget& OutputTarget() = 0;

 protected:
  Lib_t mLib;
};

// A local file, created or emptied when the stream is made.
class OFileStream_t : public OStream_t {
 public:
  explicit OFileStream_t(const std::wstring& path);
  ~OFileStream_t() override;
  xercesc::XMLFormatTarget& OutputTarget() override;

 private:
  std::unique_ptr<xercesc::XMLFormatTarget> mTarget;
};

// A memory buffer of initial capacity 1023 bytes that grows as needed.
class OStringStream_t : public OStream_t {
 public:
  OStringStream_t();
  ~OStringStream_t() override;
  xercesc::XMLFormatTarget& OutputTarget() override;
  // The bytes written so far (UTF-8 for the layer's writer).
  std::string Str() const;

 private:
  std::unique_ptr<xercesc::MemBufFormatTarget> mTarget;
};

}  // namespace xml
