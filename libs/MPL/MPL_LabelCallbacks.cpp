/*
 * Supplies the map engine with the words for features that have no label of their own, and with
 * the title-casing of label texts. A type and subtype are looked up in one of three tables to get
 * a resource key, and Text turns the key into a string in the application encoding. The returned
 * pointers lead into per-thread buffers, one for each kind of callback, so a text lasts only until
 * the same buffer is filled again on that thread. mdb_typ_get_generic_lbl tries the family's type
 * file before these tables and copies the result into the caller's buffer.
 */
#include "MPL_LabelCallbacks.h"

#include <cstring>
#include <string>

#include "MDB_Frame.h"
#include "MPL_CustomDrawTypes.h"
#include "MPL_HostPort.h"
#include "MPL_TitleCase.h"
#include "THR_ThreadLocalCache.h"
#include "WIN_Encoding.h"
#include "WIN_ResourceString.h"

namespace mpl_labelcallbacks {

// A key for a type and its subtypes lo to hi; a key "" gives the empty text.
struct Generic_t {
  // Compared for equality with the full 16 bits, so 0x4 and 0x104 are different types.
  uint16_t type;
  // Both ends belong to the range; a row for a single subtype has the same number twice.
  uint8_t lo, hi;
  // An empty key still counts as a match and ends the lookup, unlike a pair that has no row, which
  // goes on to the fallbacks.
  char const* key;
};

// Several rows may share a key: type 0x4 and the pair 0x89/1 both give IDS_MPL_2. 0x8A/6 falls in
// the row for 5 to 7 and gives IDS_MPL_18. 0x4/3 has no row and takes that of 0x4/0. 0x8A/9 has
// neither its own row nor one for subtype 0, so it ends at the default of GenericAreaLabelKey.
// Adding a row for subtype 0 therefore also changes the answer for each unlisted subtype of that
// type.
constexpr Generic_t kAreaLabels[] = {
    {0x1, 0, 0, "IDS_MPL_1"}, {0x2, 0, 0, "IDS_MPL_1"}, {0x3, 0, 0, "IDS_MPL_1"}, {0x88, 0, 0, "IDS_MPL_1"},
    {0x4, 0, 0, "IDS_MPL_2"}, {0x89, 1, 1, "IDS_MPL_2"}, {0x5, 0, 0, "IDS_MPL_3"}, {0x89, 2, 2, "IDS_MPL_3"},
    {0x6, 0, 0, "IDS_MPL_4"}, {0x89, 3, 3, "IDS_MPL_4"}, {0x7, 0, 0, "IDS_MPL_5"}, {0x89, 4, 4, "IDS_MPL_5"},
    {0x8, 0, 0, "IDS_MPL_6"}, {0x89, 5, 5, "IDS_MPL_6"}, {0x9, 0, 0, "IDS_MPL_7"}, {0x89, 6, 6, "IDS_MPL_7"},
    {0xA, 0, 0, "IDS_MPL_8"}, {0x89, 7, 7, "IDS_MPL_8"}, {0xB, 0, 0, "IDS_MPL_9"}, {0x89, 8, 8, "IDS_MPL_9"},
    {0xC, 0, 0, "IDS_MPL_10"}, {0x89, 9, 9, "IDS_MPL_10"}, {0xD, 0, 0, "IDS_MPL_11"}, {0x89, 10, 10, "IDS_MPL_11"},
    {0xE, 0, 0, "IDS_MPL_12"}, {0x89, 11, 11, "IDS_MPL_12"}, {0x14, 0, 0, "IDS_MPL_13"}, {0x15, 0, 0, "IDS_MPL_13"},
    {0x16, 0, 0, "IDS_MPL_13"}, {0x8A, 1, 3, "IDS_MPL_13"}, {0x17, 0, 0, "IDS_MPL_14"}, {0x8A, 4, 4, "IDS_MPL_14"},
    {0x18, 0, 0, "IDS_MPL_15"}, {0x89, 12, 12, "IDS_MPL_15"}, {0x19, 0, 0, "IDS_MPL_16"},
    {0x89, 13, 13, "IDS_MPL_16"}, {0x1A, 0, 0, "IDS_MPL_17"}, {0x89, 14, 14, "IDS_MPL_17"},
    {0x1E, 0, 0, "IDS_MPL_18"}, {0x1F, 0, 0, "IDS_MPL_18"}, {0x20, 0, 0, "IDS_MPL_18"}, {0x8A, 5, 7, "IDS_MPL_18"},
    {0x28, 0, 0, "IDS_MPL_19"}, {0x8B, 1, 1, "IDS_MPL_19"}, {0x32, 0, 0, "IDS_MPL_20"}, {0x8B, 2, 2, "IDS_MPL_20"},
    {0x3C, 0, 0, "IDS_MPL_21"}, {0x3D, 0, 0, "IDS_MPL_21"}, {0x3E, 0, 0, "IDS_MPL_21"}, {0x3F, 0, 0, "IDS_MPL_21"},
    {0x40, 0, 0, "IDS_MPL_21"}, {0x41, 0, 0, "IDS_MPL_21"}, {0x42, 0, 0, "IDS_MPL_21"}, {0x43, 0, 0, "IDS_MPL_21"},
    {0x44, 0, 0, "IDS_MPL_21"}, {0x8B, 3, 11, "IDS_MPL_21"}, {0x46, 0, 0, "IDS_MPL_22"}, {0x47, 0, 0, "IDS_MPL_22"},
    {0x48, 0, 0, "IDS_MPL_22"}, {0x49, 0, 0, "IDS_MPL_22"}, {0x8B, 12, 15, "IDS_MPL_22"}, {0x4C, 0, 0, "IDS_MPL_23"},
    {0x8B, 16, 16, "IDS_MPL_23"}, {0x4D, 0, 0, "IDS_MPL_24"}, {0x8C, 0, 0, "IDS_MPL_24"}, {0x4E, 0, 0, "IDS_MPL_25"},
    {0x8C, 1, 1, "IDS_MPL_25"}, {0x4F, 0, 0, "IDS_MPL_26"}, {0x8C, 2, 2, "IDS_MPL_26"}, {0x50, 0, 0, "IDS_MPL_27"},
    {0x8C, 3, 3, "IDS_MPL_27"}, {0x51, 0, 0, "IDS_MPL_28"}, {0x8C, 4, 4, "IDS_MPL_28"}, {0x52, 0, 0, "IDS_MPL_29"},
    {0x8C, 5, 5, "IDS_MPL_29"}, {0x53, 0, 0, "IDS_MPL_30"}, {0x8C, 6, 6, "IDS_MPL_30"}, {0x80, 0, 0, "IDS_MPL_36"},
    {0x81, 0, 0, "IDS_MPL_37"}, {0x81, 1, 1, "IDS_MPL_38"}, {0x81, 2, 2, "IDS_MPL_39"}, {0x81, 3, 3, "IDS_MPL_40"},
    {0x81, 4, 4, "IDS_MPL_41"}, {0x81, 5, 5, "IDS_MPL_42"}, {0x83, 0, 0, "IDS_MPL_45"}, {0x83, 1, 1, "IDS_MPL_44"},
    {0x84, 0, 0, "IDS_MPL_46"}, {0x84, 1, 1, "IDS_MPL_47"}, {0x84, 2, 2, "IDS_MPL_48"}, {0x84, 3, 3, "IDS_MPL_49"},
    {0x84, 4, 4, "IDS_MPL_50"}, {0x84, 5, 5, "IDS_MPL_51"}, {0x84, 6, 6, "IDS_MPL_52"}, {0x84, 7, 7, "IDS_MPL_53"},
    {0x84, 8, 8, "IDS_MPL_54"}, {0x84, 9, 9, "IDS_MPL_55"}, {0x84, 10, 10, "IDS_MPL_56"},
    {0x84, 11, 11, "IDS_MPL_57"}, {0x84, 12, 12, "IDS_MPL_58"}, {0x85, 0, 0, "IDS_MPL_32"},
    {0x87, 2, 2, "IDS_MPL_32"}, {0x85, 1, 1, "IDS_MPL_59"}, {0x85, 2, 2, "IDS_MPL_60"}, {0x85, 3, 3, "IDS_MPL_61"},
    {0x85, 4, 4, "IDS_MPL_62"}, {0x85, 5, 5, "IDS_MPL_63"}, {0x85, 6, 6, "IDS_MPL_64"}, {0x85, 8, 8, "IDS_MPL_65"},
    {0x86, 0, 0, "IDS_MPL_66"}, {0x86, 1, 1, "IDS_MPL_67"}, {0x86, 18, 18, "IDS_MPL_67"}, {0x86, 2, 2, "IDS_MPL_68"},
    {0x86, 3, 3, "IDS_MPL_69"}, {0x86, 4, 4, "IDS_MPL_70"}, {0x86, 5, 5, "IDS_MPL_71"}, {0x86, 6, 6, "IDS_MPL_33"},
    {0x87, 3, 3, "IDS_MPL_33"}, {0x86, 7, 7, "IDS_MPL_72"}, {0x86, 8, 8, "IDS_MPL_73"}, {0x86, 9, 9, "IDS_MPL_74"},
    {0x86, 10, 10, "IDS_MPL_75"}, {0x86, 11, 11, "IDS_MPL_76"}, {0x86, 12, 12, "IDS_MPL_77"},
    {0x86, 13, 13, "IDS_MPL_78"}, {0x86, 14, 14, "IDS_MPL_79"}, {0x86, 15, 15, "IDS_MPL_80"},
    {0x86, 16, 16, "IDS_MPL_81"}, {0x86, 17, 17, "IDS_MPL_82"}, {0x87, 1, 1, "IDS_MPL_31"},
    {0x87, 4, 4, "IDS_MPL_34"}, {0x89, 15, 15, "IDS_MPL_479"}, {0x8C, 8, 8, "IDS_MPL_GRASSLAND"},
    {0x8C, 9, 9, "IDS_MPL_CROP"}, {0x8C, 10, 10, "IDS_MPL_105"}, {0x8C, 11, 11, "IDS_MPL_SAND"},
    {0x8C, 12, 12, "IDS_MPL_OPEN_PIT"}, {0x8C, 13, 13, "IDS_MPL_BOG"}, {0x8E, 0, 0, "IDS_MPL_ARPT_TAXI_INTRSCT"},
    {0x8E, 2, 2, "IDS_MPL_ARPT_CLSD_TAXIWAY"}, {0x8E, 3, 3, "IDS_MPL_ARPT_CLST_RUNWAY"},
    {0x8E, 4, 4, "IDS_MPL_ARPT_RNWY_CNSTRCTN"}, {0x8E, 5, 5, "IDS_MPL_ARPT_PVD_AC_PRKNG"},
    {0x8E, 6, 6, "IDS_MPL_ARPT_UNPVD_AC_PRKNG"}, {0x8E, 7, 7, "IDS_MPL_ARPT_BUILDING"},
    {0x8E, 8, 8, "IDS_MPL_ARPT_EXTENTS"}, {0x8E, 9, 9, "IDS_MPL_ARPT_RUNWAY"},
    {0x8E, 10, 10, "IDS_MPL_ARPT_DISP_THRSHLD"}, {0x8E, 11, 11, "IDS_MPL_ARPT_OVERRUN_AREA"},
    {0x8E, 12, 12, "IDS_MPL_ARPT_CLEARWAY"}, {0x8E, 13, 13, "IDS_MPL_ARPT_STOPWAY"},
    {0x8E, 14, 14, "IDS_MPL_ARPT_BLAST_PAD"}, {0x8E, 15, 15, "IDS_MPL_ARPT_UNPVD_RUNWAY"},
    {0x8E, 16, 16, "IDS_MPL_ARPT_WATER_AREA"}, {0x8E, 17, 17, "IDS_MPL_ARPT_HOTSPOT_AREA"},
};
// Types 0x20 to 0x25 and 0x49 carry an empty key on purpose of the lookup: 0x49/3 has no row,
// takes that of 0x49/0 and so gives an empty text, where a removed row would give the default
// label. 0x48/10 lies between the rows for 9 and 11 and falls back to 0x48/0, which is
// IDS_MPL_183. Type 0 is an ordinary row here, not an end mark.
constexpr Generic_t kLineLabels[] = {
    {0x0, 0, 0, "IDS_MPL_183"}, {0x1, 0, 0, "IDS_MPL_183"}, {0x2, 0, 0, "IDS_MPL_183"}, {0x3, 0, 0, "IDS_MPL_183"},
    {0x4, 0, 0, "IDS_MPL_183"}, {0x5, 0, 0, "IDS_MPL_183"}, {0x6, 0, 0, "IDS_MPL_183"}, {0xB, 0, 0, "IDS_MPL_183"},
    {0x41, 3, 3, "IDS_MPL_183"}, {0x48, 0, 0, "IDS_MPL_183"}, {0x7, 0, 0, "IDS_MPL_184"}, {0x48, 6, 6, "IDS_MPL_184"},
    {0x8, 0, 0, "IDS_MPL_185"}, {0x9, 0, 0, "IDS_MPL_185"}, {0x48, 7, 8, "IDS_MPL_185"}, {0xA, 0, 0, "IDS_MPL_360"},
    {0x48, 9, 9, "IDS_MPL_360"}, {0xC, 0, 0, "IDS_MPL_186"}, {0x48, 11, 11, "IDS_MPL_186"},
    {0x14, 0, 0, "IDS_MPL_187"}, {0x4C, 0, 0, "IDS_MPL_187"}, {0x15, 0, 0, "IDS_MPL_188"},
    {0x41, 1, 1, "IDS_MPL_188"}, {0x4A, 3, 3, "IDS_MPL_188"}, {0x16, 0, 0, "IDS_MPL_189"},
    {0x48, 12, 12, "IDS_MPL_189"}, {0x18, 0, 0, "IDS_MPL_190"}, {0x4A, 0, 0, "IDS_MPL_190"},
    {0x19, 0, 0, "IDS_MPL_191"}, {0x4B, 1, 1, "IDS_MPL_191"}, {0x1A, 0, 0, "IDS_MPL_192"},
    {0x1B, 0, 0, "IDS_MPL_192"}, {0x48, 13, 13, "IDS_MPL_192"}, {0x4C, 1, 1, "IDS_MPL_192"},
    {0x1C, 0, 0, "IDS_MPL_193"}, {0x4B, 2, 2, "IDS_MPL_193"}, {0x1D, 0, 0, "IDS_MPL_194"},
    {0x4B, 3, 3, "IDS_MPL_194"}, {0x1E, 0, 0, "IDS_MPL_195"}, {0x4B, 4, 4, "IDS_MPL_195"}, {0x1F, 0, 0, "IDS_MPL_22"},
    {0x4A, 1, 1, "IDS_MPL_22"}, {0x20, 0, 0, ""}, {0x21, 0, 0, ""}, {0x22, 0, 0, ""}, {0x23, 0, 0, ""},
    {0x24, 0, 0, ""}, {0x25, 0, 0, ""}, {0x49, 0, 0, ""}, {0x26, 0, 0, "IDS_MPL_196"}, {0x4A, 2, 2, "IDS_MPL_196"},
    {0x27, 0, 0, "IDS_MPL_12"}, {0x4C, 2, 2, "IDS_MPL_12"}, {0x28, 0, 0, "IDS_MPL_197"}, {0x4C, 3, 3, "IDS_MPL_197"},
    {0x29, 0, 0, "IDS_MPL_198"}, {0x4C, 4, 4, "IDS_MPL_198"}, {0x2A, 0, 0, "IDS_MPL_199"},
    {0x2B, 0, 0, "IDS_MPL_200"}, {0x2D, 0, 0, "IDS_MPL_CLIMBING_PATH"}, {0x2E, 0, 0, "IDS_MPL_VIA_FERRATA"},
    {0x2F, 0, 0, "IDS_MPL_CABLE_CAR"}, {0x40, 0, 0, "IDS_MPL_204"}, {0x41, 0, 0, "IDS_MPL_205"},
    {0x46, 0, 0, "IDS_MPL_205"}, {0x41, 2, 2, "IDS_MPL_206"}, {0x46, 1, 1, "IDS_MPL_206"},
    {0x41, 4, 4, "IDS_MPL_207"}, {0x41, 5, 5, "IDS_MPL_208"}, {0x41, 6, 6, "IDS_MPL_56"},
    {0x44, 10, 10, "IDS_MPL_56"}, {0x41, 7, 7, "IDS_MPL_42"}, {0x41, 8, 8, "IDS_MPL_209"},
    {0x41, 9, 9, "IDS_MPL_210"}, {0x43, 0, 0, "IDS_MPL_211"}, {0x43, 2, 6, "IDS_MPL_212"},
    {0x43, 7, 7, "IDS_MPL_213"}, {0x44, 0, 0, "IDS_MPL_214"}, {0x44, 1, 1, "IDS_MPL_47"}, {0x44, 2, 2, "IDS_MPL_48"},
    {0x44, 3, 3, "IDS_MPL_49"}, {0x44, 4, 4, "IDS_MPL_50"}, {0x44, 5, 5, "IDS_MPL_51"}, {0x44, 6, 6, "IDS_MPL_52"},
    {0x44, 7, 7, "IDS_MPL_53"}, {0x44, 8, 8, "IDS_MPL_54"}, {0x44, 9, 9, "IDS_MPL_215"}, {0x44, 11, 11, "IDS_MPL_57"},
    {0x44, 12, 12, "IDS_MPL_58"}, {0x45, 0, 0, "IDS_MPL_216"}, {0x45, 1, 1, "IDS_MPL_59"}, {0x45, 2, 2, "IDS_MPL_60"},
    {0x45, 3, 3, "IDS_MPL_61"}, {0x45, 4, 4, "IDS_MPL_62"}, {0x45, 5, 5, "IDS_MPL_63"}, {0x45, 6, 6, "IDS_MPL_217"},
    {0x45, 7, 7, "IDS_MPL_32"}, {0x45, 8, 8, "IDS_MPL_65"}, {0x46, 2, 2, "IDS_MPL_218"}, {0x46, 3, 3, "IDS_MPL_69"},
    {0x46, 4, 4, "IDS_MPL_70"}, {0x46, 5, 5, "IDS_MPL_71"}, {0x46, 6, 6, "IDS_MPL_33"}, {0x46, 7, 7, "IDS_MPL_72"},
    {0x46, 8, 8, "IDS_MPL_73"}, {0x46, 9, 9, "IDS_MPL_74"}, {0x46, 10, 10, "IDS_MPL_75"},
    {0x46, 11, 11, "IDS_MPL_76"}, {0x46, 12, 12, "IDS_MPL_77"}, {0x46, 13, 13, "IDS_MPL_78"},
    {0x46, 14, 14, "IDS_MPL_79"}, {0x46, 15, 15, "IDS_MPL_80"}, {0x46, 16, 16, "IDS_MPL_81"},
    {0x46, 17, 17, "IDS_MPL_82"}, {0x46, 18, 18, "IDS_MPL_83"}, {0x46, 19, 20, "IDS_MPL_FML_BLOCK"},
    {0x47, 1, 1, "IDS_MPL_203"}, {0x47, 2, 2, "IDS_MPL_201"}, {0x47, 6, 6, "IDS_MPL_202"},
    {0x4C, 5, 5, "IDS_MPL_480"}, {0x4C, 7, 7, "IDS_MPL_150"}, {0x4D, 0, 0, "IDS_MPL_ARPT_PAINT_LINE"},
    {0x4D, 1, 1, "IDS_MPL_ARPT_ROAD"}, {0x4D, 2, 2, "IDS_MPL_ARPT_THRESH_LINE"},
    {0x4D, 3, 3, "IDS_MPL_ARPT_LAHSO_LINE"}, {0x4D, 4, 4, "IDS_MPL_ARPT_CNSTRCT_LINE"},
    {0x4D, 5, 5, "IDS_MPL_ARPT_HOTSPOT_LINE"},
};
// Point types go beyond one byte, as in 0x103 or 0x13B, so they must not be narrowed on the way
// here. 0x16/5 falls in the row for 4 to 6 and gives IDS_MPL_87, while 0x16/23 lies past the last
// range and takes IDS_MPL_90 from 0x16/0. 0x30 and 0x109 have no row for subtype 0, so an unlisted
// subtype of theirs gets the default of GenericPointLabelKey.
constexpr Generic_t kPointLabels[] = {
    {0x16, 0, 0, "IDS_MPL_90"}, {0x17, 0, 0, "IDS_MPL_90"}, {0x18, 0, 0, "IDS_MPL_90"}, {0x19, 0, 0, "IDS_MPL_90"},
    {0x1A, 0, 0, "IDS_MPL_90"}, {0x1B, 0, 0, "IDS_MPL_90"}, {0x16, 1, 1, "IDS_MPL_84"}, {0x17, 1, 1, "IDS_MPL_84"},
    {0x18, 1, 1, "IDS_MPL_84"}, {0x19, 1, 1, "IDS_MPL_84"}, {0x1A, 1, 1, "IDS_MPL_84"}, {0x1B, 1, 1, "IDS_MPL_84"},
    {0x16, 2, 2, "IDS_MPL_85"}, {0x17, 2, 2, "IDS_MPL_85"}, {0x18, 2, 2, "IDS_MPL_85"}, {0x19, 2, 2, "IDS_MPL_85"},
    {0x1A, 2, 2, "IDS_MPL_85"}, {0x1B, 2, 2, "IDS_MPL_85"}, {0x16, 3, 3, "IDS_MPL_86"}, {0x17, 3, 3, "IDS_MPL_86"},
    {0x18, 3, 3, "IDS_MPL_86"}, {0x19, 3, 3, "IDS_MPL_86"}, {0x1A, 3, 3, "IDS_MPL_86"}, {0x1B, 3, 3, "IDS_MPL_86"},
    {0x16, 4, 6, "IDS_MPL_87"}, {0x17, 4, 6, "IDS_MPL_87"}, {0x18, 4, 6, "IDS_MPL_87"}, {0x19, 4, 6, "IDS_MPL_87"},
    {0x1A, 4, 6, "IDS_MPL_87"}, {0x1B, 4, 6, "IDS_MPL_87"}, {0x16, 7, 14, "IDS_MPL_88"}, {0x17, 7, 14, "IDS_MPL_88"},
    {0x18, 7, 14, "IDS_MPL_88"}, {0x19, 7, 14, "IDS_MPL_88"}, {0x1A, 7, 14, "IDS_MPL_88"},
    {0x1B, 7, 14, "IDS_MPL_88"}, {0x16, 15, 22, "IDS_MPL_89"}, {0x17, 15, 22, "IDS_MPL_89"},
    {0x18, 15, 22, "IDS_MPL_89"}, {0x19, 15, 22, "IDS_MPL_89"}, {0x1A, 15, 22, "IDS_MPL_89"},
    {0x1B, 15, 22, "IDS_MPL_89"}, {0x1C, 0, 0, "IDS_MPL_91"}, {0x1C, 1, 1, "IDS_MPL_92"}, {0x1C, 2, 2, "IDS_MPL_93"},
    {0x1C, 3, 3, "IDS_MPL_94"}, {0x1C, 4, 4, "IDS_MPL_95"}, {0x1C, 5, 5, "IDS_MPL_96"}, {0x1C, 6, 6, "IDS_MPL_97"},
    {0x1C, 7, 7, "IDS_MPL_98"}, {0x1C, 8, 8, "IDS_MPL_99"}, {0x1C, 9, 9, "IDS_MPL_100"},
    {0x1C, 10, 10, "IDS_MPL_182"}, {0x1C, 11, 11, "IDS_MPL_101"}, {0x1D, 0, 0, "IDS_MPL_465"},
    {0x1D, 4, 5, "IDS_MPL_506"}, {0x1D, 7, 8, "IDS_MPL_506"}, {0x2A, 0, 0, "IDS_MPL_366"},
    {0x2B, 0, 0, "IDS_MPL_367"}, {0x2B, 1, 1, "IDS_MPL_391"}, {0x2B, 3, 3, "IDS_MPL_392"},
    {0x2B, 5, 5, "IDS_MPL_392"}, {0x2C, 0, 0, "IDS_MPL_368"}, {0x2C, 1, 1, "IDS_MPL_393"},
    {0x2C, 2, 2, "IDS_MPL_394"}, {0x64, 21, 21, "IDS_MPL_394"}, {0x2C, 3, 3, "IDS_MPL_395"},
    {0x2C, 4, 4, "IDS_MPL_396"}, {0x2C, 5, 5, "IDS_MPL_397"}, {0x64, 16, 16, "IDS_MPL_397"},
    {0x2C, 6, 6, "IDS_MPL_398"}, {0x64, 14, 14, "IDS_MPL_398"}, {0x2C, 7, 7, "IDS_MPL_515"},
    {0x2C, 11, 11, "IDS_MPL_402"}, {0x2C, 13, 13, "IDS_MPL_402"}, {0x2C, 15, 16, "IDS_MPL_402"},
    {0x2C, 14, 14, "IDS_MPL_152"}, {0x64, 4, 4, "IDS_MPL_152"}, {0x103, 6, 6, "IDS_MPL_152"},
    {0x2C, 23, 23, "IDS_MPL_17"}, {0x64, 3, 3, "IDS_MPL_17"}, {0x2D, 0, 0, "IDS_MPL_369"},
    {0x2D, 1, 1, "IDS_MPL_403"}, {0x2D, 17, 17, "IDS_MPL_403"}, {0x2D, 2, 3, "IDS_MPL_404"},
    {0x2D, 12, 16, "IDS_MPL_404"}, {0x2D, 4, 4, "IDS_MPL_406"}, {0x2D, 5, 5, "IDS_MPL_407"},
    {0x2D, 18, 18, "IDS_MPL_407"}, {0x2D, 6, 6, "IDS_MPL_408"}, {0x2D, 7, 7, "IDS_MPL_409"},
    {0x2D, 9, 9, "IDS_MPL_514"}, {0x2D, 10, 10, "IDS_MPL_410"}, {0x2D, 11, 11, "IDS_MPL_470"},
    {0x2D, 19, 19, "IDS_MPL_469"}, {0x2E, 0, 0, "IDS_MPL_370"}, {0x2F, 0, 0, "IDS_MPL_516"},
    {0x2F, 1, 1, "IDS_MPL_468"}, {0x2F, 2, 2, "IDS_MPL_442"}, {0x2F, 3, 3, "IDS_MPL_423"},
    {0x2F, 4, 4, "IDS_MPL_443"}, {0x2F, 5, 5, "IDS_MPL_424"}, {0x64, 15, 15, "IDS_MPL_424"},
    {0x2F, 6, 6, "IDS_MPL_425"}, {0x2F, 29, 30, "IDS_MPL_425"}, {0x2F, 7, 7, "IDS_MPL_426"},
    {0x2F, 8, 8, "IDS_MPL_444"}, {0x2F, 31, 31, "IDS_MPL_444"}, {0x2F, 9, 9, "IDS_MPL_427"},
    {0x2F, 10, 10, "IDS_MPL_428"}, {0x2F, 11, 11, "IDS_MPL_107"}, {0x2F, 24, 24, "IDS_MPL_107"},
    {0x110, 11, 11, "IDS_MPL_107"}, {0x2F, 12, 12, "IDS_MPL_108"}, {0x110, 12, 12, "IDS_MPL_108"},
    {0x2F, 13, 13, "IDS_MPL_431"}, {0x2F, 14, 14, "IDS_MPL_432"}, {0x2F, 15, 15, "IDS_MPL_433"},
    {0x2F, 16, 16, "IDS_MPL_434"}, {0x2F, 17, 17, "IDS_MPL_435"}, {0x2F, 27, 27, "IDS_MPL_435"},
    {0x2F, 18, 18, "IDS_MPL_436"}, {0x2F, 19, 19, "IDS_MPL_437"}, {0x2F, 20, 20, "IDS_MPL_438"},
    {0x2F, 21, 21, "IDS_MPL_439"}, {0x2F, 22, 22, "IDS_MPL_440"}, {0x2F, 23, 23, "IDS_MPL_445"},
    {0x2F, 25, 25, "IDS_MPL_447"}, {0x30, 2, 2, "IDS_MPL_447"}, {0x2F, 28, 28, "IDS_MPL_517"},
    {0x30, 1, 1, "IDS_MPL_446"}, {0x30, 9, 9, "IDS_MPL_446"}, {0x30, 3, 3, "IDS_MPL_448"},
    {0x30, 4, 4, "IDS_MPL_449"}, {0x30, 5, 5, "IDS_MPL_450"}, {0x30, 6, 6, "IDS_MPL_471"},
    {0x30, 7, 7, "IDS_MPL_451"}, {0x30, 8, 8, "IDS_MPL_452"}, {0x64, 0, 0, "IDS_MPL_103"}, {0x64, 1, 1, "IDS_MPL_42"},
    {0x64, 2, 2, "IDS_MPL_150"}, {0x103, 4, 4, "IDS_MPL_150"}, {0x64, 5, 5, "IDS_MPL_507"},
    {0x64, 6, 6, "IDS_MPL_508"}, {0x64, 7, 7, "IDS_MPL_509"}, {0x64, 8, 8, "IDS_MPL_9"},
    {0x64, 11, 11, "IDS_MPL_510"}, {0x64, 12, 12, "IDS_MPL_511"}, {0x64, 13, 13, "IDS_MPL_512"},
    {0x64, 17, 17, "IDS_MPL_154"}, {0x103, 8, 8, "IDS_MPL_154"}, {0x64, 18, 18, "IDS_MPL_189"},
    {0x64, 19, 19, "IDS_MPL_513"}, {0x64, 20, 20, "IDS_MPL_160"}, {0x104, 4, 4, "IDS_MPL_160"},
    {0x65, 0, 0, "IDS_MPL_104"}, {0x65, 5, 6, "IDS_MPL_203"}, {0x65, 8, 8, "IDS_MPL_518"},
    {0x65, 10, 10, "IDS_MPL_24"}, {0x65, 11, 11, "IDS_MPL_519"}, {0x65, 12, 12, "IDS_MPL_520"},
    {0x65, 13, 13, "IDS_MPL_21"}, {0x65, 17, 17, "IDS_MPL_521"}, {0x65, 18, 18, "IDS_MPL_190"},
    {0x66, 0, 0, "IDS_MPL_106"}, {0x66, 20, 20, "IDS_MPL_105"}, {0x103, 9, 9, "IDS_MPL_105"},
    {0x101, 0, 0, "IDS_MPL_112"}, {0x101, 2, 2, "IDS_MPL_113"}, {0x101, 3, 3, "IDS_MPL_114"},
    {0x101, 4, 4, "IDS_MPL_115"}, {0x101, 5, 5, "IDS_MPL_116"}, {0x101, 6, 6, "IDS_MPL_117"},
    {0x101, 7, 7, "IDS_MPL_118"}, {0x101, 8, 8, "IDS_MPL_119"}, {0x101, 9, 9, "IDS_MPL_120"},
    {0x101, 10, 10, "IDS_MPL_121"}, {0x102, 0, 0, "IDS_MPL_122"}, {0x102, 2, 2, "IDS_MPL_123"},
    {0x102, 3, 3, "IDS_MPL_124"}, {0x102, 4, 4, "IDS_MPL_125"}, {0x102, 5, 5, "IDS_MPL_126"},
    {0x102, 6, 6, "IDS_MPL_127"}, {0x102, 7, 7, "IDS_MPL_128"}, {0x102, 8, 8, "IDS_MPL_129"},
    {0x102, 9, 9, "IDS_MPL_130"}, {0x102, 10, 10, "IDS_MPL_131"}, {0x102, 11, 11, "IDS_MPL_132"},
    {0x102, 12, 12, "IDS_MPL_133"}, {0x102, 13, 13, "IDS_MPL_134"}, {0x102, 14, 14, "IDS_MPL_135"},
    {0x102, 15, 15, "IDS_MPL_136"}, {0x102, 16, 16, "IDS_MPL_137"}, {0x102, 17, 17, "IDS_MPL_138"},
    {0x102, 18, 18, "IDS_MPL_139"}, {0x102, 19, 19, "IDS_MPL_140"}, {0x102, 20, 20, "IDS_MPL_141"},
    {0x102, 21, 21, "IDS_MPL_142"}, {0x102, 22, 22, "IDS_MPL_143"}, {0x102, 23, 23, "IDS_MPL_144"},
    {0x102, 24, 24, "IDS_MPL_145"}, {0x103, 0, 0, "IDS_MPL_146"}, {0x103, 1, 1, "IDS_MPL_147"},
    {0x103, 2, 2, "IDS_MPL_148"}, {0x103, 3, 3, "IDS_MPL_149"}, {0x103, 5, 5, "IDS_MPL_151"},
    {0x103, 7, 7, "IDS_MPL_153"}, {0x103, 10, 10, "IDS_MPL_155"}, {0x103, 11, 11, "IDS_MPL_156"},
    {0x104, 0, 0, "IDS_MPL_157"}, {0x104, 1, 1, "IDS_MPL_46"}, {0x104, 2, 2, "IDS_MPL_158"},
    {0x104, 3, 3, "IDS_MPL_159"}, {0x104, 5, 5, "IDS_MPL_161"}, {0x104, 6, 6, "IDS_MPL_162"},
    {0x104, 7, 7, "IDS_MPL_163"}, {0x104, 8, 8, "IDS_MPL_164"}, {0x104, 9, 9, "IDS_MPL_165"},
    {0x104, 10, 10, "IDS_MPL_166"}, {0x104, 11, 11, "IDS_MPL_167"}, {0x104, 12, 12, "IDS_MPL_168"},
    {0x104, 13, 13, "IDS_MPL_169"}, {0x104, 14, 14, "IDS_MPL_363"}, {0x104, 15, 15, "IDS_MPL_170"},
    {0x107, 0, 0, "IDS_MPL_171"}, {0x107, 1, 1, "IDS_MPL_172"}, {0x107, 2, 2, "IDS_MPL_173"},
    {0x107, 3, 3, "IDS_MPL_174"}, {0x107, 4, 4, "IDS_MPL_175"}, {0x107, 5, 5, "IDS_MPL_59"},
    {0x107, 6, 6, "IDS_MPL_60"}, {0x107, 7, 7, "IDS_MPL_176"}, {0x107, 8, 8, "IDS_MPL_177"},
    {0x107, 9, 9, "IDS_MPL_178"}, {0x107, 10, 10, "IDS_MPL_179"}, {0x107, 11, 11, "IDS_MPL_180"},
    {0x107, 12, 12, "IDS_MPL_5"}, {0x108, 0, 0, "IDS_MPL_181"}, {0x109, 1, 1, "IDS_MPL_109"},
    {0x109, 2, 2, "IDS_MPL_110"}, {0x109, 3, 3, "IDS_MPL_111"}, {0x13B, 0, 0, "IDS_MPL_504"},
    {0x13B, 1, 1, "IDS_MPL_505"},
};

// Scans from the top and returns the first row that fits, so the rows need no sorting, but of two
// overlapping ranges the earlier one wins. The array is passed by reference to keep its length,
// which spares the tables an end row. A null result means "no row" and differs from an empty key.
template <std::size_t N>
char const* Find(Generic_t const (&table)[N], uint16_t type, uint8_t subtype) {
  for (Generic_t const& g : table) {
    if (g.type == type && subtype >= g.lo && subtype <= g.hi) return g.key;
  }
  return nullptr;
}

// The pair's key, else that of (type, 0), else the default.
template <std::size_t N>
char const* Lookup(Generic_t const (&table)[N], uint16_t type, uint8_t subtype, char const* fallback) {
  // The test is for a null pointer, not for an empty string, so a row with the key "" ends the
  // search here.
  if (char const* key = Find(table, type, subtype)) return key;
  // For 0x2C/20 the first search fails and this one finds 0x2C/0, IDS_MPL_368. For subtype 0 it
  // merely repeats the first search and fails again.
  if (char const* key = Find(table, type, 0)) return key;
  return fallback;
}

// The text of a key of the "mpl" table in the application encoding, held in the thread's
// buffer of one callback.
char const* Text(thr::ThreadLocalCache_t<std::string> const& cache, char const* key) {
  // A reference to this thread's own string, so no lock is needed. The pointer returned below is
  // good until the next call with the same cache on the same thread; a caller that needs the text
  // longer must copy it.
  std::string& out = cache.GetInstance();
  out.clear();
  // Leaves before the resource lookup, so neither a null nor an empty key is ever searched for in
  // the string table.
  if (key == nullptr || *key == 0) return out.c_str();
  // Widens character by character, which is right only for plain ASCII keys such as those in the
  // tables.
  std::wstring const wkey(key, key + std::strlen(key));
  out = win::ToNarrow(win::ResourceString(L"mpl", wkey, __FILE__, __LINE__), win::AppEncoding());
  return out.c_str();
}

// The static local is built once, on first use, even when several threads arrive together. With a
// cache for each kind of callback, an area text stays valid while the same thread asks for a line
// or point text.
thr::ThreadLocalCache_t<std::string> const& AreaBuffer() {
  static thr::ThreadLocalCache_t<std::string> const cache;
  return cache;
}
// Also filled by mdb_typ_get_generic_lbl for a feature class it has no table for, which replaces
// the thread's last line label.
thr::ThreadLocalCache_t<std::string> const& LineBuffer() {
  static thr::ThreadLocalCache_t<std::string> const cache;
  return cache;
}
thr::ThreadLocalCache_t<std::string> const& PointBuffer() {
  static thr::ThreadLocalCache_t<std::string> const cache;
  return cache;
}
// Filled both through Text and directly by mdb_get_icon_txt, so either kind of answer lasts
// equally long.
thr::ThreadLocalCache_t<std::string> const& IconBuffer() {
  static thr::ThreadLocalCache_t<std::string> const cache;
  return cache;
}

// Copies as much as fits and ends the result with a zero. With size 4, "Lake" becomes "Lak"; a
// null text gives an empty string. A null buffer or size 0 is left alone, which must be tested
// first because size - 1 would wrap to a huge number.
void CopyInto(char* buffer, uint32_t size, char const* text) {
  if (buffer == nullptr || size == 0) return;
  // Reads at most size - 1 bytes, which leaves room for the terminator. The limit is in bytes, not
  // characters.
  std::size_t const n = text ? strnlen(text, size - 1) : 0;
  if (n) std::memcpy(buffer, text, n);
  buffer[n] = 0;
}

}  // namespace mpl_labelcallbacks

