#include "DSK_Directory.h"

#include <limits>

#include "BASE_Exception.h"
#include "DSK_DirectoryImpl.h"
#include "DSK_FileBuffer.h"
#include "FIL_Exception.h"

namespace dsk {

DirectoryFindPredicateIntf_t::~DirectoryFindPredicateIntf_t() = default;

// --- iterator

DirIterator_t::DirIterator_t(DirectoryImpl_t* directory, const std::wstring& key, bool atEnd)
    : mDirectory(directory), mKey(key), mAtEnd(atEnd) {}

DirIterator_t::DirIterator_t(const DirIterator_t& other)
    : mDirectory(other.mDirectory), mKey(other.mKey), mAtEnd(other.mAtEnd) {}

DirIterator_t& DirIterator_t::operator=(const DirIterator_t& other) {
  mDirectory = other.mDirectory;
  mKey = other.mKey;
  mAtEnd = other.mAtEnd;
  mFile.reset();
  return *this;
}

DirIterator_t::~DirIterator_t() = default;

File_t& DirIterator_t::operator*() const {
  BASE_ASSERT(mDirectory && !mAtEnd);
  FileBuffer_t* buffer = mDirectory->GetFileBuffer(mKey);
  BASE_ASSERT(buffer != nullptr);
  if (!mFile || mFile->Buffer() != buffer) mFile = std::make_unique<File_t>(buffer);
  return *mFile;
}

DirIterator_t& DirIterator_t::operator++() {
  BASE_ASSERT(mDirectory && !mAtEnd);
  const auto& entries = mDirectory->Entries();
  auto next = entries.upper_bound(mKey);
  mFile.reset();
  if (next == entries.end()) {
    mAtEnd = true;
    mKey.clear();
  } else {
    mKey = next->first;
  }
  return *this;
}

bool DirIterator_t::operator==(const DirIterator_t& other) const {
  if (mDirectory != other.mDirectory || mAtEnd != other.mAtEnd) return false;
  return mAtEnd || mKey == other.mKey;
}

const std::wstring& DirIterator_t::Name() const { return (**this).Name(); }
uint64_t DirIterator_t::Size() const { return (**this).Size(); }
bool DirIterator_t::IsReadOnly() const { return (**this).IsReadOnly(); }
bool DirIterator_t::IsDirectory() const { return (**this).IsDirectory(); }

// --- directory

DirectoryImpl_t& Directory_t::Require() const {
  BASE_ASSERT(mImpl != nullptr);
  return *mImpl;
}

std::wstring Directory_t::Name() const { return Require().File().Name(); }

Directory_t Directory_t::ParentDirectory() const { return Directory_t(Require().Parent()); }

bool Directory_t::FileExists(const std::wstring& name) const {
  const FileBuffer_t* entry = Require().GetFileBuffer(File_t::Make8Dot3(name));
  return entry && !entry->IsDirectory();
}

bool Directory_t::SubDirectoryExists(const std::wstring& name) const {
  const FileBuffer_t* entry = Require().GetFileBuffer(File_t::Make8Dot3(name));
  return entry && entry->IsDirectory();
}

DirIterator_t Directory_t::FindFile(const std::wstring& name) const {
  const std::wstring key = File_t::Make8Dot3(name);
  const FileBuffer_t* entry = Require().GetFileBuffer(key);
  return entry && !entry->IsDirectory() ? DirIterator_t(mImpl, key, false) : end();
}

DirIterator_t Directory_t::FindSubDirectory(const std::wstring& name) const {
  const std::wstring key = File_t::Make8Dot3(name);
  const FileBuffer_t* entry = Require().GetFileBuffer(key);
  return entry && entry->IsDirectory() ? DirIterator_t(mImpl, key, false) : end();
}

DirIterator_t Directory_t::FindIf(const DirIterator_t& first, const DirIterator_t& last,
                                  const DirectoryFindPredicateIntf_t& predicate) const {
  for (DirIterator_t it = first; !it.AtEnd() && !(it == last); ++it) {
    if (predicate(it.Name(), !it.IsDirectory())) return it;
  }
  return end();
}

DirIterator_t Directory_t::begin() const {
  const auto& entries = Require().Entries();
  return entries.empty() ? end() : DirIterator_t(mImpl, entries.begin()->first, false);
}

DirIterator_t Directory_t::end() const { return DirIterator_t(mImpl, std::wstring(), true); }

bool Directory_t::empty() const { return Require().File().Size() == 0; }

uint32_t Directory_t::NumFiles() const {
  const std::size_t n = Require().Entries().size();
  if (n > std::numeric_limits<uint32_t>::max()) BASE_THROW(base::except::OutOfRange_t, L"directory entries");
  return static_cast<uint32_t>(n);
}

Directory_t Directory_t::SubDirectory(const std::wstring& name) const {
  DirectoryImpl_t* sub = Require().GetSubDirectory(File_t::Make8Dot3(name));
  if (!sub) BASE_THROW(fil::FileNotFound_t, name);
  return Directory_t(sub);
}

Directory_t Directory_t::CreateDirectory(const std::wstring& name) { return Directory_t(Require().CreateDirectory(name)); }

void Directory_t::RemoveFile(const std::wstring& name) { Require().RemoveFile(name); }

void Directory_t::RemoveDirectory(const std::wstring& name) { Require().RemoveDirectory(name); }

void Directory_t::SetReadOnly(const std::wstring& name) {
  FileBuffer_t* entry = Require().GetFileBuffer(File_t::Make8Dot3(name));
  if (!entry) BASE_THROW(fil::FileNotFound_t, name);
  entry->SetReadOnly();
}

void Directory_t::ClearReadOnly(const std::wstring& name) {
  FileBuffer_t* entry = Require().GetFileBuffer(File_t::Make8Dot3(name));
  if (!entry) BASE_THROW(fil::FileNotFound_t, name);
  entry->ClearReadOnly();
}

void Directory_t::CopyFrom(Directory_t& source) {
  for (DirIterator_t it = source.begin(); it != source.end(); ++it) {
    if (it.Key().empty() && source.Require().IsRoot()) continue;
    if (it.IsDirectory()) {
      if (SubDirectoryExists(it.Key())) continue;
      Directory_t from = source.SubDirectory(it.Key());
      Directory_t to = CreateDirectory(it.Name());
      to.CopyFrom(from);
    } else {
      File_t target(it.Name(), *this, File_t::eWrite);
      target.CopyFrom(*it);
      target.Close();
    }
  }
}

void Directory_t::Flush() { Require().Flush(); }

void Directory_t::SuspendFlush() { Require().SuspendFlush(); }

void Directory_t::ResumeFlush() { Require().ResumeFlush(); }

SuspendedFlush_t::SuspendedFlush_t(Directory_t& directory) : mDirectory(directory) { mDirectory.SuspendFlush(); }

SuspendedFlush_t::~SuspendedFlush_t() {
  try {
    mDirectory.ResumeFlush();
    mDirectory.Flush();
  } catch (...) {
  }
}

}  // namespace dsk
