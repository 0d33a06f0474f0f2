// Uniquely named empty files in the user's private temporary folder that are deleted
// when the object goes, and a list that keeps several of them alive together.
#pragma once

#include <string>
#include <vector>

#include "GLO_SmartPtr.h"

namespace win {

class SmartTempFile_t : public glo::RefCounter_t {
 public:
  // Creates "<prefix><process id>[<suffix>]" in TempPath(); when that name is taken a new
  // GUID text is appended (after the suffix) until a free name is found. The file is
  // created exclusively, so an entry that appears meanwhile is never opened or followed.
  // The flags are accepted and not used. Throws win::FileError_t when no file can be made.
  SmartTempFile_t(const std::wstring& prefix, unsigned int flags);
  SmartTempFile_t(const std::wstring& prefix, const std::wstring& suffix, unsigned int flags);
  // Deletes the file; a file that is already gone is no error.
  ~SmartTempFile_t() override;
  SmartTempFile_t(const SmartTempFile_t&) = delete;
  SmartTempFile_t& operator=(const SmartTempFile_t&) = delete;

  const std::wstring& Path() const { return mPath; }

  // The application's temporary folder (AppTempPath()), read once.
  static const std::wstring& RootPath();

 private:
  std::wstring mPath;
};

class SmartTempFileList_t {
 public:
  SmartTempFileList_t() = default;
  ~SmartTempFileList_t();
  SmartTempFileList_t(const SmartTempFileList_t&) = delete;
  SmartTempFileList_t& operator=(const SmartTempFileList_t&) = delete;

  // Makes a temporary file with the prefix and no suffix, keeps it, returns its path.
  std::wstring CreateFile(const std::wstring& prefix, unsigned int flags);
  // The paths in creation order.
  std::vector<std::wstring> Names() const;
  // Lets go of the files from the last to the first.
  void clear();

 private:
  std::vector<glo::SmartPtr_t<SmartTempFile_t>> mFiles;
};

}  // namespace win
