// The FIT stream decoder on files made by the independent fixture writer.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "FIT_Accumulator.h"
#include "FIT_BaseTypes.h"
#include "FIT_CRC.h"
#include "FIT_Decode.h"
#include "FIT_RuntimeException.h"
#include "FIT_TestFixtures.h"

namespace fit_decode_tests {

using fit_test::Fixture;
using fit_test::FieldNums;
using fit_test::Recorder;
// Handed to the getters in these tests so that a value is read through the field itself and not
// through one of its alternative readings, which could have another scale or type.
constexpr uint16_t kMain = fit::SUBFIELD_INDEX_MAIN_FIELD;

// Every message as "num:field=value,value;field=..." with the values in their units.
std::string Summary(const std::vector<fit::Mesg>& mesgs) {
  std::ostringstream out;
  // A message without fields still gives its line, such as "20:" and a newline, so the expected
  // texts also pin how many messages arrived and in what order.
  for (const fit::Mesg& mesg : mesgs) {
    out << mesg.GetNum() << ":";
    for (const fit::Field& field : mesg.GetFields()) {
      out << int(field.GetNum()) << "=";
      for (uint8_t i = 0; i < field.GetNumValues(); ++i) {
        const std::wstring text = field.GetSTRINGValue(i, kMain);
        // Copies character by character, cutting each wide character to one byte. That is enough
        // for digits, signs and ASCII text; anything else would come out garbled.
        out << (i ? "," : "") << std::string(text.begin(), text.end());
      }
      out << ";";
    }
    out << "\n";
  }
  return out.str();
}

// Decodes a whole fixture; the error text, empty when Read returned true.
std::string DecodeAll(const std::string& bytes, Recorder& recorder) {
  std::istringstream in(bytes);
  fit::Decode decode;
  try {
    // The recorder serves as both message and definition listener. Read returns false when it was
    // paused, and the word "paused" makes an unexpected pause fail the tests that expect an empty
    // text.
    return decode.Read(in, &recorder, &recorder) ? std::string() : std::string("paused");
  } catch (const fit::RuntimeException& e) {
    return e.what();
  }
}

TEST(FitCrc, CheckValueAndAgreementWithTheFixtureWriter) {
  const std::string digits = "123456789";
  // 0xBB3D is the published check value of CRC-16/ARC for these nine digits. The length parameter
  // is one byte, so a single call covers at most 255 bytes.
  EXPECT_EQ(0xBB3D, fit::CRC::Calc16(digits.data(), static_cast<uint8_t>(digits.size())));
  EXPECT_EQ(0, fit::CRC::Calc16(digits.data(), 0));
  // The last text has a byte that is not valid UTF-8, to show that bytes are taken as they are. A
  // NUL could not be tested this way, because it would end the command-line argument.
  for (const std::string text : {"123456789", "FIT decode", "\xff\x01"}) {
    int status = -1;
    // The script works out the CRC in its own process, so the two implementations check each
    // other. The status starts at -1 so that a status left unset cannot pass for success, and it
    // is tested before the output is parsed as hexadecimal.
    const std::string printed =
        tlx::test::SpawnOutput({"/usr/bin/python3", fit_test::FixtureScript(), "--crc", text}, &status);
    ASSERT_EQ(0, status);
    EXPECT_EQ(std::stoi(printed, nullptr, 16), fit::CRC::Calc16(text.data(), static_cast<uint8_t>(text.size())))
        << text;
  }
  // A file's running CRC over its own trailing CRC bytes is 0.
  const std::string& file = Fixture("small_h14");
  // This works because the CRC is stored low byte first. With a running CRC of 0xBB3D, the byte
  // 0x3D clears the low half and leaves 0x00BB, then the byte 0xBB leaves 0.
  uint16_t crc = 0;
  for (char c : file) crc = fit::CRC::Get16(crc, static_cast<uint8_t>(c));
  EXPECT_EQ(0, crc);
}

// One byte step agrees with the polynomial division done a bit at a time, from any running CRC.
TEST(FitCrc, ByteStepEqualsBitwiseDivision) {
  const auto bitwise = [](uint16_t crc, uint8_t byte) {
    crc = static_cast<uint16_t>(crc ^ byte);
    // One division step per bit, lowest bit first: when a 1 falls out, 0xA001 (the polynomial
    // 0x8005 with its bits reversed) is mixed in. From a CRC of 0, the byte 0x01 ends at 0xC0C1.
    for (int bit = 0; bit < 8; ++bit) crc = static_cast<uint16_t>((crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1);
    return crc;
  };
  int mismatches = 0;
  // Steps of 13 give 5042 running CRCs, each tried with all 256 bytes. The last one is 65533,
  // which is why 0xFFFF gets a check of its own below. Both counters are wider than the values
  // they count, since a uint8_t byte would wrap and loop forever.
  for (uint32_t crc = 0; crc <= 0xFFFF; crc += 13) {
    for (uint32_t byte = 0; byte <= 0xFF; ++byte) {
      mismatches += fit::CRC::Get16(static_cast<uint16_t>(crc), static_cast<uint8_t>(byte)) !=
                    bitwise(static_cast<uint16_t>(crc), static_cast<uint8_t>(byte));
    }
  }
  // Mismatches are counted and tested once, so a broken table gives one failure and not a million.
  EXPECT_EQ(0, mismatches);
  EXPECT_EQ(bitwise(0xFFFF, 0xA5), fit::CRC::Get16(0xFFFF, 0xA5));
}

TEST(FitDecode, SmallFileWithEveryHeaderSize) {
  Recorder h12, h14, h16;
  EXPECT_EQ("", DecodeAll(Fixture("small_h12"), h12));
  EXPECT_EQ("", DecodeAll(Fixture("small_h14"), h14));
  EXPECT_EQ("", DecodeAll(Fixture("small_h16"), h16));
  // The other two header sizes are compared with the 14-byte one, and that one with the literal
  // text below, so all three are pinned to the same messages.
  EXPECT_EQ(Summary(h14.mesgs), Summary(h12.mesgs));
  EXPECT_EQ(Summary(h14.mesgs), Summary(h16.mesgs));
  EXPECT_EQ(
      "0:0=4;1=1;2=1234;3=987654;4=1000000000;\n"
      "20:253=1000;3=100;7=200;\n"
      "20:253=1001;3=101;7=201;\n"
      "20:253=1002;3=102;7=202;\n",
      Summary(h14.mesgs));
  // Two definitions serve four messages: the second one is used by all three records, which refer
  // to it by local number 1.
  ASSERT_EQ(2u, h14.definitions.size());
  EXPECT_EQ(0, h14.definitions[0].GetNum());
  EXPECT_EQ(5, h14.definitions[0].GetNumFields());
  EXPECT_EQ(20, h14.definitions[1].GetNum());
  EXPECT_EQ(1, h14.definitions[1].GetLocalNum());
  EXPECT_EQ(1, h14.mesgs[1].GetLocalNum());
}

TEST(FitDecode, EveryErrorFromAFixture) {
  const std::string stateError =
      "FIT decode error: Decoder not in correct state after last data byte in file. Check message definitions.";
  struct Case {
    const char* fixture;
    std::string error;
    size_t mesgsBefore;
  };
  // The version is printed as the two halves of the protocol byte in decimal, so 0xAB reads 10.11.
  // Header errors come before any message, but a wrong or cut-off CRC shows up only after all 4
  // messages were delivered. A listener therefore can't take received messages as proof of an
  // intact file.
  const Case cases[] = {
      {"protocol_10", "", 4},
      {"protocol_1f", "", 4},
      {"protocol_20", "FIT decode error: Protocol version 2.0 not supported.  Must be 15 or earlier.", 0},
      {"protocol_ab", "FIT decode error: Protocol version 10.11 not supported.  Must be 15 or earlier.", 0},
      {"bad_signature", "FIT decode error: File header signature mismatch.  File is not FIT.", 0},
      {"missing_definition", "FIT decode error: Missing FIT message definition for local message number 5.", 1},
      {"architecture_2", "FIT decode error: Architecture 2 not supported.", 0},
      {"data_size_mid_message", stateError, 2},
      {"header_size_0", stateError, 0},
      {"crc_flipped", "FIT decode error: File CRC failed.", 4},
      {"truncated_by_one", "FIT decode error: Unexpected end of input stream.", 4},
      {"empty_data", "", 0},
      {"trailing_bytes", "", 4},
  };
  for (const Case& c : cases) {
    Recorder recorder;
    EXPECT_EQ(c.error, DecodeAll(Fixture(c.fixture), recorder)) << c.fixture;
    // Messages before the error were delivered as they completed.
    EXPECT_EQ(c.mesgsBefore, recorder.mesgs.size()) << c.fixture;
    // The integrity check agrees, without calling anything.
    std::istringstream in(Fixture(c.fixture));
    // A new decoder for each case keeps state from the Read above out of the check. A broken file
    // has to give false here; an exception would fail the test, as nothing catches it.
    EXPECT_EQ(c.error.empty(), fit::Decode().CheckIntegrity(in)) << c.fixture;
  }
}

TEST(FitDecode, StopsAtTheFileCrcAndNeverReadsFurther) {
  const std::string& file = Fixture("trailing_bytes");
  std::istringstream in(file);
  Recorder recorder;
  fit::Decode decode;
  ASSERT_TRUE(decode.Read(in, &recorder));
  // The position is just past the CRC of the embedded file, so a caller can go on with whatever
  // follows it. tellg gives -1 on a failed stream, so this also shows that no read ran past the
  // end.
  EXPECT_EQ(static_cast<std::streamoff>(Fixture("small_h14").size()), static_cast<std::streamoff>(in.tellg()));
  EXPECT_TRUE(recorder.definitions.empty());  // no definition listener given
}

TEST(FitDecode, IsFitLooksAtTheHeaderOnly) {
  const std::string& file = Fixture("small_h14");
  std::istringstream good(file);
  EXPECT_TRUE(fit::Decode().IsFIT(good));
  // IsFIT consumes the 14 header bytes and does not go back to the start of the stream.
  EXPECT_EQ(14, static_cast<std::streamoff>(good.tellg()));
  // Ten bytes are fewer than the smallest header tested here; a header that is cut off gives false
  // and not an exception.
  std::istringstream shortHeader(file.substr(0, 10));
  EXPECT_FALSE(fit::Decode().IsFIT(shortHeader));
  std::istringstream badSignature(Fixture("bad_signature"));
  EXPECT_FALSE(fit::Decode().IsFIT(badSignature));
  std::istringstream badProtocol(Fixture("protocol_20"));
  EXPECT_FALSE(fit::Decode().IsFIT(badProtocol));
  // A failed stream is tested before the first byte.
  std::istringstream failed(file);
  failed.setstate(std::ios::badbit);
  Recorder recorder;
  EXPECT_THROW(fit::Decode().Read(failed, &recorder), fit::RuntimeException);
}

TEST(FitDecode, CompressedTimestamps) {
  Recorder recorder;
  ASSERT_EQ("", DecodeAll(Fixture("compressed_timestamps"), recorder));
  // A compressed header carries only the low five bits of the time; the rest comes from the last
  // timestamp. 1012 is 31 * 32 + 20. The next offset, 3, is smaller than 20, so one period of 32
  // seconds is added: 32 * 32 + 3 = 1027.
  EXPECT_EQ(
      "20:253=1000;3=90;\n"
      "20:253=1002;3=91;\n"
      "20:253=1012;3=92;\n"
      "20:253=1027;3=93;\n",
      Summary(recorder.mesgs));
  // The timestamp comes first, before the record's own fields.
  EXPECT_EQ((std::vector<int>{253, 3}), FieldNums(recorder.mesgs[1]));
}

TEST(FitDecode, CompressedTimestampsBeforeAnyTimestampAreUnset) {
  Recorder recorder;
  ASSERT_EQ("", DecodeAll(Fixture("compressed_before_timestamp"), recorder));
  // With no reference time yet, the first two records have no field 253 at all, rather than a
  // wrong time. The full timestamp 2000 sets the reference, and the next offset resolves to 2002.
  EXPECT_EQ(
      "20:3=70;\n"
      "20:3=71;\n"
      "20:253=2000;3=72;\n"
      "20:253=2002;3=73;\n",
      Summary(recorder.mesgs));
}

TEST(FitDecode, BigEndianDefinitions) {
  Recorder recorder;
  ASSERT_EQ("", DecodeAll(Fixture("big_endian"), recorder));
  ASSERT_EQ(2u, recorder.mesgs.size());
  EXPECT_EQ(20, recorder.definitions[0].GetNum());  // number bytes 0x00 0x14
  const fit::Mesg& big = recorder.mesgs[0];
  EXPECT_EQ(20, big.GetNum());
  EXPECT_EQ(1000000000u, big.GetFieldUINT32Value(253, 0, kMain));
  // The two bytes differ, so a missing swap would show up as 0x0201.
  EXPECT_EQ(0x0102, big.GetFieldUINT16Value(7, 0, kMain));
  EXPECT_EQ(-2, big.GetFieldSINT32Value(0, 0, kMain));
  // Without the endian flag the bytes stay as they are.
  EXPECT_EQ(0x1234, big.GetFieldUINT16Value(6, 0, kMain));
  const fit::Mesg& little = recorder.mesgs[1];
  // The second message holds the same values in little-endian order, so swapping always or not at
  // all would break one of the two.
  EXPECT_EQ(little.GetFieldUINT32Value(253, 0, kMain), big.GetFieldUINT32Value(253, 0, kMain));
  EXPECT_EQ(little.GetFieldUINT16Value(7, 0, kMain), big.GetFieldUINT16Value(7, 0, kMain));
  EXPECT_EQ(little.GetFieldSINT32Value(0, 0, kMain), big.GetFieldSINT32Value(0, 0, kMain));
}

TEST(FitDecode, DroppedFieldsAndEmptyMessages) {
  {
    SCOPED_TRACE("base type 14 is skipped, the next field decodes");
    Recorder recorder;
    ASSERT_EQ("", DecodeAll(Fixture("base_type_14"), recorder));
    // Field 4 coming out right shows that the bytes of the unknown type were consumed by their
    // declared size; otherwise the fields after it would shift.
    EXPECT_EQ("20:253=1000;4=85;\n", Summary(recorder.mesgs));
  }
  {
    SCOPED_TRACE("invalid values are dropped");
    Recorder recorder;
    ASSERT_EQ("", DecodeAll(Fixture("invalid_values"), recorder));
    EXPECT_EQ("20:253=1000;4=77;\n", Summary(recorder.mesgs));
  }
  {
    SCOPED_TRACE("fields of size 0 are empty; a definition of only such fields gives empty messages");
    Recorder recorder;
    ASSERT_EQ("", DecodeAll(Fixture("size_zero_field"), recorder));
    EXPECT_EQ("20:253=1000;4=85;\n20:\n20:\n20:253=1001;4=86;\n", Summary(recorder.mesgs));
  }
  {
    SCOPED_TRACE("messages the profile lacks keep only a compressed timestamp; no fields, no values");
    Recorder recorder;
    ASSERT_EQ("", DecodeAll(Fixture("unknown_mesgs"), recorder));
    // Messages the profile lacks arrive with number 65535, while their definitions keep the number
    // from the file, 25 and 0xFF00 below. Whoever needs the real number has to take it from the
    // definition.
    EXPECT_EQ("20:253=3000;\n65535:\n65535:253=3002;\n19:\n", Summary(recorder.mesgs));
    ASSERT_EQ(4u, recorder.definitions.size());
    EXPECT_EQ(25, recorder.definitions[1].GetNum());
    EXPECT_EQ(0xFF00, recorder.definitions[2].GetNum());
    EXPECT_EQ(0, recorder.definitions[3].GetNumFields());
  }
}

TEST(FitDecode, SpeedAndDistanceComponentsAccumulateAcrossTheRollover) {
  Recorder recorder;
  ASSERT_EQ("", DecodeAll(Fixture("speed_distance"), recorder));
  ASSERT_EQ(4u, recorder.mesgs.size());
  const double speeds[] = {2.5, 5.0, 10.0, 40.0};
  // Raw 12-bit distances 4000, 4095, 5, 100 in 1/16 m: the totals keep growing.
  const double distances[] = {4000 / 16.0, 4095 / 16.0, 4101 / 16.0, 4196 / 16.0};
  for (size_t i = 0; i < 4; ++i) {
    const fit::Mesg& mesg = recorder.mesgs[i];
    // Components are added before the field that carries them.
    EXPECT_EQ((std::vector<int>{253, 6, 5, 8}), FieldNums(mesg));
    EXPECT_NEAR(speeds[i], mesg.GetFieldFLOAT64Value(6, 0, kMain), 0.0011);
    // The target keeps centimetres; the value is truncated into them.
    EXPECT_NEAR(distances[i], mesg.GetFieldFLOAT64Value(5, 0, kMain), 0.011);
    // The packed field stays in the message next to the fields made from it, with its three bytes
    // unchanged.
    EXPECT_EQ(3, mesg.GetFieldNumValues(8, kMain));
  }
  // Without the carry this difference would be about -255.6 m instead of 0.375 m.
  EXPECT_NEAR(6 / 16.0,
              recorder.mesgs[2].GetFieldFLOAT64Value(5, 0, kMain) - recorder.mesgs[1].GetFieldFLOAT64Value(5, 0, kMain),
              0.011);
}

TEST(FitDecode, AccumulatedValuesLastAsLongAsTheDecoder) {
  // Declared outside the loop on purpose: the totals belong to the decoder, so a new one for each
  // run would give the first four values twice.
  fit::Decode decode;
  std::vector<uint32_t> totals;
  for (int run = 0; run < 2; ++run) {
    std::istringstream in(Fixture("cycles"));
    Recorder recorder;
    ASSERT_TRUE(decode.Read(in, &recorder));
    for (const fit::Mesg& mesg : recorder.mesgs) totals.push_back(mesg.GetFieldUINT32Value(19, 0, kMain));
  }
  // Cycles 250, 254, 3, 10 (8 bits, rolling over); the second read carries on from 10.
  EXPECT_EQ((std::vector<uint32_t>{250, 254, 259, 266, 506, 510, 515, 522}), totals);

  fit::Accumulator accumulator;
  // The first value of a key becomes its total unchanged. Message, field and component together
  // form the key, so the call with component 0 below does not disturb this total, and the later 5
  // adds (5 - 4000) mod 4096 = 101.
  EXPECT_EQ(4000u, accumulator.Accumulate(20, 8, 1, 4000, 12));
  EXPECT_EQ(7u, accumulator.Accumulate(20, 8, 0, 7, 12));  // another component, another total
  EXPECT_EQ(4101u, accumulator.Accumulate(20, 8, 1, 5, 12));
  // 32 bits need care because shifting a 32-bit one by 32 to build a mask is undefined in C++.
  EXPECT_EQ(0xFFFFFFFFu, accumulator.Accumulate(1, 1, 0, 0xFFFFFFFF, 32));  // full width: no wrap mask
}

// The integrity check leaves the reference timestamp and the accumulated values as a full
// read of the same file would: a later read on the same decoder sees the same messages.
TEST(FitDecode, IntegrityCheckCarriesStateOverLikeARead) {
  const struct {
    const char* first;
    const char* second;
  } pairs[] = {
      {"cycles", "cycles"},                                    // accumulated 8-bit cycles
      {"speed_distance", "speed_distance"},                    // accumulated 12-bit distance
      {"compressed_timestamps", "compressed_before_timestamp"},  // the reference timestamp
      {"activity", "compressed_before_timestamp"},
  };
  for (const auto& pair : pairs) {
    SCOPED_TRACE(std::string(pair.first) + " then " + pair.second);
    fit::Decode checked;
    fit::Decode read;
    std::istringstream first1(Fixture(pair.first));
    std::istringstream first2(Fixture(pair.first));
    ASSERT_TRUE(checked.CheckIntegrity(first1));
    // Reading without a listener is allowed; the messages are decoded and the state moves on just
    // the same.
    ASSERT_TRUE(read.Read(first2, nullptr));
    Recorder afterCheck;
    Recorder afterRead;
    std::istringstream second1(Fixture(pair.second));
    std::istringstream second2(Fixture(pair.second));
    ASSERT_TRUE(checked.Read(second1, &afterCheck));
    ASSERT_TRUE(read.Read(second2, &afterRead));
    EXPECT_EQ(Summary(afterRead.mesgs), Summary(afterCheck.mesgs));
  }
  // The carried values themselves: cycles go on from 10, timestamps from 1027.
  fit::Decode decode;
  // The comparison above would also pass if both ways lost the state alike, so known values are
  // tested too.
  std::istringstream cycles(Fixture("cycles"));
  ASSERT_TRUE(decode.CheckIntegrity(cycles));
  std::istringstream again(Fixture("cycles"));
  Recorder recorder;
  ASSERT_TRUE(decode.Read(again, &recorder));
  ASSERT_FALSE(recorder.mesgs.empty());
  EXPECT_EQ(506u, recorder.mesgs[0].GetFieldUINT32Value(19, 0, kMain));
  fit::Decode timed;
  std::istringstream timestamps(Fixture("compressed_timestamps"));
  ASSERT_TRUE(timed.CheckIntegrity(timestamps));
  std::istringstream before(Fixture("compressed_before_timestamp"));
  Recorder timedRecorder;
  ASSERT_TRUE(timed.Read(before, &timedRecorder));
  ASSERT_FALSE(timedRecorder.mesgs.empty());
  // On a fresh decoder this first record has no timestamp, as the test of that fixture shows; here
  // it can only come from the time carried over.
  EXPECT_TRUE(timedRecorder.mesgs[0].HasField(253));
}

TEST(FitDecode, SignedComponentsAppendToTheirTargetUntilTheBitsRunOut) {
  Recorder recorder;
  ASSERT_EQ("", DecodeAll(Fixture("signed_components"), recorder));
  ASSERT_EQ(1u, recorder.mesgs.size());
  const fit::Mesg& mesg = recorder.mesgs[0];
  EXPECT_EQ((std::vector<int>{2, 3, 5}), FieldNums(mesg));
  // Field 5 is read from its lowest bit up. Its first six bytes are three 16-bit values, 1, 2 and
  // 3, for field 2. The last two, 135 and 31 (0x87 and 0x1F), give the signed 4-bit slices 7, 8,
  // 15 and 1, which read as 7, -8, -1 and 1.
  EXPECT_EQ("46:2=1,2,3;3=7,-8,-1,1;5=1,0,2,0,3,0,135,31;\n", Summary(recorder.mesgs));
}

TEST(FitDecode, PauseAndResume) {
  struct Pauser : fit::MesgListener {
    fit::Decode* decode = nullptr;
    int records = 0;
    void OnMesg(fit::Mesg& mesg) override {
      // Pauses from inside the callback. The counter moves only for records, and the record that
      // asks for the pause is the last one delivered before Read or Resume returns false.
      if (mesg.GetNum() == 20 && ++records % 25 == 0) decode->Pause();
    }
  } pauser;
  fit::Decode decode;
  pauser.decode = &decode;
  std::istringstream in(Fixture("activity"));
  EXPECT_FALSE(decode.Read(in, &pauser));
  EXPECT_EQ(25, pauser.records);
  // Resume takes no stream or listener and goes on with those given to Read, so both are kept
  // alive until the last call. With 60 records there are pauses after 25 and 50, and the third
  // stretch runs to the end and returns true.
  EXPECT_FALSE(decode.Resume());
  EXPECT_EQ(50, pauser.records);
  EXPECT_TRUE(decode.Resume());
  EXPECT_EQ(60, pauser.records);
}

TEST(FitDecode, ActivityDecodesWhole) {
  Recorder recorder;
  ASSERT_EQ("", DecodeAll(Fixture("activity"), recorder));
  int records = 0, laps = 0, events = 0, sessions = 0, activities = 0;
  for (const fit::Mesg& mesg : recorder.mesgs) {
    // Each comparison adds 0 or 1. Messages of other kinds are not counted, so the sums do not
    // cover the whole list.
    records += mesg.GetNum() == 20;
    laps += mesg.GetNum() == 19;
    events += mesg.GetNum() == 21;
    sessions += mesg.GetNum() == 18;
    activities += mesg.GetNum() == 34;
  }
  EXPECT_EQ(60, records);
  EXPECT_EQ(3, laps);
  EXPECT_EQ(2, events);
  EXPECT_EQ(1, sessions);
  EXPECT_EQ(1, activities);
  // The first record: raw altitude 2500 is 0 m, temperature -5 degrees.
  const fit::Mesg& first = recorder.mesgs[2];
  // Stops the test if the order of messages in the fixture changes, before the values of some
  // other message are read as a record's.
  ASSERT_EQ(20, first.GetNum());
  // Altitude has scale 5 and offset 500, so 2500 / 5 - 500 = 0.
  EXPECT_DOUBLE_EQ(0.0, first.GetFieldFLOAT64Value(2, 0, kMain));
  // Read as unsigned, the same byte would be 251.
  EXPECT_EQ(-5, first.GetFieldSINT8Value(13, 0, kMain));
  EXPECT_EQ(567890123, first.GetFieldSINT32Value(0, 0, kMain));
}

}  // namespace fit_decode_tests
