#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "FIT_BaseTypes.h"
#include "FIT_Field.h"
#include "FIT_FieldDefinition.h"
#include "FIT_Profile.h"

namespace fit_field_tests {

using fit::Field;
using fit::Profile;
constexpr uint16_t kMain = fit::SUBFIELD_INDEX_MAIN_FIELD;

// Record (20) fields used below.
constexpr uint8_t kAltitude = 2;     // uint16, scale 5, offset 500, m
constexpr uint8_t kSpeed = 6;        // uint16, scale 1000, m/s
constexpr uint8_t kPower = 7;        // uint16, no scale
constexpr uint8_t kPacked = 8;       // compressed_speed_distance, byte
constexpr uint8_t kTemperature = 13; // sint8

Field ReadField(uint16_t mesg, uint8_t num, const std::vector<uint8_t>& bytes) {
  Field field(mesg, num);
  EXPECT_TRUE(field.Read(bytes.data(), static_cast<uint8_t>(bytes.size())));
  return field;
}

std::vector<uint8_t> Written(const Field& field) {
  std::ostringstream out;
  field.Write(out);
  const std::string s = out.str();
  return std::vector<uint8_t>(s.begin(), s.end());
}

TEST(FitField, BaseTypeTable) {
  struct Row {
    uint8_t size;
    std::vector<uint8_t> invalid;  // stored little-endian bytes
  };
  const Row rows[fit::BASE_TYPES] = {
      {1, {0xFF}},                                           // enum
      {1, {0x7F}},                                           // sint8
      {1, {0xFF}},                                           // uint8
      {2, {0xFF, 0x7F}},                                     // sint16
      {2, {0xFF, 0xFF}},                                     // uint16
      {4, {0xFF, 0xFF, 0xFF, 0x7F}},                         // sint32
      {4, {0xFF, 0xFF, 0xFF, 0xFF}},                         // uint32
      {1, {0x00}},                                           // string
      {4, {0x00, 0x00, 0x80, 0x4F}},                         // float32: 2^32
      {8, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x43}}, // float64: 2^64
      {1, {0x00}},                                           // uint8z
      {2, {0x00, 0x00}},                                     // uint16z
      {4, {0x00, 0x00, 0x00, 0x00}},                         // uint32z
      {1, {0xFF}},                                           // byte
  };
  for (uint8_t t = 0; t < fit::BASE_TYPES; ++t) {
    EXPECT_EQ(rows[t].size, fit::baseTypeSizes[t]) << int(t);
    ASSERT_EQ(rows[t].size, rows[t].invalid.size());
    EXPECT_EQ(0, std::memcmp(rows[t].invalid.data(), fit::baseTypeInvalids[t], rows[t].size)) << int(t);
  }
  EXPECT_EQ(4294967296.0f, fit::float32Invalid);
  EXPECT_EQ(18446744073709551616.0, fit::float64Invalid);
  EXPECT_EQ(0, fit::GetArch());
}

// Elements are cut by the profile's base type; invalid elements are dropped.
TEST(FitField, ReadSplitsByProfileType) {
  const Field power = ReadField(20, kPower, {0x34, 0x12, 0xFF, 0xFF, 0x78, 0x56});
  ASSERT_EQ(2, power.GetNumValues());
  EXPECT_EQ(0x1234, power.GetUINT16Value(0, kMain));
  EXPECT_EQ(0x5678, power.GetUINT16Value(1, kMain));
  EXPECT_EQ(4, power.GetSize());
  EXPECT_EQ((std::vector<uint8_t>{0x34, 0x12, 0x78, 0x56}), Written(power));

  // A stray byte after the last whole element is ignored.
  EXPECT_EQ(1, ReadField(20, kPower, {0x34, 0x12, 0x99}).GetNumValues());
  // The sentinel of each integer kind.
  EXPECT_EQ(0, ReadField(20, kTemperature, {0x7F}).GetNumValues());
  EXPECT_EQ(1, ReadField(20, kTemperature, {0xFF}).GetNumValues());
  EXPECT_EQ(0, ReadField(0, 3, {0x00, 0x00, 0x00, 0x00}).GetNumValues());  // file_id serial_number, uint32z
  EXPECT_EQ(1, ReadField(0, 3, {0xFF, 0xFF, 0xFF, 0xFF}).GetNumValues());
  EXPECT_EQ(0, ReadField(20, 0, {0xFF, 0xFF, 0xFF, 0x7F}).GetNumValues());  // position_lat, sint32

  const Field bytes = ReadField(20, kPacked, {0xFF, 0x01});
  ASSERT_EQ(2, bytes.GetNumValues());
  EXPECT_EQ(0xFF, bytes.GetBYTEValue(0, kMain));
  EXPECT_EQ(0x01, bytes.GetBYTEValue(1, kMain));
  EXPECT_EQ(0, ReadField(20, kPacked, {0xFF, 0xFF}).GetNumValues());
}

