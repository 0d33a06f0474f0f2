// The contents of the program's resource files.
#pragma once

#include <string>

namespace win {

// The whole content of the resource file `name` (a path relative to the resource folder)
// as UTF-8 text; empty when the bytes are not valid UTF-8. For a name whose extension is
// "xsd" or "xsl" only its last path component is used, and the file is also sought by that
// name in the folders below "schemas" of the resource folder. A file that cannot be read is
// logged, added to the crash context buffer and thrown as fil::FileNotFound_t carrying the path.
std::string LoadCustomResource(std::wstring const& name);

}  // namespace win
