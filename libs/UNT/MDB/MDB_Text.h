// The engine's text bridge: map labels are 8-bit text in the code page the LBL header
// names; the rest of the system works with wide text (four-byte wchar_t). Conversions in
// place between the two, character classes and upper case in a code page, copies that keep
// buffers terminated, a case-insensitive wide search and a road's direction letter.
#pragma once

#include <cstdint>

#include "MDB_Frame.h"

struct mdb_ual_type_tag;

// 65003, the engine's "no code page".
uint16_t mdb_get_inv_cpage();
// The code page of the system side (the application code page).
uint16_t mdb_syc_cp();
// The text encoding of a Windows code page (0xFFFFFFFF for none).
uint32_t mdb_cp_encoding(uint16_t code_page);
// Whether byte is a lead byte of a double-byte character in the code page (932, 936, 949,
// 950; other code pages have none).
bool mdb_is_dbcs_lead(uint16_t code_page, uint8_t byte);

// In place: an 8-bit text in code_page becomes a wide text of at most byte_length / 4 - 1
// characters, terminated. Returns 1.
unsigned mdb_cnvt_str_to_sys_frmt(void* buffer, uint32_t byte_length, uint16_t code_page);
// mdb_cnvt_str_to_sys_frmt of code page 1252 or 65001 for a text known to be length ASCII bytes
// (no zero among them): the same wide text and cleared rest.
void mdb_widen_ascii(void* buffer, uint32_t length, uint32_t byte_length);
// In place: a wide text becomes code_page text of at most byte_length - 1 bytes. Returns 1.
unsigned mdb_cnvt_str_from_sys_frmt(void* buffer, uint32_t byte_length, uint16_t code_page);
// text (code_page) as a wide text into destination: capacity bytes are cleared and
// min(capacity, 4 x length) bytes copied; written receives that count. 0 without text or
// destination or for capacity <= 0, else 1.
unsigned UNI_cnvrt_to_sys(char const* text, uint16_t code_page, int32_t capacity, void* destination, int32_t* written);
// The wide character at index of the text converted from code_page (0 past its end).
wchar_t mdb_get_chr(char const* text, uint32_t index, uint16_t code_page);

// Character classes of a character of the code page (a byte, or lead byte << 8 | trail).
uint8_t UNI_isalnum_cp(uint16_t c, uint16_t code_page);
uint8_t UNI_isalpha_cp(uint16_t c, uint16_t code_page);
uint8_t UNI_isdigit_cp(uint16_t c, uint16_t code_page);
uint8_t UNI_isascii_cp(uint16_t c, uint16_t code_page);
uint16_t UNI_toupper_cp(uint16_t c, uint16_t code_page);

// Sort-order comparison of the first n characters when both texts share a code page, as
// a signed 8-bit result; -1 otherwise.
int8_t mdb_chr_strncmp_cp(MDB_srt_wa_tag_type* sort, char const* a, uint16_t code_page_a, char const* b,
                          uint16_t code_page_b, uint32_t n);
// Removes the characters between positions to and from by moving count characters down.
void mdb_move_chrs(MDB_srt_wa_tag_type* sort, char* text, uint32_t to, uint32_t from, uint32_t count,
                   uint16_t code_page);
uint32_t mdb_strlen_cp(char const* text, uint16_t code_page);
// Copies at most length bytes; with length > 1 the last byte becomes NUL.
void mdb_sys_strncpy(char* destination, char const* source, uint32_t length);
void mdb_sys_null_term(char* buffer, uint32_t length);
bool mdb_sys_is_strn_null_term(char const* buffer, uint32_t position);
// A cleared block of length bytes (std::malloc, the caller frees it) holding at most
// length - 1 bytes of source and, for lengths above 2, a NUL at length - 2; 1 and an empty
// text without source, 0 when the allocation fails.
unsigned mdb_setup_str_cnv_buf(char const* source, void** block, uint32_t length, char const** text);
uint8_t mdb_get_sys_char_wdth();

// The match of pattern in text ignoring case, or null.
wchar_t const* ustrstr_ignorecase(wchar_t const* text, wchar_t const* pattern);

// "N", "S", "E", "W", "N", "S", "E", "O", "N", "S", "E", "O" for the codes 1 to 12.
char const* const* mdb_drctn_str();

// The multi-byte character iterators: not used in this build.
uint32_t UNI_chr_iterator_cp_get_addr(void* iterator);
uint32_t UNI_chr_iterator_cp_next(void* iterator);
uint32_t UNI_chr_iterator_cp_get(void* iterator);
uint32_t UNI_chr_byte_count(void* iterator);
uint32_t UNI_chr_iterator_cp_is_valid_chr(void* iterator);
void UNI_chr_iterator_cp_set_begin(void* iterator);
void UNI_chr_iterator_cp_erase(void* iterator);
void UNI_str_toupper_cp(char* text, uint16_t code_page);
