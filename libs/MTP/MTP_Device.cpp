/*
 * Finds the maker's MTP units by their USB descriptors and drives one opened unit through an MTP
 * session. The constructor runs OpenDevice, hands the raw device pointer and the bulk pipes to
 * mManager, then runs OpenSession; a failure in either leaves mOpen false. Later operations take
 * mLock, check mOpen and pass mManager to the free functions that do the transactions. Members
 * call one another with mLock held, so the lock has to be re-entrant. What a closed unit answers
 * differs by method: 0, false, an empty value or an exception.
 */
#include "MTP_Device.h"

#include "BASE_Exception.h"
#include "BASE_Utf.h"
#include "MTP_Constants.h"
#include "MTP_Exception.h"
#include "MTP_FileSystem.h"
#include "MTP_Usb.h"

namespace mtp {

namespace mtp_device {

constexpr uint16_t kStringRequestLength = 1024;

void Log(const std::wstring& text) { base::except::StreamTextToDebugServer(text + L"\n"); }

// The text of string descriptor `index` in the device's first language; empty on failure.
std::wstring ReadString(UsbDevice_t& device, uint8_t index) {
  // Index 0 answers the language list instead of a text: a two-byte header, then 16-bit ids. Bytes
  // 09 04 at offset 2 give 0x0409, which the second request needs.
  std::vector<uint8_t> languages;
  if (device.StringDescriptor(0, 0, kStringRequestLength, languages) != gcUsbOk || languages.size() < 4) return L"";
  const uint16_t language = static_cast<uint16_t>(languages[2] | (languages[3] << 8));
  std::vector<uint8_t> bytes;
  if (device.StringDescriptor(index, language, kStringRequestLength, bytes) != gcUsbOk || bytes.size() < 2) return L"";
  // Byte 0 is the descriptor's own length, capped by what arrived. A length of 8 yields three
  // characters, at offsets 2, 4 and 6; an odd last byte is dropped.
  const size_t length = std::min<size_t>(bytes[0], bytes.size());
  std::wstring text;
  for (size_t i = 2; i + 1 < length; i += 2) text.push_back(static_cast<wchar_t>(bytes[i] | (bytes[i + 1] << 8)));
  return text;
}

// The whole name has to match, in either case of the ASCII letters: "mtp" passes, "MTP 2" does
// not.
bool IsMtpName(const std::wstring& name) {
  if (name.size() <= 2) return false;
  std::wstring upper = name;
  for (wchar_t& c : upper) {
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
  }
  return upper == L"MTP";
}

// Whether one of the device's interfaces names itself "MTP".
bool HasMtpInterface(UsbDevice_t& device) {
  uint8_t configurations = 0;
  if (device.ConfigurationCount(configurations) != gcUsbOk) return false;
  for (uint8_t c = 0; c < configurations; ++c) {
    std::vector<uint8_t> bytes;
    if (device.ConfigurationDescriptor(c, bytes) != gcUsbOk || bytes.size() < 4) continue;
    // Bytes 2 and 3 hold the length of the header plus all descriptors behind it; a shorter answer
    // lowers the limit.
    const size_t total = std::min<size_t>(bytes.size(), static_cast<size_t>(bytes[2] | (bytes[3] << 8)));
    // The walk starts behind the header and steps by each descriptor's length: after a 9-byte
    // header, a 9-byte interface descriptor at 9 leads on to 18.
    size_t at = bytes[0];
    while (at + 2 <= total) {
      const uint8_t length = bytes[at];
      // A zero length would keep the walk on the same spot for ever; one beyond the total would
      // read past the bytes.
      if (length == 0 || at + length > total) break;
      // Type 4 is an interface descriptor. Its byte 8 is the index of its name string, 0 when it
      // has none.
      if (bytes[at + 1] == 4 && length >= 9 && bytes[at + 8] != 0) {
        if (IsMtpName(ReadString(device, bytes[at + 8]))) return true;
      }
      at += length;
    }
  }
  return false;
}

}  // namespace mtp_device


std::map<std::wstring, std::wstring> GetMtpDrives(UsbHost_t& host) {
  std::map<std::wstring, std::wstring> drives;
  for (const UsbDeviceEntry_t& entry : host.Devices()) {
    if (entry.vendorId != iou::gcTalvexVendorId) continue;
    std::unique_ptr<UsbDevice_t> device = host.MakeDevice(entry.path);
    if (!device) continue;
    uint16_t vendor = 0;
    // The host's list only preselects; the device's own vendor id is compared again before it is
    // opened.
    if (device->VendorId(vendor) != gcUsbOk || vendor != iou::gcTalvexVendorId) continue;
    const int32_t opened = device->Open();
    // A unit that another program holds stays in the running, so it can still be listed.
    if (opened != gcUsbOk && opened != gcUsbExclusiveAccess) continue;
    const bool isMtp = mtp_device::HasMtpInterface(*device);
    std::wstring product;
    uint8_t productIndex = 0;
    if (isMtp && device->ProductStringIndex(productIndex) == gcUsbOk && productIndex != 0) {
      product = mtp_device::ReadString(*device, productIndex);
    }
    // Only an open that succeeded here is undone. The product name stays empty when its index is 0
    // or its string cannot be read.
    if (opened == gcUsbOk) device->Close();
    if (isMtp) drives[base::string::FromUtf8(entry.path)] = product;
  }
  return drives;
}

std::map<std::wstring, std::wstring> GetMtpDrives() { return GetMtpDrives(CurrentUsbHost()); }

CachedDevice_t::CachedDevice_t(const std::wstring& registryPath, UsbHost_t& host) : mPath(registryPath), mHost(host) {
  // Two tries at most. OpenSession closes the unit when it fails, which clears mOpen and so starts
  // the second try; after a claimed interface that close also resets the unit.
  for (int attempt = 0; attempt < 2 && !mOpen; ++attempt) {
    if (attempt > 0) CloseDevice();
    OpenDevice();
    if (!mOpen) continue;
    mManager.Initialize(mDevice.get(), mInPipe, mOutPipe);
    OpenSession();
  }
}

CachedDevice_t::~CachedDevice_t() {
  // An exception that left the destructor would end the program.
  try {
    CloseDevice();
  } catch (...) {
  }
}

// Leaves mOpen true only with the interface claimed and both bulk pipes found; every failure after
// the device is made goes through CloseDevice. It does not initialize mManager, so a caller has to
// do that before OpenSession.
void CachedDevice_t::OpenDevice() {
  win::SmartCriticalSection_t guard(&mLock);
  // Cleared for each try, so the flag tells the outcome of the latest one.
  mInUse = false;
  mDevice = mHost.MakeDevice(base::string::ToUtf8(mPath));
  if (!mDevice) return;
  const int32_t opened = mDevice->Open();
  if (opened != gcUsbOk && opened != gcUsbExclusiveAccess) {
    CloseDevice();
    return;
  }
  const int32_t claimed = mDevice->ClaimFirstInterface();
  if (claimed != gcUsbOk) {
    // There is no safe way to take a unit from the program that holds it: it is reported
    // as in use and left alone.
    if (claimed == gcUsbExclusiveAccess) {
      mInUse = true;
      mtp_device::Log(L"MTP unit " + mPath + L" is in use by another program");
    }
    CloseDevice();
    return;
  }
  mClaimed = true;
  uint8_t endpoints = 0;
  if (mDevice->EndpointCount(endpoints) != gcUsbOk) {
    CloseDevice();
    return;
  }
  // 0 marks a pipe as not found, which works because the search numbers pipes from 1. If several
  // pipes match, the last one wins.
  mInPipe = mOutPipe = mInterruptPipe = 0;
  for (uint8_t pipe = 1; pipe <= endpoints; ++pipe) {
    PipeProperties_t p;
    if (mDevice->GetPipeProperties(pipe, p) != gcUsbOk) continue;
    if (p.transferType == TransferType_t::Bulk && p.direction == PipeDirection_t::In) mInPipe = pipe;
    if (p.transferType == TransferType_t::Bulk && p.direction == PipeDirection_t::Out) mOutPipe = pipe;
    if (p.transferType == TransferType_t::Interrupt && p.direction == PipeDirection_t::In) mInterruptPipe = pipe;
  }
  if (mInPipe == 0 || mOutPipe == 0) {
    CloseDevice();
    return;
  }
  mOpen = true;
  mDevice->ClearPipeStall(mInPipe);
  mDevice->ClearPipeStall(mOutPipe);
}

// Expects mManager to be initialized with the open device. Any outcome but an accepted or adopted
// session closes the unit.
void CachedDevice_t::OpenSession() {
  win::SmartCriticalSection_t guard(&mLock);
  if (!mOpen) return;
  // The id grows with each try and CloseDevice keeps it, so the first try sends 1 and a second
  // sends 2.
  ++mSessionId;
  std::wstring failure;
  try {
    DataTransaction_t t(TransactionBase_t::NoData, gcMtpOpOpenSession, mSessionId);
    mManager.PerformTransaction(t);
    if (t.Response().code == gcMtpRespOk) return;
    // The unit still has a session and names its id: that id is adopted instead of the one just
    // sent. An id of 0 counts as a failure.
    if (t.Response().code == gcMtpRespSessionAlreadyOpen && t.Response().params[0] != 0) {
      mSessionId = t.Response().params[0];
      return;
    }
  } catch (const base::except::Exception_t& e) {
    failure = base::except::ToString(e);
  }
  // The failure text is empty when the unit refused by response code, since only an exception
  // fills it.
  mtp_device::Log(L"MTP Device failed to intialize: " + failure);
  CloseDevice();
}

// Can be called repeatedly: without a device it only shuts the manager down and clears the flags.
// mInUse is left as it is, so OpenDevice can report a held unit after closing.
void CachedDevice_t::CloseDevice() {
  win::SmartCriticalSection_t guard(&mLock);
  // The manager was given a raw pointer to mDevice, so it is shut down before the device is
  // released and destroyed.
  mManager.Shutdown();
  if (mDevice) {
    mDevice->ReleaseInterface();
    // The reset ends the unit's session; a unit another program holds is not touched.
    if (mClaimed) mDevice->Reset();
    mDevice->Close();
  }
  mDevice.reset();
  mClaimed = false;
  mOpen = false;
}

// Appends to the list without clearing it. A closed unit or a failed id query adds nothing.
void CachedDevice_t::GetStorages(std::vector<Object_t>& storages) {
  win::SmartCriticalSection_t guard(&mLock);
  if (!mOpen) return;
  std::vector<uint32_t> ids;
  try {
    DataTransaction_t t(TransactionBase_t::FromDevice, gcMtpOpGetStorageIds);
    mManager.PerformTransaction(t);
    if (t.Response().code != gcMtpRespOk || !t.HasData()) return;
    const auto& bytes = t.GetData().bytes;
    ReadMtpArray(bytes.data(), bytes.size(), ids);
  } catch (const base::except::Exception_t& e) {
    mtp_device::Log(base::except::ToString(e));
    return;
  }
  // Sorting gives the storages a fixed order by id, whatever order the unit lists them in.
  std::sort(ids.begin(), ids.end());
  for (uint32_t id : ids) {
    Object_t storage;
    // Keys are the decimal text of the id: 0x00010001 becomes "65537".
    storage.key = std::to_wstring(id);
    storage.storage = 1;
    try {
      const StorageInfo_t info = GetStorageInfo(storage.key);
      storage.name = SafePathComponent(info.StorageDescription);
      storage.storageType = info.StorageType;
    } catch (const glo::CommunicationsError_t&) {
      // One storage that cannot be read does not hide the others.
      continue;
    }
    storage.parentKey = L"DEVICE";
    storages.push_back(storage);
  }
}

StorageInfo_t CachedDevice_t::GetStorageInfo(const std::wstring& storageKey) {
  win::SmartCriticalSection_t guard(&mLock);
  if (!mOpen) BASE_THROW(glo::CommunicationsError_t, L"");
  // The qualifier picks the free function; the member of the same name would hide it.
  return mtp::GetStorageInfo(mManager, storageKey);
}

// Takes no lock of its own because GetStorageInfo does; a closed unit or failed query therefore
// throws here instead of answering 0.
uint64_t CachedDevice_t::BytesAvailable(const std::wstring& storageKey) {
  return GetStorageInfo(storageKey).FreeSpaceInBytes;
}

uint64_t CachedDevice_t::TotalDiskSpace(const std::wstring& storageKey) {
  return GetStorageInfo(storageKey).MaxCapacity;
}

uint64_t CachedDevice_t::ObjectSize(const std::wstring& key) {
  win::SmartCriticalSection_t guard(&mLock);
  // The answer 0 can mean a closed unit, a failed query or an empty object.
  return mOpen ? mtp::ObjectSize(mManager, key) : 0;
}

glo::Optional_t<glo::Time_t> CachedDevice_t::ModificationDate(const std::wstring& key) {
  win::SmartCriticalSection_t guard(&mLock);
  if (!mOpen) return {};
  return mtp::ModificationDate(mManager, key);
}

bool CachedDevice_t::ModificationDate(const std::wstring& key, const glo::Time_t& time) {
  win::SmartCriticalSection_t guard(&mLock);
  return mOpen && mtp::ModificationDate(mManager, key, time);
}

glo::Optional_t<glo::Time_t> CachedDevice_t::CreationDate(const std::wstring& key) {
  win::SmartCriticalSection_t guard(&mLock);
  if (!mOpen) return {};
  return mtp::CreationDate(mManager, key);
}

uint32_t CachedDevice_t::Read(const std::wstring& key, uint32_t offset, uint32_t length, void* buffer) {
  win::SmartCriticalSection_t guard(&mLock);
  return mOpen ? ReadPartialObject(mManager, key, offset, length, buffer) : 0;
}

void CachedDevice_t::ReceiveFile(const std::wstring& key, const std::wstring& localPath) {
  win::SmartCriticalSection_t guard(&mLock);
  // Throws on a closed unit because there is no return value to carry the failure.
  if (!mOpen) BASE_THROW(Exception_t, L"\ninvalid cached device\nfailed to receive file\nid: " + key);
  TransferFromDevice(mManager, key, localPath);
}

bool CachedDevice_t::SendFile(Tree_t& tree, const Object_t& storage, const std::wstring& localPath,
                              const std::wstring& devicePath, thr::PhasedProgress_t<thr::TransferPhase_t>& progress) {
  win::SmartCriticalSection_t guard(&mLock);
  return mOpen && TransferToDevice(mManager, tree, storage, localPath, devicePath, progress);
}

void CachedDevice_t::CreateFolder(Tree_t& tree, const Object_t& storage, const std::wstring& devicePath) {
  win::SmartCriticalSection_t guard(&mLock);
  if (mOpen) mtp::CreateFolder(mManager, tree, storage, devicePath);
}

bool CachedDevice_t::RemoveObject(Tree_t& tree, const std::wstring& devicePath) {
  win::SmartCriticalSection_t guard(&mLock);
  return mOpen && RemoveFromDevice(mManager, tree, devicePath);
}

bool CachedDevice_t::ScanFileSystem(const Object_t& storage, Tree_t& tree) {
  win::SmartCriticalSection_t guard(&mLock);
  return mOpen && mtp::ScanFileSystem(mManager, storage, tree);
}

bool CachedDevice_t::ScanFileSystemAt(const Object_t& storage, const std::wstring& path, Tree_t& tree) {
  win::SmartCriticalSection_t guard(&mLock);
  return mOpen && mtp::ScanFileSystemAt(mManager, storage, path, tree);
}

}  // namespace mtp