TEST(FitField, ReadStrings) {
  const Field name = ReadField(29, 0, {'a', 'b', 0, 0, 'c', 0, 0});
  ASSERT_EQ(3, name.GetNumValues());
  EXPECT_EQ(L"ab", name.GetSTRINGValue(0, kMain));
  EXPECT_EQ(L"", name.GetSTRINGValue(1, kMain));
  EXPECT_EQ(L"c", name.GetSTRINGValue(2, kMain));
  EXPECT_EQ((std::vector<uint8_t>{'a', 'b', 0, 0, 'c', 0}), Written(name));

  EXPECT_EQ(0, ReadField(29, 0, {0, 0, 0}).GetNumValues());
  const Field unterminated = ReadField(29, 0, {0, 'x', 'y'});
  ASSERT_EQ(2, unterminated.GetNumValues());
  EXPECT_EQ(L"xy", unterminated.GetSTRINGValue(1, kMain));
  EXPECT_EQ(4, unterminated.GetSize());
}

TEST(FitField, MissingAndShortValuesAreInvalid) {
  Field field(20, kPower);
  EXPECT_EQ(0xFFFF, field.GetUINT16Value(0, kMain));
  EXPECT_EQ(0x7FFF, field.GetSINT16Value(0, kMain));
  EXPECT_EQ(0x0000, field.GetUINT16ZValue(0, kMain));
  EXPECT_EQ(0xFF, field.GetENUMValue(0, kMain));
  EXPECT_EQ(0x7F, field.GetSINT8Value(0, kMain));
  EXPECT_EQ(0x00, field.GetUINT8ZValue(0, kMain));
  EXPECT_EQ(0x7FFFFFFF, field.GetSINT32Value(0, kMain));
  EXPECT_EQ(0xFFFFFFFFu, field.GetUINT32Value(0, kMain));
  EXPECT_EQ(0u, field.GetUINT32ZValue(0, kMain));
  EXPECT_EQ(4294967296.0f, field.GetFLOAT32Value(0, kMain));
  EXPECT_EQ(18446744073709551616.0, field.GetFLOAT64Value(0, kMain));
  EXPECT_EQ(L"", field.GetSTRINGValue(0, kMain));
  field.SetUINT16Value(0x1234, 0, kMain);
  EXPECT_EQ(0xFFFFFFFFu, field.GetUINT32Value(0, kMain));  // two bytes are too short for four
  EXPECT_EQ(0x34, field.GetUINT8Value(0, kMain));           // the first bytes, whatever the type
  // Setters append empty values up to the index; an empty value reads as missing.
  field.SetUINT16Value(0x0505, 2, kMain);
  EXPECT_EQ(3, field.GetNumValues());
  EXPECT_EQ(0xFFFF, field.GetUINT16Value(1, kMain));
  EXPECT_EQ(0x0505, field.GetUINT16Value(2, kMain));
}

