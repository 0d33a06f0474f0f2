// The FIT stream decoder: reads one FIT file from a byte stream, one byte at a time, checks its
// header and its CRC, keeps the definitions of the 16 local message types, turns each data record
// into a fit::Mesg named and typed by the profile (with packed components expanded and rolling
// counters accumulated) and hands each finished message and definition to the listeners.
// Every decoding error is a fit::RuntimeException whose text begins "FIT decode error: ".
//
// Choices of this decoder where the file format leaves things open:
// - a field definition of size 0 gives an empty value (it has no bytes in the data message, and
//   an empty value is dropped like any field without a valid value);
// - compressed-timestamp records that come before any timestamp field carry no timestamp;
// - a header shorter than 8 bytes has a data size made of the bytes it has (missing ones 0).
#pragma once

#include <cstdint>
#include <iosfwd>

#include "FIT_Accumulator.h"
#include "FIT_Mesg.h"
#include "FIT_MesgDefinition.h"

namespace fit {

class MesgListener;
class MesgDefinitionListener;

class Decode {
 public:
  // Results of ReadByte.
  static constexpr uint8_t RESULT_CONTINUE = 0;     // more bytes needed
  static constexpr uint8_t RESULT_MESG = 1;         // a data message is complete
  static constexpr uint8_t RESULT_MESG_DEF = 2;     // a definition message is complete
  static constexpr uint8_t RESULT_END_OF_FILE = 3;  // the last byte was read and the CRC is good

  static constexpr int LOCAL_MESGS = 16;
  static constexpr int FIELD_DATA_SIZE = 255;

  Decode();

  // True as soon as a complete FIT file header has been read; false when the stream ends first
  // or the header is not FIT. The stream is left just after the header.
  bool IsFIT(std::istream& in);
  // Decodes the whole file without calling any listener: true when it decodes and its CRC is
  // good. The stream is left where decoding stopped; rewind it before decoding again. The
  // reference timestamp and the accumulated values carry over as after Read; the current
  // message afterwards holds only part of the last record's values.
  bool CheckIntegrity(std::istream& in);
  // Decodes the file from the stream's first byte, calling the listeners (either may be null).
  // True at the end of the file with a good CRC; false when a listener paused decoding.
  // Throws fit::RuntimeException on a decoding error or when the stream ends too early.
  bool Read(std::istream& in, MesgListener* mesgListener);
  bool Read(std::istream& in, MesgListener* mesgListener, MesgDefinitionListener* mesgDefinitionListener);
  // Called from a listener: Read or Resume returns false after the current callback.
  void Pause();
  // Carries on after a pause with the next byte.
  bool Resume();
  // Starts a new file: file header state, header offset 0, CRC 0, and moves the stream to its
  // first byte. Definitions, data size, reference timestamp and accumulated values carry over.
  void InitRead(std::istream& in);
  // Feeds one byte; one of the RESULT_ values. The complete message is CurrentMesg(), the
  // complete definition that of CurrentLocalNum().
  uint8_t ReadByte(uint8_t data);

  Mesg& CurrentMesg() { return mesg_; }
  uint8_t CurrentLocalNum() const { return localNum_; }
  MesgDefinition& LocalDefinition(uint8_t localNum) { return localDefs_[localNum & 0x0F]; }

 private:
  enum class State : uint8_t {
    FileHeader,
    RecordHeader,
    ReservedByte,
    Architecture,
    MesgNumLow,
    MesgNumHigh,
    FieldCount,
    FieldNum,
    FieldSize,
    FieldBaseType,
    FieldData,
    AfterEnd,
  };

  // ReadByte for every byte but those of field values before the trailer.
  uint8_t ReadOtherByte(uint8_t data);
  uint8_t ReadFileHeader(uint8_t data);
  uint8_t ReadRecordHeader(uint8_t data);
  uint8_t ReadFieldData(uint8_t data);
  // Decodes the value just completed and moves on to the next field.
  uint8_t CompleteFieldValue();
  // Starts the current message for the local definition, or throws when it is undefined.
  void StartDataMesg();
  // Consumes field definitions of size 0 at the field index (empty values); RESULT_MESG when the
  // message is complete with them, else RESULT_CONTINUE with the state at field data.
  uint8_t SkipEmptyFields();
  void DecodeFieldValue();
  void ExpandComponents(const Field& field);
  // The position of a field of the current message in its profile entry; 0xFFFF when none.
  uint16_t ProfileFieldIndex(uint8_t fieldNum) const { return fieldIndexes_ ? fieldIndexes_[fieldNum] : 0xFFFF; }

  State state_ = State::FileHeader;
  uint8_t headerOffset_ = 0;
  uint8_t headerSize_ = 0;
  uint32_t dataSize_ = 0;
  uint32_t bytesLeft_ = 0;
  uint16_t crc_ = 0;
  Mesg mesg_;
  uint8_t localNum_ = 0;
  MesgDefinition localDefs_[LOCAL_MESGS];
  uint8_t archs_[LOCAL_MESGS] = {};
  uint8_t fieldCount_ = 0;
  uint8_t fieldIndex_ = 0;
  uint8_t fieldDataIndex_ = 0;
  uint8_t fieldBytesLeft_ = 0;
  uint8_t fieldData_[FIELD_DATA_SIZE] = {};
  uint8_t lastTimeOffset_ = 0;
  uint32_t timestamp_ = 0;
  bool hasTimestamp_ = false;
  Accumulator accumulator_;
  std::istream* file_ = nullptr;
  MesgListener* mesgListener_ = nullptr;
  MesgDefinitionListener* mesgDefinitionListener_ = nullptr;
  bool pause_ = false;
  // Set during CheckIntegrity: values that nothing after them depends on are not decoded.
  bool checkOnly_ = false;
  // The current message's position in the profile (MESG_MESGS when the profile lacks it).
  uint16_t mesgIndex_ = Profile::MESG_MESGS;
  // Its field positions by field number (null when the profile lacks the message).
  const uint16_t* fieldIndexes_ = nullptr;
};

}  // namespace fit
