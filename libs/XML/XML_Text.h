// The text content of an element: its text and CDATA children in document order.
#pragma once

#include <vector>

#include "XML_String.h"
#include "XML_XercesFwd.h"

namespace xml {

class DomElement_t;

class Text_t {
 public:
  // A null node is a failed assertion.
  explicit Text_t(const xercesc::DOMNode* node);

  const std::vector<XercesString_t>& Texts() const { return mTexts; }
  // Appends one ordinary text node per collected text, in order.
  void MakeTextNodes(DomElement_t& element) const;

 private:
  std::vector<XercesString_t> mTexts;
};

}  // namespace xml