TEST(FitField, ScaleAndOffsetBothWays) {
  struct Case {
    uint8_t num;
    uint16_t raw;
    double value;
  };
  const Case cases[] = {
      {kAltitude, 2500, 0.0}, {kAltitude, 0, -500.0}, {kAltitude, 3000, 100.0},
      {kSpeed, 2500, 2.5},    {kSpeed, 1, 0.001},     {kPower, 250, 250.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "field " << int(c.num) << " raw " << c.raw);
    Field field(20, c.num);
    field.SetUINT16Value(c.raw, 0, kMain);
    EXPECT_FLOAT_EQ(static_cast<float>(c.value), field.GetFLOAT32Value(0, kMain));
    EXPECT_DOUBLE_EQ(c.value, field.GetFLOAT64Value(0, kMain));
    Field back(20, c.num);
    back.SetFLOAT64Value(c.value + 1e-9, 0, kMain);  // just above, so truncation lands on the raw value
    EXPECT_EQ(c.raw, back.GetUINT16Value(0, kMain));
  }
  Field invalid(20, kAltitude);
  invalid.SetUINT16Value(0xFFFF, 0, kMain);
  EXPECT_EQ(4294967296.0f, invalid.GetFLOAT32Value(0, kMain));

  // A sub-field reading uses the sub-field's scale and units: event data as battery_level.
  Field data(21, 3);
  data.SetUINT32Value(3700, 0, kMain);
  EXPECT_DOUBLE_EQ(3.7, data.GetFLOAT64Value(0, 2));
  EXPECT_EQ("battery_level", data.GetName(2));
  EXPECT_EQ("V", data.GetUnits(2));
  EXPECT_EQ(0x84, data.GetType(2));
  EXPECT_DOUBLE_EQ(3700.0, data.GetFLOAT64Value(0, kMain));
  EXPECT_EQ("data", data.GetName(kMain));
  EXPECT_EQ(0x86, data.GetType(18));  // beyond the sub-fields: the main reading

  // A signed value with a scale, and a large unsigned 32-bit raw value converted exactly.
  Field grade(20, 9);  // sint16, scale 100
  grade.SetFLOAT64Value(-12.5, 0, kMain);
  EXPECT_EQ(-1250, grade.GetSINT16Value(0, kMain));
  EXPECT_DOUBLE_EQ(-12.5, grade.GetFLOAT64Value(0, kMain));
  Field timer(20, 14);  // uint32, scale 1000
  timer.SetUINT32Value(0xFFFFFFFE, 0, kMain);
  EXPECT_DOUBLE_EQ(4294967.294, timer.GetFLOAT64Value(0, kMain));
}

TEST(FitField, NumberSettersTruncateTextSettersRound) {
  Field truncated(20, kPower);
  truncated.SetFLOAT64Value(289.9999, 0, kMain);
  EXPECT_EQ(289, truncated.GetUINT16Value(0, kMain));
  Field rounded(20, kPower);
  rounded.SetSTRINGValue(L"289.9999", 0, kMain);
  EXPECT_EQ(290, rounded.GetUINT16Value(0, kMain));

  struct Case {
    const wchar_t* text;
    uint16_t raw;
  };
  const Case altitude[] = {{L"0", 2500}, {L" 100.05", 3000}, {L"+1e2", 3000}, {L"-500", 0}, {L"abc", 2500},
                           {L"12abc", 2560}, {L"-499.95", 0},
                           // Words that name no number in decimal notation read as 0.
                           {L"nan", 2500}, {L"inf", 2500}, {L"-Infinity", 2500}, {L"+-5", 2500}};
  for (const Case& c : altitude) {
    Field field(20, kAltitude);
    field.SetSTRINGValue(c.text, 0, kMain);
    EXPECT_EQ(c.raw, field.GetUINT16Value(0, kMain)) << testing::PrintToString(std::wstring(c.text));
  }
  // Rounding half away from zero on a signed field.
  Field temperature(20, kTemperature);
  temperature.SetSTRINGValue(L"-2.5", 0, kMain);
  EXPECT_EQ(-3, temperature.GetSINT8Value(0, kMain));
  // An empty or blank text is no number: the value is absent.
  Field blank(20, kAltitude);
  blank.SetSTRINGValue(L"  ", 0, kMain);
  EXPECT_EQ(1, blank.GetNumValues());
  EXPECT_EQ(0xFFFF, blank.GetUINT16Value(0, kMain));
  EXPECT_EQ(4294967296.0f, blank.GetFLOAT32Value(0, kMain));
}

