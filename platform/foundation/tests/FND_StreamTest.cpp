/*
 * Tests the streams over memory and files and the bound pair, where bytes written at one end are
 * read at the other through a buffer of fixed size. The event tests set a Recorder_t as delegate,
 * schedule the stream on the current run loop and then open it. Events reach the recorder only
 * while Spin runs that loop, so a check of what was delivered comes after a Spin. The other tests
 * need no loop: results, status and errors come straight from the calls.
 */
#include "FND_Stream.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "FND_FileUrl.h"
#include "FND_RunLoop.h"
#include "TLX_TestFolder.h"

namespace fnd_stream_test {

// Keeps events in order of arrival but not which stream sent them, so the bound pair test needs
// one recorder for each end.
struct Recorder_t : fnd::StreamDelegate_t {
  void StreamHandleEvent(fnd::Stream_t&, fnd::StreamEvent_t event) override { events.push_back(event); }
  std::vector<fnd::StreamEvent_t> events;
};

// Runs the loop to a deadline instead of waiting for some event, so a test can also show that no
// event came.
void Spin(int ms = 50) {
  fnd::RunLoop_t::Current().RunUntil(fnd::RunLoopClock_t::now() + std::chrono::milliseconds(ms));
}

// The 7-byte block is smaller than the test data, so "hello world" (11 bytes) needs at least two
// reads. The end (0) and an error (-1) both stop the loop; a caller that must tell them apart
// checks Status afterwards.
std::string ReadAll(fnd::InputStream_t& in) {
  std::string out;
  uint8_t block[7];
  for (;;) {
    const int64_t got = in.Read(block, sizeof block);
    if (got <= 0) break;
    out.append(reinterpret_cast<char*>(block), static_cast<size_t>(got));
  }
  return out;
}

}  // namespace fnd_stream_test

namespace t = fnd_stream_test;

TEST(Stream, DataAndFileStreamsGiveTheirBytesThenTheEnd) {
  tlx::test::TempFolder_t folder;
  const std::string path = (folder.Path() / "d\xC3\xBC.bin").string();
  // The explicit length 12 (10 characters, the NUL and "x") keeps the bytes from the NUL on. The
  // unnamed ofstream is closed at the end of the statement, so the file is complete before it is
  // read.
  std::ofstream(path, std::ios::binary) << std::string("file bytes\0x", 12);

  auto data = fnd::InputStream_t::WithData("hello world");
  EXPECT_EQ(data->Read(nullptr, 0), -1) << "not open yet";
  data->Open();
  EXPECT_EQ(t::ReadAll(*data), "hello world");
  // At the end of the data the answer is 0, even for a null buffer with a length of 4; before Open
  // it was -1.
  EXPECT_EQ(data->Read(nullptr, 4), 0);

  auto file = fnd::InputStream_t::WithFileAtPath(path);
  file->Open();
  EXPECT_EQ(t::ReadAll(*file), std::string("file bytes\0x", 12));
  EXPECT_EQ(file->Status(), fnd::StreamStatus_t::AtEnd);

  // Open reports nothing itself: a failure shows in Status and in Error, whose code is the errno
  // value.
  auto missing = fnd::InputStream_t::WithFileAtPath(path + ".none");
  missing->Open();
  EXPECT_EQ(missing->Status(), fnd::StreamStatus_t::Error);
  ASSERT_TRUE(missing->Error());
  EXPECT_EQ(missing->Error()->code, ENOENT);
  uint8_t byte;
  EXPECT_EQ(missing->Read(&byte, 1), -1);

  // Percent escapes are decoded only in a file URL; a plain path passes unchanged, so its "%41"
  // does not become "A".
  EXPECT_EQ(fnd::PathOfFileUrl("file:///tmp/a%20b%C3%BC.mp4"), "/tmp/a b\xC3\xBC.mp4");
  EXPECT_EQ(fnd::PathOfFileUrl("/plain/path%41"), "/plain/path%41");
}

