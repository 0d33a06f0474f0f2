// Finding child elements and attributes by name, and XML Schema pattern matching.
#pragma once

#include <string>
#include <vector>

#include "XML_String.h"
#include "XML_XercesFwd.h"

namespace xml {

// prefix + ":" + local name when the prefix is set, the local name alone otherwise.
XercesString_t QualifiedName(const OptXercesString_t& prefix, const XercesString_t& localName);

// The child elements whose name as written equals the parent's prefix and the local
// name (see QualifiedName). A null parent is a failed assertion.
xercesc::DOMNode* FindElementByName(const xercesc::DOMNode* parent, const std::wstring& localName);
std::vector<xercesc::DOMNode*> FindElementsByName(const xercesc::DOMNode* parent,
                                                  const std::wstring& localName);
// The attribute node of exactly that name as written, or null. A null node is a failed
// assertion.
xercesc::DOMNode* FindAttributeByName(const xercesc::DOMNode* node, const std::wstring& name);

// Whether the text matches the pattern as an XML Schema regular expression.
bool MatchesPattern(const std::wstring& text, const std::wstring& pattern);

}  // namespace xml
