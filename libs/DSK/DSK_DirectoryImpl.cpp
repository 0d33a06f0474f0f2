#include "DSK_DirectoryImpl.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <set>

#include "BASE_Exception.h"
#include "BIN_MemStream.h"
#include "DSK_Exception.h"
#include "DSK_File.h"
#include "DSK_FileBuffer.h"
#include "DSK_PrivPartition.h"
#include "FIL_Exception.h"

namespace dsk {

namespace DSK_DirectoryImpl {

// Directories nested deeper than this are taken for a damaged image.
constexpr unsigned kMaxDepth = 64;

// The characters of a name field up to the first blank.
std::wstring FieldText(const unsigned char* field, std::size_t width) {
  std::wstring text;
  for (std::size_t i = 0; i < width && field[i] != ' '; ++i) text.push_back(static_cast<wchar_t>(field[i]));
  return text;
}

// Writes the text blank-padded into the field.
void PutField(unsigned char* field, std::size_t width, const std::wstring& text) {
  std::memset(field, ' ', width);
  for (std::size_t i = 0; i < width && i < text.size(); ++i) field[i] = static_cast<unsigned char>(text[i]);
}

// A name the records can hold: characters 0x21-0xFF, since a blank ends a name field and
// the fields hold one byte a character.
void CheckStorable(const std::wstring& name) {
  for (wchar_t c : name) {
    if (c <= 0x20 || c > 0xFF) BASE_THROW(fil::BadFileName_t, name);
  }
}

// Writes every free slot of the file from the byte offset to `end`.
void WriteFreeRecords(bin::ostream& out, uint64_t from, uint64_t end) {
  const DirectoryRecord_t free;
  for (uint64_t p = from; p + DirectoryRecord_t::mcSize <= end; p += DirectoryRecord_t::mcSize) free.Write(out);
}

}  // namespace DSK_DirectoryImpl

uint32_t DirRecordsNeeded(uint64_t blocks) {
  const uint64_t records = blocks == 0 ? 1 : (blocks + DirectoryRecord_t::mcBlocksPerRecord - 1) /
                                                  DirectoryRecord_t::mcBlocksPerRecord;
  if (records > 255) BASE_THROW(base::except::OutOfRange_t, L"directory records of a file");
  return static_cast<uint32_t>(records);
}

// --- records

DirectoryRecord_t::DirectoryRecord_t(const FileBuffer_t& file, uint8_t part) { Allocate(file, part); }

void DirectoryRecord_t::Allocate(const FileBuffer_t& file, uint8_t part, const glo::Optional_t<bool>& readOnly) {
  BASE_ASSERT(mBlocks.empty());
  Initialize(file.Name(), file.Size(), file.IsDirectory(), readOnly.IsKnown() ? readOnly.Value() : file.IsReadOnly(),
             part, file.Blocks());
}

void DirectoryRecord_t::Initialize(const std::wstring& name, uint64_t size, bool isDirectory, bool readOnly,
                                   uint8_t part, const std::vector<uint16_t>& blocks) {
  mPart = part;
  if (part == 0) {
    if (size > std::numeric_limits<uint32_t>::max()) BASE_THROW(base::except::OutOfRange_t, L"file size");
    mSize = static_cast<uint32_t>(size);
    mIsDirectory = isDirectory;
    mReadOnly = readOnly;
  }
  mName = name;
  const std::size_t first = static_cast<std::size_t>(part) * mcBlocksPerRecord;
  BASE_ASSERT(blocks.size() >= first);
  const std::size_t last = std::min(blocks.size(), first + mcBlocksPerRecord);
  mBlocks.assign(blocks.begin() + static_cast<std::ptrdiff_t>(first), blocks.begin() + static_cast<std::ptrdiff_t>(last));
}

void DirectoryRecord_t::Read(bin::istream& in) {
  unsigned char bytes[mcSize];
  in.BinInput(bytes, mcSize);
  *this = DirectoryRecord_t();
  if (!in.good() || bytes[0] == 0) return;
  mName = DSK_DirectoryImpl::FieldText(bytes + 1, 8);
  if (bytes[9] != ' ') mName += L"." + DSK_DirectoryImpl::FieldText(bytes + 9, 3);
  bin::imemstream fields(bytes + 12);
  uint8_t attributes = 0;
  fields >> mSize >> attributes >> mPart;
  mIsDirectory = (attributes & 1) != 0;
  mReadOnly = (attributes & 2) != 0;
  for (std::size_t i = 0; i < mcBlocksPerRecord; ++i) {
    const uint16_t block = static_cast<uint16_t>(bytes[32 + 2 * i] | (bytes[33 + 2 * i] << 8));
    if (block == 0xFFFF) break;
    mBlocks.push_back(block);
  }
}

void DirectoryRecord_t::Write(bin::ostream& out) const {
  unsigned char bytes[mcSize];
  std::memset(bytes, 0xFF, mcSize);
  if (mBlocks.empty()) {
    bytes[0] = 0;
    out.write(bytes, mcSize);
    return;
  }
  bytes[0] = 1;
  const std::size_t dot = mName.find(L'.');
  DSK_DirectoryImpl::PutField(bytes + 1, 8, mName.substr(0, dot));
  DSK_DirectoryImpl::PutField(bytes + 9, 3, dot == std::wstring::npos ? std::wstring() : mName.substr(dot + 1));
  bin::omemstream fields(bytes + 12);
  fields << (mPart == 0 ? mSize : 0u)
         << static_cast<uint8_t>(mPart == 0 ? (mIsDirectory ? 1 : 0) | (mReadOnly ? 2 : 0) : 0) << mPart;
  for (std::size_t i = 0; i < mBlocks.size(); ++i) {
    bytes[32 + 2 * i] = static_cast<unsigned char>(mBlocks[i]);
    bytes[33 + 2 * i] = static_cast<unsigned char>(mBlocks[i] >> 8);
  }
  out.write(bytes, mcSize);
}

void DirectoryRecord_t::AppendBlockList(std::vector<uint16_t>& blocks) const {
  BASE_ASSERT(!mBlocks.empty());
  blocks.insert(blocks.end(), mBlocks.begin(), mBlocks.end());
}

bool DirectoryRecord_t::operator<(const DirectoryRecord_t& other) const {
  if (mBlocks.empty()) return false;
  if (other.mBlocks.empty()) return true;
  if (mName != other.mName) return mName < other.mName;
  return mPart < other.mPart;
}

// --- directories

DirectoryImpl_t::SubDirList_t::~SubDirList_t() = default;

DirectoryImpl_t::DirectoryImpl_t(FileBuffer_t& file, DirectoryImpl_t* parent, unsigned depth)
    : mFile(file), mParent(parent) {
  Read(depth);
}

DirectoryImpl_t::~DirectoryImpl_t() = default;

void DirectoryImpl_t::Read(unsigned depth) {
  if (!mFile.IsDirectory() || mFile.Size() % DirectoryRecord_t::mcSize != 0) BASE_THROW(fil::BadFile_t, mFile.Name());
  if (mFile.Size() == 0) return;
  if (depth > DSK_DirectoryImpl::kMaxDepth) BASE_THROW(BadStream_t);
  std::set<DirectoryRecord_t> records;
  mFile.Open(FileBuffer_t::eRead);
  try {
    const uint64_t start = IsRoot() ? uint64_t{mFile.Partition().Boot().FirstDirectorySector()} * 512 : 0;
    IFileBufStream_t in(mFile, 0);
    in.seekg(start);
    while (in.good() && !in.eof()) {
      DirectoryRecord_t record;
      record.Read(in);
      if (!in.good()) break;
      if (!record.Blocks().empty()) records.insert(record);
    }
  } catch (...) {
    mFile.Close();
    throw;
  }
  mFile.Close();

  PrivPartition_t& partition = mFile.Partition();
  for (auto it = records.begin(); it != records.end();) {
    const DirectoryRecord_t& head = *it;
    // A file whose first record is missing: the records of the image are damaged.
    if (head.Part() != 0) BASE_THROW(BadStream_t);
    std::vector<uint16_t> blocks;
    head.AppendBlockList(blocks);
    for (++it; it != records.end() && it->Part() != 0 && it->Name() == head.Name(); ++it) it->AppendBlockList(blocks);
    const std::wstring key = File_t::Make8Dot3(head.Name());
    if (mEntries.count(key)) continue;
    auto buffer = std::make_unique<FileBuffer_t>(head.Name(), head.IsDirectory(), head.IsReadOnly(), head.Size(),
                                                 blocks, partition, this);
    FileBuffer_t& entry = *buffer;
    mEntries.emplace(key, std::move(buffer));
    if (entry.IsDirectory() && !key.empty()) {
      if (!partition.ClaimDirectoryBlocks(entry.Blocks())) BASE_THROW(BadStream_t);
      mSubDirectories.emplace(key, std::make_unique<DirectoryImpl_t>(entry, this, depth + 1));
    }
  }
}

FileBuffer_t* DirectoryImpl_t::GetFileBuffer(const std::wstring& name) const {
  auto it = mEntries.find(name);
  return it == mEntries.end() ? nullptr : it->second.get();
}

DirectoryImpl_t* DirectoryImpl_t::GetSubDirectory(const std::wstring& name) const {
  auto it = mSubDirectories.find(name);
  return it == mSubDirectories.end() ? nullptr : it->second.get();
}

FileBuffer_t* DirectoryImpl_t::CreateFileBuffer(const std::wstring& name, bool isDirectory) {
  if (mFile.IsReadOnly() && !IsRoot()) BASE_THROW(fil::BadFile_t, mFile.Name());
  const std::wstring key = File_t::Make8Dot3(name);
  DSK_DirectoryImpl::CheckStorable(key);
  if (FileBuffer_t* existing = GetFileBuffer(key)) return existing;
  auto buffer = std::make_unique<FileBuffer_t>(name, isDirectory, false, 0, std::vector<uint16_t>(),
                                               mFile.Partition(), this);
  FileBuffer_t* entry = buffer.get();
  mEntries.emplace(key, std::move(buffer));
  try {
    Flush();
  } catch (...) {
    // An entry that could not be written (a full root directory) is not kept.
    mEntries.erase(key);
    throw;
  }
  return entry;
}

DirectoryImpl_t* DirectoryImpl_t::CreateDirectory(const std::wstring& name) {
  const std::wstring key = File_t::Make8Dot3(name);
  if (GetFileBuffer(key)) BASE_THROW(fil::BadFile_t, key);
  FileBuffer_t* entry = CreateFileBuffer(name, true);
  auto directory = std::make_unique<DirectoryImpl_t>(*entry, this, 0);
  DirectoryImpl_t* result = directory.get();
  mSubDirectories.emplace(key, std::move(directory));
  return result;
}

void DirectoryImpl_t::RemoveFile(const std::wstring& name) {
  const std::wstring key = File_t::Make8Dot3(name);
  FileBuffer_t* entry = GetFileBuffer(key);
  if (!entry) return;
  if (entry->IsDirectory()) BASE_THROW(fil::BadFile_t, name);
  const bool readOnly = entry->IsReadOnly();
  entry->SetReadOnlyFlag(false);
  try {
    entry->Open(FileBuffer_t::eWrite);
  } catch (...) {
    // A file that is open cannot be removed; it keeps its attribute.
    entry->SetReadOnlyFlag(readOnly);
    throw;
  }
  try {
    entry->Truncate(0);
  } catch (...) {
    entry->Close();
    entry->SetReadOnlyFlag(readOnly);
    throw;
  }
  // The entry goes before its last close could write the directory with it; it comes back
  // when the directory cannot be written (a read-only medium).
  auto node = mEntries.extract(key);
  try {
    node.mapped()->Close();
    Flush();
  } catch (...) {
    node.mapped()->SetReadOnlyFlag(readOnly);
    mEntries.insert(std::move(node));
    throw;
  }
}

void DirectoryImpl_t::RemoveDirectory(const std::wstring& name) {
  const std::wstring key = File_t::Make8Dot3(name);
  DirectoryImpl_t* directory = GetSubDirectory(key);
  if (!directory) return;
  if (directory->File().Size() != 0) BASE_THROW(fil::BadFile_t, key);
  mSubDirectories.erase(key);
  mEntries.erase(key);
  Flush();
}

void DirectoryImpl_t::Flush() {
  if (mFlushSuspended) return;
  if (IsRoot()) {
    FlushRoot();
  } else {
    FlushSubDirectory();
  }
}

void DirectoryImpl_t::FlushSubDirectory() {
  mFile.Open(FileBuffer_t::eWrite);
  try {
    OFileBufStream_t out(mFile, 0);
    for (const auto& [key, entry] : mEntries) {
      const uint32_t parts = DirRecordsNeeded(entry->Blocks().size());
      for (uint32_t part = 0; part < parts; ++part) DirectoryRecord_t(*entry, static_cast<uint8_t>(part)).Write(out);
    }
    mFile.Truncate(out.tellp());
  } catch (...) {
    mFile.Close();
    throw;
  }
  mFile.Close();
}

// The root directory's own records come first and describe the root file as it is after
// this write: when the entries need more room than the file has, the file grows first
// (into the blocks right behind it), and its records then list every block it holds, so
// that a reader finds the whole directory again.
void DirectoryImpl_t::FlushRoot() {
  const uint64_t firstRecord = uint64_t{mFile.Partition().Boot().FirstDirectorySector()} * DirectoryRecord_t::mcSize;
  FileBuffer_t* self = GetFileBuffer(std::wstring());
  const bool readOnly = mFile.IsReadOnly();
  uint64_t entryRecords = 0;
  for (const auto& [key, entry] : mEntries) {
    if (!key.empty()) entryRecords += DirRecordsNeeded(entry->Blocks().size());
  }
  mFile.SetReadOnlyFlag(false);
  mFile.Open(FileBuffer_t::eWrite);
  try {
    const uint64_t blockSize = mFile.BlockSize();
    for (;;) {
      const uint64_t needed =
          firstRecord + (DirRecordsNeeded(mFile.Blocks().size()) + entryRecords) * DirectoryRecord_t::mcSize;
      if (needed <= mFile.Size()) break;
      // Grow to whole blocks, filled with free records.
      const uint64_t grown = (needed + blockSize - 1) / blockSize * blockSize;
      OFileBufStream_t filler(mFile, mFile.Size());
      DSK_DirectoryImpl::WriteFreeRecords(filler, mFile.Size(), grown);
    }
    if (self) {
      // The root's own entry shows the root file as it now is.
      self->Describe(mFile.Size(), mFile.Blocks());
    }
    OFileBufStream_t out(mFile, firstRecord);
    glo::Optional_t<bool> ownReadOnly;
    ownReadOnly.Value(self ? self->IsReadOnly() : readOnly);
    const uint32_t ownParts = DirRecordsNeeded(mFile.Blocks().size());
    for (uint32_t part = 0; part < ownParts; ++part) {
      DirectoryRecord_t record;
      record.Allocate(mFile, static_cast<uint8_t>(part), ownReadOnly);
      record.Write(out);
    }
    for (const auto& [key, entry] : mEntries) {
      if (key.empty()) continue;
      const uint32_t parts = DirRecordsNeeded(entry->Blocks().size());
      for (uint32_t part = 0; part < parts; ++part) DirectoryRecord_t(*entry, static_cast<uint8_t>(part)).Write(out);
    }
    DSK_DirectoryImpl::WriteFreeRecords(out, out.tellp(), mFile.Size());
  } catch (...) {
    mFile.Close();
    mFile.SetReadOnlyFlag(readOnly);
    throw;
  }
  mFile.Close();
  mFile.SetReadOnlyFlag(readOnly);
}

}  // namespace dsk
