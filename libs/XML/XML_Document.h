// A read document: the declared encoding of the input and the typed root.
#pragma once

#include "GLO_Optional.h"
#include "XML_WildcardPtr.h"

namespace xml {

class IStream_t;

class Document_t {
 public:
  // Reads (and validates) the stream into the root and the encoding.
  void Read(IStream_t& stream);

  const glo::Optional_t<unsigned>& Encoding() const { return mEncoding; }
  const WildcardPtr_t& Root() const { return mRoot; }

 private:
  glo::Optional_t<unsigned> mEncoding;
  WildcardPtr_t mRoot;
};

}  // namespace xml
