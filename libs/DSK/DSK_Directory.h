// dsk::Directory_t: a non-owning handle of a directory of a partition, valid while the
// disk lives; dsk::DirIterator_t walks its entries in name order. Names are normalised to
// their 8.3 form first (dsk::File_t::Make8Dot3).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "DSK_File.h"

namespace dsk {

class DirectoryImpl_t;

// Decides whether an entry matches: its name, and whether it is a file (not a directory).
class DirectoryFindPredicateIntf_t {
 public:
  virtual ~DirectoryFindPredicateIntf_t();
  virtual bool operator()(const std::wstring& name, bool isFile) const = 0;
};

class DirIterator_t {
 public:
  DirIterator_t() = default;
  DirIterator_t(DirectoryImpl_t* directory, const std::wstring& key, bool atEnd);
  DirIterator_t(const DirIterator_t& other);
  DirIterator_t& operator=(const DirIterator_t& other);
  ~DirIterator_t();

  // An unopened file pointed at the entry.
  File_t& operator*() const;
  File_t* operator->() const { return &**this; }
  DirIterator_t& operator++();
  bool operator==(const DirIterator_t& other) const;

  const std::wstring& Name() const;
  uint64_t Size() const;
  bool IsReadOnly() const;
  bool IsDirectory() const;
  const std::wstring& Key() const { return mKey; }
  bool AtEnd() const { return mAtEnd; }

 private:
  DirectoryImpl_t* mDirectory = nullptr;
  std::wstring mKey;
  bool mAtEnd = true;
  mutable std::unique_ptr<File_t> mFile;
};

class Directory_t {
 public:
  Directory_t(DirectoryImpl_t* impl = nullptr) : mImpl(impl) {}  // NOLINT: a pointer converts

  DirectoryImpl_t* Impl() const { return mImpl; }
  bool IsNull() const { return mImpl == nullptr; }

  // Empty for a root directory.
  std::wstring Name() const;
  // The directory that lists this one; a null handle for a root.
  Directory_t ParentDirectory() const;
  bool FileExists(const std::wstring& name) const;
  bool SubDirectoryExists(const std::wstring& name) const;
  DirIterator_t FindFile(const std::wstring& name) const;
  DirIterator_t FindSubDirectory(const std::wstring& name) const;
  // The first entry in [first, last) that matches; end() when none does.
  DirIterator_t FindIf(const DirIterator_t& first, const DirIterator_t& last,
                       const DirectoryFindPredicateIntf_t& predicate) const;
  DirIterator_t begin() const;
  DirIterator_t end() const;
  // The directory's file has size 0.
  bool empty() const;
  // Files and sub-directories (a root directory counts itself).
  uint32_t NumFiles() const;
  // fil::FileNotFound_t when there is no sub-directory of that name.
  Directory_t SubDirectory(const std::wstring& name) const;

  // Writing.
  Directory_t CreateDirectory(const std::wstring& name);
  void RemoveFile(const std::wstring& name);
  void RemoveDirectory(const std::wstring& name);
  void SetReadOnly(const std::wstring& name);
  void ClearReadOnly(const std::wstring& name);
  void CopyFrom(Directory_t& source);
  void Flush();
  void SuspendFlush();
  void ResumeFlush();

 private:
  DirectoryImpl_t& Require() const;

  DirectoryImpl_t* mImpl;
};

using DirectoryPtr_t = Directory_t;

// Suspends writing the directory back while it lives; at its end resumes and writes the
// directory once, swallowing any error.
class SuspendedFlush_t {
 public:
  explicit SuspendedFlush_t(Directory_t& directory);
  ~SuspendedFlush_t();
  SuspendedFlush_t(const SuspendedFlush_t&) = delete;
  SuspendedFlush_t& operator=(const SuspendedFlush_t&) = delete;

 private:
  Directory_t& mDirectory;
};

}  // namespace dsk
