// mpl::FileMedia_t: a map disk image medium over a plain file of the computer, opened at
// construction through fil::File_t (reading only, or reading and writing an existing file).
// The cancel test is asked after every read and every write; a requested cancel throws
// glo::Terminate_t. On this platform neither the prompt text nor a prompter is used.
#pragma once

#include <memory>
#include <string>

#include "DSK_Media.h"
#include "GLO_AutoPtr.h"

namespace fil {
class File_t;
}  // namespace fil

namespace thr {
class CancelRequested_t;
}  // namespace thr

namespace mpl {

class FileMedia_t : public dsk::Media_t {
 public:
  // fil::FileNotFound_t and the other fil::File_t errors when the file cannot be opened.
  FileMedia_t(const std::wstring& path, bool readOnly, const std::wstring& mediaText,
              const thr::CancelRequested_t& cancel);
  FileMedia_t(const std::wstring& path, bool readOnly, const std::wstring& mediaText,
              dsk::MediaPrompterIntf_t* prompter, const thr::CancelRequested_t& cancel);
  ~FileMedia_t() override;

  uint64_t Size() const override;
  // A broken precondition on a read-only medium.
  void Write(const void* data, unsigned long n) override;
  uint64_t Read(void* data, unsigned long n) override;
  void Seek(unsigned long position) override;
  const std::wstring& Name() const override { return mPath; }
  bool IsReadOnly() const override { return mReadOnly; }
  bool IsBandwidthLimited() const override { return false; }

 private:
  void TestCancel() const;

  std::wstring mPath;
  bool mReadOnly;
  std::unique_ptr<fil::File_t> mFile;
  glo::AutoPtr<thr::CancelRequested_t> mCancel;
};

}  // namespace mpl
