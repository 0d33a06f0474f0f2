// Bytes as an MTP unit's side of the client's requests: a list of buffers (each a 16-bit
// little-endian length and its bytes) that a simulated unit returns, one per bulk-in read,
// after an ordinary session opening (first byte: the request: storages, an object's
// information, a scan of the internal storage, a byte range, a download). The client never
// crashes or hangs: a request ends with its answer, its quiet value or mtp::Exception_t (the
// unit's failure); a byte range never returns more than asked, and a scan adds only entries
// below the storage.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "BASE_Utf.h"
#include "GLO_Exception.h"
#include "MTP_Controller.h"
#include "MTP_Device.h"
#include "MTP_Exception.h"
#include "MTP_FileSystem.h"
#include "MTP_SimUnit.h"
#include "TLX_FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size == 0) return 0;
  mtp::sim::Host_t host;
  auto unit = host.Add(std::make_shared<mtp::sim::Unit_t>("usb:1-1", data[0] & 0x80 ? 64 : 512));
  unit->AddStorage({0x00010001, 3, L"Internal Storage"});
  mtp::CachedDevice_t device(L"usb:1-1", host);
  tlx::fuzz::Check(device.IsOpen(), "the unit opens");
  unit->raw = true;
  std::size_t at = 1;
  while (at + 2 <= size && unit->rawReads.size() < 256) {
    const std::size_t length = std::min<std::size_t>(data[at] | data[at + 1] << 8, size - at - 2);
    unit->rawReads.emplace_back(data + at + 2, data + at + 2 + length);
    at += 2 + length;
  }
  mtp::TransactionManager_t& manager = device.Manager();
  try {
    switch (data[0] % 5) {
      case 0: {
        std::vector<mtp::Object_t> storages;
        device.GetStorages(storages);
        for (const mtp::Object_t& s : storages) {
          tlx::fuzz::Check(s.name.find_first_of(L"/\\") == std::wstring::npos, "a storage name is one component");
        }
        break;
      }
      case 1: {
        mtp::Object_t object;
        if (mtp::GetMtpObject(manager, 7, object)) {
          tlx::fuzz::Check(object.key == L"7", "the object has its handle");
          tlx::fuzz::Check(object.name != L".." && object.name.find(L'/') == std::wstring::npos,
                           "an object name is one safe component");
        }
        break;
      }
      case 2: {
        mtp::Object_t storage;
        storage.key = L"65537";
        storage.storage = 1;
        storage.storageType = 4;  // no description file download
        storage.parentPath = L"/nonexistent-mirror";
        storage.name = L"Internal Storage";
        mtp::Tree_t tree;
        mtp::ScanFileSystem(manager, storage, tree);
        for (const auto& [key, object] : tree) {
          tlx::fuzz::Check(key.rfind(storage.FileSystemKey(), 0) == 0, "every entry lies below the storage");
        }
        break;
      }
      case 3: {
        uint8_t buffer[300];
        const uint32_t n = mtp::ReadPartialObject(manager, L"7", 0, sizeof buffer, buffer);
        tlx::fuzz::Check(n <= sizeof buffer, "a byte range holds at most what was asked");
        break;
      }
      default: {
        tlx::fuzz::Scratch_t const& scratch = tlx::fuzz::Scratch_t::Get();
        const std::filesystem::path local = scratch / "download.bin";
        mtp::TransferFromDevice(manager, L"7", base::string::FromUtf8(local.string()));
        scratch.Clear();
        break;
      }
    }
  } catch (const glo::CommunicationsError_t&) {
    // The unit's failure; mtp::Exception_t is one.
  }
  return 0;
}
