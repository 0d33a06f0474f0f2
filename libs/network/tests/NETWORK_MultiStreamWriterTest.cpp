/*
 * Runs a MultiStreamWriter through its two outputs: allOutput, which returns the joined parts in
 * one call, and the read end from openForInputStream, which is filled while the current run loop
 * turns. The tests consume on the thread that owns this loop, so they must keep it turning through
 * Drain, Spin or RunUntil, or no bytes arrive. Small buffer sizes force the content through in
 * many pieces. Between them the tests pin down length, reopening, waiting, buffering and errors.
 */
#include "NETWORK_MultiStreamWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "FND_RunLoop.h"
#include "FND_Stream.h"
#include "TLX_TestFolder.h"

namespace multi_stream_writer_test {

using network::MultiStreamWriter;

// The same size and seed give the same bytes again, so a test can rebuild the expected content
// instead of storing it. With seed 5 the first bytes are 0, 17 and 33, from 5, 136 and 267 shifted
// right by three.
std::string Pattern(size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + seed) >> 3);
  return bytes;
}

// Reads the read end as a consumer on the loop would, until its end or the limit.
std::string Drain(fnd::InputStream_t& input, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  std::string out;
  bool ended = false;
  // Some tests have already opened the read end and taken bytes from it, so it is opened here only
  // if that has not happened yet.
  if (input.Status() == fnd::StreamStatus_t::NotOpen) input.Open();
  fnd::RunLoop_t::Current().RunUntil(
      std::function<bool()>([&] {
        // The size is no multiple of the writers' buffer sizes, so block borders on the two sides
        // do not line up.
        uint8_t block[10007];
        for (;;) {
          const int64_t got = input.Read(block, sizeof block);
          if (got > 0) {
            out.append(reinterpret_cast<char*>(block), static_cast<size_t>(got));
            continue;
          }
          // Would-block returns false, which lets the loop turn so that the writer can add more.
          // Zero or any other negative result ends the reading, so an error counts as an end too.
          ended = got != fnd::kStreamWouldBlock;
          return ended;
        }
      }),
      fnd::RunLoopClock_t::now() + limit);
  // If the limit passes first, the check fails but the bytes read so far are still returned.
  EXPECT_TRUE(ended) << "the read end did not end";
  return out;
}

// Turns the loop for the given time without reading, so the writer gets its chances to run while
// the consumer stays idle.
void Spin(int ms) {
  fnd::RunLoop_t::Current().RunUntil(fnd::RunLoopClock_t::now() + std::chrono::milliseconds(ms));
}

}  // namespace multi_stream_writer_test

namespace msw = multi_stream_writer_test;
using network::MultiStreamWriter;

TEST(MultiStreamWriter, JoinsDataAndFilePartsAndCountsTheirLength) {
  tlx::test::TempFolder_t folder;
  const std::string path = (folder.Path() / "m\xC3\xB6vie.mp4").string();
  const std::string file = msw::Pattern(100000, 5);
  std::ofstream(path, std::ios::binary) << file;

  auto writer = MultiStreamWriter::Create();
  ASSERT_TRUE(writer);
  writer->addData("abc");
  writer->addData("");
  EXPECT_EQ(writer->length(), 3) << "an empty block is not added";
  EXPECT_FALSE(writer->addFileURL("file://" + path + ".missing"));
  EXPECT_EQ(writer->length(), 3);
  // The path goes into the address unescaped, with the two UTF-8 bytes of its non-ASCII letter as
  // they are.
  EXPECT_TRUE(writer->addFileURL("file://" + path));
  writer->addData("yz");
  // 3 bytes of data, 100000 from the file and 2 more of data.
  EXPECT_EQ(writer->length(), 100005);
  EXPECT_EQ(writer->allOutput(), "abc" + file + "yz");
  EXPECT_FALSE(writer->isOpen());
  // Through the bound pair as well, and again from the first byte after a close.
  EXPECT_EQ(msw::Drain(*writer->openForInputStream()), "abc" + file + "yz");
  // Without this close the next call would return the read end that has just been drained, not a
  // new one.
  writer->close();
  EXPECT_EQ(msw::Drain(*writer->openForInputStream()), "abc" + file + "yz");

  // A missing-file check that adds nothing leaves the output as it was.
  auto other = MultiStreamWriter::Create();
  EXPECT_FALSE(other->addFile(path + ".missing"));
  EXPECT_EQ(other->allOutput(), "");
  EXPECT_EQ(other->length(), 0);
}

TEST(MultiStreamWriter, AStreamWithoutLengthMakesTheLengthUnknown) {
  auto writer = MultiStreamWriter::Create(16);
  writer->addData("head-");
  writer->addStream(fnd::InputStream_t::WithData(msw::Pattern(1000, 9)));
  // One part of unknown length turns the whole sum into -1; the 5 bytes already known are not
  // reported.
  EXPECT_EQ(writer->length(), -1);
  writer->addData("-tail");
  EXPECT_EQ(writer->allOutput(), "head-" + msw::Pattern(1000, 9) + "-tail");
  // The stream part was closed with the first run; a second run gives the rest only.
  EXPECT_EQ(writer->allOutput(), "head--tail");
}

