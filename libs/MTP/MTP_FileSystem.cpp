/*
 * Builds the tree of a unit's objects from MTP listings and reads or sets the details of single
 * objects. Scans go folder by folder: a listing yields handles, AddChildren reads the ObjectInfo
 * of each and places it in the tree, and ScanFileSystemAt repeats this only along one path. Keys
 * are decimal handles, which KeyToHandle turns back into numbers before a transaction. The
 * functions take no lock, so the caller has to keep two of them from using one manager at once.
 */
#include "MTP_FileSystem.h"

#include <algorithm>
#include <cstring>

#include "BASE_Exception.h"
#include "BASE_Path.h"
#include "GLO_WString.h"
#include "MTP_Constants.h"
#include "MTP_Exception.h"
#include "MTP_Transaction.h"
#include "WIN_FileOps.h"

namespace mtp {

namespace mtp_filesystem {

// As the parent parameter of a listing this asks for the objects at the top of the storage.
constexpr uint32_t kRootParent = 0xFFFFFFFFu;

void Log(const std::wstring& text) { base::except::StreamTextToDebugServer(text + L"\n"); }

// Exceptions from outside the base hierarchy yield an empty text.
std::wstring MessageOf(const std::exception& e) {
  if (auto* b = dynamic_cast<const base::except::Exception_t*>(&e)) return base::except::ToString(*b);
  return L"";
}

// A data-in transaction: true with the data when the unit answered OK with a data phase.
bool DataIn(TransactionManager_t& manager, uint16_t code, std::vector<uint8_t>& data, const OptionalParam_t& p1 = {},
            const OptionalParam_t& p2 = {}, const OptionalParam_t& p3 = {}) {
  DataTransaction_t t(TransactionBase_t::FromDevice, code, p1, p2, p3);
  manager.PerformTransaction(t);
  if (t.Response().code != gcMtpRespOk || !t.HasData()) return false;
  data = t.GetData().bytes;
  return true;
}

// The ObjectInfo of the key, or false on any failure.
bool QueryInfo(TransactionManager_t& manager, const std::wstring& key, ObjectInfo_t& info) {
  uint32_t handle = 0;
  if (!KeyToHandle(key, handle)) return false;
  try {
    std::vector<uint8_t> data;
    if (!DataIn(manager, gcMtpOpGetObjectInfo, data, handle)) return false;
    // A data set that is too short throws here and ends as false, like a refused transaction.
    info = ObjectInfo_t(data);
    return true;
  } catch (const std::exception& e) {
    Log(MessageOf(e));
    return false;
  }
}

// The parent handle of a listing: the root for a storage, else the folder's own handle.
bool ParentHandle(const Object_t& folder, uint32_t& handle) {
  if (folder.storage) {
    handle = kRootParent;
    return true;
  }
  return KeyToHandle(folder.key, handle);
}

// Whether the handle is the folder's own or one of the folders above it: a unit that lists
// it again below them would make a path without end.
bool IsFolderOrAbove(const Tree_t& tree, const Object_t& folder, uint32_t handle) {
  const std::wstring text = std::to_wstring(handle);
  std::wstring key = folder.FileSystemKey();
  // The walk climbs by parentPath and stops at the storage, whose key is a storage id and not an
  // object handle. The step limit ends it even if the paths formed a ring. Example: folder 7 lies
  // in folder 5, and the unit lists 5 below 7; the second step finds 5 and answers true.
  for (size_t steps = 0; steps <= tree.size(); ++steps) {
    auto entry = tree.find(key);
    if (entry == tree.end() || entry->second.storage) return false;
    if (entry->second.key == text) return true;
    key = PathToKey(entry->second.parentPath);
  }
  return false;
}

// Reads each handle, places it below the folder and adds it to the tree; a child whose
// reading fails is skipped, and so is the folder itself or a folder above it.
void AddChildren(TransactionManager_t& manager, const std::vector<uint32_t>& handles, const Object_t& folder,
                 bool makerListed, Tree_t& tree) {
  for (uint32_t handle : handles) {
    if (IsFolderOrAbove(tree, folder, handle)) continue;
    Object_t child;
    try {
      if (!GetMtpObject(manager, handle, child)) continue;
    } catch (const std::exception&) {
      continue;
    }
    child.parentPath = folder.Path();
    if (makerListed) {
      // The mark makes ScanFileSystemAt list this child with the maker's operation too. Its
      // parentKey stays the parent handle the unit reported.
      child.makerListed = 1;
    } else {
      // Replaces the reported parent, so that an object at the top points to its storage's key.
      child.parentKey = folder.key;
    }
    // An entry already under this key stays as it is, so the first listing wins over a later one.
    tree.emplace(child.FileSystemKey(), child);
  }
}

// The folder must already be in the tree.
void PublicFileSystem(TransactionManager_t& manager, uint32_t storageId, const Object_t& folder, Tree_t& tree) {
  if (!folder.FolderNeedsScanned()) return;
  auto entry = tree.find(folder.FileSystemKey());
  BASE_ASSERT(entry != tree.end());
  // Marked in the tree's entry, as the folder passed in may be a copy, and before the query, so
  // the mark stays even if the listing fails.
  entry->second.scanned = 1;
  uint32_t parent = 0;
  if (!ParentHandle(folder, parent)) return;
  std::vector<uint8_t> data;
  try {
    // The 0 sets no format filter. Fewer than 4 bytes cannot hold even the array's count.
    if (!DataIn(manager, gcMtpOpGetObjectHandles, data, storageId, 0u, parent) || data.size() < 4) return;
  } catch (const std::exception& e) {
    Log(MessageOf(e));
    return;
  }
  std::vector<uint32_t> handles;
  ReadMtpArray(data.data(), data.size(), handles);
  AddChildren(manager, handles, folder, false, tree);
}

// Answers 0 on success and kError otherwise; the handles are appended.
int32_t TalvexGetChildObjectIds(TransactionManager_t& manager, uint32_t storageId, const Object_t& folder,
                                std::vector<uint32_t>& handles) {
  constexpr int32_t kError = static_cast<int32_t>(0xE00002BCu);
  uint32_t parent = 0;
  if (!ParentHandle(folder, parent)) return kError;
  std::vector<uint8_t> data;
  try {
    if (!DataIn(manager, gcMtpOpTalvexGetObjectHandles, data, storageId, parent) || data.size() < 4) return kError;
  } catch (const std::exception& e) {
    Log(MessageOf(e));
    return kError;
  }
  // ReadMtpArray answers the bytes taken, so an empty list gives 4 and is a success. A count of 3
  // needs 16 bytes; with only 12 it gives 0, an error.
  if (ReadMtpArray(data.data(), data.size(), handles) == 0) return kError;
  return 0;
}

}  // namespace mtp_filesystem


// Answers false when the unit refuses, but logs and rethrows exceptions, which AddChildren catches
// to skip the child. The object is filled only after its data set has been read in full.
bool GetMtpObject(TransactionManager_t& manager, uint32_t handle, Object_t& object) {
  try {
    std::vector<uint8_t> data;
    if (!mtp_filesystem::DataIn(manager, gcMtpOpGetObjectInfo, data, handle)) return false;
    const ObjectInfo_t info(data);
    object.key = std::to_wstring(handle);
    object.name = SafePathComponent(info.Filename);
    object.format = info.ObjectFormat;
    // Only an association, such as a folder, takes the type; other objects keep their default.
    if (info.ObjectFormat == gcMtpObjFmtAssociation) object.associationType = info.AssociationType;
    object.parentKey = std::to_wstring(info.ParentObject);
    return true;
  } catch (const std::exception& e) {
    mtp_filesystem::Log(mtp_filesystem::MessageOf(e));
    throw;
  }
}

// Answers false only when the storage's key is no number. A failed listing, or an internal storage
// without the XML file, still answers true with whatever was found.
bool ScanFileSystem(TransactionManager_t& manager, const Object_t& storage, Tree_t& tree) {
  tree.emplace(storage.FileSystemKey(), storage);
  uint32_t storageId = 0;
  if (!KeyToHandle(storage.key, storageId)) return false;
  mtp_filesystem::PublicFileSystem(manager, storageId, tree.at(storage.FileSystemKey()), tree);
  if (!storage.IsInternalStorage()) return true;
  const std::wstring root = storage.FileSystemKey();
  // This descent lists the Talvex folder if needed, so that the file's entry can be looked up
  // below.
  if (!ScanFileSystemAt(manager, storage, root + L"/Talvex/TalvexDevice.xml", tree)) return true;
  auto file = tree.find(root + L"/talvex/talvexdevice.xml");
  auto folder = tree.find(root + L"/talvex");
  if (file == tree.end() || folder == tree.end()) return true;
  std::vector<uint32_t> handles;
  // The maker's listing of the top level comes after the public one and only adds what that did
  // not show.
  if (mtp_filesystem::TalvexGetChildObjectIds(manager, storageId, storage, handles) == 0) {
    mtp_filesystem::AddChildren(manager, handles, storage, true, tree);
  }
  // The folder's path is set first because the file's path is built from it.
  folder->second.parentPath = storage.Path();
  file->second.parentPath = folder->second.Path();
  win::EnsureValidPath(file->second.parentPath + L"/");
  // The file's path in the tree is also its local target. Exceptions from the transfer reach the
  // caller, as nothing here catches them.
  TransferFromDevice(manager, file->second.key, file->second.Path());
  return true;
}

// Needs the storage's top level in the tree already, since the root itself is not listed here. For
// root "/m/1" and key "/m/1/a/b" it looks up "/m/1/a", lists it if needed, then looks up
// "/m/1/a/b".
bool ScanFileSystemAt(TransactionManager_t& manager, const Object_t& storage, const std::wstring& path, Tree_t& tree) {
  uint32_t storageId = 0;
  if (!KeyToHandle(storage.key, storageId)) return false;
  const std::wstring key = PathToKey(path);
  const std::wstring root = storage.FileSystemKey();
  if (key.compare(0, root.size(), root) != 0) return false;
  // The root's own key is a prefix of a sibling's ("/m/1" of "/m/10"): the rest must start
  // a new component.
  if (key.size() > root.size() && key[root.size()] != L'/') return false;
  std::wstring at = root;
  for (const std::wstring& piece : glo::StrTokenize(key.substr(root.size()), L"/")) {
    at += L"/" + piece;
    auto entry = tree.find(at);
    // The folder above has been listed by now, so a missing piece means the path was not found.
    if (entry == tree.end()) return false;
    if (!entry->second.FolderNeedsScanned()) continue;
    // A copy, because the steps below change this entry's mark and add to the tree.
    const Object_t folder = entry->second;
    if (!folder.makerListed) {
      mtp_filesystem::PublicFileSystem(manager, storageId, folder, tree);
      continue;
    }
    auto own = tree.find(folder.FileSystemKey());
    BASE_ASSERT(own != tree.end());
    // PublicFileSystem sets this mark itself; the maker's branch has to do it here.
    own->second.scanned = 1;
    std::vector<uint32_t> handles;
    if (mtp_filesystem::TalvexGetChildObjectIds(manager, storageId, folder, handles) == 0) {
      mtp_filesystem::AddChildren(manager, handles, folder, true, tree);
    }
  }
  return true;
}

// The size comes from a 32-bit field, so the answer is at most 4294967295; 0 also stands for a
// failed query.
uint64_t ObjectSize(TransactionManager_t& manager, const std::wstring& key) {
  ObjectInfo_t info;
  return mtp_filesystem::QueryInfo(manager, key, info) ? info.ObjectCompressedSize : 0;
}

// Empty when the query fails or the unit's date text cannot be read as a time.
glo::Optional_t<glo::Time_t> ModificationDate(TransactionManager_t& manager, const std::wstring& key) {
  ObjectInfo_t info;
  if (!mtp_filesystem::QueryInfo(manager, key, info)) return {};
  return TimeFromMtpDateString(info.ModificationDate);
}

glo::Optional_t<glo::Time_t> CreationDate(TransactionManager_t& manager, const std::wstring& key) {
  ObjectInfo_t info;
  if (!mtp_filesystem::QueryInfo(manager, key, info)) return {};
  return TimeFromMtpDateString(info.CaptureDate);
}

bool ModificationDate(TransactionManager_t& manager, const std::wstring& key, const glo::Time_t& time) {
  uint32_t handle = 0;
  if (!KeyToHandle(key, handle)) return false;
  try {
    // The parameters name the object and the property; the new value travels in the data phase and
    // must be attached before the transaction runs.
    DataTransaction_t t(TransactionBase_t::ToDevice, gcMtpOpSetObjectPropValue, handle,
                        static_cast<unsigned int>(gcMtpObjPropDateModified));
    const std::wstring text = MtpDateString(time);
    // WriteMtpString fills exactly this many bytes, so the buffer has to be sized first.
    std::vector<uint8_t> bytes(CalcMtpStringSize(text));
    WriteMtpString(text, bytes.data());
    t.Data(bytes);
    manager.PerformTransaction(t);
    return t.Response().code == gcMtpRespOk;
  } catch (const std::exception& e) {
    mtp_filesystem::Log(mtp_filesystem::MessageOf(e));
    return false;
  }
}

StorageInfo_t GetStorageInfo(TransactionManager_t& manager, const std::wstring& storageKey) {
  uint32_t storageId = 0;
  if (KeyToHandle(storageKey, storageId)) {
    try {
      std::vector<uint8_t> data;
      if (mtp_filesystem::DataIn(manager, gcMtpOpGetStorageInfo, data, storageId)) return StorageInfo_t(data);
    } catch (const std::exception& e) {
      mtp_filesystem::Log(L"mtp::CachedDevice_t: error attempting to get storage info for the device: " + mtp_filesystem::MessageOf(e));
    }
  }
  // A key that is no number, a refusal and a caught exception all end here; only the exception
  // leaves a log line.
  BASE_THROW(glo::CommunicationsError_t, L"");
}

}  // namespace mtp
