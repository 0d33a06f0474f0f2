#include "MDB_Text.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "GLO_WString.h"
#include "MDB_Collation.h"
#include "WIN_Encoding.h"

namespace mdb_text {

// The 8-bit text of a code page as wide text; invalid bytes end the text where iconv
// stopped (a label cut inside a character converts up to that character).
std::wstring Decode(std::string_view bytes, uint16_t code_page) {
  win::StringEncoding_t const encoding = mdb_cp_encoding(code_page);
  std::wstring out;
  if (win::DecodeText(bytes, encoding, out)) return out;
  // Drop bytes from the end until what is left converts.
  for (std::size_t n = bytes.size(); n-- > 0 && bytes.size() - n <= 4;) {
    if (win::DecodeText(bytes.substr(0, n), encoding, out)) return out;
  }
  // Otherwise character by character, stopping at the first that does not convert.
  out.clear();
  std::wstring one;
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::size_t const n = i + 1 < bytes.size() && mdb_is_dbcs_lead(code_page, static_cast<uint8_t>(bytes[i])) ? 2 : 1;
    if (!win::DecodeText(bytes.substr(i, n), encoding, one)) break;
    out += one;
    i += n;
  }
  return out;
}

std::wstring_view WideText(void const* buffer, uint32_t byte_length) {
  auto const* w = static_cast<wchar_t const*>(buffer);
  uint32_t const max = byte_length / sizeof(wchar_t);
  uint32_t n = 0;
  while (n < max && w[n] != 0) ++n;
  return {w, n};
}

std::wstring CharacterOf(uint16_t c, uint16_t code_page) {
  char bytes[2];
  std::size_t n = 0;
  if (c > 0xFF) bytes[n++] = static_cast<char>(c >> 8);
  bytes[n++] = static_cast<char>(c);
  std::wstring out;
  if (!win::DecodeText(std::string_view(bytes, n), mdb_cp_encoding(code_page), out) || out.size() != 1) out.clear();
  return out;
}

constexpr char const* kDirections[12] = {"N", "S", "E", "W", "N", "S", "E", "O", "N", "S", "E", "O"};

}  // namespace mdb_text

uint16_t mdb_get_inv_cpage() { return 65003; }

uint16_t mdb_syc_cp() { return static_cast<uint16_t>(win::AppCodePage()); }

uint32_t mdb_cp_encoding(uint16_t code_page) { return win::EncodingFromWindowsCodePage(code_page); }

bool mdb_is_dbcs_lead(uint16_t code_page, uint8_t byte) {
  switch (code_page) {
    case 932: return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    case 936:
    case 949:
    case 950: return byte >= 0x81 && byte <= 0xFE;
    default: return false;
  }
}

unsigned mdb_cnvt_str_to_sys_frmt(void* buffer, uint32_t byte_length, uint16_t code_page) {
  if (buffer == nullptr || byte_length == 0) return 1;
  auto* bytes = static_cast<char*>(buffer);
  std::size_t const len = strnlen(bytes, byte_length);
  uint32_t const room = byte_length / 4;
  // ASCII text of the Latin and UTF-8 code pages widens byte by byte (from the end, in place).
  if (code_page == 1252 || code_page == 65001) {
    // Every byte ORed, without an early exit, so that the test runs over whole vectors.
    unsigned high = 0;
    for (std::size_t i = 0; i < len; ++i) high |= static_cast<uint8_t>(bytes[i]);
    if (high < 0x80) {
      std::size_t const n = room == 0 ? 0 : (len < room - 1 ? len : room - 1);
      char kept[256];
      if (n <= sizeof kept) {
        // A label's text: copied out of the way, then widened front to back over whole
        // vectors.
        std::memcpy(kept, bytes, n);
        auto* const wide = reinterpret_cast<unsigned char*>(bytes);
        for (std::size_t i = 0; i < n; ++i) {
          wchar_t const c = static_cast<uint8_t>(kept[i]);
          std::memcpy(wide + i * sizeof(wchar_t), &c, sizeof c);
        }
      } else {
        // Last character first: wide character i covers bytes 4i to 4i + 3, none of them a
        // byte still to be read.
        for (std::size_t i = n; i-- > 0;) {
          wchar_t const wide = static_cast<uint8_t>(bytes[i]);
          std::memcpy(bytes + i * sizeof(wchar_t), &wide, sizeof wide);
        }
      }
      std::memset(bytes + n * sizeof(wchar_t), 0, byte_length - n * sizeof(wchar_t));
      return 1;
    }
  }
  std::wstring const wide = mdb_text::Decode(std::string_view(bytes, len), code_page);
  std::memset(buffer, 0, byte_length);
  if (room == 0) return 1;
  std::size_t const n = wide.size() < room - 1 ? wide.size() : room - 1;
  std::memcpy(buffer, wide.data(), n * sizeof(wchar_t));
  return 1;
}

