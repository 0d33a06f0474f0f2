// mpl::FileMedia_t: a map disk image medium over a plain file of the computer, opened at
// construction through fil::File_t (reading only, or reading and writing an existing file).
// The cancel test is asked after every read and every write, once the bytes have moved; a
// requested cancel throws glo::Terminate_t. On this platform neither the label nor a
// prompter is used.
#pragma once

#include <cstdint>
#include <string>

#include "DSK_Media.h"
#include "FIL_File.h"
#include "GLO_AutoPtr.h"

namespace thr {
class CancelRequested_t;
}  // namespace thr

namespace mpl {

class FileMedia_t : public dsk::Media_t {
 public:
  // fil::FileNotFound_t and the other fil::File_t errors when the file cannot be opened.
  // The forms with a cancellation owner take the object out of it; the form with a
  // cancellation object keeps a clone.
  FileMedia_t(std::wstring const& path, bool readOnly, std::wstring const& label,
              glo::AutoPtr<dsk::MediaPrompterIntf_t> prompter, glo::AutoPtr<thr::CancelRequested_t>& cancel);
  FileMedia_t(std::wstring const& path, bool readOnly, std::wstring const& label,
              glo::AutoPtr<thr::CancelRequested_t>& cancel);
  FileMedia_t(std::wstring const& path, bool readOnly, std::wstring const& label,
              thr::CancelRequested_t const& cancel);
  FileMedia_t(std::wstring const& path, bool readOnly, glo::AutoPtr<thr::CancelRequested_t>& cancel);
  // Closes the file, swallowing what closing raises.
  ~FileMedia_t() override;
  // Closes the file now; bytes that could not be written in full throw
  // (base::file::Exception_t). Nothing may be read or written afterwards.
  void Close();

  // Opens the path: reading only ("rb") or updating an existing file ("r+b").
  void Open();
  uint64_t Size() const override;
  // A broken precondition on a read-only medium.
  void Write(void const* data, unsigned long n) override;
  // Up to n bytes at the position; the count read is also kept in LastCount().
  uint64_t Read(void* data, unsigned long n) override;
  void Seek(unsigned long position) override;
  std::wstring const& Name() const override { return name; }
  bool IsReadOnly() const override { return readOnly; }
  bool IsBandwidthLimited() const override { return false; }
  // Bytes moved by the last Read or Write.
  uint64_t LastCount() const { return lastCount; }

 private:
  void TestCancel() const;

  std::wstring name;
  fil::File_t file;
  glo::AutoPtr<thr::CancelRequested_t> cancel;
  bool readOnly;
  uint64_t lastCount = 0;
};

}  // namespace mpl
