#include "MPL_TextEntitySearch.h"

#include "BASE_Exception.h"

namespace mpl_text_entity_search {

char const* const kSource = "libs/MPL/MPL_TextEntitySearch";
constexpr unsigned char kLastKind = 4;

}  // namespace mpl_text_entity_search

namespace mpl {

void TextEntity_t::Type(unsigned char kind) {
  using namespace mpl_text_entity_search;
  if (kind > kLastKind) ::base::except::Assert_t(kSource, static_cast<uint16_t>(__LINE__));
  type = kind;
}

}  // namespace mpl
