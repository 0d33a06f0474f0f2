// The operations on a unit's contents, run on the unit's transaction manager: reading
// objects, listing folders into a storage's tree, the object queries and the transfers.
#pragma once

#include <cstdint>
#include <string>

#include "GLO_Optional.h"
#include "GLO_Time.h"
#include "MTP_DataSet.h"
#include "MTP_Object.h"
#include "THR_Progress.h"

namespace mtp {

class TransactionManager_t;

// GetObjectInfo of the handle into the object; false (object unchanged) on a response
// other than OK or no data; a transaction failure or malformed data set throws.
bool GetMtpObject(TransactionManager_t& manager, uint32_t handle, Object_t& object);
// Adds the storage, lists its root and, on the internal storage, the way to the
// description file, which it downloads.
bool ScanFileSystem(TransactionManager_t& manager, const Object_t& storage, Tree_t& tree);
// Lists every folder on the way to the path not yet listed; false for a path outside the
// storage or a piece missing from the tree.
bool ScanFileSystemAt(TransactionManager_t& manager, const Object_t& storage, const std::wstring& path, Tree_t& tree);
uint64_t ObjectSize(TransactionManager_t& manager, const std::wstring& key);
glo::Optional_t<glo::Time_t> ModificationDate(TransactionManager_t& manager, const std::wstring& key);
bool ModificationDate(TransactionManager_t& manager, const std::wstring& key, const glo::Time_t& time);
glo::Optional_t<glo::Time_t> CreationDate(TransactionManager_t& manager, const std::wstring& key);
// StorageInfo of the storage; a failure throws glo::CommunicationsError_t.
StorageInfo_t GetStorageInfo(TransactionManager_t& manager, const std::wstring& storageKey);

// Transfers. Device paths are in the local-path space of Object_t::Path().
// Creates every missing folder of the path on the unit and in the tree; a refusal throws
// mtp::Exception_t.
void CreateFolder(TransactionManager_t& manager, Tree_t& tree, const Object_t& storage, const std::wstring& path);
Object_t CreateFolderOnDevice(TransactionManager_t& manager, Tree_t& tree, const Object_t& storage,
                              const std::wstring& path);
std::wstring CreateFolderOnDevice(TransactionManager_t& manager, const Object_t& storage, const Object_t& folder);
// Downloads into the local file; a failure throws glo::CommunicationsError_t.
void TransferFromDevice(TransactionManager_t& manager, const std::wstring& key, const std::wstring& localPath);
// Up to length bytes from offset; 0 on any failure.
uint32_t ReadPartialObject(TransactionManager_t& manager, const std::wstring& key, uint32_t offset, uint32_t length,
                           void* buffer);
// Uploads the local file; true when it arrived (the tree then holds it); false, with nothing
// sent, onto a folder of the same name. A file of 4 GiB or more throws
// base::except::OutOfRange_t before anything is sent; a failed folder creation throws
// mtp::Exception_t.
bool TransferToDevice(TransactionManager_t& manager, Tree_t& tree, const Object_t& storage,
                      const std::wstring& localPath, const std::wstring& devicePath,
                      thr::PhasedProgress_t<thr::TransferPhase_t>& progress);
// Deletes the object at the path; true when the tree held it and the unit answered OK.
bool RemoveFromDevice(TransactionManager_t& manager, Tree_t& tree, const std::wstring& devicePath);
bool DeleteObjectFromDevice(TransactionManager_t& manager, const std::wstring& key);

}  // namespace mtp