TEST(MultiStreamWriter, TheSameReadEndUntilCloseThenANewOneFromTheFirstByte) {
  auto writer = MultiStreamWriter::Create(64);
  writer->addData(msw::Pattern(1000, 1));
  const auto first = writer->openForInputStream();
  EXPECT_EQ(writer->openForInputStream(), first);
  EXPECT_TRUE(writer->isOpen());
  first->Open();
  uint8_t partial[50];
  // Bytes appear only after the loop has turned, so the read below must wait until some are there.
  fnd::RunLoop_t::Current().RunUntil(std::function<bool()>([&] { return first->HasBytesAvailable(); }),
                                     fnd::RunLoopClock_t::now() + std::chrono::seconds(5));
  // Takes 50 of the up to 64 bytes buffered. What is left must go with the close, or the second
  // read end would not begin at the first byte.
  EXPECT_EQ(first->Read(partial, sizeof partial), 50);
  writer->close();
  EXPECT_FALSE(writer->isOpen());
  const auto second = writer->openForInputStream();
  EXPECT_NE(second, first);
  EXPECT_EQ(msw::Drain(*second), msw::Pattern(1000, 1));
}

TEST(MultiStreamWriter, WaitsForTheConsumerToOpenTheReadEnd) {
  auto writer = MultiStreamWriter::Create(64);
  writer->addData(msw::Pattern(200, 3));
  const auto input = writer->openForInputStream();
  // Long enough for several retries at 0.1 s to find the read end still closed; the writer has to
  // keep waiting and not give up.
  msw::Spin(350);
  input->Open();
  uint8_t block[256];
  EXPECT_EQ(input->Read(block, sizeof block), fnd::kStreamWouldBlock)
      << "nothing is written while the read end is closed";
  // The retry comes within its 0.1 s (with room for a busy machine).
  const auto start = fnd::RunLoopClock_t::now();
  fnd::RunLoop_t::Current().RunUntil(std::function<bool()>([&] { return input->HasBytesAvailable(); }),
                                     start + std::chrono::seconds(2));
  EXPECT_TRUE(input->HasBytesAvailable());
  // The wait above may last 2 s, but the bytes must come within 600 ms, which leaves room above
  // the 0.1 s retry.
  EXPECT_LT(fnd::RunLoopClock_t::now() - start, std::chrono::milliseconds(600));
  EXPECT_EQ(msw::Drain(*input), msw::Pattern(200, 3));
}

TEST(MultiStreamWriter, AWriterWithoutPartsClosesAtOnce) {
  auto writer = MultiStreamWriter::Create();
  EXPECT_EQ(writer->allOutput(), "");
  const auto input = writer->openForInputStream();
  EXPECT_EQ(msw::Drain(*input), "");
  // No close was called here: the writer closed itself while Drain turned the loop.
  EXPECT_FALSE(writer->isOpen());
}

TEST(MultiStreamWriter, HoldsNoMoreThanItsBufferWhileTheConsumerWaits) {
  tlx::test::TempFolder_t folder;
  const std::string path = (folder.Path() / "big.bin").string();
  // 1048576 bytes, 256 times the writer's buffer of 4096, so the file cannot fit into the pair at
  // once.
  std::ofstream(path, std::ios::binary) << msw::Pattern(1 << 20, 7);
  auto writer = MultiStreamWriter::Create(4096);
  ASSERT_TRUE(writer->addFile(path));
  const auto input = writer->openForInputStream();
  input->Open();
  msw::Spin(300);
  // The pair is full and the writer waits for room: one buffer read ahead, no more.
  uint8_t block[1 << 16];
  // The block could take 65536 bytes, so the 4096 returned is what was held and not a limit set by
  // the reader.
  EXPECT_EQ(input->Read(block, sizeof block), 4096);
  EXPECT_TRUE(writer->isOpen());
  // The first 4096 bytes were taken by the read above, so the rest is expected from there on.
  EXPECT_EQ(msw::Drain(*input), msw::Pattern(1 << 20, 7).substr(4096));
}

TEST(MultiStreamWriter, AReadErrorEndsTheOutputWithTheError) {
  tlx::test::TempFolder_t folder;
  const std::string path = (folder.Path() / "gone.bin").string();
  std::ofstream(path, std::ios::binary) << "x";
  auto writer = MultiStreamWriter::Create();
  writer->addData("before");
  ASSERT_TRUE(writer->addFile(path));
  // The file has to exist while it is added, since addFile refuses a missing one. Removing it
  // afterwards moves the failure to the time of reading.
  std::filesystem::remove(path);
  writer->addData("after");
  // The failing read loses what it read before the failure in the same call.
  EXPECT_EQ(writer->allOutput(), "");
  // Must stop the test when no error is set, because the next line dereferences it.
  ASSERT_TRUE(writer->error());
  EXPECT_EQ(writer->error()->code, ENOENT);
}
