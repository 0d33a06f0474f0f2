#include "MPL_FileMedia.h"

#include "BASE_Exception.h"
#include "FIL_File.h"
#include "GLO_Exception.h"
#include "THR_Cancel.h"

namespace mpl {

FileMedia_t::FileMedia_t(const std::wstring& path, bool readOnly, const std::wstring& mediaText,
                         const thr::CancelRequested_t& cancel)
    : FileMedia_t(path, readOnly, mediaText, nullptr, cancel) {}

FileMedia_t::FileMedia_t(const std::wstring& path, bool readOnly, const std::wstring&, dsk::MediaPrompterIntf_t*,
                         const thr::CancelRequested_t& cancel)
    : mPath(path),
      mReadOnly(readOnly),
      mFile(std::make_unique<fil::File_t>(path, readOnly ? fil::FileIntf_t::eOpenForRead
                                                         : fil::FileIntf_t::eOpenForReadWrite)),
      mCancel(cancel.Clone()) {}

FileMedia_t::~FileMedia_t() = default;

void FileMedia_t::TestCancel() const {
  if ((*mCancel)()) BASE_THROW(glo::Terminate_t);
}

uint64_t FileMedia_t::Size() const { return mFile->Size(); }

void FileMedia_t::Write(const void* data, unsigned long n) {
  BASE_ASSERT(!mReadOnly);
  mFile->Write(data, n);
  TestCancel();
}

uint64_t FileMedia_t::Read(void* data, unsigned long n) {
  const uint64_t count = mFile->Read(data, n);
  TestCancel();
  return count;
}

void FileMedia_t::Seek(unsigned long position) { mFile->AbsoluteSeek(position); }

}  // namespace mpl