namespace mpl {

// The result is never null and points to a string constant, so unlike the texts it can be kept.
// Only a type with no matching row and no row for subtype 0 gets the default.
char const* GenericAreaLabelKey(uint16_t type, uint8_t subtype) {
  using namespace mpl_labelcallbacks;
  return Lookup(kAreaLabels, type, subtype, "IDS_MPL_43");
}

// Can return an empty key, which stands for a line type that is to have no text; a caller must not
// take it for a failed lookup.
char const* GenericLineLabelKey(uint16_t type, uint8_t subtype) {
  using namespace mpl_labelcallbacks;
  return Lookup(kLineLabels, type, subtype, "IDS_MPL_35");
}

// Shares its default key with the lines, while areas have a default of their own.
char const* GenericPointLabelKey(uint16_t type, uint8_t subtype) {
  using namespace mpl_labelcallbacks;
  return Lookup(kPointLabels, type, subtype, "IDS_MPL_35");
}

// Both ends of the range count: 1 and 13 are cities, 0 and 14 are not. 276 is 0x114 in the
// notation of the tables above.
bool IsMapResultACity(unsigned short type) { return (type >= 1 && type <= 13) || type == 276; }

}  // namespace mpl

// Leaves the text exactly as the engine passed it in, so no abbreviation takes place on this side.
void mdb_abbr_str(char*, uint32_t, uint16_t, uint32_t) {}
// The buffer is not touched, so an elevation text keeps the form it had.
void mdb_cnvt_elev_str(char*, uint32_t, uint8_t) {}
// As with elevations, a depth text keeps its form.
void mdb_cnvt_dpth_str(char*, uint32_t, uint8_t) {}

