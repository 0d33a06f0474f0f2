// The map layer's answers to the engine's label building: the abbreviation, elevation and
// depth hooks, the title-case filter, the texts of the shield codes a label may start with
// and the generic label of a feature that has no name of its own (from the string table
// "mpl"). Plain functions with fixed names, called by the engine like the host port.
// Returned texts are 8-bit in the application encoding and live in a per-thread buffer of
// each function until its next call on the same thread.
#pragma once

#include <cstdint>

struct MDB_work_area_tag_type;

// Labels are not abbreviated; elevation and depth texts are left as they are.
void mdb_abbr_str(char* text, uint32_t room, uint16_t code_page, uint32_t buffer_size);
void mdb_cnvt_elev_str(char* text, uint32_t size, uint8_t flag);
void mdb_cnvt_dpth_str(char* text, uint32_t size, uint8_t flag);
// Title-cases the 8-bit text of the code page in place.
void mdb_case_fltr(uint16_t code_page, char* text, uint32_t size);
// mdb_case_fltr of code page 1252 or 65001 for a text known to be length ASCII bytes (no zero
// among them) in a buffer of size bytes.
void mdb_case_fltr_ascii(char* text, uint32_t length, uint32_t size);
// The generic label of a feature type of class 0 (area), 2 (line) or 4 (point) into the
// buffer (cut to size - 1 bytes and terminated); the label's code page.
uint16_t mdb_typ_get_generic_lbl(MDB_work_area_tag_type* area, uint8_t feature_class, uint16_t type, uint8_t subtype,
                                 char* buffer, uint32_t size);
char const* mdb_get_generic_area_lbl(uint16_t type, uint8_t subtype);
char const* mdb_get_generic_line_lbl(uint16_t type, uint8_t subtype);
char const* mdb_get_generic_pnt_lbl(uint16_t type, uint8_t subtype, void const** image);
// The text of a shield or icon code; codes 4 to 6 give a single space when flag is set.
char const* mdb_get_icon_txt(uint8_t code, uint8_t flag);

namespace mpl {
// The keys of the string table "mpl" behind the generic labels (empty for lines that get
// an empty text).
char const* GenericAreaLabelKey(uint16_t type, uint8_t subtype);
char const* GenericLineLabelKey(uint16_t type, uint8_t subtype);
char const* GenericPointLabelKey(uint16_t type, uint8_t subtype);
// True for the search-result types of cities: 1 to 13 and 276.
bool IsMapResultACity(unsigned short type);
}  // namespace mpl
