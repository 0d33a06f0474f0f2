// The one lock of map image creation. The family map index, the fixed temporary names of
// the index and traffic builders, their progress bytes and the estimate cache are shared
// by the whole process, so two devices served at once would corrupt each other's images:
// every entry point (image creation, the estimates, the cache, the splits) holds this lock
// for its whole run. It is recursive because the entry points call each other (creation
// estimates first, the cache estimates through the split). A second caller waits.
#pragma once

#include <mutex>

namespace mic {

std::recursive_mutex& ProcessLock();

using ProcessGuard_t = std::lock_guard<std::recursive_mutex>;

}  // namespace mic