// Changes the text in place. The size is not passed on, so the text must end with a zero.
void mdb_case_fltr(uint16_t code_page, char* text, uint32_t /*size*/) {
  if (text == nullptr) return;
  // The map code pages of nearly every label first, without the search of the encoding table.
  unsigned int const encoding = code_page == 1252    ? win::gcEncodingWindowsLatin1
                                : code_page == 65001 ? win::gcEncodingUtf8
                                                     : win::EncodingFromWindowsCodePage(code_page);
  mpl::TitleCase(text, encoding);
}

// Passes on the text's length and its size, and needs no code page, so the choice of encoding made
// in mdb_case_fltr drops out.
void mdb_case_fltr_ascii(char* text, uint32_t length, uint32_t size) {
  // ASCII reads the same in both code pages.
  mpl::TitleCaseAscii(text, length, size);
}

// The pointer belongs to the thread's area buffer: it must not be freed, and the next area call on
// this thread overwrites the text.
char const* mdb_get_generic_area_lbl(uint16_t type, uint8_t subtype) {
  using namespace mpl_labelcallbacks;
  return Text(AreaBuffer(), mpl::GenericAreaLabelKey(type, subtype));
}

// Gives an empty string, not null, for line types whose key is empty, so the result can be used
// without a null test.
char const* mdb_get_generic_line_lbl(uint16_t type, uint8_t subtype) {
  using namespace mpl_labelcallbacks;
  return Text(LineBuffer(), mpl::GenericLineLabelKey(type, subtype));
}

