/*
 * Decodes a FIT stream one byte at a time through a state machine. ReadByte updates the CRC and
 * the count of bytes left, then the current state consumes the byte and reports whether it
 * completed a message, a definition or the file. IsFIT, CheckIntegrity and Read each rewind with
 * InitRead and feed this same machine, so one decoder handles one stream at a time. Definitions
 * are kept per local message number and steer how the data messages after them are split into
 * fields and components.
 */
#include "FIT_Decode.h"

#include <algorithm>
#include <istream>
#include <string>

#include "FIT_BaseTypes.h"
#include "FIT_CRC.h"
#include "FIT_MesgDefinitionListener.h"
#include "FIT_MesgListener.h"
#include "FIT_ProfileIndex.h"
#include "FIT_RuntimeException.h"

namespace fit {

namespace fit_decode {

const char* const cErrorPrefix = "FIT decode error: ";

[[noreturn]] void Fail(const std::string& text) { throw RuntimeException(cErrorPrefix + text); }

[[noreturn]] void FailState() {
  Fail("Decoder not in correct state after last data byte in file. Check message definitions.");
}

// Marks a decoder as running its integrity check for as long as the check lasts.
class CheckOnlyScope {
 public:
  explicit CheckOnlyScope(bool& flag) : flag_(flag) { flag_ = true; }
  // Runs on every way out of the check, exceptions included, so a later Read decodes all fields
  // again.
  ~CheckOnlyScope() { flag_ = false; }
  // A copy would clear the flag when it is destroyed, while the check is still running.
  CheckOnlyScope(const CheckOnlyScope&) = delete;
  CheckOnlyScope& operator=(const CheckOnlyScope&) = delete;

