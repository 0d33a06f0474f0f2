// win::FoundFile_t: walks the entries of one folder whose names match a wildcard
// pattern ("*" any run of characters, "?" one character, letters compared without
// regard to case). Typical use:
//
//   for (win::FoundFile_t f(folder + L"/*"); f.IsValid(); ++f) { ... f.Name() ... }
#pragma once

#include <memory>
#include <string>

#include "GLO_Optional.h"
#include "GLO_Time.h"

namespace base::file {
class FoundFile_t;
}

namespace win {

// The program's own form of the search in the base library, with its sizes and dates in
// the types of the rest of this library.

class FoundFile_t {
 public:
  FoundFile_t();
  explicit FoundFile_t(const std::wstring& pattern);
  virtual ~FoundFile_t();
  FoundFile_t(const FoundFile_t&) = delete;
  FoundFile_t& operator=(const FoundFile_t&) = delete;

  // Closes any earlier search and starts one for a path whose last component may hold
  // wildcards. A path without a folder part searches ".".
  void Open(const std::wstring& pattern);
  void Close();

  bool IsValid() const;
  bool IsReady() const { return true; }
  // Stepping a search without a current entry is a broken precondition.
  FoundFile_t& operator++();

  std::wstring Name() const;
  // folder + "/" + name, links resolved, is a folder.
  bool IsDirectory() const;
  // Bytes, links resolved; 0 when the file system gives none.
  unsigned long long Size() const;
  // Whole seconds, fractions dropped.
  glo::Time_t ModificationDate() const;
  // The birth time where the file system records one, else the modification time;
  // always set.
  glo::Optional_t<glo::Time_t> CreationDate() const;

 private:
  std::unique_ptr<base::file::FoundFile_t> mSearch;
};

// A search opened from a platform string that also gives the current name as one.
class MacFoundFile_t : public FoundFile_t {
 public:
  MacFoundFile_t() = default;
  explicit MacFoundFile_t(const std::string& pattern);
  void Open(const std::string& pattern);
  std::string NSName() const;
};

}  // namespace win
