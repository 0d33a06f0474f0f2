// The base of the typed element classes, and the optional and repeated child forms.
// An element class reads itself from a DOM node in its constructor and writes itself
// back into a DOM element.
#pragma once

#include <string>
#include <vector>

#include "GLO_Optional.h"
#include "XML_XercesFwd.h"

namespace xml {

class DomElement_t;
class IStream_t;

class Element_t {
 public:
  virtual ~Element_t();
  // Writes the element as a new child of the parent, in the parent's namespace and with
  // the parent's prefix.
  virtual void AttachNodeTree(DomElement_t& parent, const std::wstring& name) const;
  // Writes the element's attributes and children into the element.
  virtual void AttachChildNodes(DomElement_t& element) const = 0;
};

// An optional child element or attribute value: unset for a null node (what
// FindElementByName and FindAttributeByName return for an absent one).
template <class T>
class Optional_t : public glo::Optional_t<T> {
 public:
  Optional_t() = default;
  Optional_t(const T& value) : glo::Optional_t<T>(value) {}  // NOLINT: a value converts
  Optional_t(const xercesc::DOMNode* node, IStream_t& stream) {
    if (node != nullptr) this->Value(T(node, stream));
  }
};

// Repeated child elements: one T read from each node, in order.
template <class T>
class Vector_t : public std::vector<T> {
 public:
  Vector_t() = default;
  Vector_t(const std::vector<xercesc::DOMNode*>& nodes, IStream_t& stream) {
    this->reserve(nodes.size());
    for (const xercesc::DOMNode* node : nodes) this->emplace_back(node, stream);
  }
};

}  // namespace xml