char const* mdb_get_generic_pnt_lbl(uint16_t type, uint8_t subtype, void const** image) {
  using namespace mpl_labelcallbacks;
  // A caller that passes a place for an image gets null there, not whatever value the variable
  // held before. The argument itself may be null when no image is wanted.
  if (image) *image = nullptr;
  return Text(PointBuffer(), mpl::GenericPointLabelKey(type, subtype));
}

// Chooses a key by code and hands it to Text. A code without a case leaves the key null, which
// Text answers with an empty string, so the result is never null.
char const* mdb_get_icon_txt(uint8_t code, uint8_t flag) {
  using namespace mpl_labelcallbacks;
  char const* key = nullptr;
  switch (code) {
    case 1: key = "IDS_MPL_219"; break;
    case 2: key = "IDS_MPL_220"; break;
    case 3: key = "IDS_MPL_222"; break;
    case 32: key = "IDS_MPL_221"; break;
    case 4:
    case 5:
    case 6:
      // For codes 4 to 6 a nonzero flag gives a single space, while zero gives the same text as
      // code 3. The flag has no effect on other codes.
      if (flag) {
        // Written to the thread's string directly, since a space has no resource key. It replaces
        // the previous icon text just as a call of Text would.
        std::string& out = IconBuffer().GetInstance();
        out.assign(1, ' ');
        return out.c_str();
      }
      key = "IDS_MPL_222";
      break;
    default: break;
  }
  return Text(IconBuffer(), key);
}

