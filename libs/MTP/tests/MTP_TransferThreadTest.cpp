// Transfers that meet other threads: a send started on the main thread runs on a thread of its
// own while another thread reads its progress, two units move files through the one
// controller at once, and a unit is forgotten by the controller while a send to it runs.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <stdlib.h>

#include "MTP_Controller.h"
#include "MTP_Device.h"
#include "MTP_SimUnit.h"
#include "THR_Cancel.h"

namespace mtp::mtp_transfer_thread_test {

struct Folder_t {
  Folder_t() {
    char pattern[] = "/tmp/mtp-thread-test-XXXXXX";
    path = mkdtemp(pattern);
  }
  ~Folder_t() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::wstring File(const std::string& name) const {
    const std::string full = path + "/" + name;
    return std::wstring(full.begin(), full.end());
  }
  std::string path;
};

std::string Narrowed(const std::wstring& w) { return std::string(w.begin(), w.end()); }

std::string Contents(const std::wstring& path) {
  std::ifstream in(Narrowed(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Pattern(size_t size, int seed) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 31 + static_cast<size_t>(seed)) & 0xFF);
  return bytes;
}

// The unit's storages, their local paths in `local`, and the scanned tree of its card.
struct CardScan_t {
  std::vector<Object_t> storages;
  Tree_t tree;
  bool Make(Controller_t& controller, const std::wstring& device, const Folder_t& local) {
    controller.GetStorages(device, storages);
    if (storages.size() != 2) return false;
    for (Object_t& s : storages) s.parentPath = std::wstring(local.path.begin(), local.path.end());
    return controller.ScanFileSystem(device, storages[1], tree);
  }
};

// Sends the bytes to the unit's card as "Talvex/<name>" and reads them back.
std::string SendAndReceive(Controller_t& controller, sim::Unit_t& unit, const std::wstring& device,
                           const Folder_t& local, const std::string& name, const std::string& bytes,
                           thr::PhasedProgress_t<thr::TransferPhase_t>& progress) {
  CardScan_t card;
  if (!card.Make(controller, device, local)) return "no storages or no scan";
  const std::vector<Object_t>& storages = card.storages;
  const std::wstring file = local.File(name + ".out");
  std::ofstream(Narrowed(file), std::ios::binary) << bytes;
  const thr::CancelRequestedFunctor_t cancel;
  const std::wstring target = storages[1].Path() + L"/Talvex/" + std::wstring(name.begin(), name.end());
  if (!controller.SendFile(device, card.tree, storages[1], file, target, progress, cancel)) return "not sent";
  const uint32_t handle = unit.Find(0x00020001, L"Talvex/" + std::wstring(name.begin(), name.end()));
  if (handle == 0) return "not on the unit";
  const std::wstring back = local.File(name + ".in");
  controller.ReceiveFile({device, std::to_wstring(handle)}, back, progress, cancel);
  return Contents(back);
}

// The transaction thread counts the bytes sent while another thread reads the record: every
// read sees a count between the last one and the file's size, and the last is the size.
TEST(MtpTransferThreads, ProgressReadByAnotherThreadDuringASendFromTheMainThread) {
  sim::Host_t host;
  auto unit = host.Add(sim::MakeTalvexUnit("usb:1-1", "<Device/>"));
  Controller_t controller(host);
  Folder_t local;
  const std::string bytes = Pattern(300 * 1024 + 17, 1);
  thr::PhasedProgress_t<thr::TransferPhase_t> progress{1u << 30};
  std::atomic<bool> done{false};
  std::vector<unsigned> seen;
  std::thread reader([&] {
    while (!done) {
      const unsigned completed = progress.Completed();
      if (seen.empty() || seen.back() != completed) seen.push_back(completed);
      std::this_thread::yield();
    }
  });
  unit->ResetCounters();
  CardScan_t card;
  ASSERT_TRUE(card.Make(controller, L"usb:1-1", local));
  const std::vector<Object_t>& storages = card.storages;
  Tree_t& tree = card.tree;
  const std::wstring file = local.File("big.bin");
  std::ofstream(Narrowed(file), std::ios::binary) << bytes;
  const thr::CancelRequestedFunctor_t cancel;
  const bool sent = controller.SendFile(L"usb:1-1", tree, storages[1], file, storages[1].Path() + L"/Talvex/big.bin",
                                        progress, cancel);
  done = true;
  reader.join();
  ASSERT_TRUE(sent);
  EXPECT_EQ(progress.Completed(), bytes.size());
  ASSERT_FALSE(seen.empty());
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_LT(seen[i - 1], seen[i]);
  EXPECT_LE(seen.back(), bytes.size());
  ASSERT_FALSE(unit->readThreads.empty());
  for (auto id : unit->readThreads) EXPECT_NE(id, std::this_thread::get_id());
  const uint32_t handle = unit->Find(0x00020001, L"Talvex/big.bin");
  ASSERT_NE(handle, 0u);
  EXPECT_EQ(std::string(unit->Get(handle)->data->begin(), unit->Get(handle)->data->end()), bytes);
}

// The main thread (whose transactions run on threads of their own) and a worker move files of
// two units through one controller at the same time; the controller opens both units
// meanwhile.
TEST(MtpTransferThreads, TwoUnitsMoveFilesThroughTheOneControllerAtOnce) {
  sim::Host_t host;
  auto first = host.Add(sim::MakeTalvexUnit("usb:1-1", "<Device/>"));
  auto second = host.Add(sim::MakeTalvexUnit("usb:1-2", "<Device/>"));
  Controller_t controller(host);
  std::vector<std::string> failures;
  auto run = [&controller](sim::Unit_t& unit, const std::wstring& device, int seed, std::vector<std::string>& out) {
    Folder_t local;
    thr::PhasedProgress_t<thr::TransferPhase_t> progress{1u << 30};
    for (int i = 0; i < 4; ++i) {
      const std::string bytes = Pattern(20000 + 512 * static_cast<size_t>(i), seed + i);
      const std::string back =
          SendAndReceive(controller, unit, device, local, "f" + std::to_string(i) + ".bin", bytes, progress);
      if (back != bytes) out.push_back(Narrowed(device) + " file " + std::to_string(i) + ": " + back.substr(0, 40));
    }
  };
  std::vector<std::string> workerFailures;
  std::thread worker([&] { run(*second, L"usb:1-2", 100, workerFailures); });
  run(*first, L"usb:1-1", 0, failures);
  worker.join();
  EXPECT_TRUE(failures.empty()) << failures.front();
  EXPECT_TRUE(workerFailures.empty()) << workerFailures.front();
  EXPECT_EQ(controller.GetMtpDrives().size(), 2u);
}

// Forgotten by a device search on a worker while a send to it runs: the search does not wait
// for the send, the send keeps the unit's open device until it ends and completes (under a
// sanitizer, a device freed under it fails here), and the unit is opened afresh for the next
// request.
TEST(MtpTransferThreads, AUnitForgottenDuringASendStaysOpenUntilTheSendEnds) {
  sim::Host_t host;
  auto unit = host.Add(sim::MakeTalvexUnit("usb:1-1", "<Device/>"));
  Controller_t controller(host);
  Folder_t local;
  const std::string bytes = Pattern(4u << 20, 3);
  CardScan_t card;
  ASSERT_TRUE(card.Make(controller, L"usb:1-1", local));
  const std::vector<Object_t>& storages = card.storages;
  Tree_t& tree = card.tree;
  const std::wstring file = local.File("long.bin");
  std::ofstream(Narrowed(file), std::ios::binary) << bytes;
  thr::PhasedProgress_t<thr::TransferPhase_t> progress{1u << 30};
  unsigned atRemoval = 0;
  std::thread search([&] {
    while (progress.Completed() == 0) std::this_thread::yield();
    controller.DeviceRemoved(L"usb:1-1");
    atRemoval = progress.Completed();
  });
  const thr::CancelRequestedFunctor_t cancel;
  const bool sent = controller.SendFile(L"usb:1-1", tree, storages[1], file, storages[1].Path() + L"/Talvex/long.bin",
                                        progress, cancel);
  search.join();
  EXPECT_TRUE(sent);
  EXPECT_LT(atRemoval, bytes.size());
  const uint32_t handle = unit->Find(0x00020001, L"Talvex/long.bin");
  ASSERT_NE(handle, 0u);
  EXPECT_EQ(unit->Get(handle)->data->size(), bytes.size());
  EXPECT_TRUE(controller.IsTalvexMtpDevice(L"usb:1-1"));
  EXPECT_EQ(controller.ObjectSize({L"usb:1-1", std::to_wstring(handle)}), bytes.size());
}

}  // namespace mtp::mtp_transfer_thread_test
