/*
 * Creates the child, fills it through the derived class's AttachChildNodes and appends it last, so
 * AppendChild is not reached if filling throws.
 */
#include "XML_Element.h"

#include "XML_DomDocument.h"
#include "XML_DomElement.h"

namespace xml {

Element_t::~Element_t() = default;

void Element_t::AttachNodeTree(DomElement_t& parent, const std::wstring& name) const {
  DomDocument_t document(parent);
  DomElement_t element =
      document.CreateElementNS(parent.Namespace(), parent.Prefix(), WideToXerces(name));
  AttachChildNodes(element);
  parent.AppendChild(element);
}

}  // namespace xml
