// The content of an extension point: a list of typed elements.
#pragma once

#include <vector>

#include "XML_WildcardPtr.h"
#include "XML_XercesFwd.h"

namespace xml {

class DomElement_t;
class IStream_t;

class Wildcards_t {
 public:
  Wildcards_t() = default;
  explicit Wildcards_t(const std::vector<WildcardPtr_t>& elements) : mElements(elements) {}
  // Types every child element of the node with the stream (a null node or child is a
  // failed assertion; nodes that are not elements are skipped).
  Wildcards_t(const xercesc::DOMNode* node, IStream_t& stream);

  const std::vector<WildcardPtr_t>& Elements() const { return mElements; }
  void Elements(const std::vector<WildcardPtr_t>& elements) { mElements = elements; }

  // Writes every listed element as a child of the element, in order (placeholders of
  // unregistered elements write nothing).
  void MakeWildcardNodes(DomElement_t& element) const;

 private:
  std::vector<WildcardPtr_t> mElements;
};

}  // namespace xml
