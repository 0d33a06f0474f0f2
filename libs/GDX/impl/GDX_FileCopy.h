// The block copy under every file transfer of the device library: from the current
// position of one file to the current position of another, in blocks of the given size,
// with the progress counted per block and the cancel request polled between blocks.
#pragma once

#include "FIL_FileIntf.h"

namespace thr {
class CancelRequested_t;
class Progress_t;
}  // namespace thr

namespace fil {

// Copies until a read gives 0 bytes. A cancel request stops the copy after the last
// complete block without an error: the result is then false (true when every byte was
// copied). A block size that does not fit in 32 bits is base::except::OutOfRange_t.
bool CopyFile(FileIntf_t& source, FileIntf_t& destination, thr::Progress_t& progress,
              const thr::CancelRequested_t& cancel, unsigned long bufferSize);

}  // namespace fil
