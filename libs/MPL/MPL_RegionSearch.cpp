#include "MPL_RegionSearch.h"

#include "GLO_WString.h"
#include "MPL_MapDirectory.h"
#include "MPL_TitleCase.h"

namespace mpl {

std::wstring FoundRegion_t::Name(MapDirectory_t const& directory, unsigned int flags) const {
  std::wstring text = name;
  if ((flags & 0x800) != 0 && !isAbbreviation) TitleCase(text, directory.Locale());
  return text;
}

RegionCriteria_t::RegionCriteria_t(std::wstring const& typed, win::StringEncoding_t locale, uint32_t kind,
                                   SearchType_t type)
    : name(glo::toupperstr(typed, locale)), nameKind(kind), searchType(type) {}

}  // namespace mpl