void mdb_widen_ascii(void* buffer, uint32_t length, uint32_t byte_length) {
  if (buffer == nullptr || byte_length == 0) return;
  auto* const bytes = static_cast<unsigned char*>(buffer);
  uint32_t const room = byte_length / 4;
  uint32_t const n = room == 0 ? 0 : (length < room - 1 ? length : room - 1);
  uint32_t done = 0;
#if defined(__SSE2__)
  if (n <= 64 && n + 16 <= byte_length) {
    // A label's text (nearly every one): its sixteen-byte parts loaded first, then each
    // widened to four parts of wide characters and stored; the bytes past the text in the
    // last part become zero characters, as the cleared rest would have them.
    __m128i part[4];
    uint32_t const parts = (n + 15) / 16;
    __m128i const index = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    for (uint32_t p = 0; p < parts; ++p) {
      __m128i const v = _mm_loadu_si128(reinterpret_cast<__m128i const*>(bytes + 16 * p));
      __m128i const keep = _mm_cmplt_epi8(index, _mm_set1_epi8(static_cast<char>(n - 16 * p)));
      part[p] = _mm_and_si128(v, keep);
    }
    __m128i const zero = _mm_setzero_si128();
    for (uint32_t p = 0; p < parts; ++p) {
      uint32_t const at = 64 * p;
      if (at + 64 > byte_length) break;
      __m128i const lo = _mm_unpacklo_epi8(part[p], zero), hi = _mm_unpackhi_epi8(part[p], zero);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + at), _mm_unpacklo_epi16(lo, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + at + 16), _mm_unpackhi_epi16(lo, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + at + 32), _mm_unpacklo_epi16(hi, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + at + 48), _mm_unpackhi_epi16(hi, zero));
      done = 16 * (p + 1);
    }
    if (done < n) {
      // The last part did not fit whole: its characters one by one (front to back: the
      // bytes still to be read lie before those written).
      alignas(16) unsigned char rest[16];
      _mm_store_si128(reinterpret_cast<__m128i*>(rest), part[done / 16]);
      for (uint32_t i = done; i < n; ++i) {
        wchar_t const c = rest[i - done];
        std::memcpy(bytes + i * sizeof(wchar_t), &c, sizeof c);
      }
      done = n;
    }
  } else
#endif
  {
    // Last character first: wide character i covers bytes 4i to 4i + 3, none of them a
    // byte still to be read.
    for (uint32_t i = n; i-- > 0;) {
      wchar_t const wide = bytes[i];
      std::memcpy(bytes + i * sizeof(wchar_t), &wide, sizeof wide);
    }
    done = n;
  }
  std::memset(bytes + done * sizeof(wchar_t), 0, byte_length - done * sizeof(wchar_t));
}

unsigned mdb_cnvt_str_from_sys_frmt(void* buffer, uint32_t byte_length, uint16_t code_page) {
  if (buffer == nullptr || byte_length == 0) return 1;
  std::wstring const wide(mdb_text::WideText(buffer, byte_length));
  std::string narrow;
  win::EncodeText(wide, mdb_cp_encoding(code_page), narrow);
  std::memset(buffer, 0, byte_length);
  std::size_t n = narrow.size() < byte_length - 1 ? narrow.size() : byte_length - 1;
  // Never end inside a double-byte character.
  std::size_t keep = 0;
  while (keep < n) {
    std::size_t const step = mdb_is_dbcs_lead(code_page, static_cast<uint8_t>(narrow[keep])) ? 2 : 1;
    if (keep + step > n) break;
    keep += step;
  }
  std::memcpy(buffer, narrow.data(), keep);
  return 1;
}

unsigned UNI_cnvrt_to_sys(char const* text, uint16_t code_page, int32_t capacity, void* destination, int32_t* written) {
  if (text == nullptr || destination == nullptr || capacity <= 0) return 0;
  std::wstring const wide = mdb_text::Decode(text, code_page);
  std::memset(destination, 0, static_cast<uint32_t>(capacity));
  uint64_t const bytes = uint64_t{4} * wide.size();
  auto const n = static_cast<uint32_t>(bytes < static_cast<uint32_t>(capacity) ? bytes : static_cast<uint32_t>(capacity));
  std::memcpy(destination, wide.data(), n);
  if (written) *written = static_cast<int32_t>(n);
  return 1;
}

wchar_t mdb_get_chr(char const* text, uint32_t index, uint16_t code_page) {
  if (text == nullptr) return 0;
  std::wstring const wide = mdb_text::Decode(text, code_page);
  return index < wide.size() ? wide[index] : 0;
}

uint8_t UNI_isalnum_cp(uint16_t c, uint16_t code_page) {
  std::wstring const w = mdb_text::CharacterOf(c, code_page);
  return !w.empty() && glo::IsAlphaNumeric(w[0]);
}

