// The transfers: folders, downloads, byte ranges, uploads and deletions, keeping the
// caller's tree in step with the unit.
#include <algorithm>
#include <cstring>

#include "BASE_Exception.h"
#include "BASE_Path.h"
#include "FIL_File.h"
#include "MTP_Constants.h"
#include "MTP_Exception.h"
#include "MTP_FileSystem.h"
#include "MTP_Transaction.h"

namespace mtp {

namespace mtp_transfer {

std::wstring DropTrailingSeparator(std::wstring path) {
  if (!path.empty() && (path.back() == L'/' || path.back() == L'\\')) path.pop_back();
  return path;
}

[[noreturn]] void ThrowFolderFailure(const Object_t& folder) {
  BASE_THROW(Exception_t, L"\n\nfailed to create folder\nparent id: " + folder.parentKey + L"\nname: " + folder.name);
}

// Whether the key lies at or below the storage's root.
bool WithinStorage(const std::wstring& key, const Object_t& storage) {
  const std::wstring root = storage.FileSystemKey();
  return key.compare(0, root.size(), root) == 0 && (key.size() == root.size() || key[root.size()] == L'/');
}

}  // namespace mtp_transfer


std::wstring CreateFolderOnDevice(TransactionManager_t& manager, const Object_t& storage, const Object_t& folder) {
  uint32_t storageId = 0, parent = 0;
  if (!KeyToHandle(storage.key, storageId) || !KeyToHandle(folder.parentKey, parent)) mtp_transfer::ThrowFolderFailure(folder);
  try {
    DataTransaction_t t(TransactionBase_t::ToDevice, gcMtpOpSendObjectInfo, storageId, parent);
    std::vector<uint8_t> bytes;
    ObjectInfo_t(storageId, parent, folder.name).GetData(bytes);
    t.Data(bytes);
    manager.PerformTransaction(t);
    if (t.Response().code == gcMtpRespOk && t.Response().length > 23) return std::to_wstring(t.Response().params[2]);
  } catch (const glo::CommunicationsError_t&) {
  }
  mtp_transfer::ThrowFolderFailure(folder);
}

Object_t CreateFolderOnDevice(TransactionManager_t& manager, Tree_t& tree, const Object_t& storage,
                              const std::wstring& path) {
  const std::wstring clean = mtp_transfer::DropTrailingSeparator(path);
  const std::wstring key = PathToKey(clean);
  if (auto found = tree.find(key); found != tree.end()) return found->second;
  const base::file::Path_t split(clean);
  Object_t folder;
  folder.name = split.BaseExtension();
  folder.format = gcMtpObjFmtAssociation;
  folder.parentPath = split.Prefix() + split.Folder();
  // A folder outside the storage cannot be made on it (and would never end the climb).
  if (!mtp_transfer::WithinStorage(key, storage) || key == storage.FileSystemKey() || folder.name.empty()) {
    mtp_transfer::ThrowFolderFailure(folder);
  }
  const std::wstring parentKey = PathToKey(folder.parentPath);
  auto parent = tree.find(parentKey);
  if (parent == tree.end()) {
    folder.parentKey = CreateFolderOnDevice(manager, tree, storage, folder.parentPath).key;
  } else if (parent->second.storage) {
    folder.parentKey = L"0";
  } else {
    folder.parentKey = parent->second.key;
  }
  // The parent path keeps its final "/" as split; Path() then has a doubled "/", which
  // the key normalises away. The local path is made from the clean form.
  folder.parentPath = mtp_transfer::DropTrailingSeparator(folder.parentPath);
  folder.key = CreateFolderOnDevice(manager, storage, folder);
  tree.emplace(key, folder);
  return folder;
}

void CreateFolder(TransactionManager_t& manager, Tree_t& tree, const Object_t& storage, const std::wstring& path) {
  CreateFolderOnDevice(manager, tree, storage, path);
}

void TransferFromDevice(TransactionManager_t& manager, const std::wstring& key, const std::wstring& localPath) {
  uint32_t handle = 0;
  if (!KeyToHandle(key, handle)) BASE_THROW(glo::CommunicationsError_t, L"");
  FileTransaction_t t(localPath, TransactionBase_t::FromDevice, gcMtpOpGetObject, handle);
  manager.PerformTransaction(t);
  if (t.Response().code != gcMtpRespOk) BASE_THROW(glo::CommunicationsError_t, L"");
}

uint32_t ReadPartialObject(TransactionManager_t& manager, const std::wstring& key, uint32_t offset, uint32_t length,
                           void* buffer) {
  uint32_t handle = 0;
  if (!KeyToHandle(key, handle)) return 0;
  try {
    DataTransaction_t t(TransactionBase_t::FromDevice, gcMtpOpGetPartialObject, handle, offset, length);
    manager.PerformTransaction(t);
    if (t.Response().code != gcMtpRespOk || !t.HasData()) return 0;
    const auto& bytes = t.GetData().bytes;
    const uint32_t n = static_cast<uint32_t>(std::min<size_t>(bytes.size(), length));
    if (n) std::memcpy(buffer, bytes.data(), n);
    return n;
  } catch (const glo::CommunicationsError_t&) {
    return 0;
  }
}

bool DeleteObjectFromDevice(TransactionManager_t& manager, const std::wstring& key) {
  uint32_t handle = 0;
  if (!KeyToHandle(key, handle)) return false;
  try {
    DataTransaction_t t(TransactionBase_t::NoData, gcMtpOpDeleteObject, handle);
    manager.PerformTransaction(t);
    return t.Response().code == gcMtpRespOk;
  } catch (const glo::CommunicationsError_t&) {
    return false;
  }
}

bool TransferToDevice(TransactionManager_t& manager, Tree_t& tree, const Object_t& storage,
                      const std::wstring& localPath, const std::wstring& devicePath,
                      thr::PhasedProgress_t<thr::TransferPhase_t>& progress) {
  const std::wstring key = PathToKey(devicePath);
  const base::file::Path_t split(devicePath);
  const std::wstring name = split.BaseExtension();
  uint32_t storageId = 0;
  if (!KeyToHandle(storage.key, storageId)) return false;
  // The data set's size field and the container length are 32 bits: refused before any
  // transfer.
  ObjectInfo_t info(storageId, 0, localPath, name);
  {
    fil::File_t probe(localPath, fil::FileIntf_t::eOpenForRead);
    if (probe.Size() > gcMaxDataPhasePayload) BASE_THROW(base::except::OutOfRange_t, L"file too large for the unit");
  }
  if (auto existing = tree.find(key); existing != tree.end()) {
    // A file of the name is replaced; a folder (a storage among them) is never deleted for
    // an upload: its contents would go with it.
    if (existing->second.IsFolder()) return false;
    DeleteObjectFromDevice(manager, existing->second.key);
    tree.erase(existing);
  }
  const std::wstring folderPath = split.Prefix() + split.Folder();
  Object_t folder;
  if (auto found = tree.find(PathToKey(folderPath)); found != tree.end()) {
    folder = found->second;
  } else {
    folder = CreateFolderOnDevice(manager, tree, storage, folderPath);
  }
  uint32_t parent = 0;
  if (folder.storage) {
    parent = 0;
  } else if (!KeyToHandle(folder.key, parent)) {
    return false;
  }
  info.ParentObject = parent;
  uint32_t handle = 0;
  try {
    DataTransaction_t t(TransactionBase_t::ToDevice, gcMtpOpSendObjectInfo, storageId, parent);
    std::vector<uint8_t> bytes;
    info.GetData(bytes);
    t.Data(bytes);
    manager.PerformTransaction(t);
    if (t.Response().code != gcMtpRespOk || t.Response().length <= 23) return false;
    handle = t.Response().params[2];
  } catch (const glo::CommunicationsError_t&) {
    return false;
  }
  bool sent = false;
  try {
    FileTransaction_t t(localPath, TransactionBase_t::ToDevice, gcMtpOpSendObject);
    manager.PerformTransaction(t, progress);
    sent = t.Response().code == gcMtpRespOk;
  } catch (const glo::CommunicationsError_t&) {
  }
  if (!sent) {
    DeleteObjectFromDevice(manager, std::to_wstring(handle));
    return false;
  }
  Object_t object;
  object.key = std::to_wstring(handle);
  object.name = name;
  object.parentKey = folder.key;
  object.parentPath = folder.Path();
  object.format = gcMtpObjFmtUnknown;
  tree.emplace(key, object);
  return true;
}

bool RemoveFromDevice(TransactionManager_t& manager, Tree_t& tree, const std::wstring& devicePath) {
  auto entry = tree.find(PathToKey(devicePath));
  if (entry == tree.end()) return false;
  // An object the unit refused to delete is still there: its entry stays.
  const bool deleted = DeleteObjectFromDevice(manager, entry->second.key);
  if (deleted) tree.erase(entry);
  return deleted;
}

}  // namespace mtp
