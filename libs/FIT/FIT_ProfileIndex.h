// Lookups of the profile table by number for the decoder, which asks for a message by its
// global number once per data record and for a field by its number once per field value.
// Made once from the table on first use; where the table has two entries of one number, the
// first one counts, as in a scan of the table.
#pragma once

#include <cstdint>

namespace fit::profile_index {

// The position in Profile::mesgs of the message with that global number; MESG_MESGS when none.
uint16_t MesgIndex(uint16_t num);
// For a message position below MESG_MESGS: 256 entries, the position of the field of each
// field number in that message's fields, 0xFFFF where it has none.
const uint16_t* FieldIndexes(uint16_t mesgIndex);

}  // namespace fit::profile_index
