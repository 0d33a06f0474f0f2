// Frames, the frame stream's encoding (checked against Python's struct packing) and the
// packet waits of the link over a scripted link.
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <sstream>

#include "BIN_StringStream.h"
#include "GLO_Exception.h"
#include "IOL_Exception.h"
#include "IOL_Frame.h"
#include "IOL_Link.h"
#include "IOL_Packet.h"
#include "THR_Cancel.h"
#include "WIN_Encoding.h"

namespace {

// A link that hands out a fixed list of frames and counts the waits it was asked for.
class ScriptedLink_t : public iol::Link_t {
 public:
  explicit ScriptedLink_t(thr::CancelRequested_t& cancel) : iol::Link_t(cancel, iol::gcDefaultTimeout, [this] { return mNow; }) {}
  iol::Frame_t GetFrameWithTimeout(win::Duration_t timeout) override {
    waits.push_back(timeout);
    mNow += std::chrono::milliseconds(step);
    if (frames.empty()) throw glo::Timeout_t(__FILE__, __LINE__);
    iol::Frame_t frame = frames.front();
    frames.pop_front();
    return frame;
  }
  void SendFrameWithTimeout(const iol::Frame_t& frame, win::Duration_t) override { sent.push_back(frame); }
  uint32_t MaxPacketSize() const override { return 255; }

  std::deque<iol::Frame_t> frames;
  std::vector<iol::Frame_t> sent;
  std::vector<win::Duration_t> waits;
  int step = 0;

