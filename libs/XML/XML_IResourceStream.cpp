#include "BASE_Exception.h"
#include "WIN_Resource.h"
#include "XML_IStream.h"

namespace xml {

// The resource loader finds the file by the last component of a schema or style-sheet
// name; the parser, not the stream, reads the text.
IResourceStream_t::IResourceStream_t(const SchemaResource_t& resource, const wchar_t* /*type*/)
    : IStringStream_t(win::LoadCustomResource(resource.second != nullptr ? resource.second : L""),
                      NamespaceMap_t()) {}

}  // namespace xml
