// Cheap tests on a file before a full read: whether it is XML, and the namespace of
// its root element. Only the beginning of the file, up to the first start tag, is read.
#pragma once

#include <string>

#include "XML_String.h"

namespace xml {

bool IsXmlFile(const std::wstring& path);
// Also the root element's namespace URI (unset when it has none or the file is not XML).
bool IsXmlFile(const std::wstring& path, OptXercesString_t& rootNamespace);
OptXercesString_t RootNamespace(const std::wstring& path);

}  // namespace xml
