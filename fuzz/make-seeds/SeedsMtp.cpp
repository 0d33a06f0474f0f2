// Seeds of the MTP targets: the data sets and the answers of the simulated unit that the
// MTP tests run against, recorded as the unit sent them.
#include <memory>

#include "FUZZ_Seeds.h"
#include "MTP_Constants.h"
#include "MTP_DataSet.h"
#include "MTP_Device.h"
#include "MTP_FileSystem.h"
#include "MTP_SimUnit.h"
#include "MTP_Transaction.h"

namespace tlx::fuzz {

namespace seeds_mtp {

// A unit as the tests make it, with its session open and object 7 a file.
struct Unit_t {
  explicit Unit_t(uint16_t packetSize = 512)
      : unit(host.Add(mtp::sim::MakeTalvexUnit("usb:1-1", "<Device/>", {}, packetSize))) {
    while (unit->objects.size() < 6) unit->AddFolder(0x00010001, 0, L"Folder");
    unit->AddFile(0x00010001, 0, L"Track_7.gpx", std::vector<uint8_t>(700, 'x'));
    device = std::make_unique<mtp::CachedDevice_t>(L"usb:1-1", host);
    unit->recording = true;
  }
  // The recorded reads as the target's buffers, after its first byte.
  SeedBytes_t Buffers(uint8_t first) const {
    SeedBytes_t out{first};
    for (const auto& read : unit->sentReads) {
      out.push_back(static_cast<uint8_t>(read.size()));
      out.push_back(static_cast<uint8_t>(read.size() >> 8));
      out.insert(out.end(), read.begin(), read.end());
    }
    return out;
  }
  mtp::sim::Host_t host;
  std::shared_ptr<mtp::sim::Unit_t> unit;
  std::unique_ptr<mtp::CachedDevice_t> device;
};

std::vector<uint8_t> DataOf(mtp::TransactionManager_t& manager, uint16_t code, unsigned int p1,
                            mtp::OptionalParam_t p2 = {}) {
  mtp::DataTransaction_t t(mtp::TransactionBase_t::FromDevice, code, p1, p2);
  manager.PerformTransaction(t);
  return t.HasData() ? t.GetData().bytes : std::vector<uint8_t>();
}

}  // namespace seeds_mtp

Seeds_t MtpDatasetsSeeds() {
  namespace sm = seeds_mtp;
  Seeds_t seeds;
  sm::Unit_t u;
  mtp::TransactionManager_t& m = u.device->Manager();
  seeds.emplace_back("storage_info", WithOptions(0, sm::DataOf(m, mtp::gcMtpOpGetStorageInfo, 0x00010001)));
  seeds.emplace_back("object_info", WithOptions(1, sm::DataOf(m, mtp::gcMtpOpGetObjectInfo, 7)));
  std::vector<uint8_t> folder;
  mtp::ObjectInfo_t(0x00010001, 0, L"New Folder").GetData(folder);
  seeds.emplace_back("folder_info", WithOptions(1, folder));
  seeds.emplace_back("handles", WithOptions(2, sm::DataOf(m, mtp::gcMtpOpGetObjectHandles, 0x00010001, 0u)));
  seeds.emplace_back("maker_listing",
                     WithOptions(3, sm::DataOf(m, mtp::gcMtpOpTalvexGetObjectHandles, 0x00010001, 0xFFFFFFFFu)));
  const std::wstring date = mtp::MtpDateString(glo::Time_t(2014, 3, 15, 10, 20, 30));
  std::vector<uint8_t> text(mtp::CalcMtpStringSize(date));
  mtp::WriteMtpString(date, text.data());
  seeds.emplace_back("date", WithOptions(4, text));
  return seeds;
}

Seeds_t MtpResponsesSeeds() {
  namespace sm = seeds_mtp;
  Seeds_t seeds;
  for (uint16_t packet : {512, 64}) {
    const uint8_t big = packet == 64 ? 0x80 : 0;
    const std::string suffix = packet == 64 ? "_64" : "";
    {
      sm::Unit_t u(packet);
      std::vector<mtp::Object_t> storages;
      u.device->GetStorages(storages);
      seeds.emplace_back("storages" + suffix, u.Buffers(big | 0));
    }
    {
      sm::Unit_t u(packet);
      mtp::Object_t object;
      mtp::GetMtpObject(u.device->Manager(), 7, object);
      seeds.emplace_back("object" + suffix, u.Buffers(big | 1));
    }
    // The scan of a storage of the type, the unit shaped by `prepare` first.
    const auto scan = [&](const std::string& name, uint16_t type, auto prepare) {
      sm::Unit_t u(packet);
      prepare(*u.unit);
      mtp::Object_t storage;
      storage.key = L"65537";
      storage.storage = 1;
      storage.storageType = type;
      storage.parentPath = L"/nonexistent-mirror";
      storage.name = L"Internal Storage";
      mtp::Tree_t tree;
      mtp::ScanFileSystem(u.device->Manager(), storage, tree);
      seeds.emplace_back(name + suffix, u.Buffers(big | 2));
    };
    scan("scan", 4, [](mtp::sim::Unit_t&) {});
    // The internal storage's scan with a folder that lists itself among its children.
    scan("scan_loop", 3, [](mtp::sim::Unit_t& unit) {
      const uint32_t talvex = unit.Find(0x00010001, L"Talvex");
      unit.alsoListed[talvex] = {talvex};
    });
    {
      sm::Unit_t u(packet);
      uint8_t buffer[300];
      mtp::ReadPartialObject(u.device->Manager(), L"7", 0, sizeof buffer, buffer);
      seeds.emplace_back("range" + suffix, u.Buffers(big | 3));
    }
  }
  return seeds;
}

}  // namespace tlx::fuzz
