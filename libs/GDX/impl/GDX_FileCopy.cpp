#include "impl/GDX_FileCopy.h"

#include <vector>

#include "BASE_Exception.h"
#include "THR_Cancel.h"
#include "THR_Progress.h"

namespace fil {

bool CopyFile(FileIntf_t& source, FileIntf_t& destination, thr::Progress_t& progress,
              const thr::CancelRequested_t& cancel, unsigned long bufferSize) {
  if (bufferSize > 0xFFFFFFFFul) BASE_THROW(base::except::OutOfRange_t, L"The copy's block size exceeds 32 bits.");
  std::vector<unsigned char> buffer(bufferSize, 0);
  for (unsigned long count = source.Read(buffer.data(), bufferSize); count != 0;
       count = source.Read(buffer.data(), bufferSize)) {
    if (cancel()) return false;
    destination.Write(buffer.data(), count);
    progress.Increment(static_cast<unsigned int>(count));
  }
  return true;
}

}  // namespace fil
