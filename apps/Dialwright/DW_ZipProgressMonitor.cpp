/*
 * Passes the outcome of a zip run to the completion function, if one is set.
 */
#include "DW_ZipProgressMonitor.h"

namespace app {

ZipProgressMonitor_t::~ZipProgressMonitor_t() = default;

void ZipProgressMonitor_t::ProcessingComplete() {
  if (mCompletion) mCompletion(true);
}

void ZipProgressMonitor_t::ProcessingFailed() {
  if (mCompletion) mCompletion(false);
}

}  // namespace app
