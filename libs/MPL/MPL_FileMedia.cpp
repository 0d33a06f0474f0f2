/*
 * Backs a disk medium with a single file that the constructors open before they return, so no
 * method checks for an unopened file. Reads and writes go straight to that file at its current
 * position, keep the count moved, and then ask the cancel test, which ends the transfer by
 * throwing.
 */
#include "MPL_FileMedia.h"

#include "BASE_Exception.h"
#include "GLO_Exception.h"
#include "THR_Cancel.h"

namespace mpl {

FileMedia_t::FileMedia_t(std::wstring const& path, bool ro, std::wstring const&, glo::AutoPtr<dsk::MediaPrompterIntf_t>,
                         glo::AutoPtr<thr::CancelRequested_t>& owner)
    : name(path), cancel(owner), readOnly(ro) {
  Open();
}

FileMedia_t::FileMedia_t(std::wstring const& path, bool ro, std::wstring const&,
                         glo::AutoPtr<thr::CancelRequested_t>& owner)
    : name(path), cancel(owner), readOnly(ro) {
  Open();
}

FileMedia_t::FileMedia_t(std::wstring const& path, bool ro, std::wstring const&, thr::CancelRequested_t const& test)
    : name(path), cancel(test.Clone()), readOnly(ro) {
  Open();
}

FileMedia_t::FileMedia_t(std::wstring const& path, bool ro, glo::AutoPtr<thr::CancelRequested_t>& owner)
    : name(path), cancel(owner), readOnly(ro) {
  Open();
}

FileMedia_t::~FileMedia_t() {
  // An exception leaving a destructor would end the process. A caller that must learn of a failed
  // close calls Close() itself.
  try {
    file.Close();
  } catch (...) {
  }
}

void FileMedia_t::Close() { file.Close(); }

void FileMedia_t::Open() {
  file.Open(name, readOnly ? fil::FileIntf_t::eOpenForRead : fil::FileIntf_t::eOpenForReadWrite,
            fil::FileIntf_t::eShareNone);
}

void FileMedia_t::TestCancel() const {
  // A null cancel object means that the medium cannot be cancelled.
  if (cancel.get() != nullptr && (*cancel)()) BASE_THROW(glo::Terminate_t);
}

uint64_t FileMedia_t::Size() const { return file.Size(); }

void FileMedia_t::Write(void const* data, unsigned long n) {
  BASE_ASSERT(!readOnly);
  file.Write(data, n);
  // Stored before the cancel test, so LastCount() is already right for this transfer when the test
  // throws.
  lastCount = n;
  TestCancel();
}

uint64_t FileMedia_t::Read(void* data, unsigned long n) {
  lastCount = file.Read(data, n);
  TestCancel();
  return lastCount;
}

void FileMedia_t::Seek(unsigned long position) { file.AbsoluteSeek(position); }

}  // namespace mpl
