// The transaction layer and the data sets against the simulated unit.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>

#include "BASE_Exception.h"
#include "MTP_Constants.h"
#include "MTP_DataSet.h"
#include "MTP_Device.h"
#include "MTP_Exception.h"
#include "MTP_SimUnit.h"
#include "MTP_Transaction.h"

namespace mtp {
namespace {

// A unit opened with its session, as the controller opens it.
struct Opened_t {
  // The members are built in the order of their declaration: the host first, because the unit is
  // added to it here, and the device last. They go in reverse, so the device closes while the host
  // and the unit still exist.
  explicit Opened_t(uint16_t packetSize = 512) : unit(host.Add(sim::MakeTalvexUnit("usb:1-1", "<x/>", {}, packetSize))) {
    device = std::make_unique<CachedDevice_t>(L"usb:1-1", host);
  }
  TransactionManager_t& Manager() { return device->Manager(); }
  sim::Host_t host;
  std::shared_ptr<sim::Unit_t> unit;
  std::unique_ptr<CachedDevice_t> device;
};

TEST(MtpTransaction, IdsStartAtOneAndCommandLengthsCountParameters) {
  Opened_t o;
  ASSERT_TRUE(o.device->IsOpen());
  // The unit's Execute has no case for 0x1234, so it falls to the default answer, "not supported".
  // This tests the exchange of containers without depending on any operation.
  DataTransaction_t none(TransactionBase_t::NoData, 0x1234);
  o.Manager().PerformTransaction(none);
  DataTransaction_t three(TransactionBase_t::NoData, 0x1234, 1u, 2u, 3u);
  o.Manager().PerformTransaction(three);
  // The session opening was the first transaction, with id 1 and one parameter.
  ASSERT_EQ(o.unit->transactionIds, (std::vector<uint32_t>{1, 2, 3}));
  // A command is a 12-byte header plus 4 bytes per parameter: 12 + 4 = 16 for the session opening,
  // 12 for none, 12 + 12 = 24 for three.
  EXPECT_EQ(o.unit->commandLengths, (std::vector<uint32_t>{16, 12, 24}));
  EXPECT_EQ(three.Response().code, gcMtpRespOperationNotSupported);
}

TEST(MtpTransaction, ResponseParametersFollowTheContainerLength) {
  struct Case_t {
    // The count is (length - 12) / 4, rounded down and held to five: 15 leaves 3 bytes and gives
    // no parameter, while 40 would give seven and stops at five.
    uint32_t length;
    uint32_t expected[5];
  } cases[] = {{12, {0, 0, 0, 0, 0}}, {16, {1, 0, 0, 0, 0}}, {24, {1, 2, 3, 0, 0}}, {15, {0, 0, 0, 0, 0}},
               {40, {1, 2, 3, 4, 5}}};
  for (const Case_t& c : cases) {
    UsbBulkPacket_t packet;
    packet.bytes[0] = static_cast<uint8_t>(c.length);
    // All five parameters are filled whatever the length says, so an expected zero proves that the
    // length was obeyed and not that the bytes happened to be zero.
    for (int i = 0; i < 5; ++i) packet.bytes[12 + 4 * i] = static_cast<uint8_t>(i + 1);
    const TransactionBase_t::Response_t r(packet);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(r.params[i], c.expected[i]) << c.length << " " << i;
  }
}

TEST(MtpTransaction, DataPhasesOfWholePacketsEndAtTheAnnouncedTotal) {
  for (uint16_t packet : {64, 512, 1024}) {
    // 1500 packets: the data packets arrive in several blocks.
    for (uint32_t k : {1u, 2u, 9u, 1500u}) {
      Opened_t o(packet);
      // The 12 bytes taken off make room for the header, so the container fills exactly k packets:
      // for packets of 64 and k = 1, 52 bytes of content make a 64-byte transfer with no short
      // packet to end it.
      std::vector<uint8_t> content(k * packet - 12);
      for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<uint8_t>(i * 7);
      const uint32_t handle = o.unit->AddFile(0x00010001, 0, L"exact.bin", content);
      DataTransaction_t t(TransactionBase_t::FromDevice, gcMtpOpGetObject, handle);
      o.Manager().PerformTransaction(t);
      ASSERT_TRUE(t.HasData());
      EXPECT_EQ(t.GetData().bytes, content) << packet << " " << k;
      EXPECT_EQ(t.Response().code, gcMtpRespOk);
      // The next transaction does not meet the zero-length packet left over.
      DataTransaction_t next(TransactionBase_t::NoData, 0x1234);
      o.Manager().PerformTransaction(next);
      EXPECT_EQ(next.Response().code, gcMtpRespOperationNotSupported);
    }
  }
}

TEST(MtpTransaction, DataOutOfWholePacketsEndsWithAZeroLengthPacket) {
  for (uint16_t packet : {64, 512}) {
    Opened_t o(packet);
    // With the header added, packets of 64 give 128 and 192 bytes, both whole packets, and 112,
    // which ends in a short one. The first two must be followed by a zero-length packet and the
    // third must not.
    for (size_t size : {size_t(2 * packet - 12), size_t(3 * packet - 12), size_t(100)}) {
      // The counters add up over transactions, so without this the expected 0 or 1 below would
      // include the sizes before.
      o.unit->ResetCounters();
      std::vector<uint8_t> info;
      ObjectInfo_t(0x00010001, 0, L"f").GetData(info);
      info.resize(size, 0);  // the unit reads the name, the rest is padding
      DataTransaction_t t(TransactionBase_t::ToDevice, gcMtpOpSendObjectInfo, 0x00010001u, 0u);
      t.Data(info);
      o.Manager().PerformTransaction(t);
      EXPECT_EQ(t.Response().code, gcMtpRespOk) << packet << " " << size;
      EXPECT_EQ(o.unit->missingZeroLengthPackets, 0);
      EXPECT_EQ(o.unit->zeroLengthPacketsReceived, (size + 12) % packet == 0 ? 1 : 0);
    }
  }
}

TEST(MtpTransaction, DataOutOnPipesOfPacketsSmallerThanTheHeader) {
  const std::string local = "/tmp/mtp-small-packets-" + std::to_string(::getpid()) + ".bin";
  // The header has 12 bytes, so on a pipe of 8 it spans two packets, and sending it in a write of
  // its own would put a short packet in the middle of the data.
  for (uint16_t out : {8, 16, 64}) {
    Opened_t o(64);
    o.unit->outPacketSize = out;
    // Assigning the new device directly would construct it while the old one still existed;
    // resetting first lets the old one close before the unit is opened again.
    o.device.reset();  // reopened with the new pipe
    o.device = std::make_unique<CachedDevice_t>(L"usb:1-1", o.host);
    // The containers have 12, 15, 16, 512 and 4112 bytes. 16 is whole packets on the pipes of 8
    // and 16, 512 on all three, and 4112 on those of 8 and 16 but not of 64, so both kinds of
    // ending are met.
    for (size_t size : {size_t(0), size_t(3), size_t(4), size_t(500), size_t(4100)}) {
      o.unit->ResetCounters();
      std::vector<uint8_t> content(size);
      for (size_t i = 0; i < size; ++i) content[i] = static_cast<uint8_t>(i * 7 + out);
      std::FILE* f = std::fopen(local.c_str(), "wb");
      ASSERT_NE(f, nullptr);
      if (size) std::fwrite(content.data(), 1, size, f);
      std::fclose(f);
      DataTransaction_t info(TransactionBase_t::ToDevice, gcMtpOpSendObjectInfo, 0x00010001u, 0u);
      std::vector<uint8_t> bytes;
      ObjectInfo_t(0x00010001, 0, std::wstring(local.begin(), local.end()), L"p.bin").GetData(bytes);
      info.Data(bytes);
      // This has to come before the object itself: the unit creates the object now and remembers
      // its handle for the bytes that follow.
      o.Manager().PerformTransaction(info);
      ASSERT_EQ(info.Response().code, gcMtpRespOk) << out << " " << size;
      FileTransaction_t send(std::wstring(local.begin(), local.end()), TransactionBase_t::ToDevice,
                             gcMtpOpSendObject);
      o.Manager().PerformTransaction(send);
      EXPECT_EQ(send.Response().code, gcMtpRespOk) << out << " " << size;
      EXPECT_EQ(o.unit->shortPacketsInData, 0) << out << " " << size;
      EXPECT_EQ(o.unit->missingZeroLengthPackets, 0) << out << " " << size;
      // Read back, the object is the bytes sent.
      DataTransaction_t back(TransactionBase_t::FromDevice, gcMtpOpGetObject, info.Response().params[2]);
      // The handle is the third response parameter, because the unit answers the object info with
      // storage, parent and handle.
      o.Manager().PerformTransaction(back);
      // This holds for size 0 too: the unit sends a data container of 12 bytes, header alone, and
      // that still counts as a data phase.
      ASSERT_TRUE(back.HasData());
      EXPECT_EQ(back.GetData().bytes, content) << out << " " << size;
    }
  }
  std::remove(local.c_str());
}

TEST(MtpTransaction, AnErrorAnsweredAtOnceGivesTheResponseAndNoData) {
  Opened_t o;
  DataTransaction_t t(TransactionBase_t::FromDevice, gcMtpOpGetObjectInfo, 999u);
  o.Manager().PerformTransaction(t);
  // The unit queues a response where a data container could have come, so the first container read
  // has to be told apart by its type.
  EXPECT_EQ(t.Response().code, gcMtpRespInvalidObjectHandle);
  EXPECT_FALSE(t.HasData());
}

TEST(MtpTransaction, AStallIsClearedAndReported) {
  Opened_t o;
  // The first read that finds an answer queued gets the stall instead, and the unit drops that
  // answer, so there is nothing to resume and the transaction has to be run anew.
  o.unit->stallReads = 1;
  DataTransaction_t t(TransactionBase_t::FromDevice, gcMtpOpGetStorageIds);
  EXPECT_THROW(o.Manager().PerformTransaction(t), Exception_t);
  EXPECT_FALSE(o.unit->inStalled);
  EXPECT_EQ(o.unit->clears, 1);
  // The stall leaves the session open in the unit, so clearing the pipe is enough and no reopening
  // is needed.
  DataTransaction_t again(TransactionBase_t::FromDevice, gcMtpOpGetStorageIds);
  o.Manager().PerformTransaction(again);
  EXPECT_EQ(again.Response().code, gcMtpRespOk);
}

TEST(MtpTransaction, WrongTransactionIdsAreToleratedUpToTwoStrays) {
  for (int strays : {1, 2, 3}) {
    Opened_t o;
    // The strays are queued ahead of the real response and carry its transaction id plus 1000.
    // With three of them the limit is passed before the real response is reached.
    o.unit->strayResponses = strays;
    DataTransaction_t t(TransactionBase_t::NoData, gcMtpOpDeleteObject, 999u);
    if (strays < 3) {
      o.Manager().PerformTransaction(t);
      EXPECT_EQ(t.Response().code, gcMtpRespInvalidObjectHandle);
    } else {
      EXPECT_THROW(o.Manager().PerformTransaction(t), Exception_t);
    }
  }
}

TEST(MtpTransaction, SilenceAndUnpluggingFail) {
  Opened_t o;
  o.unit->silent = true;
  DataTransaction_t t(TransactionBase_t::FromDevice, gcMtpOpGetStorageIds);
  EXPECT_THROW(o.Manager().PerformTransaction(t), glo::CommunicationsError_t);
  o.unit->silent = false;
  // Unplugging is checked before anything else in the unit's reads and writes, so this transaction
  // fails with "no device" and not with the timeout seen above.
  o.unit->unplugged = true;
  DataTransaction_t u(TransactionBase_t::FromDevice, gcMtpOpGetStorageIds);
  EXPECT_THROW(o.Manager().PerformTransaction(u), Exception_t);
}

TEST(MtpTransaction, AShortDataPhaseEndsAtTheShortPacketAndFails) {
  Opened_t o;
  std::vector<uint8_t> content(5000, 0x5A);
  const uint32_t handle = o.unit->AddFile(0x00010001, 0, L"s.bin", content);
  // For 5000 bytes the header announces 5012, but 12 + 2500 = 2512 are sent. That is four packets
  // of 512 and one of 464, and the short one ends the phase.
  o.unit->shortDataPhases = 1;
  // The unit announces the whole object, sends half and then answers OK: the bytes that
  // never came make the transfer a failure, and no data phase is handed on.
  DataTransaction_t t(TransactionBase_t::FromDevice, gcMtpOpGetObject, handle);
  EXPECT_THROW(o.Manager().PerformTransaction(t), Exception_t);
  EXPECT_FALSE(t.HasData());
  // The next transaction runs normally.
  DataTransaction_t u(TransactionBase_t::FromDevice, gcMtpOpGetObject, handle);
  o.Manager().PerformTransaction(u);
  ASSERT_TRUE(u.HasData());
  EXPECT_EQ(u.GetData().bytes, content);
  EXPECT_EQ(u.Response().code, gcMtpRespOk);
}

TEST(MtpTransaction, MainThreadTransactionsRunOnAThreadOfTheirOwn) {
  // The test body runs on the process's main thread.
  Opened_t o;
  o.unit->ResetCounters();
  DataTransaction_t t(TransactionBase_t::FromDevice, gcMtpOpGetStorageIds);
  o.Manager().PerformTransaction(t);
  ASSERT_FALSE(o.unit->readThreads.empty());
  for (auto id : o.unit->readThreads) EXPECT_NE(id, std::this_thread::get_id());
  // The thread ids recorded so far would fail the check below. The reset is done before the other
  // thread starts, so it cannot wipe that thread's own entries.
  o.unit->ResetCounters();
  std::thread other([&] {
    DataTransaction_t u(TransactionBase_t::FromDevice, gcMtpOpGetStorageIds);
    o.Manager().PerformTransaction(u);
    // Off the main thread the transaction stays on the thread that called it.
    for (auto id : o.unit->readThreads) EXPECT_EQ(id, std::this_thread::get_id());
  });
  other.join();
}

TEST(MtpTransaction, TwoThreadsTakeTurns) {
  Opened_t o;
  // This drops the id of the session opening, so that exactly the 2 * 20 transactions below are
  // counted.
  o.unit->ResetCounters();
  auto run = [&] {
    for (int i = 0; i < 20; ++i) {
      DataTransaction_t t(TransactionBase_t::FromDevice, gcMtpOpGetStorageIds);
      o.Manager().PerformTransaction(t);
      EXPECT_EQ(t.Response().code, gcMtpRespOk);
    }
  };
  std::thread a(run), b(run);
  a.join();
  b.join();
  ASSERT_EQ(o.unit->transactionIds.size(), 40u);
  // Ids without a gap or a swap show that an id is taken and its command sent as one step,
  // whichever thread has the turn.
  for (size_t i = 1; i < 40; ++i) EXPECT_EQ(o.unit->transactionIds[i], o.unit->transactionIds[i - 1] + 1);
}

TEST(MtpDataSet, StringsEncodeAndDecode) {
  auto encode = [](const std::wstring& text) {
    std::vector<uint8_t> bytes(CalcMtpStringSize(text));
    WriteMtpString(text, bytes.data());
    return bytes;
  };
  // The count includes the terminating zero, so three letters give 4 and 1 + 2 * 4 = 9 bytes. The
  // empty string is a lone zero byte with no terminator.
  EXPECT_EQ(encode(L"abc"), (std::vector<uint8_t>{4, 0x61, 0, 0x62, 0, 0x63, 0, 0, 0}));
  EXPECT_EQ(encode(L""), (std::vector<uint8_t>{0}));
  // The count is one byte, so at most 254 characters and the terminator fit: 1 + 2 * 255 = 511
  // bytes.
  const std::vector<uint8_t> long300 = encode(std::wstring(300, L'x'));
  EXPECT_EQ(long300.size(), 511u);
  EXPECT_EQ(long300[0], 255);
  std::vector<uint8_t> count200(1 + 400, 0);
  // A count of 200 is more than a signed byte can hold, so it has to be read as unsigned: 1 + 2 *
  // 200 = 401 bytes, of which the last two are the terminator.
  count200[0] = 200;
  for (int i = 0; i < 199; ++i) count200[1 + 2 * i] = 'a';
  std::wstring text;
  EXPECT_EQ(ReadMtpString(count200.data(), count200.size(), text), 401u);
  EXPECT_EQ(text.size(), 199u);
  EXPECT_EQ(ReadMtpString(count200.data(), 400, text), 0u);  // cut short
  std::vector<uint32_t> values;
  const uint8_t empty[4] = {0, 0, 0, 0};
  // The return value is the number of bytes used, so an empty array gives the 4 of its count, and
  // 0 is left to mean failure.
  EXPECT_EQ(ReadMtpArray(empty, 4, values), 4u);
  EXPECT_TRUE(values.empty());
  // The count claims five values, 4 + 5 * 4 = 24 bytes, where 8 are present.
  const uint8_t lying[8] = {5, 0, 0, 0, 1, 0, 0, 0};
  EXPECT_EQ(ReadMtpArray(lying, 8, values), 0u);
}

TEST(MtpDataSet, DatesRoundTrip) {
  const glo::Time_t t(2014, 3, 15, 10, 20, 30);
  EXPECT_EQ(MtpDateString(t), L"20140315T102030Z");
  for (const wchar_t* text : {L"20140315T102030", L"20140315T102030.5Z", L"20140315T102030Z"}) {
    const auto read = TimeFromMtpDateString(text);
    ASSERT_TRUE(read.IsKnown()) << text;
    EXPECT_EQ(read.Value().Seconds(), t.Seconds());
  }
  EXPECT_FALSE(TimeFromMtpDateString(L"2014031").IsKnown());
  // Second 0 is a time like any other and must not be taken for an unknown date.
  EXPECT_EQ(TimeFromMtpDateString(MtpDateString(glo::Time_t(0L))).Value().Seconds(), 0);
}

TEST(MtpDataSet, StorageAndObjectInfoOfTheUnitDecode) {
  Opened_t o;
  // The storage is named by its id in decimal: 131073 is 0x00020001, the card.
  const StorageInfo_t s = o.device->GetStorageInfo(L"131073");
  EXPECT_EQ(s.StorageType, 4);
  EXPECT_EQ(s.FilesystemType, 2);
  EXPECT_EQ(s.MaxCapacity, 16ull << 30);
  EXPECT_EQ(s.FreeSpaceInBytes, 12ull << 30);
  EXPECT_EQ(s.FreeSpaceInObjects, 0xFFFFFFFFu);
  EXPECT_EQ(s.StorageDescription, L"SD Card");
  const uint32_t handle = o.unit->Find(0x00010001, L"GPX/Track_1.gpx");
  DataTransaction_t t(TransactionBase_t::FromDevice, gcMtpOpGetObjectInfo, handle);
  o.Manager().PerformTransaction(t);
  const ObjectInfo_t info(t.GetData().bytes);
  EXPECT_EQ(info.StorageID, 0x00010001u);
  EXPECT_EQ(info.ObjectFormat, 0x3000);
  EXPECT_EQ(info.ObjectCompressedSize, o.unit->Get(handle)->data->size());
  EXPECT_EQ(info.ParentObject, o.unit->Find(0x00010001, L"GPX"));
  EXPECT_EQ(info.Filename, L"Track_1.gpx");
  EXPECT_EQ(info.ModificationDate, L"20140315T102030Z");
  EXPECT_EQ(info.CaptureDate, L"20140101T000000Z");
  // Encoding and decoding give the same fields; a set cut after the name throws.
  std::vector<uint8_t> bytes;
  info.GetData(bytes);
  EXPECT_EQ(bytes, t.GetData().bytes);
  // The fixed fields take 52 bytes and the name 1 + 2 * 12 = 25, eleven characters and the
  // terminator, so the 77 bytes stop where the capture date should begin.
  std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + 52 + 1 + 2 * 12);
  try {
    ObjectInfo_t bad(cut);
    FAIL();
  } catch (const Exception_t& e) {
    EXPECT_EQ(base::except::ToString(e).find(L"Incorrect data size for type Object Info.") != std::wstring::npos, true);
  }
}

}  // namespace
}  // namespace mtp
