// Serialises a DOM document as indented UTF-8 without byte-order mark.
#pragma once

#include <memory>

#include "GLO_NonCopyable.h"

namespace xml {

class DomDocument_t;
class OStream_t;
class WriterImpl_t;

class Writer_t : private glo::NonCopyable_t {
 public:
  Writer_t();
  virtual ~Writer_t();
  // Serialises the whole document into the stream's output target. A failed write
  // throws xml::Exception_t.
  void Write(OStream_t& stream, const DomDocument_t& document);

 private:
  std::unique_ptr<WriterImpl_t> mImpl;
};

}  // namespace xml
