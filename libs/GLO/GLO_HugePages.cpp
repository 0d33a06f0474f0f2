#include "GLO_HugePages.h"

#include <sys/mman.h>

#include <cstdint>

namespace glo {

void OfferHugePages(void* block, std::size_t bytes) {
  constexpr std::uintptr_t kHugePage = std::uintptr_t(2) << 20;
  if (bytes < 2 * kHugePage) return;
  auto const start = reinterpret_cast<std::uintptr_t>(block);
  std::uintptr_t const begin = (start + kHugePage - 1) & ~(kHugePage - 1);
  std::uintptr_t const end = (start + bytes) & ~(kHugePage - 1);
  if (end > begin) static_cast<void>(madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE));
}

}  // namespace glo