TEST(FitField, NumbersAsText) {
  Field speed(20, kSpeed);
  speed.SetUINT16Value(12500, 0, kMain);
  EXPECT_EQ(L"12.5", speed.GetSTRINGValue(0, kMain));
  Field power(20, kPower);
  power.SetUINT16Value(3, 0, kMain);
  EXPECT_EQ(L"3", power.GetSTRINGValue(0, kMain));
  Field altitude(20, kAltitude);
  altitude.SetUINT16Value(0, 0, kMain);
  EXPECT_EQ(L"-500", altitude.GetSTRINGValue(0, kMain));
  EXPECT_EQ(L"", altitude.GetSTRINGValue(1, kMain));

  Field name(29, 0);
  name.SetSTRINGValue(L"Summit", 0, kMain);
  EXPECT_EQ((std::vector<uint8_t>{'S', 'u', 'm', 'm', 'i', 't', 0}), Written(name));
  EXPECT_EQ(L"Summit", name.GetSTRINGValue(0, kMain));
  name.SetFLOAT64Value(5.0, 1, kMain);  // a string field takes no number
  EXPECT_EQ(1, name.GetNumValues());
}

TEST(FitField, BitSlices) {
  const Field packed = ReadField(20, kPacked, {0xFA, 0x10, 0x00});
  EXPECT_EQ(0x0FAu, packed.GetBitsValue(0, 12));
  EXPECT_EQ(0x001u, packed.GetBitsValue(12, 12));
  EXPECT_EQ(0xFFFFFFFFu, packed.GetBitsValue(16, 12));
  EXPECT_EQ(0x7FFFFFFF, packed.GetBitsSignedValue(16, 12));
  EXPECT_EQ(0x0010FAu, packed.GetBitsValue(0, 24));
  EXPECT_EQ(0xFFFFFFFFu, packed.GetBitsValue(0, 33));  // wider than a result can hold

  Field power(20, kPower);
  power.SetUINT16Value(0x1234, 0, kMain);
  EXPECT_EQ(0x1234u, power.GetBitsValue(0, 16));
  EXPECT_EQ(0x23u, power.GetBitsValue(4, 8));
  EXPECT_EQ(0xFFFFFFFFu, Field(20, kPower).GetBitsValue(0, 1));  // no values

  EXPECT_EQ(-1, ReadField(20, kPacked, {0x0F}).GetBitsSignedValue(0, 4));
  EXPECT_EQ(7, ReadField(20, kPacked, {0x07}).GetBitsSignedValue(0, 4));
  EXPECT_EQ(-8, ReadField(20, kPacked, {0x08}).GetBitsSignedValue(0, 4));

  // A value without bytes counts as one 0xFF byte.
  Field gap(20, kPacked);
  gap.SetBYTEValue(0x01, 1, kMain);
  EXPECT_EQ(0x01FFu, gap.GetBitsValue(0, 16));
}

// Values of every size, set at any position, copied and moved, against a plain list of byte
// lists: the values are stored back to back, partly inside the field and partly on the heap.
TEST(FitField, ValuesAgreeWithAPlainModelThroughEditsAndCopies) {
  using Model = std::vector<std::vector<uint8_t>>;
  const auto check = [](const Field& field, const Model& model) {
    ASSERT_EQ(model.size(), field.GetNumValues());
    std::vector<uint8_t> all;
    for (const auto& value : model) all.insert(all.end(), value.begin(), value.end());
    EXPECT_EQ(static_cast<uint8_t>(all.size()), field.GetSize());
    EXPECT_EQ(all, Written(field));
    for (uint8_t i = 0; i < model.size(); ++i) {
      const auto& value = model[i];
      EXPECT_EQ(value.empty() ? 0xFF : value[0], field.GetUINT8Value(i, kMain)) << int(i);
      uint32_t word = 0xFFFFFFFF;
      if (value.size() >= 4) std::memcpy(&word, value.data(), 4);
      EXPECT_EQ(word, field.GetUINT32Value(i, kMain)) << int(i);
    }
  };
  const auto store = [](Model& model, uint8_t index, std::vector<uint8_t> bytes) {
    if (model.size() <= index) model.resize(index + 1u);
    model[index] = std::move(bytes);
  };

  std::mt19937 random(20261217);
  Field fields[2] = {Field(29, 0), Field(29, 0)};  // location name: a string field
  Model models[2];
  for (int step = 0; step < 3000; ++step) {
    const int which = static_cast<int>(random() % 2);
    Field& field = fields[which];
    Model& model = models[which];
    const uint8_t index = static_cast<uint8_t>(random() % 12);
    switch (random() % 7) {
      case 0: {
        std::wstring text(random() % 40, L'a');
        for (wchar_t& c : text) c = static_cast<wchar_t>(L'a' + random() % 26);
        field.SetSTRINGValue(text, index, kMain);
        std::vector<uint8_t> bytes(text.begin(), text.end());
        bytes.push_back(0);
        store(model, index, bytes);
        break;
      }
      case 1: {
        const uint32_t value = static_cast<uint32_t>(random());
        field.SetUINT32Value(value, index, kMain);
        store(model, index, {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)});
        break;
      }
      case 2: {
        const uint8_t value = static_cast<uint8_t>(random());
        field.SetUINT8Value(value, index, kMain);
        store(model, index, {value});
        break;
      }
      case 3:
        fields[1 - which] = field;  // copy over the other one
        models[1 - which] = model;
        break;
      case 4: {
        Field moved(std::move(field));
        field = moved;
        break;
      }
      case 5:
        if (random() % 8 == 0) {  // start over now and then, so that both stay small at times
          field = Field(29, 0);
          model.clear();
        }
        break;
      default: {
        Field copy(field);
        fields[1 - which] = std::move(copy);
        models[1 - which] = model;
        break;
      }
    }
    check(fields[0], models[0]);
    check(fields[1], models[1]);
    if (::testing::Test::HasFailure()) FAIL() << "after step " << step;
  }
}

