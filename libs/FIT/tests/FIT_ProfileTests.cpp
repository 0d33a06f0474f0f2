/*
 * Pins the profile tables and their lookup functions, so that a changed row, count or position
 * fails here. Some tests walk the whole table and compare it with a written list, with totals and
 * with structural rules; others look up chosen rows by number and by name. Two kinds of number run
 * through them: the position in the table, 33 for record, and the global message number, 20 for
 * record. The last test moves from the tables to Field and slices packed bits with the widths the
 * tables give. The tables are only read, so the tests don't depend on each other.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include "FIT_BaseTypes.h"
#include "FIT_Field.h"
#include "FIT_Profile.h"

namespace fit_profile_tests {

using fit::Profile;

// Position, name, global number and field count of every profile message, in table order.
const char* const kMessageList =
    "0 file_id = 0 (9); 1 file_creator = 49 (4); 2 software = 35 (6); 3 slave_device = 106 (6); "
    "4 capabilities = 1 (5); 5 file_capabilities = 37 (8); 6 mesg_capabilities = 38 (7); "
    "7 field_capabilities = 39 (8); 8 device_settings = 2 (34); 9 user_profile = 3 (29); 10 hrm_profile = 4 (7); "
    "11 sdm_profile = 5 (9); 12 bike_profile = 6 (38); 13 map_profile = 70 (14); 14 routing_profile = 71 (8); "
    "15 activity_monitor_profile = 83 (3); 16 zones_target = 7 (8); 17 sport = 12 (7); 18 hr_zone = 8 (5); "
    "19 speed_zone = 53 (5); 20 power_zone = 9 (5); 21 met_zone = 10 (6); 22 delta_zone = 11 (7); "
    "23 training_settings = 13 (25); 24 training_pages = 14 (8); 25 training_duration_alert = 16 (6); "
    "26 training_interval_alert = 74 (8); 27 training_target_alert = 17 (8); 28 goal = 15 (14); "
    "29 activity = 34 (10); 30 session = 18 (74); 31 lap = 19 (67); 32 length = 101 (16); 33 record = 20 (37); "
    "34 event = 21 (8); 35 sources = 22 (13); 36 device_info = 23 (21); 37 training_file = 72 (8); "
    "38 firstbeat_profile = 79 (11); 39 hrv = 78 (3); 40 battery = 104 (7); 41 pr_event = 113 (9); "
    "42 graph_series = 99 (10); 43 graph_data_point = 100 (12); 44 course = 31 (5); 45 course_point = 32 (9); "
    "46 workout = 26 (7); 47 workout_step = 27 (11); 48 schedule = 28 (9); 49 location = 29 (11); "
    "50 totals = 33 (10); 51 weight_scale = 30 (15); 52 blood_pressure = 51 (13); 53 glucose = 62 (5); "
    "54 glucose_influencer = 63 (6); 55 glucose_config = 64 (6); 56 glucose_summary = 65 (13); "
    "57 monitoring_info = 103 (4); 58 monitoring = 55 (17); 59 session_config = 59 (6); 60 session_state = 60 (4); "
    "61 sdm_data = 58 (22); 62 hrm_data = 47 (7); 63 bike_data = 50 (6); 64 ui_question = 66 (11); "
    "65 ui_bar_graph_option = 77 (6); 66 ui_comment = 75 (4); 67 ui_response_option = 67 (5); "
    "68 ui_active_question = 68 (5); 69 ui_active_comment = 76 (5); 70 ui_response = 69 (5); "
    "71 personal_record = 114 (11); 72 debug = 24 (8); 73 debug_state = 41 (8); 74 debug_event = 42 (7); "
    "75 dsi_config = 40 (42); 76 inertial_state = 43 (7); 77 inertial_event = 44 (7); 78 stride = 45 (23); "
    "79 debug_sample_info = 52 (9); 80 debug_sample = 46 (11); 81 sdm_field_data = 36 (42); 82 hrm_event = 48 (4); "
    "83 ui = 61 (5); 84 debug_antfs_host = 73 (31); 85 ant_channel_id = 82 (5); 86 ant_rx = 80 (8); "
    "87 ant_tx = 81 (8); 88 accel_cal = 85 (8); 89 ss_spin_cal_info = 84 (7); 90 ss_spin_cal_data = 86 (9); "
    "91 ss_cal_info = 87 (8); 92 ss_cal_data = 88 (10); 93 spindle_enter_cal_mode = 90 (6); "
    "94 spindle_cal_cmd = 91 (5); 95 spindle_do_spin_cal = 92 (7); 96 spindle_finish_spin_cal = 93 (6); "
    "97 spindle_test_force = 94 (6); 98 spindle_cal_status = 95 (6); 99 torqa_field_data = 102 (37); "
    "100 spindle_core_status = 109 (8); 101 bridge_inter_cal = 107 (16); 102 bridge_cal = 108 (15); "
    "103 spindle_enter_temperature_cal_mode = 110 (4); 104 torqa_command = 111 (3); "
    "105 spindle_temperature_data = 112 (7); 106 swim_debug_event = 89 (9); 107 activity_data = 57 (19); "
    "108 pad = 105 (0)";

// Splits the list at semicolons and parses each piece as position, name, number and field count.
// To add a message, extend the list at the matching place and adjust the totals as well.
TEST(FitProfile, EveryMessageAtItsPositionWithItsNumberAndFieldCount) {
  std::istringstream list(kMessageList);
  std::string entry;
  int count = 0;
  while (std::getline(list, entry, ';')) {
    int position = -1, num = -1, fields = -1;
    // The %63s below leaves room for the terminating zero in these 64 chars; a longer name would
    // need both numbers raised.
    char name[64] = {};
    ASSERT_EQ(4, std::sscanf(entry.c_str(), " %d %63s = %d (%d)", &position, name, &num, &fields)) << entry;
    // Confirms that the list itself counts up without gaps before position is used as an index
    // into the table.
    ASSERT_EQ(count, position);
    const Profile::MesgEntry& mesg = Profile::mesgs[position];
    EXPECT_EQ(std::string_view(name), mesg.name) << position;
    EXPECT_EQ(num, mesg.num) << name;
    EXPECT_EQ(fields, mesg.numFields) << name;
    // Comparing addresses shows that both lookups return the table's own row, not merely one with
    // equal contents.
    EXPECT_EQ(&mesg, Profile::GetMesg(static_cast<uint16_t>(num))) << name;
    EXPECT_EQ(&mesg, Profile::GetMesg(std::string(name))) << name;
    ++count;
  }
  // Without this check, a loop that ended early would pass unnoticed. With 109 messages the
  // positions run from 0 to 108, so MESG_MESGS is one past the last.
  EXPECT_EQ(109, count);
  EXPECT_EQ(109, Profile::MESG_MESGS);
  EXPECT_EQ(33, Profile::MESG_RECORD);
  EXPECT_EQ(108, Profile::MESG_PAD);
}

// Complements the message list, which covers field counts but not sub-fields, maps or components.
// A single lost map changes a total here even if no other test looks at its row.
TEST(FitProfile, TableTotals) {
  size_t fields = 0, subFields = 0, maps = 0, components = 0, fieldsWithSubFields = 0, fieldsWithComponents = 0;
  for (const Profile::MesgEntry& mesg : Profile::mesgs) {
    for (uint16_t i = 0; i < mesg.numFields; ++i) {
      const Profile::FieldEntry& field = mesg.fields[i];
      ++fields;
      subFields += field.numSubFields;
      components += field.numComponents;
      // The comparison adds 1 or 0, so this counts fields that have sub-fields, whereas subFields
      // above counts the sub-fields themselves.
      fieldsWithSubFields += field.numSubFields > 0;
      fieldsWithComponents += field.numComponents > 0;
      for (uint16_t j = 0; j < field.numSubFields; ++j) maps += field.subFields[j].numMaps;
    }
  }
  EXPECT_EQ(1272u, fields);
  EXPECT_EQ(108u, subFields);
  EXPECT_EQ(133u, maps);
  EXPECT_EQ(397u, components);
  EXPECT_EQ(35u, fieldsWithSubFields);
  EXPECT_EQ(34u, fieldsWithComponents);
}

// Rules that hold for every row whatever its contents, and that the lookups and the sub-field
// selection build on.
TEST(FitProfile, TableInvariants) {
  // The base type codes that rows may use. In FIT the high bit marks types of more than one byte,
  // such as 0x84 for uint16. The float32 code 0x88 isn't listed because no row uses it, though a
  // message definition may.
  const std::set<uint8_t> baseTypes = {0x00, 0x01, 0x02, 0x83, 0x84, 0x85, 0x86, 0x07, 0x0A, 0x8B, 0x8C, 0x0D};
  std::set<uint16_t> nums;
  std::set<std::string_view> names;
  for (const Profile::MesgEntry& mesg : Profile::mesgs) {
    SCOPED_TRACE(mesg.name);
    // insert reports false in second for a value already in the set, so each of these lines checks
    // for duplicates while collecting.
    EXPECT_TRUE(nums.insert(mesg.num).second);
    EXPECT_TRUE(names.insert(mesg.name).second);
    EXPECT_LE(mesg.num, 114);
    // A null pointer and a count of zero must go together, so that code may test either one.
    EXPECT_EQ(mesg.fields == nullptr, mesg.numFields == 0);
    EXPECT_EQ(std::string(mesg.name).find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_"), std::string::npos);
    if (std::string(mesg.name) != "pad") {
      // Must stop the test on failure: with fewer than two fields, the subtractions below would
      // index in front of the array.
      ASSERT_GE(mesg.numFields, 2);
      // Every message but pad ends with the same two fields, 252 and then 251, which also fixes
      // their positions for the index checks further down.
      EXPECT_EQ(252, mesg.fields[mesg.numFields - 2].num);
      EXPECT_EQ(std::string_view("checksum"), mesg.fields[mesg.numFields - 2].name);
      EXPECT_EQ(0x02, mesg.fields[mesg.numFields - 2].type);
      EXPECT_EQ(251, mesg.fields[mesg.numFields - 1].num);
      EXPECT_EQ(0x0D, mesg.fields[mesg.numFields - 1].type);
    }
    // Field numbers and names need to be unique only within one message, so both sets start afresh
    // for each.
    std::set<uint8_t> fieldNums;
    std::set<std::string_view> fieldNames;
    for (uint16_t i = 0; i < mesg.numFields; ++i) {
      const Profile::FieldEntry& field = mesg.fields[i];
      EXPECT_TRUE(fieldNums.insert(field.num).second) << field.name;
      EXPECT_TRUE(fieldNames.insert(field.name).second) << field.name;
      EXPECT_TRUE(baseTypes.count(field.type)) << field.name;
      EXPECT_EQ(field.components == nullptr, field.numComponents == 0) << field.name;
      EXPECT_EQ(field.subFields == nullptr, field.numSubFields == 0) << field.name;
      for (uint16_t j = 0; j < field.numSubFields; ++j) {
        const Profile::SubFieldEntry& sub = field.subFields[j];
        // Sub-field names go into the same set as field names, because a lookup by name accepts
        // either. If one name served both, the answer would depend on search order.
        EXPECT_TRUE(fieldNames.insert(sub.name).second) << sub.name;
        EXPECT_TRUE(baseTypes.count(sub.type)) << sub.name;
        // A sub-field without a map could never be selected, as it is a match with one of its maps
        // that makes it apply.
        EXPECT_GE(sub.numMaps, 1);
        EXPECT_LE(sub.numMaps, 8);
        for (uint8_t k = 0; k < sub.numMaps; ++k) {
          EXPECT_GE(sub.maps[k].refFieldValue, 0) << sub.name;
          // The reference field has to exist in the same message, since that is where the
          // selection looks for its value.
          EXPECT_NE(0xFFFF, Profile::GetFieldIndex(mesg.num, sub.maps[k].refFieldNum)) << sub.name;
        }
      }
      for (uint16_t j = 0; j < field.numComponents; ++j) {
        const Profile::FieldComponent& component = field.components[j];
        EXPECT_GE(component.bits, 1) << field.name;
        // A slice is returned as a uint32, so 32 bits is the widest that fits.
        EXPECT_LE(component.bits, 32) << field.name;
        // Components numbered 255 have no target field, so there is nothing to look up for them.
        if (component.num != 255) {
          EXPECT_NE(0xFFFF, Profile::GetFieldIndex(mesg.num, component.num)) << field.name;
        }
      }
    }
  }
}

TEST(FitProfile, LookupsByNumber) {
  const Profile::MesgEntry* record = Profile::GetMesg(20);
  ASSERT_NE(nullptr, record);
  EXPECT_EQ(&Profile::mesgs[33], record);
  EXPECT_EQ(37, record->numFields);
  EXPECT_EQ(nullptr, Profile::GetMesg(0xFFFF));
  EXPECT_EQ(nullptr, Profile::GetMesg(200));

  const Profile::MesgEntry* pad = Profile::GetMesg(105);
  ASSERT_NE(nullptr, pad);
  EXPECT_EQ(0, pad->numFields);
  EXPECT_EQ(nullptr, pad->fields);
  // The message exists but its field pointer is null, so the search has to end on the count of 0
  // without touching the pointer.
  EXPECT_EQ(0xFFFF, Profile::GetFieldIndex(105, 251));

  // A field index is the position within the message and not the field number: 253 comes first in
  // record, while 252 and 251 take the last two of its 37 places.
  EXPECT_EQ(0, Profile::GetFieldIndex(20, 253));
  EXPECT_EQ(35, Profile::GetFieldIndex(20, 252));
  EXPECT_EQ(36, Profile::GetFieldIndex(20, 251));
  EXPECT_EQ(0xFFFF, Profile::GetFieldIndex(20, 34));
  EXPECT_EQ(0xFFFF, Profile::GetFieldIndex(200, 0));
  // Number and position differ here too: event's field 3 sits at index 4, the value that the
  // lookups by name must give as well.
  EXPECT_EQ(4, Profile::GetFieldIndex(21, 3));

  const Profile::FieldEntry* data = Profile::GetField(21, 3);
  ASSERT_NE(nullptr, data);
  EXPECT_EQ(std::string_view("data"), data->name);
  EXPECT_EQ(nullptr, Profile::GetField(20, 34));

  const Profile::SubFieldEntry* motion = Profile::GetSubField(21, 3, 17);
  ASSERT_NE(nullptr, motion);
  EXPECT_EQ(std::string_view("detected_motion_type"), motion->name);
  EXPECT_EQ(1, motion->numMaps);
  // Event value 29 in reference field 0 selects this sub-field, matching the active index 17 that
  // the message tests expect.
  EXPECT_EQ(29, motion->maps[0].refFieldValue);
  EXPECT_EQ(0, motion->maps[0].refFieldNum);
  // The first index past the end and the two highest 16-bit values are all refused, so no special
  // selector is resolved at this level.
  EXPECT_EQ(nullptr, Profile::GetSubField(21, 3, 18));
  EXPECT_EQ(nullptr, Profile::GetSubField(21, 3, 0xFFFE));
  EXPECT_EQ(nullptr, Profile::GetSubField(21, 3, 0xFFFF));
  EXPECT_EQ(nullptr, Profile::GetSubField(20, 0, 0));
}

TEST(FitProfile, LookupsByName) {
  EXPECT_EQ(&Profile::mesgs[33], Profile::GetMesg(std::string("record")));
  // The whole name has to match: a capital, a trailing space or a mere prefix such as "recor"
  // finds nothing.
  for (const char* name : {"Record", "record ", "", "recor"}) {
    EXPECT_EQ(nullptr, Profile::GetMesg(std::string(name))) << '"' << name << '"';
  }
  // A sub-field's name resolves to the field that contains it, so this gives the index of data.
  // The lookup stays within the named message, which is why record doesn't know battery_level.
  EXPECT_EQ(4, Profile::GetFieldIndex("event", "battery_level"));
  EXPECT_EQ(Profile::GetField(21, 3), Profile::GetField("event", "battery_level"));
  EXPECT_EQ(Profile::GetField(21, 3), Profile::GetField("event", "data"));
  EXPECT_EQ(0xFFFF, Profile::GetFieldIndex("record", "battery_level"));
  EXPECT_EQ(0xFFFF, Profile::GetFieldIndex("nothing", "data"));
  EXPECT_EQ(nullptr, Profile::GetField("record", "battery_level"));

  EXPECT_EQ(2, Profile::GetSubFieldIndex("event", "data", "battery_level"));
  // A field isn't one of its own sub-fields, so its name is refused in the last argument.
  EXPECT_EQ(0xFFFF, Profile::GetSubFieldIndex("event", "data", "data"));
  // The middle argument may be a sub-field's name as well, since it goes through the same lookup
  // as a field name.
  EXPECT_EQ(2, Profile::GetSubFieldIndex("event", "battery_level", "battery_level"));
  EXPECT_EQ(0xFFFF, Profile::GetSubFieldIndex("record", "altitude", "battery_level"));

  const Profile::SubFieldEntry* battery = Profile::GetSubField("event", "data", "battery_level");
  ASSERT_NE(nullptr, battery);
  // The route by name ends at the same row as the route by number, with sub-field index 2.
  EXPECT_EQ(Profile::GetSubField(21, 3, 2), battery);
  EXPECT_EQ(0x84, battery->type);
  EXPECT_FLOAT_EQ(1000.0f, battery->scale);
  EXPECT_EQ(std::string_view("V"), battery->units);
  EXPECT_EQ(nullptr, Profile::GetSubField("event", "data", "nothing"));
  EXPECT_EQ(nullptr, Profile::GetSubField("nothing", "data", "battery_level"));
}

TEST(FitProfile, RowsTheReadersRelyOn) {
  struct Row {
    uint16_t mesg;
    uint8_t field;
    const char* name;
    uint8_t type;
    float scale;
    float offset;
    const char* units;
  };
  // Physical values are raw / scale - offset. For altitude, with scale 5 and offset 500, raw 2500
  // reads as 0 m. A wrong scale here would silently shift readings without breaking any structural
  // rule.
  const Row rows[] = {
      {20, 253, "timestamp", 0x86, 1, 0, "s"},
      {20, 0, "position_lat", 0x85, 1, 0, "semicircles"},
      {20, 2, "altitude", 0x84, 5, 500, "m"},
      {20, 6, "speed", 0x84, 1000, 0, "m/s"},
      {20, 13, "temperature", 0x01, 1, 0, "C"},
      {20, 8, "compressed_speed_distance", 0x0D, 1, 0, ""},
      {19, 2, "start_time", 0x86, 1, 0, ""},
      {29, 0, "name", 0x07, 1, 0, ""},
      {29, 4, "altitude", 0x84, 5, 500, "m"},
      {31, 5, "name", 0x07, 1, 0, ""},
      {23, 10, "battery_voltage", 0x84, 256, 0, "V"},
      {18, 49, "avg_altitude", 0x84, 5, 500, "m"},
  };
  for (const Row& row : rows) {
    const Profile::FieldEntry* field = Profile::GetField(row.mesg, row.field);
    ASSERT_NE(nullptr, field) << row.name;
    EXPECT_EQ(std::string_view(row.name), field->name);
    EXPECT_EQ(row.type, field->type) << row.name;
    // Exact comparison works for scale and offset because whole numbers of this size have an exact
    // float form.
    EXPECT_EQ(row.scale, field->scale) << row.name;
    EXPECT_EQ(row.offset, field->offset) << row.name;
    EXPECT_EQ(std::string_view(row.units), field->units) << row.name;
  }
  const Profile::SubFieldEntry* setMotion = Profile::GetSubField("event", "data", "set_motion_type");
  ASSERT_NE(nullptr, setMotion);
  EXPECT_EQ(11.0f, setMotion->scale);
  EXPECT_EQ(std::string_view("s,"), setMotion->units);

  // Field 8 packs two values: the first 12 bits belong to field 6 and the next component to field
  // 5.
  const Profile::FieldEntry* packed = Profile::GetField(20, 8);
  ASSERT_EQ(2, packed->numComponents);
  EXPECT_EQ(6, packed->components[0].num);
  EXPECT_EQ(12, packed->components[0].bits);
  // A component has a scale of its own, separate from its target's. A slice of 250 means 2.5 here,
  // while field 6 itself stores speed with scale 1000.
  EXPECT_EQ(100.0f, packed->components[0].scale);
  EXPECT_EQ(0, packed->components[0].accumulate);
  EXPECT_EQ(5, packed->components[1].num);
  EXPECT_EQ(16.0f, packed->components[1].scale);
  EXPECT_EQ(1, packed->components[1].accumulate);

  const Profile::FieldEntry* strokes = Profile::GetField(19, 10);
  ASSERT_EQ(2, strokes->numSubFields);
  EXPECT_EQ(std::string_view("total_strokes"), strokes->subFields[1].name);
  // Either map is enough to select total_strokes: sport 2 or sport 5 in field 25.
  ASSERT_EQ(2, strokes->subFields[1].numMaps);
  EXPECT_EQ(2, strokes->subFields[1].maps[0].refFieldValue);
  EXPECT_EQ(5, strokes->subFields[1].maps[1].refFieldValue);
  EXPECT_EQ(25, strokes->subFields[1].maps[1].refFieldNum);  // lap sport
}

// Every packed field of the profile, holding only one byte, slices without reading past it: the
// slices that do not fit answer with the invalid value.
TEST(FitProfile, ComponentsWiderThanTheirFieldAreRefused) {
  for (const Profile::MesgEntry& mesg : Profile::mesgs) {
    for (uint16_t i = 0; i < mesg.numFields; ++i) {
      const Profile::FieldEntry& entry = mesg.fields[i];
      if (entry.numComponents == 0) continue;
      // The pointer difference yields the table position that this constructor expects. It works
      // only because mesg is a reference into the table; a copy would have an unrelated address.
      fit::Field field(static_cast<Profile::MESG_INDEX>(&mesg - Profile::mesgs), i);
      const uint8_t byte[1] = {0x5A};
      // For a field whose type takes more than one byte, a single byte may not form a value at
      // all; the check of GetNumValues below covers that case.
      field.Read(byte, 1);
      uint32_t offset = 0;
      for (uint16_t j = 0; j < entry.numComponents; ++j) {
        const uint8_t bits = entry.components[j].bits;
        const uint32_t value = field.GetBitsValue(static_cast<uint16_t>(offset), bits);
        // A slice has to lie entirely within the 8 bits present. At offset 0, a 12-bit slice is
        // refused as a whole and isn't shortened to the bits that exist.
        if (field.GetNumValues() == 0 || offset + bits > 8) {
          EXPECT_EQ(fit::uint32Invalid, value) << mesg.name << "." << entry.name << " slice " << j;
        } else {
          // Bits are counted from the lowest: 0x5A gives 0xA for four bits at offset 0 and 5 for
          // four bits at offset 4. Only widths up to 8 get here, so the shift of 1u stays in
          // range.
          EXPECT_EQ((0x5Au >> offset) & ((1u << bits) - 1), value) << mesg.name << "." << entry.name;
        }
        // The offset moves on after a refused slice too, so components behind it are also expected
        // to be invalid.
        offset += bits;
      }
    }
  }
}

}  // namespace fit_profile_tests
