// The errors of the collection library: every one carries the source position of its
// throw and a wide message; the six kinds add nothing but their type.
#pragma once

#include <cstdint>
#include <string>

#include "GLO_Exception.h"

namespace gfi {

class Error_t : public glo::Exception_t {
 public:
  Error_t(char const* file, uint16_t line, std::wstring const& message);
};

#define GFI_ERROR_KIND(Name)                                                  \
  class Name : public Error_t {                                               \
   public:                                                                    \
    Name(char const* file, uint16_t line, std::wstring const& message)       \
        : Error_t(file, line, message) {}                                     \
  };

GFI_ERROR_KIND(KeyDoesNotExistError_t)
GFI_ERROR_KIND(NameExistsError_t)
GFI_ERROR_KIND(KeyExistsError_t)
GFI_ERROR_KIND(WrongListType_t)
GFI_ERROR_KIND(FolderHierarchyError_t)
GFI_ERROR_KIND(UnknownListCriteria_t)

#undef GFI_ERROR_KIND

}  // namespace gfi
