#include "MIC_ProcessLock.h"

namespace mic {

std::recursive_mutex& ProcessLock() {
  static std::recursive_mutex lock;
  return lock;
}

}  // namespace mic