// Fills the buffer and returns the code page its text is in, which the caller needs to read it:
// that of the type file when the text came from there, otherwise the Windows one. A null area or
// host is allowed and simply skips the type file.
uint16_t mdb_typ_get_generic_lbl(MDB_work_area_tag_type* area, uint8_t feature_class, uint16_t type, uint8_t subtype,
                                 char* buffer, uint32_t size) {
  using namespace mpl_labelcallbacks;
  // The family's type file names the type when its drawing record carries a description;
  // the text is then in the file's code page.
  if (area != nullptr && area->host != nullptr && buffer != nullptr && size != 0) {
    // The family id of the host handle selects the type file, so the same type can have different
    // names in two map families.
    mpl::CustomDrawTypes_t const& types = mpl::CustomDrawTypes(area->host->family_id);
    if (types.HasTypeFile()) {
      // -1 stands for "no description". It stays when the class is none of 0, 2 and 4, when the
      // type has no drawing record, or when the record names no text; all of these lead to the
      // built-in labels.
      int32_t position = -1;
      // Classes are 4 for points, 2 for lines and 0 for areas, the same numbers as in the switch
      // further down; both places must agree.
      if (feature_class == 4) {
        mpl::CustomDrawPoint_t point;
        types.GetPointInfo(type, subtype, point);
        // A point can be known without custom image details, so their presence is tested before
        // the position is read.
        if (point.CustomImageInfo().has_value()) position = point.CustomImageInfo()->label_position;
      } else if (feature_class == 2) {
        MDB_typ_cline_tag_type line;
        // The record is read only after the call reports success; otherwise the position stays at
        // -1.
        if (types.GetLineInfo(type, subtype, line)) position = line.label_position;
      } else if (feature_class == 0) {
        MDB_typ_carea_tag_type shape;
        if (types.GetAreaInfo(type, subtype, shape)) position = shape.label_position;
      }
      // The sign is tested before the cast, as -1 would turn into 4294967295. When the description
      // can't be fetched, control goes on to the built-in label, which overwrites whatever the
      // buffer holds.
      if (position >= 0 && types.GetDescription(static_cast<unsigned int>(position), buffer, size)) {
        return types.CodePage();
      }
    }
  }
  char const* text = nullptr;
  // The built-in texts come from the callbacks above and therefore also renew the thread's buffer
  // for that class.
  switch (feature_class) {
    case 0: text = mdb_get_generic_area_lbl(type, subtype); break;
    case 2: text = mdb_get_generic_line_lbl(type, subtype); break;
    // The image place is optional, and only the text is needed here.
    case 4: text = mdb_get_generic_pnt_lbl(type, subtype, nullptr); break;
    // An unknown class gets the same default label as an unlisted line or point, not an empty
    // text.
    default: text = Text(LineBuffer(), "IDS_MPL_35"); break;
  }
  // The text is still in a buffer the next callback may refill, so it is copied out now. CopyInto
  // also handles the null or zero-sized buffer that skipped the type file above.
  CopyInto(buffer, size, text);
  // Has to name the encoding that Text converts to, or accented letters would be misread. It is
  // returned even when there was no buffer to fill.
  return static_cast<uint16_t>(win::WindowsCodePage());
}
