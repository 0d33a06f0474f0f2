// Huge pages for large blocks of memory that are filled soon after they are taken.
#pragma once

#include <cstddef>

namespace glo {

// Offers the system huge pages for the whole 2 MB pages inside [block, block + bytes),
// when the block spans at least two of them: touching a large fresh block page by page
// costs more than filling it. Advice only: the memory and its contents stay as they are.
void OfferHugePages(void* block, std::size_t bytes);

}  // namespace glo