 private:
  std::chrono::steady_clock::time_point mNow{};
};

class BytePacket_t : public iol::Packet_t {
 public:
  explicit BytePacket_t(uint16_t id) : iol::Packet_t(id) {}
  void AcceptFrame(const iol::Frame_t& frame) override {
    CheckId(frame);
    iol::FrameStream_t stream(frame);
    stream >> value;
    if (!stream.good()) throw iol::BadFrame_t(__FILE__, __LINE__, frame);
  }
  unsigned char value = 0;
};

iol::Frame_t FrameOf(uint16_t id, std::vector<unsigned char> bytes) { return iol::Frame_t(id, bytes.data(), bytes.size()); }

std::string Dump(const iol::Frame_t& frame) {
  std::wostringstream out;
  frame.Write(out);
  const std::wstring text = out.str();
  return std::string(text.begin(), text.end());
}

// The bytes Python's struct module packs for a format and a value.
std::vector<unsigned char> StructPack(const std::string& format, const std::string& value) {
  const std::string command = "python3 -c \"import struct,sys; sys.stdout.buffer.write(struct.pack('" + format + "', " +
                              value + "))\"";
  FILE* pipe = popen(command.c_str(), "r");
  std::vector<unsigned char> bytes;
  if (!pipe) return bytes;
  int c;
  while ((c = fgetc(pipe)) != EOF) bytes.push_back(static_cast<unsigned char>(c));
  pclose(pipe);
  return bytes;
}

TEST(IolFrameTest, DumpsItsIdAndBytesInLinesOfSixteen) {
  EXPECT_EQ(Dump(iol::Frame_t(27)), "Frame: (ID,DATA)\nID: 27\n  \n");
  std::vector<unsigned char> bytes(17, 'A');
  bytes[1] = 0x01;
  EXPECT_EQ(Dump(FrameOf(255, bytes)),
            "Frame: (ID,DATA)\nID: 255\n"
            "0000: 41 01 41 41 41 41 41 41 41 41 41 41 41 41 41 41   A.AAAAAAAAAAAAAA\n"
            "0010: 41                                                A\n");
  const iol::Frame_t copy = FrameOf(3, {1, 2});
  const iol::Frame_t shared = copy;
  EXPECT_EQ(shared.Data(), copy.Data());
}

TEST(IolFrameTest, StreamEncodesEachFieldTypeAsPythonStructDoes) {
  struct Row_t {
    const char* format;
    const char* value;
    std::function<void(bin::ostream&)> write;
  };
  const std::vector<Row_t> rows = {
      {"<B", "200", [](bin::ostream& s) { s << static_cast<unsigned char>(200); }},
      {"<b", "-3", [](bin::ostream& s) { s << static_cast<signed char>(-3); }},
      {"<?", "True", [](bin::ostream& s) { s << true; }},
      {"<H", "0xBEEF", [](bin::ostream& s) { s << static_cast<unsigned short>(0xBEEF); }},
      {"<h", "-2", [](bin::ostream& s) { s << static_cast<short>(-2); }},
      {"<I", "0xDEADBEEF", [](bin::ostream& s) { s << 0xDEADBEEFu; }},
      {"<i", "-100000", [](bin::ostream& s) { s << -100000; }},
      {"<Q", "0x0102030405060708", [](bin::ostream& s) { s << 0x0102030405060708ull; }},
      {"<q", "-5", [](bin::ostream& s) { s << -5ll; }},
      {"<f", "1.0e25", [](bin::ostream& s) { s << 1.0e25f; }},
      {"<d", "-0.125", [](bin::ostream& s) { s << -0.125; }},
      {"<4s", "b'abc\\\\x00'", [](bin::ostream& s) { s << std::string("abc"); }},
      {"<5s", "'h\\u00e9l'.encode('utf-8')+b'\\\\x00'", [](bin::ostream& s) { s << std::wstring(L"h\u00e9l"); }},
  };
  for (const Row_t& row : rows) {
    iol::FrameStream_t stream;
    stream.encodingp(win::gcEncodingUtf8);
    row.write(stream);
    ASSERT_TRUE(stream.good()) << row.format;
    const iol::Frame_t frame(1, stream);
    EXPECT_EQ(frame.Bytes(), StructPack(row.format, row.value)) << row.format << " " << row.value;
  }
}

TEST(IolFrameTest, ReadsStopCleanlyAfterTheLastCompleteItem) {
  iol::FrameStream_t stream(FrameOf(1, {1, 0, 2, 0, 3}));
  std::vector<unsigned short> values;
  unsigned short value = 0;
  while (stream >> value, stream.good()) values.push_back(value);
  EXPECT_EQ(values, (std::vector<unsigned short>{1, 2}));
  // A text without its NUL fails.
  iol::FrameStream_t text(FrameOf(1, {'a', 'b'}));
  std::string s;
  text >> s;
  EXPECT_FALSE(text.good());
}

TEST(IolFrameDeathTest, AWideTextWithoutAnEncodingIsABrokenPrecondition) {
  iol::FrameStream_t stream(FrameOf(1, {'a', 0}));
  std::wstring text;
  EXPECT_DEATH(stream >> text, "");
}

TEST(IolLinkTest, GetPacketSkipsOtherIdsAndAcceptsTheWantedOne) {
  thr::CancelRequestedFunctor_t cancel;
  ScriptedLink_t link(cancel);
  link.frames = {FrameOf(248, {1}), FrameOf(255, {7})};
  BytePacket_t packet(255);
  link.GetPacket(packet, 3000);
  EXPECT_EQ(packet.value, 7);
  EXPECT_TRUE(link.frames.empty());
  // Every frame wait gets the whole time-out.
  EXPECT_EQ(link.waits, (std::vector<win::Duration_t>{3000, 3000}));
}

// A link without a send buffer of its own sends what the fill wrote as a fresh frame; a fill
// that throws sends nothing.
TEST(IolLinkTest, AFrameSentInPlaceIsWhatTheFillWrote) {
  thr::CancelRequestedFunctor_t cancel;
  ScriptedLink_t link(cancel);
  auto fill = [](unsigned char* data) {
    for (int i = 0; i < 3; ++i) data[i] = static_cast<unsigned char>(10 + i);
  };
  link.SendFrameInPlace(36, 3, fill, 3000);
  ASSERT_EQ(link.sent.size(), 1u);
  EXPECT_EQ(link.sent[0].Id(), 36);
  EXPECT_EQ(link.sent[0].Bytes(), (std::vector<unsigned char>{10, 11, 12}));
  auto fail = [](unsigned char*) { throw glo::Timeout_t(__FILE__, __LINE__); };
  EXPECT_THROW(link.SendFrameInPlace(36, 3, fail, 3000), glo::Timeout_t);
  EXPECT_EQ(link.sent.size(), 1u);
}

TEST(IolLinkTest, ATimeOutOfZeroStillReadsOneFrame) {
  thr::CancelRequestedFunctor_t cancel;
  ScriptedLink_t link(cancel);
  link.step = 5;
  link.frames = {FrameOf(248, {1}), FrameOf(255, {7})};
  BytePacket_t packet(255);
  EXPECT_THROW(link.GetPacket(packet, 0), glo::Timeout_t);
  EXPECT_EQ(link.waits, (std::vector<win::Duration_t>{0}));
  // No frame at all: the link's own time-out passes through.
  ScriptedLink_t empty(cancel);
  EXPECT_THROW(empty.GetPacket(packet, win::gcDurationInfinite), glo::Timeout_t);
}

TEST(IolLinkTest, TheListFormLetsTheEarlierOfTwoPacketsWithOneIdAcceptTheFrame) {
  thr::CancelRequestedFunctor_t cancel;
  ScriptedLink_t link(cancel);
  link.frames = {FrameOf(9, {}), FrameOf(12, {4})};
  BytePacket_t first(12), second(12), other(13);
  EXPECT_EQ(link.GetPacket({&other, &first, &second}, 1000), 1u);
  EXPECT_EQ(first.value, 4);
  EXPECT_EQ(second.value, 0);
  link.step = 600;
  link.frames = {FrameOf(9, {}), FrameOf(9, {}), FrameOf(12, {4})};
  EXPECT_THROW(link.GetPacket({&first}, 1000), glo::Timeout_t);
}

TEST(IolLinkTest, AShortFrameIsABadFrameWithItsDumpAsText) {
  thr::CancelRequestedFunctor_t cancel;
  ScriptedLink_t link(cancel);
  link.frames = {FrameOf(255, {})};
  BytePacket_t packet(255);
  try {
    link.GetPacket(packet, 100);
    FAIL();
  } catch (const iol::BadFrame_t& e) {
    EXPECT_EQ(e.Message(), L"Frame: (ID,DATA)\nID: 255\n  \n");
  }
  link.SendPacket(iol::Packet_t(254), 100);
  ASSERT_EQ(link.sent.size(), 1u);
  EXPECT_EQ(link.sent[0].Id(), 254);
  EXPECT_EQ(link.sent[0].Size(), 0u);
}

TEST(IolLinkDeathTest, AFrameOfAnotherIdOrAnEmptyListIsABrokenPrecondition) {
  BytePacket_t packet(255);
  EXPECT_DEATH(packet.AcceptFrame(FrameOf(254, {1})), "");
  thr::CancelRequestedFunctor_t cancel;
  ScriptedLink_t link(cancel);
  EXPECT_DEATH(link.GetPacket(std::vector<iol::Packet_t*>{}, 10), "");
}

}  // namespace
