// Factories that make the typed object for a top-level or extension element.
#pragma once

#include "GLO_SmartPtr.h"
#include "XML_XercesFwd.h"

namespace xml {

class IStream_t;
class Wildcard_t;

class WildcardFactoryBase_t : public glo::RefCounter_t {
 public:
  ~WildcardFactoryBase_t() override = default;
  // A new typed object read from the element node.
  virtual Wildcard_t* Make(const xercesc::DOMNode* node, IStream_t& stream) = 0;
};

// Makes a T from the node and the stream; T derives from Wildcard_t.
template <class T>
class WildcardFactory_t : public WildcardFactoryBase_t {
 public:
  Wildcard_t* Make(const xercesc::DOMNode* node, IStream_t& stream) override {
    return new T(node, stream);
  }
};

using WildcardFactoryPtr_t = glo::SmartPtr_t<WildcardFactoryBase_t>;

}  // namespace xml