TEST(Stream, ScheduledStreamsReportTheirEventsOnTheLoop) {
  t::Recorder_t recorder;
  auto memory = std::make_shared<fnd::MemoryOutputStream_t>();
  memory->SetDelegate(&recorder);
  memory->ScheduleInRunLoop(fnd::RunLoop_t::Current(), fnd::kDefaultRunLoopMode);
  memory->Open();
  EXPECT_TRUE(recorder.events.empty()) << "events arrive from the loop, never inside the call";
  t::Spin();
  EXPECT_EQ(recorder.events, (std::vector<fnd::StreamEvent_t>{fnd::kStreamEventOpenCompleted,
                                                              fnd::kStreamEventHasSpaceAvailable}));
  const uint8_t bytes[] = {1, 2, 3};
  // Neither write waits for the loop, and the second appends: 1 2 3 and then 1 2 give the five
  // bytes compared below. The expected event count of 3 is the two from opening plus one.
  EXPECT_EQ(memory->Write(bytes, 3), 3);
  EXPECT_EQ(memory->Write(bytes, 2), 2);
  t::Spin();
  // Two writes before the loop ran: one event, not two.
  EXPECT_EQ(recorder.events.size(), 3u);
  EXPECT_EQ(memory->Data(), std::string("\1\2\3\1\2", 5));
  // Leaving the loop stops only the events; the stream stays open and still takes bytes.
  memory->RemoveFromRunLoop();
  EXPECT_EQ(memory->Write(bytes, 1), 1);
  t::Spin();
  EXPECT_EQ(recorder.events.size(), 3u) << "no event once off the loop";
}

TEST(Stream, ABoundPairPassesBytesThroughItsBufferWithoutBlocking) {
  fnd::BoundStreamPair_t pair = fnd::CreateBoundStreamPair(8);
  t::Recorder_t reader;
  t::Recorder_t writer;
  pair.input->SetDelegate(&reader);
  pair.output->SetDelegate(&writer);
  pair.input->ScheduleInRunLoop(fnd::RunLoop_t::Current(), fnd::kDefaultRunLoopMode);
  pair.output->ScheduleInRunLoop(fnd::RunLoop_t::Current(), fnd::kDefaultRunLoopMode);
  pair.output->Open();
  pair.input->Open();
  uint8_t buffer[32];
  // An empty buffer whose writer is still open answers kStreamWouldBlock; 0 is kept for the end,
  // as the last reads of this test show.
  EXPECT_EQ(pair.input->Read(buffer, sizeof buffer), fnd::kStreamWouldBlock);

  const std::string text = "0123456789abcdef";
  // Of the 16 bytes offered only "01234567" fits, so the write is partial and the caller has to
  // offer the rest again.
  EXPECT_EQ(pair.output->Write(reinterpret_cast<const uint8_t*>(text.data()), text.size()), 8) << "the buffer's room";
  EXPECT_FALSE(pair.output->HasSpaceAvailable());
  writer.events.clear();
  t::Spin();
  EXPECT_EQ(reader.events.back(), fnd::kStreamEventHasBytesAvailable);
  // The room announced at opening is gone: that event is not delivered.
  EXPECT_EQ(writer.events, std::vector<fnd::StreamEvent_t>{fnd::kStreamEventOpenCompleted});

  // Takes "01234", which leaves "567" in the buffer and room for five bytes.
  EXPECT_EQ(pair.input->Read(buffer, 5), 5);
  t::Spin();
  ASSERT_FALSE(writer.events.empty());
  EXPECT_EQ(writer.events.back(), fnd::kStreamEventHasSpaceAvailable) << "reading makes room";
  // The ring wraps: 3 held, 5 more written across the end.
  EXPECT_EQ(pair.output->Write(reinterpret_cast<const uint8_t*>(text.data()) + 8, 8), 5);
  EXPECT_EQ(pair.input->Read(buffer, sizeof buffer), 8);
  // The held "567" comes out before the newly written "89abc", so the order survives the wrap.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 8), "56789abc");

  // Delivers what is still pending before the list is cleared, so that the events recorded next
  // come from Close alone.
  t::Spin();
  reader.events.clear();
  pair.output->Close();
  t::Spin();
  EXPECT_EQ(reader.events, std::vector<fnd::StreamEvent_t>{fnd::kStreamEventEndEncountered});
  EXPECT_EQ(pair.input->Read(buffer, sizeof buffer), 0);
  EXPECT_EQ(pair.input->Status(), fnd::StreamStatus_t::AtEnd);
}

// The buffer of 4 is empty, so the write fails because its reader is gone and not for lack of
// room. Nothing is scheduled on a loop: the error is set by the write itself.
TEST(Stream, AWriteAfterTheReadEndClosedFails) {
  fnd::BoundStreamPair_t pair = fnd::CreateBoundStreamPair(4);
  pair.output->Open();
  pair.input->Open();
  pair.input->Close();
  const uint8_t byte = 1;
  EXPECT_EQ(pair.output->Write(&byte, 1), -1);
  EXPECT_EQ(pair.output->Status(), fnd::StreamStatus_t::Error);
  ASSERT_TRUE(pair.output->Error());
  EXPECT_EQ(pair.output->Error()->code, EPIPE);
}