uint8_t UNI_isalpha_cp(uint16_t c, uint16_t code_page) {
  std::wstring const w = mdb_text::CharacterOf(c, code_page);
  return !w.empty() && glo::IsAlpha(w[0]);
}

uint8_t UNI_isdigit_cp(uint16_t c, uint16_t code_page) {
  std::wstring const w = mdb_text::CharacterOf(c, code_page);
  return !w.empty() && glo::IsNumeric(w[0]);
}

uint8_t UNI_isascii_cp(uint16_t c, uint16_t /*code_page*/) { return c < 128; }

uint16_t UNI_toupper_cp(uint16_t c, uint16_t code_page) {
  std::wstring const w = mdb_text::CharacterOf(c, code_page);
  if (w.empty()) return c;
  std::string narrow;
  win::StringEncoding_t const encoding = mdb_cp_encoding(code_page);
  bool lossless = false;
  if (!win::EncodeText(std::wstring(1, glo::to_upper(w[0], encoding)), encoding, narrow, &lossless) || !lossless ||
      narrow.empty() || narrow.size() > 2)
    return c;
  return narrow.size() == 1 ? static_cast<uint8_t>(narrow[0])
                            : static_cast<uint16_t>(static_cast<uint8_t>(narrow[0]) << 8 | static_cast<uint8_t>(narrow[1]));
}

int8_t mdb_chr_strncmp_cp(MDB_srt_wa_tag_type* sort, char const* a, uint16_t code_page_a, char const* b,
                          uint16_t code_page_b, uint32_t n) {
  if (code_page_a != code_page_b) return -1;
  return static_cast<int8_t>(mdb_chr_strncmp_lvls(sort, a, b, n, 255));
}

void mdb_move_chrs(MDB_srt_wa_tag_type* sort, char* text, uint32_t to, uint32_t from, uint32_t count,
                   uint16_t code_page) {
  if (text == nullptr || to >= from) return;
  if (sort != nullptr && sort->file != nullptr && code_page == sort->code_page) {
    char* dst = const_cast<char*>(mdb_skip_chars(sort, text, to));
    char const* src = mdb_skip_chars(sort, text, from);
    char const* end = mdb_skip_chars(sort, src, count);
    // The moved characters and the byte after them.
    std::size_t const n = static_cast<std::size_t>(end - src) + 1;
    std::memmove(dst, src, n);
    return;
  }
  std::memmove(text + to, text + from, count);
}

uint32_t mdb_strlen_cp(char const* text, uint16_t /*code_page*/) {
  return text ? static_cast<uint32_t>(std::strlen(text)) : 0;
}

void mdb_sys_strncpy(char* destination, char const* source, uint32_t length) {
  if (destination == nullptr || source == nullptr || length == 0) return;
  std::strncpy(destination, source, length);
  if (length > 1) destination[length - 1] = 0;
}

void mdb_sys_null_term(char* buffer, uint32_t length) {
  if (buffer) buffer[length] = 0;
}

bool mdb_sys_is_strn_null_term(char const* buffer, uint32_t position) { return buffer && buffer[position] == 0; }

unsigned mdb_setup_str_cnv_buf(char const* source, void** block, uint32_t length, char const** text) {
  if (source == nullptr) {
    if (text) *text = "";
    return 1;
  }
  if (block == nullptr || length == 0) return 0;
  *block = std::calloc(length, 1);
  if (*block == nullptr) return 0;
  auto* bytes = static_cast<char*>(*block);
  std::size_t const n = strnlen(source, length - 1);
  std::memcpy(bytes, source, n);
  if (length > 2) bytes[length - 2] = 0;
  if (text) *text = bytes;
  return 1;
}

uint8_t mdb_get_sys_char_wdth() { return 1; }

wchar_t const* ustrstr_ignorecase(wchar_t const* text, wchar_t const* pattern) {
  if (text == nullptr || pattern == nullptr) return nullptr;
  win::StringEncoding_t const& encoding = win::SystemEncoding();
  std::wstring const t = glo::toupperstr(std::wstring(text), encoding);
  std::wstring const p = glo::toupperstr(std::wstring(pattern), encoding);
  // Upper case can change the length of a text; the match is then placed by character.
  std::size_t const at = t.find(p);
  if (at == std::wstring::npos || at > std::wcslen(text)) return nullptr;
  return text + at;
}

char const* const* mdb_drctn_str() { return mdb_text::kDirections; }

uint32_t UNI_chr_iterator_cp_get_addr(void*) { return 0; }
uint32_t UNI_chr_iterator_cp_next(void*) { return 0; }
uint32_t UNI_chr_iterator_cp_get(void*) { return 0; }
uint32_t UNI_chr_byte_count(void*) { return 0; }
uint32_t UNI_chr_iterator_cp_is_valid_chr(void*) { return 0; }
void UNI_chr_iterator_cp_set_begin(void*) {}
void UNI_chr_iterator_cp_erase(void*) {}
void UNI_str_toupper_cp(char*, uint16_t) {}