TEST(FitField, ProfileQueriesWithoutEntry) {
  const Field none;
  EXPECT_FALSE(none.IsValid());
  EXPECT_EQ("unknown", none.GetName(kMain));
  EXPECT_EQ(255, none.GetNum());
  EXPECT_EQ(255, none.GetType(kMain));
  EXPECT_EQ(1.0f, none.GetScale(kMain));
  EXPECT_EQ(0.0f, none.GetOffset(kMain));
  EXPECT_EQ("", none.GetUnits(kMain));
  EXPECT_EQ(0, none.GetNumComponents());
  EXPECT_EQ(nullptr, none.GetComponent(0));

  const Field unknownMesg(1234, 0);
  EXPECT_FALSE(unknownMesg.IsValid());
  const Field unknownField(20, 200);
  EXPECT_FALSE(unknownField.IsValid());

  const Field byName("event", "battery_level");
  EXPECT_TRUE(byName.IsValid());
  EXPECT_EQ(3, byName.GetNum());
  EXPECT_EQ(18, byName.GetNumSubFields());
  const Field byIndex(Profile::MESG_RECORD, 0);
  EXPECT_EQ(253, byIndex.GetNum());
  EXPECT_EQ("timestamp", byIndex.GetName(kMain));
  EXPECT_TRUE(Field(20, 9).IsSignedInteger(kMain));
  EXPECT_FALSE(Field(20, kPower).IsSignedInteger(kMain));
  EXPECT_EQ(2, Field(20, kPacked).GetNumComponents());
  EXPECT_EQ(12, Field(20, kPacked).GetComponent(1)->bits);
  EXPECT_EQ(nullptr, Field(20, kPacked).GetComponent(2));
}

TEST(FitFieldDefinition, FromFieldAndWrite) {
  const fit::FieldDefinition empty;
  EXPECT_EQ(255, empty.GetNum());
  EXPECT_EQ(0, empty.GetSize());
  EXPECT_EQ(255, empty.GetType());
  EXPECT_EQ(empty, fit::FieldDefinition(static_cast<const Field*>(nullptr)));

  const Field power = ReadField(20, kPower, {0x34, 0x12, 0x78, 0x56});
  const fit::FieldDefinition def(power);
  EXPECT_EQ(kPower, def.GetNum());
  EXPECT_EQ(4, def.GetSize());
  EXPECT_EQ(0x84, def.GetType());
  std::ostringstream out;
  EXPECT_EQ(3, def.Write(out));
  EXPECT_EQ(std::string("\x07\x04\x84", 3), out.str());
  fit::FieldDefinition other = def;
  other.SetType(0x86);
  EXPECT_NE(def, other);
}

}  // namespace fit_field_tests
