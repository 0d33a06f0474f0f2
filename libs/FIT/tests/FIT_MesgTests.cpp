/*
 * Checks messages, their fields and their definitions against the built-in profile: construction,
 * merging, invalid defaults, sub-field selection, typed wrappers and the exact bytes written.
 * Values go in by field number and come back through another accessor or as stream bytes, so an
 * expectation often covers both the stored raw value and the profile entry that scales it. Plain
 * numbers such as 20 for record, 21 for event and 34 for activity are global message numbers,
 * whereas the MESG_ constants are positions in the profile table. Each test builds its own
 * messages and streams, so the order in which they run doesn't matter.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "FIT_BaseTypes.h"
#include "FIT_Mesg.h"
#include "FIT_MesgDefinition.h"
#include "FIT_Mesgs.h"
#include "FIT_Profile.h"

namespace fit_mesg_tests {

using fit::Field;
using fit::Mesg;
using fit::MesgDefinition;
using fit::Profile;
// These two selectors go where an accessor expects a sub-field index. kMain uses the main field's
// own scale, while kActive first works out from the reference fields which sub-field applies and
// falls back to the main field if none does.
constexpr uint16_t kMain = fit::SUBFIELD_INDEX_MAIN_FIELD;
constexpr uint16_t kActive = fit::SUBFIELD_INDEX_ACTIVE_SUBFIELD;

// Converting each char to uint8_t keeps bytes from 0x80 up comparable with the unsigned literals
// in the expectations, even where char is signed.
std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Keeps the order in which the message holds its fields, unsorted, so tests can tell a replacement
// in place from an append.
std::vector<uint8_t> FieldNums(const Mesg& mesg) {
  std::vector<uint8_t> nums;
  for (const Field& field : mesg.GetFields()) nums.push_back(field.GetNum());
  return nums;
}

TEST(FitMesg, Construction) {
  const Mesg byIndex(Profile::MESG_RECORD);
  EXPECT_TRUE(byIndex.IsValid());
  EXPECT_EQ(20, byIndex.GetNum());
  EXPECT_EQ("record", byIndex.GetName());
  EXPECT_EQ(0, byIndex.GetLocalNum());
  EXPECT_EQ(0, byIndex.GetNumFields());
  // Names must match exactly, including case: "event" finds message 21, "Event" finds nothing and
  // leaves the message invalid.
  EXPECT_EQ(21, Mesg(std::string("event")).GetNum());
  EXPECT_EQ(29, Mesg(static_cast<uint16_t>(29)).GetNum());
  EXPECT_FALSE(Mesg(std::string("Event")).IsValid());
  EXPECT_FALSE(Mesg().IsValid());

  // A number the profile doesn't know is not kept: 1234 turns into 0xFFFF. Setting or adding a
  // field by number fails quietly from then on, because the message has no profile entry to create
  // field 3 from.
  Mesg unknown(static_cast<uint16_t>(1234));
  EXPECT_FALSE(unknown.IsValid());
  EXPECT_EQ(0xFFFF, unknown.GetNum());
  EXPECT_EQ("unknown", unknown.GetName());
  unknown.SetFieldUINT8Value(3, 7, 0, kMain);
  EXPECT_EQ(0, unknown.GetNumFields());
  EXPECT_EQ(0xFF, unknown.GetFieldUINT8Value(3, 0, kMain));
  EXPECT_EQ(nullptr, unknown.AddField(static_cast<uint8_t>(3)));
  EXPECT_EQ(0xFFFF, unknown.GetActiveSubFieldIndex(3));
  // Fields added by copy can still be read.
  Field heartRate(20, 3);
  // This field was made from record's entry for field 3, so adding it needs no lookup in the
  // unknown message.
  heartRate.SetUINT8Value(140, 0, kMain);
  unknown.AddField(heartRate);
  EXPECT_EQ(140, unknown.GetFieldUINT8Value(3, 0, kMain));

  Mesg local(Profile::MESG_RECORD);
  local.SetLocalNum(16);
  EXPECT_EQ(0, local.GetLocalNum());
  local.SetLocalNum(15);
  EXPECT_EQ(15, local.GetLocalNum());
  // Local numbers run from 0 to 15, and a larger one is ignored, not masked. Starting from 15
  // makes the difference visible: masking 200 to four bits would give 8, but 15 stays.
  local.SetLocalNum(200);
  EXPECT_EQ(15, local.GetLocalNum());
}

TEST(FitMesg, AddSetAndMergeFields) {
  Mesg record(Profile::MESG_RECORD);
  record.SetFieldUINT8Value(3, 120, 0, kMain);
  Field replacement(20, 3);
  replacement.SetUINT8Value(99, 0, kMain);
  record.AddField(replacement);  // the number is present: nothing changes
  EXPECT_EQ(120, record.GetFieldUINT8Value(3, 0, kMain));
  record.SetFieldUINT16Value(7, 250, 0, kMain);
  record.SetField(replacement);  // replaces in place
  EXPECT_EQ(99, record.GetFieldUINT8Value(3, 0, kMain));
  // Had the replacement been removed and appended, the order would be {7, 3}.
  EXPECT_EQ((std::vector<uint8_t>{3, 7}), FieldNums(record));
  EXPECT_TRUE(record.HasField(7));
  // 263 and -1 would become 7 and 255 if cut down to eight bits, so the range has to be checked
  // before the argument is narrowed.
  EXPECT_FALSE(record.HasField(7 + 256));
  EXPECT_FALSE(record.HasField(-1));
  EXPECT_EQ(nullptr, record.AddField(static_cast<uint8_t>(34)));  // not a record field
  // Adding a number that is already present hands back the existing field, so a caller can use the
  // result without checking for it first.
  EXPECT_EQ(record.GetField(static_cast<uint8_t>(3)), record.AddField(static_cast<uint8_t>(3)));

  Mesg target(Profile::MESG_RECORD);
  target.SetFieldUINT16Value(7, 1, 0, kMain);
  target.SetFieldUINT8Value(9 + 1, 2, 0, kMain);  // resistance (10)
  Mesg lap(Profile::MESG_LAP);
  lap.SetFieldUINT32Value(253, 5, 0, kMain);
  target.SetFields(lap);  // another global number: nothing happens
  EXPECT_EQ((std::vector<uint8_t>{7, 10}), FieldNums(target));
  // Merging overwrites numbers already present and appends the others. Field 7 goes from 1 to 250
  // in its old place, field 10 is untouched because record lacks it, and field 3 lands at the end.
  target.SetFields(record);
  EXPECT_EQ((std::vector<uint8_t>{7, 10, 3}), FieldNums(target));
  EXPECT_EQ(250, target.GetFieldUINT16Value(7, 0, kMain));
  EXPECT_EQ(2, target.GetFieldUINT8Value(10, 0, kMain));
}

// The invalid value follows the getter that is called, not the field's type in the profile: absent
// field 3 reads as 0xFF through the UINT8 getter but as 0x00 through the UINT8Z one, whose type
// reserves zero for "no value".
TEST(FitMesg, MissingFieldsReadAsInvalidValues) {
  const Mesg record(Profile::MESG_RECORD);
  EXPECT_EQ(0xFFFFFFFFu, record.GetFieldUINT32Value(253, 0, kMain));
  // An integer with all 32 bits set has no exact float form and rounds up to 2^32. The double
  // getter does the same with 64 set bits and gives 2^64, so comparisons must use these rounded
  // values. Scale and offset are not applied to them.
  EXPECT_EQ(4294967296.0f, record.GetFieldFLOAT32Value(2, 0, kMain));
  EXPECT_EQ(18446744073709551616.0, record.GetFieldFLOAT64Value(2, 0, kMain));
  EXPECT_EQ(0xFF, record.GetFieldENUMValue(3, 0, kMain));
  EXPECT_EQ(0xFF, record.GetFieldBYTEValue(3, 0, kMain));
  EXPECT_EQ(0x7F, record.GetFieldSINT8Value(13, 0, kMain));
  EXPECT_EQ(0xFF, record.GetFieldUINT8Value(3, 0, kMain));
  EXPECT_EQ(0x00, record.GetFieldUINT8ZValue(3, 0, kMain));
  EXPECT_EQ(0x7FFF, record.GetFieldSINT16Value(9, 0, kMain));
  EXPECT_EQ(0xFFFF, record.GetFieldUINT16Value(7, 0, kMain));
  EXPECT_EQ(0x0000, record.GetFieldUINT16ZValue(7, 0, kMain));
  EXPECT_EQ(0x7FFFFFFF, record.GetFieldSINT32Value(0, 0, kMain));
  EXPECT_EQ(0u, record.GetFieldUINT32ZValue(0, 0, kMain));
  EXPECT_EQ(L"", record.GetFieldSTRINGValue(0, 0, kMain));
  EXPECT_EQ(0, record.GetFieldNumValues(0, kMain));
}

TEST(FitMesg, ActiveSubFieldFollowsTheReferenceField) {
  Mesg event(Profile::MESG_EVENT);
  event.SetFieldUINT32Value(3, 3700, 0, kMain);
  // No reference field yet: the active selector reads the main field, explicit sub-fields do not apply.
  EXPECT_EQ(0xFFFF, event.GetActiveSubFieldIndex(3));
  EXPECT_DOUBLE_EQ(3700.0, event.GetFieldFLOAT64Value(3, 0, kActive));
  // An explicit sub-field that doesn't apply reads as invalid, and the write below is dropped,
  // which is why the raw value stays 3700. Only the active selector falls back to the main field.
  EXPECT_EQ(18446744073709551616.0, event.GetFieldFLOAT64Value(3, 0, 2));
  event.SetFieldUINT32Value(3, 1, 0, 2);
  EXPECT_EQ(3700u, event.GetFieldUINT32Value(3, 0, kMain));
  // Lookup by a sub-field's name depends on the message's current contents too: it finds the field
  // only while that sub-field is selected.
  EXPECT_EQ(nullptr, event.GetField(std::string("battery_level")));

  struct Case {
    uint8_t event;
    uint16_t active;
    double reading;
  };
  // The raw value stays 3700 throughout and only the interpretation changes. Event 11 selects
  // sub-field 2 with scale 1000, giving 3.7; event 24 selects sub-field 13, giving 37.0; event 5
  // matches no sub-field, so the index is 0xFFFF and the main field's 3700.0 is read.
  const Case cases[] = {{11, 2, 3.7}, {0, 0, 3700.0}, {5, 0xFFFF, 3700.0}, {29, 17, 3700.0}, {24, 13, 37.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "event " << int(c.event));
    event.SetFieldENUMValue(0, c.event, 0, kMain);
    EXPECT_EQ(c.active, event.GetActiveSubFieldIndex(3));
    EXPECT_EQ(c.active, event.GetActiveSubFieldIndexByFieldIndex(0));  // data was added first
    EXPECT_EQ(0xFFFF, event.GetActiveSubFieldIndexByFieldIndex(1));  // event has no sub-fields
    EXPECT_DOUBLE_EQ(c.reading, event.GetFieldFLOAT64Value(3, 0, kActive));
  }
  event.SetFieldENUMValue(0, 11, 0, kMain);
  // The sub-field's name and the main field's name lead to the same object; a sub-field is another
  // reading of the field, with no storage of its own.
  EXPECT_EQ(event.GetField(static_cast<uint8_t>(3)), event.GetField(std::string("battery_level")));
  EXPECT_EQ(nullptr, event.GetField(std::string("timer_trigger")));
  EXPECT_EQ(event.GetField(static_cast<uint8_t>(3)), event.GetField(std::string("data")));
  EXPECT_TRUE(event.CanSupportSubField(3, 2));
  EXPECT_FALSE(event.CanSupportSubField(3, 1));
  // The data field has sub-fields 0 to 17, so 18 is the first index out of range.
  EXPECT_FALSE(event.CanSupportSubField(3, 18));
  EXPECT_TRUE(event.CanSupportSubField(3, kMain));
  // Without a field, the active selector is still accepted, but a specific sub-field index is not.
  EXPECT_TRUE(event.CanSupportSubField(static_cast<const Field*>(nullptr), kActive));
  EXPECT_FALSE(event.CanSupportSubField(static_cast<const Field*>(nullptr), 2));

  // Writing through the active selector scales by the active reading.
  event.SetFieldFLOAT64Value(3, 4.2, 0, kActive);
  // 4.2 times the scale of 1000 that sub-field 2 brings gives raw 4200, since event is still 11.
  EXPECT_EQ(4200u, event.GetFieldUINT32Value(3, 0, kMain));
  // The value count obeys the same rule as reading: a sub-field that isn't selected reports 0
  // values although the field holds one.
  EXPECT_EQ(1, event.GetFieldNumValues(3, kActive));
  EXPECT_EQ(1, event.GetFieldNumValues(3, 2));
  EXPECT_EQ(0, event.GetFieldNumValues(3, 1));
  // A specific sub-field is written once its reference field selects it.
  event.SetFieldFLOAT64Value(3, 4.5, 0, 2);
  EXPECT_EQ(4500u, event.GetFieldUINT32Value(3, 0, kMain));
}

TEST(FitMesg, ReferenceValuesRoundHalfAwayFromZero) {
  // activity total_timer_time is field 0 with scale 1000, like event's reference field number 0.
  struct Case {
    uint32_t raw;
    uint16_t active;
  };
  // The raw value is divided by 1000 and rounded before it is compared with the maps. 10500
  // becomes 10.5 and then 11, selecting sub-field 2; rounding halves to even would give 10 and
  // sub-field 1. 11499 stays at 11, and 11500 reaches 12, selecting sub-field 3.
  const Case cases[] = {{10500, 2}, {10490, 1}, {11499, 2}, {11500, 3}, {400, 0}};
  for (const Case& c : cases) {
    Mesg event(Profile::MESG_EVENT);
    // The reference is found by field number alone, so activity's field 0 can stand in for event's
    // and bring its scale along. It is added as a copy because setting it by number would use
    // event's own enum entry.
    Field reference(34, 0);
    reference.SetUINT32Value(c.raw, 0, kMain);
    event.AddField(reference);
    // Field 3 was never set here: choosing a sub-field needs the reference field only.
    EXPECT_EQ(c.active, event.GetActiveSubFieldIndex(3)) << c.raw;
  }
  Mesg invalid(Profile::MESG_EVENT);
  invalid.SetFieldUINT32Value(3, 1, 0, kMain);
  Field none(21, 0);
  none.SetENUMValue(0xFF, 0, kMain);  // invalid: matches no map
  invalid.AddField(none);
  EXPECT_EQ(0xFFFF, invalid.GetActiveSubFieldIndex(3));
}

TEST(FitMesg, FirstMatchingSubFieldWins) {
  // workout_step target_value: target_speed_zone (target_type 0) precedes repeat_steps (duration_type 6).
  Mesg step(static_cast<uint16_t>(27));
  // Two different reference fields are set so that two sub-fields of target_value qualify at once.
  step.SetFieldENUMValue(3, 0, 0, kMain);  // target_type
  step.SetFieldENUMValue(1, 6, 0, kMain);  // duration_type
  const uint16_t speedZone = Profile::GetSubFieldIndex("workout_step", "target_value", "target_speed_zone");
  const uint16_t repeatSteps = Profile::GetSubFieldIndex("workout_step", "target_value", "repeat_steps");
  // Table order decides the winner, so stop here if the order has changed; the last expectation
  // would then rest on a false premise.
  ASSERT_LT(speedZone, repeatSteps);
  // Support is judged for each sub-field by itself, so repeat_steps counts as supported even
  // though the lower index wins as the active one.
  EXPECT_TRUE(step.CanSupportSubField(4, repeatSteps));
  EXPECT_EQ(speedZone, step.GetActiveSubFieldIndex(4));
}

TEST(FitMesg, LapSubFieldsBySport) {
  struct Case {
    uint8_t sport;
    const char* cycles;
    const char* cadence;
  };
  // Sports 2 and 5 share total_strokes for the cycles but part ways on cadence, where sport 2 has
  // no match and keeps the main name. Sport 0 matches nothing in either field, which shows that
  // GetName answers with the main field's name for index 0xFFFF.
  const Case cases[] = {{1, "total_strides", "avg_running_cadence"},
                        {2, "total_strokes", "avg_cadence"},
                        {5, "total_strokes", "avg_swimming_cadence"},
                        {0, "total_cycles", "avg_cadence"}};
  for (const Case& c : cases) {
    fit::LapMesg lap;
    lap.SetSport(c.sport);
    lap.SetTotalCycles(10);
    lap.SetAvgCadence(80);
    const Field* cycles = lap.GetField(static_cast<uint8_t>(10));
    EXPECT_EQ(c.cycles, cycles->GetName(lap.GetActiveSubFieldIndex(10))) << int(c.sport);
    EXPECT_EQ(c.cadence, lap.GetField(static_cast<uint8_t>(17))->GetName(lap.GetActiveSubFieldIndex(17)));
  }
  Mesg fileId(Profile::MESG_FILE_ID);
  // One reference can steer several fields: 15 in field 1 selects sub-field 0 for both field 2 and
  // field 6, neither of which is present in the message.
  fileId.SetFieldUINT16Value(1, 15, 0, kMain);
  EXPECT_EQ(0, fileId.GetActiveSubFieldIndex(2));
  EXPECT_EQ(0, fileId.GetActiveSubFieldIndex(6));
  fileId.SetFieldUINT16Value(1, 14, 0, kMain);
  EXPECT_EQ(0xFFFF, fileId.GetActiveSubFieldIndex(2));
}

TEST(FitMesg, TypedMessages) {
  fit::RecordMesg record;
  EXPECT_EQ(20, record.GetNum());
  record.SetTimestamp(1000);
  record.SetAltitude(0.0f);
  record.SetPositionLat(1 << 30);
  EXPECT_EQ(1000u, record.GetTimestamp());
  // Altitude has scale 5 and offset 500, so 0 m is stored as (0 + 500) * 5 = 2500.
  EXPECT_EQ(2500, record.GetFieldUINT16Value(2, 0, kMain));
  EXPECT_FLOAT_EQ(0.0f, record.GetAltitude());
  EXPECT_EQ(1 << 30, record.GetPositionLat());
  // Speed was never set, and the typed getter passes on the float invalid value of 2^32 unscaled;
  // callers must compare with it before using the result.
  EXPECT_EQ(4294967296.0f, record.GetSpeed());

  fit::LocationMesg location;
  location.SetLocationName(L"Hut");
  EXPECT_EQ("location", location.GetName());
  EXPECT_EQ(L"Hut", location.GetLocationName());

  // Copying a typed message into a plain Mesg keeps its fields, and a typed message can be built
  // from that copy again.
  const Mesg copy = record;
  const fit::RecordMesg typed(copy);
  EXPECT_EQ(1000u, typed.GetTimestamp());

  // The five messages with events share one interface.
  fit::LapMesg lap;
  fit::ActivityMesg activity;
  // The shared interface hides that each message keeps these values under its own field numbers.
  // The event is field 0 in lap but 3 in activity, and the event group is field 26 in lap but 6 in
  // activity, so the checks below read the raw numbers.
  fit::MesgWithEvent& lapEvent = lap;
  fit::MesgWithEvent& activityEvent = activity;
  lapEvent.SetTimestamp(77);
  lapEvent.SetEvent(9);
  lapEvent.SetEventType(1);
  lapEvent.SetEventGroup(3);
  activityEvent.SetEvent(26);
  activityEvent.SetEventGroup(4);
  EXPECT_EQ(77u, lap.GetFieldUINT32Value(253, 0, kMain));
  EXPECT_EQ(9, lap.GetFieldENUMValue(0, 0, kMain));
  EXPECT_EQ(3, lap.GetFieldUINT8Value(26, 0, kMain));
  EXPECT_EQ(26, activity.GetFieldENUMValue(3, 0, kMain));
  EXPECT_EQ(4, activity.GetFieldUINT8Value(6, 0, kMain));
  EXPECT_EQ(1, lapEvent.GetEventType());
  // Never set for activity, so the enum invalid value comes back through the interface as well.
  EXPECT_EQ(0xFF, activityEvent.GetEventType());
  fit::SessionMesg session;
  fit::EventMesg event;
  fit::LengthMesg length;
  for (fit::MesgWithEvent* m : std::vector<fit::MesgWithEvent*>{&session, &event, &length}) {
    m->SetEventGroup(5);
    EXPECT_EQ(5, m->GetEventGroup());
  }
  EXPECT_EQ(5, session.GetFieldUINT8Value(27, 0, kMain));
  EXPECT_EQ(5, event.GetFieldUINT8Value(4, 0, kMain));
  EXPECT_EQ(5, length.GetFieldUINT8Value(10, 0, kMain));
  EXPECT_EQ(111, fit::TorqaCommandMesg().GetNum());
  EXPECT_EQ(105, fit::PadMesg().GetNum());
}

TEST(FitMesgDefinition, FromMessageEqualityAndSupport) {
  Mesg record(Profile::MESG_RECORD);
  record.SetLocalNum(3);
  record.SetFieldUINT32Value(253, 1000, 0, kMain);
  record.SetFieldUINT16Value(7, 100, 0, kMain);
  // Index 1 adds a second uint16 to the same field, which is why the definition gives field 7 a
  // size of 4 bytes.
  record.SetFieldUINT16Value(7, 200, 1, kMain);
  const MesgDefinition def(record);
  EXPECT_EQ(20, def.GetNum());
  EXPECT_EQ(3, def.GetLocalNum());
  ASSERT_EQ(2, def.GetNumFields());
  EXPECT_EQ(253, def.GetFieldByIndex(0)->GetNum());
  EXPECT_EQ(4, def.GetField(7)->GetSize());
  EXPECT_EQ(0x84, def.GetField(7)->GetType());
  EXPECT_EQ(nullptr, def.GetField(8));
  EXPECT_EQ(nullptr, def.GetFieldByIndex(2));

  EXPECT_TRUE(def.Supports(record));
  // Having fewer fields is no obstacle, as the check with lacking further down shows, so this
  // refusal comes from the message numbers.
  EXPECT_TRUE(def.Supports(MesgDefinition()) == false);
  MesgDefinition larger = def;
  // Support means that each field fits its slot: 4 bytes fit into 6, but 6 don't fit into 4, so
  // the reverse check fails.
  larger.GetField(7)->SetSize(6);
  larger.GetField(7)->SetType(0x0D);  // base types do not matter
  EXPECT_TRUE(larger.Supports(record));
  EXPECT_FALSE(def.Supports(larger));
  MesgDefinition lacking;
  lacking.SetNum(20);
  lacking.SetLocalNum(3);
  // Holds only the timestamp. A message field without a slot rules the definition out, while a
  // slot without a message field is fine, because writing can fill it with invalid values.
  lacking.AddField(*def.GetFieldByIndex(0));
  EXPECT_FALSE(lacking.Supports(record));
  EXPECT_TRUE(def.Supports(lacking));
  MesgDefinition otherLocal = def;
  otherLocal.SetLocalNum(4);
  EXPECT_FALSE(otherLocal.Supports(record));

  EXPECT_EQ(def, MesgDefinition(record));
  MesgDefinition reordered;
  reordered.SetNum(20);
  reordered.SetLocalNum(3);
  reordered.AddField(*def.GetFieldByIndex(1));
  reordered.AddField(*def.GetFieldByIndex(0));
  // Equality takes field order into account, because the order determines the layout of the data
  // that follows a definition.
  EXPECT_NE(def, reordered);
  // Clearing drops the fields but keeps the message number.
  reordered.ClearFields();
  EXPECT_EQ(0, reordered.GetNumFields());
  EXPECT_EQ(20, reordered.GetNum());
}

TEST(FitMesgDefinition, Write) {
  Mesg empty(Profile::MESG_RECORD);
  empty.SetLocalNum(5);
  std::ostringstream out;
  EXPECT_EQ(6, MesgDefinition(empty).Write(out));
  // Header 0x40 with local number 5 in the low bits, a reserved byte, 0 for little-endian, global
  // number 20 as two bytes with the low one first, and a field count of 0.
  EXPECT_EQ((std::vector<uint8_t>{0x45, 0x00, 0x00, 0x14, 0x00, 0x00}), Bytes(out.str()));

  Mesg record(Profile::MESG_RECORD);
  record.SetFieldUINT32Value(253, 1000, 0, kMain);
  record.SetFieldUINT16Value(2, 2500, 0, kMain);
  MesgDefinition def(record);
  def.SetNum(0x1234);
  def.SetLocalNum(0x1F);  // only the low four bits reach the header
  std::ostringstream out2;
  EXPECT_EQ(12, def.Write(out2));
  // Six fixed bytes plus three for each field make 12. Number 0x1234 goes out as 0x34, 0x12, and
  // each field follows as number, size and base type.
  EXPECT_EQ((std::vector<uint8_t>{0x4F, 0, 0, 0x34, 0x12, 2, 253, 4, 0x86, 2, 2, 0x84}), Bytes(out2.str()));

  MesgDefinition tooMany;
  // The field count is a single byte, so 255 is the limit and 256 would wrap to 0. The count is
  // checked before anything is written, leaving the stream empty.
  for (int i = 0; i < 256; ++i) tooMany.AddField(fit::FieldDefinition());
  std::ostringstream out3;
  EXPECT_EQ(0, tooMany.Write(out3));
  EXPECT_TRUE(out3.str().empty());
}

TEST(FitMesg, WriteDataMessages) {
  Mesg record(Profile::MESG_RECORD);
  record.SetLocalNum(2);
  record.SetFieldUINT32Value(253, 0x01020304, 0, kMain);
  record.SetFieldUINT16Value(7, 0x0A0B, 0, kMain);
  {
    std::ostringstream out;
    // Without a definition the fields go out in message order at their own size: one header byte,
    // four for the timestamp and two for field 7.
    EXPECT_EQ(7, record.Write(out, nullptr));
    EXPECT_EQ((std::vector<uint8_t>{0x02, 0x04, 0x03, 0x02, 0x01, 0x0B, 0x0A}), Bytes(out.str()));
  }
  // Laid out by a definition of its own: definition order, missing bytes filled with invalid values.
  MesgDefinition def;
  def.SetNum(20);
  def.SetLocalNum(9);  // not used for the header
  auto add = [&def](uint8_t num, uint8_t size, uint8_t type) {
    fit::FieldDefinition field;
    field.SetNum(num);
    field.SetSize(size);
    field.SetType(type);
    def.AddField(field);
  };
  add(7, 4, 0x84);    // one uint16 value in a four-byte slot
  add(2, 4, 0x88);    // a float32 that the message lacks
  add(13, 1, 0x01);   // a sint8 that the message lacks
  add(0, 4, 0x85);    // a sint32 that the message lacks
  add(253, 2, 0x86);  // a field longer than its slot is written whole
  {
    std::ostringstream out;
    // The last slot adds 4 rather than 2, because the timestamp isn't cut to fit. The result
    // counts the bytes really written, not the sum of the slot sizes.
    EXPECT_EQ(1 + 4 + 4 + 1 + 4 + 4, record.Write(out, &def));
    // After the header come 0x0A0B padded with 0xFFFF, then 0x4F800000, which is 2^32 as a
    // float32, then 0x7F for the sint8, 0x7FFFFFFF for the sint32 and the timestamp, with
    // multi-byte values low byte first.
    EXPECT_EQ((std::vector<uint8_t>{0x02, 0x0B, 0x0A, 0xFF, 0xFF, 0x00, 0x00, 0x80, 0x4F, 0x7F, 0xFF, 0xFF, 0xFF,
                                    0x7F, 0x04, 0x03, 0x02, 0x01}),
              Bytes(out.str()));
  }
  // An odd number of field bytes continues the invalid pattern where the bytes ended.
  MesgDefinition odd;
  odd.SetNum(20);
  fit::FieldDefinition packed;
  packed.SetNum(8);
  packed.SetSize(4);
  packed.SetType(0x84);
  odd.AddField(packed);
  Mesg withByte(Profile::MESG_RECORD);
  withByte.SetFieldBYTEValue(8, 0x11, 0, kMain);
  {
    std::ostringstream out;
    EXPECT_EQ(5, withByte.Write(out, &odd));
    EXPECT_EQ((std::vector<uint8_t>{0x00, 0x11, 0xFF, 0xFF, 0xFF}), Bytes(out.str()));
  }
  // Failures: a field that writes no bytes, and filling for an unknown base type.
  Mesg emptyField(Profile::MESG_RECORD);
  // Adding by number creates the field without a value, so it has no bytes to write and the whole
  // message fails with 0.
  emptyField.AddField(static_cast<uint8_t>(7));
  std::ostringstream failed;
  EXPECT_EQ(0, emptyField.Write(failed, nullptr));
  MesgDefinition unknownType;
  unknownType.SetNum(20);
  fit::FieldDefinition weird;
  weird.SetNum(3);
  weird.SetSize(1);
  // The message has no field 3, so the slot would have to be filled, and 0x0E is no base type with
  // an invalid value to fill it with.
  weird.SetType(0x0E);
  unknownType.AddField(weird);
  std::ostringstream failed2;
  EXPECT_EQ(0, record.Write(failed2, &unknownType));

  // What is written reads back into the same values.
  std::ostringstream out;
  record.Write(out, nullptr);
  const std::string bytes = out.str();
  Field timestamp(20, 253);
  // The offset of 1 skips the header byte; the timestamp comes first because it was set first.
  timestamp.Read(bytes.data() + 1, 4);
  EXPECT_EQ(0x01020304u, timestamp.GetUINT32Value(0, kMain));
}

}  // namespace fit_mesg_tests