 private:
  bool& flag_;
};

}  // namespace fit_decode

Decode::Decode() {
  // Each slot carries its own index as local number; reading a definition later fills in only the
  // message number and the fields.
  for (int i = 0; i < LOCAL_MESGS; ++i) localDefs_[i].SetLocalNum(static_cast<uint8_t>(i));
}

void Decode::InitRead(std::istream& in) {
  state_ = State::FileHeader;
  headerOffset_ = 0;
  crc_ = 0;
  // Only has to be above 2, so that the first byte is not taken for a trailer byte; that byte, the
  // header size, then sets the real count.
  bytesLeft_ = 3;
  lastTimeOffset_ = 0;
  file_ = &in;
  // seekg clears an end-of-file flag but does not move a stream whose fail flag is set; the good()
  // tests of the read loops then stop at once.
  in.seekg(0, std::ios::beg);
}

// Reads no further than the file header: true once the machine leaves that state, false on a bad
// version, a bad signature or a stream that ends early. Records and the file CRC are not looked
// at.
bool Decode::IsFIT(std::istream& in) {
  InitRead(in);
  std::streambuf* buffer = in.rdbuf();
  try {
    while (state_ == State::FileHeader) {
      if (!in.good() || buffer == nullptr) return false;
      const int c = buffer->sbumpc();
      if (c == std::char_traits<char>::eof()) {
        // sbumpc works on the buffer and leaves the stream's flags alone, so the end of input is
        // recorded by hand.
        in.setstate(std::ios::eofbit | std::ios::failbit);
        return false;
      }
      if (ReadByte(static_cast<uint8_t>(c)) != RESULT_CONTINUE) return false;
    }
  } catch (const RuntimeException&) {
    return false;
  }
  return true;
}

// Runs the whole file through the machine without calling listeners; true only when the trailer is
// reached between records and the CRC comes out as 0.
bool Decode::CheckIntegrity(std::istream& in) {
  InitRead(in);
  const fit_decode::CheckOnlyScope checkOnly(checkOnly_);
  std::streambuf* buffer = in.rdbuf();
  bool good = false;
  try {
    for (;;) {
      if (!in.good() || buffer == nullptr) break;
      const int c = buffer->sbumpc();
      if (c == std::char_traits<char>::eof()) {
        in.setstate(std::ios::eofbit | std::ios::failbit);
        break;
      }
      if (ReadByte(static_cast<uint8_t>(c)) == RESULT_END_OF_FILE) {
        good = true;
        break;
      }
    }
  } catch (const RuntimeException&) {
    good = false;
  }
  return good;
}

bool Decode::Read(std::istream& in, MesgListener* mesgListener) { return Read(in, mesgListener, nullptr); }

bool Decode::Read(std::istream& in, MesgListener* mesgListener, MesgDefinitionListener* mesgDefinitionListener) {
  // The listeners are kept as plain pointers because Resume uses them after a pause too, so they
  // must live until reading ends. Either may be null, and its results are then dropped.
  mesgListener_ = mesgListener;
  mesgDefinitionListener_ = mesgDefinitionListener;
  InitRead(in);
  return Resume();
}

// Takes effect once the current byte has been handled, so a listener can call it from its callback
// and still finish that message.
void Decode::Pause() { pause_ = true; }

// Returns true at the end of the file and false when paused; bad or truncated input throws. All
// progress is in members, so a call after a pause goes on with the next byte.
bool Decode::Resume() {
  // Cleared before reading, so a Pause made before Read or Resume has no effect.
  pause_ = false;
  if (file_ == nullptr) fit_decode::Fail("Unexpected end of input stream.");
  std::istream& in = *file_;
  std::streambuf* buffer = in.rdbuf();
  for (;;) {
    if (!in.good() || buffer == nullptr) fit_decode::Fail("Unexpected end of input stream.");
    const int c = buffer->sbumpc();
    if (c == std::char_traits<char>::eof()) {
      in.setstate(std::ios::eofbit | std::ios::failbit);
      fit_decode::Fail("Unexpected end of input stream.");
    }
    switch (ReadByte(static_cast<uint8_t>(c))) {
      case RESULT_MESG:
        if (mesgListener_ != nullptr) mesgListener_->OnMesg(mesg_);
        break;
      case RESULT_MESG_DEF:
        if (mesgDefinitionListener_ != nullptr) mesgDefinitionListener_->OnMesgDefinition(localDefs_[localNum_]);
        break;
      case RESULT_END_OF_FILE:
        return true;
      default:
        break;
    }
    if (pause_) return false;
  }
}

uint8_t Decode::ReadByte(uint8_t data) {
  // Most bytes of a file are field values well before its trailer: only the CRC, the counts
  // and the field buffer change, and the trailer tests cannot apply. Kept apart from the rest
  // so that this path stays a few instructions.
  if (bytesLeft_ > 2 && state_ == State::FieldData) {
    crc_ = CRC::Get16(crc_, data);
    --bytesLeft_;
    return ReadFieldData(data);
  }
  return ReadOtherByte(data);
}

uint8_t Decode::ReadOtherByte(uint8_t data) {
  // Once the count is 0, further bytes change neither the count nor the CRC; ReadRecordHeader then
  // moves on to AfterEnd, which ignores them.
  if (bytesLeft_ != 0) {
    crc_ = CRC::Get16(crc_, data);
    const uint32_t oldBytesLeft = bytesLeft_--;
    if (oldBytesLeft == 1) {
      // Running this CRC on over its own stored value, low byte first, brings it to 0, so there is
      // no stored value to compare with.
      if (crc_ != 0) fit_decode::Fail("File CRC failed.");
      return RESULT_END_OF_FILE;
    }
    if (oldBytesLeft == 2) {
      // The first CRC byte: only acceptable between records.
      if (state_ == State::RecordHeader) return RESULT_CONTINUE;
      // The data size ran out inside a definition or a data message.
      fit_decode::FailState();
    }
  }

  MesgDefinition& def = localDefs_[localNum_];
  switch (state_) {
    case State::FileHeader:
      return ReadFileHeader(data);
    case State::RecordHeader:
      return ReadRecordHeader(data);
    case State::ReservedByte:
      // A new definition for a local number replaces the old one, so its fields go before the new
      // ones are added.
      def.ClearFields();
      state_ = State::Architecture;
      return RESULT_CONTINUE;
    case State::Architecture:
      archs_[localNum_] = data;
      state_ = State::MesgNumLow;
      return RESULT_CONTINUE;
    case State::MesgNumLow:
      def.SetNum(data);
      state_ = State::MesgNumHigh;
      return RESULT_CONTINUE;
    case State::MesgNumHigh: {
      // The number is put together low byte first and swapped for architecture 1: bytes 00 14 give
      // 0x1400, then 0x0014, which is 20.
      uint16_t num = static_cast<uint16_t>(def.GetNum() | (data << 8));
      const uint8_t arch = archs_[localNum_];
      if (arch == 1) {
        num = static_cast<uint16_t>((num << 8) | (num >> 8));
      } else if (arch != 0) {
        def.SetNum(num);
        fit_decode::Fail("Architecture " + std::to_string(arch) + " not supported.");
      }
      def.SetNum(num);
      state_ = State::FieldCount;
      return RESULT_CONTINUE;
    }
    case State::FieldCount:
      fieldCount_ = data;
      // A definition without fields is already complete; its data messages consist of the header
      // byte alone.
      if (fieldCount_ == 0) {
        state_ = State::RecordHeader;
        return RESULT_MESG_DEF;
      }
      state_ = State::FieldNum;
      return RESULT_CONTINUE;
    case State::FieldNum: {
      FieldDefinition fieldDef;
      fieldDef.SetNum(data);
      // The field joins the list with only its number; the next two bytes fill in size and type
      // through fieldIndex_, which moves on after the type.
      def.AddField(fieldDef);
      state_ = State::FieldSize;
      return RESULT_CONTINUE;
    }
    case State::FieldSize:
      if (FieldDefinition* fieldDef = def.GetFieldByIndex(fieldIndex_)) fieldDef->SetSize(data);
      state_ = State::FieldBaseType;
      return RESULT_CONTINUE;
    case State::FieldBaseType:
      if (FieldDefinition* fieldDef = def.GetFieldByIndex(fieldIndex_)) fieldDef->SetType(data);
      ++fieldIndex_;
      if (fieldIndex_ == fieldCount_) {
        state_ = State::RecordHeader;
        return RESULT_MESG_DEF;
      }
      state_ = State::FieldNum;
      return RESULT_CONTINUE;
    case State::FieldData:
      return ReadFieldData(data);
    case State::AfterEnd:
      return RESULT_CONTINUE;
  }
  return RESULT_CONTINUE;
}

uint8_t Decode::ReadFileHeader(uint8_t data) {
  const uint8_t offset = headerOffset_++;
  switch (offset) {
    case 0:
      headerSize_ = data;
      // Covers the rest of the header with a margin: size 14 gives 16, and 13 more bytes leave 3,
      // so no header byte meets the trailer tests. A size of 0 leaves 2, and the next byte fails.
      bytesLeft_ = static_cast<uint32_t>(data) + 2;
      // A header too short to hold all four data size bytes keeps only the ones it has.
      dataSize_ = 0;
      break;
    case 1:
      // The high nibble is the major version: 0x10 passes, while 0x20 is refused as 2.0.
      if ((data & 0xF0) >= 0x20) {
        fit_decode::Fail("Protocol version " + std::to_string(data >> 4) + "." + std::to_string(data & 0x0F) +
                         " not supported.  Must be 15 or earlier.");
      }
      break;
    case 4:
    case 5:
    case 6:
    case 7:
      // Little-endian: bytes 10 27 00 00 add up to 0x2710, or 10000.
      dataSize_ |= static_cast<uint32_t>(data) << (8 * (offset - 4));
      break;
    case 8:
    case 9:
    case 10:
    case 11:
      if (data != static_cast<uint8_t>(".FIT"[offset - 8])) {
        fit_decode::Fail("File header signature mismatch.  File is not FIT.");
      }
      break;
    // Offsets 2 and 3 and those from 12 on are not interpreted, but they have gone into the CRC.
    default:
      break;
  }
  if (headerOffset_ == headerSize_) {
    // From here the count covers the records and the two CRC bytes: a data size of 100 gives 102.
    // The CRC is not restarted, as it spans the header too.
    bytesLeft_ = dataSize_ + 2;
    state_ = State::RecordHeader;
  }
  return RESULT_CONTINUE;
}

void Decode::StartDataMesg() {
  const MesgDefinition& def = localDefs_[localNum_];
  // 0xFFFF stands for no definition, so a definition that itself carries this number is refused as
  // well.
  if (def.GetNum() == 0xFFFF) {
    fit_decode::Fail("Missing FIT message definition for local message number " + std::to_string(localNum_) + ".");
  }
  mesgIndex_ = profile_index::MesgIndex(def.GetNum());
  // A message the profile does not know has no field table, but its bytes are still counted
  // through so that the next record header is found.
  fieldIndexes_ = mesgIndex_ < Profile::MESG_MESGS ? profile_index::FieldIndexes(mesgIndex_) : nullptr;
  mesg_.Restart(static_cast<Profile::MESG_INDEX>(mesgIndex_));
  mesg_.SetLocalNum(localNum_);
  // Room for every field of the definition, the compressed timestamp and a few components.
  if (mesgIndex_ < Profile::MESG_MESGS) mesg_.ReserveFields(static_cast<uint16_t>(def.GetNumFields() + 4));
}

// Chooses what follows a record header or a finished field. With sizes 0, 4, 0 it goes from the
// header to the second field, and after that field's fourth byte it reports the message.
uint8_t Decode::SkipEmptyFields() {
  const MesgDefinition& def = localDefs_[localNum_];
  const int count = def.GetNumFields();
  // A field of size 0 has no bytes in the data message: its value is empty, and an empty value
  // is dropped like any field without a valid value. Counting it out here keeps the field byte
  // counter from ever starting at 0.
  while (fieldIndex_ < count && def.GetFields()[fieldIndex_].GetSize() == 0) ++fieldIndex_;
  if (fieldIndex_ >= count) {
    state_ = State::RecordHeader;
    return RESULT_MESG;
  }
  state_ = State::FieldData;
  return RESULT_CONTINUE;
}

uint8_t Decode::ReadRecordHeader(uint8_t data) {
  fieldIndex_ = 0;
  fieldBytesLeft_ = 0;
  if (bytesLeft_ < 2) {
    state_ = State::AfterEnd;
    return RESULT_CONTINUE;
  }
  // Tested before 0x40, because in this header form bit 6 belongs to the local number: 0xA3 is
  // local message 1 with time offset 3.
  if (data & 0x80) {
    // Compressed-timestamp header: a 5-bit time offset from the last timestamp, rolling over.
    const uint8_t timeOffset = data & 0x1F;
    // The mask handles the rollover: after offset 30, offset 2 gives (2 - 30) & 0x1F = 4, so the
    // time moves on by 4.
    timestamp_ += static_cast<uint32_t>((timeOffset - lastTimeOffset_) & 0x1F);
    lastTimeOffset_ = timeOffset;
    localNum_ = (data >> 5) & 0x03;
    // Restarts mesg_, so it has to run before the timestamp is added.
    StartDataMesg();
    // Before any timestamp field there is no time to count from: such a record gets no timestamp.
    if (hasTimestamp_) {
      Field timestamp(Profile::MESG_RECORD, 0);
      timestamp.SetUINT32Value(timestamp_, 0, SUBFIELD_INDEX_MAIN_FIELD);
      mesg_.AddField(std::move(timestamp));
    }
    return SkipEmptyFields();
  }
  localNum_ = data & 0x0F;
  // Bit 0x40 tells a definition from data: 0x41 defines local message 1, 0x01 is data for it.
  if (data & 0x40) {
    state_ = State::ReservedByte;
    return RESULT_CONTINUE;
  }
  StartDataMesg();
  return SkipEmptyFields();
}

uint8_t Decode::ReadFieldData(uint8_t data) {
  const std::vector<FieldDefinition>& fields = localDefs_[localNum_].GetFields();
  if (fieldIndex_ >= fields.size()) {
    // Only a listener that changed the definition in the middle of a message gets here.
    state_ = State::RecordHeader;
    return RESULT_MESG;
  }
  // Zero means that a new field starts. SkipEmptyFields has passed over fields of size 0, so the
  // decrement below cannot wrap.
  if (fieldBytesLeft_ == 0) {
    fieldDataIndex_ = 0;
    fieldBytesLeft_ = fields[fieldIndex_].GetSize();
  }
  fieldData_[fieldDataIndex_++] = data;
  --fieldBytesLeft_;
  if (fieldBytesLeft_ > 0) return RESULT_CONTINUE;
  return CompleteFieldValue();
}

uint8_t Decode::CompleteFieldValue() {
  // Has to come before the increment, as it finds its definition through fieldIndex_.
  DecodeFieldValue();
  ++fieldIndex_;
  return SkipEmptyFields();
}

void Decode::DecodeFieldValue() {
  const FieldDefinition& fieldDef = localDefs_[localNum_].GetFields()[fieldIndex_];
  const uint8_t typeByte = fieldDef.GetType();
  const uint8_t typeNum = typeByte & BASE_TYPE_NUM_MASK;
  // The bytes of an unknown base type have been consumed, so dropping the value does not disturb
  // the fields after it.
  if (typeNum >= BASE_TYPES) return;
  const uint8_t size = fieldDef.GetSize();

  if ((typeByte & BASE_TYPE_ENDIAN_FLAG) && archs_[localNum_] == 1) {
    const uint8_t elementSize = baseTypeSizes[typeNum];
    // Swaps each array element by itself: 01 02 03 04 as two 16-bit values becomes 02 01 04 03.
    // Bytes left over after the last whole element stay as they are.
    for (unsigned start = 0; start + elementSize <= size; start += elementSize) {
      std::reverse(fieldData_ + start, fieldData_ + start + elementSize);
    }
  }

  const uint16_t fieldIndex = ProfileFieldIndex(fieldDef.GetNum());
  if (fieldIndex == 0xFFFF) return;
  // No value decides whether a file decodes, and the integrity check hands its messages to
  // nobody: it decodes only what later records depend on, the reference timestamp and the
  // packed fields (their components may be accumulated).
  if (checkOnly_ && fieldDef.GetNum() != 253 && Profile::mesgs[mesgIndex_].fields[fieldIndex].numComponents == 0) {
    return;
  }
  Field field(static_cast<Profile::MESG_INDEX>(mesgIndex_), fieldIndex);
  field.Read(fieldData_, size);
  if (field.GetNumValues() == 0) return;
  // The components go into the message ahead of the packed field they come from.
  if (field.GetNumComponents() > 0) ExpandComponents(field);
  const bool isTimestamp = fieldDef.GetNum() == 253;
  // Read out here because the field is moved from on the next line.
  const uint32_t timestamp = isTimestamp ? field.GetUINT32Value(0, SUBFIELD_INDEX_MAIN_FIELD) : 0;
  mesg_.AddField(std::move(field));
  if (isTimestamp) {
    timestamp_ = timestamp;
    // Sets the base for compressed headers: timestamp 1000 leaves offset 8, so a header with
    // offset 10 means 1002.
    lastTimeOffset_ = timestamp & 0x1F;
    hasTimestamp_ = true;
  }
}

// Cuts a packed field into consecutive bit slices and puts each into its target field. bitOffset
// must grow by the width of skipped components too, or the later slices would be read from the
// wrong place.
void Decode::ExpandComponents(const Field& field) {
  const uint16_t mesgNum = mesg_.GetNum();
  uint16_t bitOffset = 0;
  for (uint16_t i = 0; i < field.GetNumComponents(); ++i) {
    const Profile::FieldComponent* component = field.GetComponent(i);
    // 255 names no target; its bits are only passed over.
    if (component->num == 255) {
      bitOffset = static_cast<uint16_t>(bitOffset + component->bits);
      continue;
    }
    const uint16_t targetIndex = ProfileFieldIndex(component->num);
    if (targetIndex == 0xFFFF) {
      bitOffset = static_cast<uint16_t>(bitOffset + component->bits);
      continue;
    }
    Field target(static_cast<Profile::MESG_INDEX>(mesgIndex_), targetIndex);
    float raw;
    if (target.IsSignedInteger(SUBFIELD_INDEX_MAIN_FIELD)) {
      const int32_t bits = field.GetBitsSignedValue(bitOffset, component->bits);
      if (bits == sint32Invalid) break;
      raw = static_cast<float>(bits);
    } else {
      uint32_t bits = field.GetBitsValue(bitOffset, component->bits);
      // An invalid slice ends the whole expansion, unlike an unknown target, which skips one
      // component.
      if (bits == uint32Invalid) break;
      if (component->accumulate) {
        // The component index is part of the key, so each component of a field has its own total.
        // With 8 bits, 250 and then 4 give 250 and then 260.
        bits = accumulator_.Accumulate(mesgNum, field.GetNum(), static_cast<uint8_t>(i), bits, component->bits);
      }
      raw = static_cast<float>(bits);
    }
    // Scale first, then offset: raw 3000 with scale 5 and offset 500 gives 100.
    const float value = raw / component->scale - component->offset;
    if (mesg_.HasField(component->num)) {
      // The count of values is the next free index, so the value is appended: a target with two
      // values gets this one at index 2.
      const uint8_t index = mesg_.GetFieldNumValues(component->num, SUBFIELD_INDEX_ACTIVE_SUBFIELD);
      mesg_.SetFieldFLOAT64Value(component->num, static_cast<double>(value), index, SUBFIELD_INDEX_ACTIVE_SUBFIELD);
    } else {
      target.SetFLOAT64Value(static_cast<double>(value), 0, SUBFIELD_INDEX_MAIN_FIELD);
      mesg_.AddField(std::move(target));
    }
    bitOffset = static_cast<uint16_t>(bitOffset + component->bits);
  }
}

}  // namespace fit
