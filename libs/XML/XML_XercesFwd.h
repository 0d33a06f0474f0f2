// Forward declarations of the parser library's types that the XML layer's headers
// name, so that those headers stay free of the parser library's own headers.
#pragma once

#include <xercesc/util/XercesDefs.hpp>

XERCES_CPP_NAMESPACE_BEGIN
class DOMAttr;
class DOMDocument;
class DOMElement;
class DOMError;
class DOMException;
class DOMLSException;
class DOMLSInput;
class DOMNode;
class MemBufFormatTarget;
class MemoryManager;
class SAXException;
class XMLException;
class XMLFormatTarget;
XERCES_CPP_NAMESPACE_END
