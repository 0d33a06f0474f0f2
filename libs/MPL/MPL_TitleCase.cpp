#include "MPL_TitleCase.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <set>
#include <string_view>
#include <vector>

#include "GLO_WString.h"
#include "WIN_Encoding.h"

namespace mpl {

namespace mpl_titlecase {
// File-local, so that the title case inlines them.
namespace {

// Both lists match whole words exactly, case-sensitively (map labels are upper case).
std::set<std::wstring, std::less<>> const& TrivialWords() {
  static std::set<std::wstring, std::less<>> const words = {L"A",  L"AND", L"OF", L"THE", L"TO",
                                                            L"O",  L"AT",  L"DE", L"LE",  L"LA"};
  return words;
}

std::set<std::wstring, std::less<>> const& Acronyms() {
  static std::set<std::wstring, std::less<>> const words = {
      L"AAA", L"AMC", L"KFC", L"AFB", L"AAF", L"NAS",  L"NW",  L"NE",  L"SW",  L"SE",
      L"US",  L"USA", L"MCAS", L"AF", L"EAFF", L"NAWS", L"TGI", L"NAF", L"EAF", L"MCAGCC"};
  return words;
}

// A word list as the title case looks words up: every word of up to eight ASCII characters
// packed into one number (a byte a character; characters are never 0, so words of different
// lengths differ), sorted. A word of the text that is longer or holds other characters
// cannot be on the list.
class PackedWords_t {
 public:
  explicit PackedWords_t(std::set<std::wstring, std::less<>> const& words) {
    for (std::wstring const& w : words) {
      uint64_t key = 0;
      if (Pack(w, &key)) {
        mKeys.push_back(key);
        mFilter |= uint64_t{1} << FilterBit(key);
      }
    }
    std::sort(mKeys.begin(), mKeys.end());
  }
  template <class Char_t>
  bool Contains(Char_t const* word, std::size_t n) const {
    uint64_t key = 0;
    return Pack(word, n, &key) && ContainsKey(key);
  }
  // A packed word (see Pack).
  bool ContainsKey(uint64_t key) const {
    // Most words of a text are on no list: one bit of the filter tells, the search confirms.
    if (((mFilter >> FilterBit(key)) & 1) == 0) return false;
    return std::binary_search(mKeys.begin(), mKeys.end(), key);
  }

 private:
  static bool Pack(std::wstring_view word, uint64_t* key) { return Pack(word.data(), word.size(), key); }
  template <class Char_t>
  static bool Pack(Char_t const* word, std::size_t n, uint64_t* key) {
    if (n > 8) return false;
    uint64_t k = 0;
    for (std::size_t i = 0; i < n; ++i) {
      wchar_t const c = static_cast<wchar_t>(word[i]);
      if (c <= 0 || c >= 0x80) return false;
      k = k << 8 | static_cast<uint64_t>(c);
    }
    *key = k;
    return true;
  }
  static unsigned FilterBit(uint64_t key) { return static_cast<unsigned>((key * 0x9E3779B97F4A7C15ull) >> 58); }
  std::vector<uint64_t> mKeys;
  // A bit per key's filter bit.
  uint64_t mFilter = 0;
};

PackedWords_t const& PackedTrivialWords() {
  static PackedWords_t const words(TrivialWords());
  return words;
}

PackedWords_t const& PackedAcronyms() {
  static PackedWords_t const words(Acronyms());
  return words;
}

// Both word lists as one open-addressing table of packed words (see PackedWords_t), for the
// ASCII title case: a word is looked up once for both lists, most words in one probe that
// meets an empty slot (0 is no packed word: characters are never 0).
class WordTable_t {
 public:
  enum : uint8_t { kTrivial = 1, kAcronym = 2 };
  WordTable_t() {
    Insert(TrivialWords(), kTrivial);
    Insert(Acronyms(), kAcronym);
  }
  // Whether a word of len bytes (at most 8) that starts with the ASCII byte first may be on a
  // list: most words are not, told by their first byte and length alone.
  bool MayHold(unsigned char first, unsigned len) const { return (mLengths[first & 0x7F] >> len) & 1u; }
  // The lists the packed word is on (kTrivial, kAcronym), 0 for none.
  uint8_t Find(uint64_t key) const {
    // Most words are on no list: a filter of 1,024 bits tells nearly all of them at once
    // (a probe that meets another word's slot first costs a mispredicted branch).
    unsigned const bit = Bit(key);
    if (((mFilter[bit >> 6] >> (bit & 63)) & 1) == 0) return 0;
    for (unsigned i = Slot(key);; i = (i + 1) & (kSlots - 1)) {
      if (mKeys[i] == key) return mKinds[i];
      if (mKeys[i] == 0) return 0;
    }
  }

 private:
  static constexpr unsigned kSlots = 128;
  static unsigned Slot(uint64_t key) { return static_cast<unsigned>((key * 0x9E3779B97F4A7C15ull) >> 57); }
  static unsigned Bit(uint64_t key) { return static_cast<unsigned>((key * 0xC2B2AE3D27D4EB4Full) >> 54); }
  void Insert(std::set<std::wstring, std::less<>> const& words, uint8_t kind) {
    for (std::wstring const& w : words) {
      if (w.empty() || w.size() > 8) continue;
      uint64_t key = 0;
      bool ascii = true;
      for (wchar_t c : w) {
        ascii = ascii && c > 0 && c < 0x80;
        key = key << 8 | static_cast<uint64_t>(c & 0x7F);
      }
      if (!ascii) continue;
      unsigned i = Slot(key);
      while (mKeys[i] != 0 && mKeys[i] != key) i = (i + 1) & (kSlots - 1);
      mKeys[i] = key;
      mKinds[i] = static_cast<uint8_t>(mKinds[i] | kind);
      mFilter[Bit(key) >> 6] |= uint64_t{1} << (Bit(key) & 63);
      mLengths[w[0]] = static_cast<uint16_t>(mLengths[w[0]] | 1u << w.size());
    }
  }
  uint64_t mKeys[kSlots] = {};
  // By a word's first byte, a bit per length of the words on the lists that start with it.
  uint16_t mLengths[128] = {};
  uint8_t mKinds[kSlots] = {};
  uint64_t mFilter[16] = {};
};

[[gnu::always_inline]] inline WordTable_t const& AsciiWordTable() {
  static WordTable_t const table;
  return table;
}

// ASCII characters are classified and mapped here directly (as ICU maps them), by a table;
// the rest goes through glo's ICU-based classes and case mappings.
enum : uint8_t { kAsciiWord = 1, kAsciiLetter = 2, kAsciiDigit = 4 };
constexpr std::array<uint8_t, 128> kAsciiClasses = [] {
  std::array<uint8_t, 128> classes{};
  for (int c = 0; c < 128; ++c) {
    bool const digit = c >= '0' && c <= '9';
    bool const letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    classes[c] = static_cast<uint8_t>((digit || letter || c == '\'' ? kAsciiWord : 0) | (letter ? kAsciiLetter : 0) |
                                      (digit ? kAsciiDigit : 0));
  }
  return classes;
}();

inline bool AsciiIs(wchar_t c, uint8_t kind) { return c >= 0 && (kAsciiClasses[static_cast<std::size_t>(c)] & kind) != 0; }

inline bool IsWordChar(wchar_t c) { return c < 0x80 ? AsciiIs(c, kAsciiWord) : glo::IsAlphaNumeric(c); }
inline bool IsLetter(wchar_t c) { return c < 0x80 ? AsciiIs(c, kAsciiLetter) : glo::IsAlpha(c); }
inline bool IsDigit(wchar_t c) { return c < 0x80 ? AsciiIs(c, kAsciiDigit) : glo::IsNumeric(c); }

inline wchar_t Upper(wchar_t c) {
  if (c < 0x80) return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - 32) : c;
  return glo::to_upper(c, win::Utf8Encoding());
}
inline wchar_t Lower(wchar_t c) {
  if (c < 0x80) return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c + 32) : c;
  return glo::to_lower(c, win::Utf8Encoding());
}

// First character upper case, the rest lower case.
template <class Char_t>
void Capitalize(Char_t* word, std::size_t n) {
  if (n == 0) return;
  word[0] = static_cast<Char_t>(Upper(static_cast<wchar_t>(word[0])));
  for (std::size_t i = 1; i < n; ++i) word[i] = static_cast<Char_t>(Lower(static_cast<wchar_t>(word[i])));
}

// Title-cases n characters from text in place (one-to-one character mappings keep the
// length, so words are written back at their own positions). Char_t is wchar_t, or char
// for a text of ASCII characters only (title-cased byte for byte).
template <class Char_t>
void Apply(Char_t* text, std::size_t n) {
  auto const at = [text](std::size_t i) { return static_cast<wchar_t>(text[i]); };
  bool seen_long = false;
  bool first_word = true;
  std::size_t i = 0;
  while (i < n) {
    if (!IsWordChar(at(i))) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < n && IsWordChar(at(end))) ++end;
    Char_t* word = text + i;
    std::size_t const len = end - i;
    if (seen_long || len >= 2) {
      seen_long = true;
      if (!first_word && PackedTrivialWords().Contains(word, len)) {
        for (std::size_t k = 0; k < len; ++k) word[k] = static_cast<Char_t>(Lower(at(i + k)));
      } else if (PackedAcronyms().Contains(word, len)) {
        // kept as written
      } else if (len >= 2 && at(i) == L'M' && at(i + 1) == L'C') {
        word[1] = static_cast<Char_t>(L'c');
        Capitalize(word + 2, len - 2);
      } else if (IsLetter(at(i))) {
        Capitalize(word, len);
      } else if (IsDigit(at(i))) {
        for (std::size_t k = 0; k < len; ++k) word[k] = static_cast<Char_t>(Lower(at(i + k)));
      }
    }
    first_word = false;
    i = end;
  }
}

// Apply for a text of ASCII bytes only, in place: the same rules over the class table, in one
// pass over each word, which packs it for the word lists and writes its capitalised form
// while it finds the word's end; the rules that want another form mend it afterwards (a word
// kept as written gets its bytes back from the packed form or, for one not cased at all,
// is left untouched).
void ApplyAscii(char* text, std::size_t n) {
  WordTable_t const& lists = AsciiWordTable();
  auto const cls = [](unsigned char c) { return kAsciiClasses[c & 0x7F]; };
  auto const lower = [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); };
  auto const upper = [](unsigned char c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c); };
  bool seen_long = false;
  bool first_word = true;
  std::size_t i = 0;
  while (i < n) {
    auto const c0 = static_cast<unsigned char>(text[i]);
    uint8_t const first = cls(c0);
    if ((first & kAsciiWord) == 0) {
      ++i;
      continue;
    }
    char* const word = text + i;
    auto const c1 = static_cast<unsigned char>(i + 1 < n ? text[i + 1] : 0);
    // The word's end and its packed form (bytes shifted out of a longer word are lost; such
    // a word is on no list). A word that starts with a letter or digit is written
    // capitalised on the way (a digit has no upper case); one that starts otherwise is kept.
    uint64_t key = c0;
    std::size_t end = i + 1;
    bool const cased = (first & (kAsciiLetter | kAsciiDigit)) != 0;
    if (cased) {
      word[0] = upper(c0);
      for (; end < n; ++end) {
        auto const c = static_cast<unsigned char>(text[end]);
        if ((cls(c) & kAsciiWord) == 0) break;
        key = key << 8 | c;
        text[end] = lower(c);
      }
    } else {
      for (; end < n && (cls(static_cast<unsigned char>(text[end])) & kAsciiWord) != 0; ++end)
        key = key << 8 | static_cast<unsigned char>(text[end]);
    }
    std::size_t const len = end - i;
    if (seen_long || len >= 2) {
      seen_long = true;
      uint8_t const on = len <= 8 ? lists.Find(key) : 0;
      if (!first_word && (on & WordTable_t::kTrivial) != 0) {
        for (std::size_t k = 0; k < len; ++k) word[k] = lower(static_cast<unsigned char>(word[k]));
      } else if ((on & WordTable_t::kAcronym) != 0) {
        // Kept as written: the packed form holds the whole word.
        for (std::size_t k = 0; k < len; ++k) word[k] = static_cast<char>(key >> (8 * (len - 1 - k)));
      } else if (len >= 2 && c0 == 'M' && c1 == 'C') {
        // "Mc" and the rest capitalised: the pass wrote "Mc" and the rest in lower case.
        if (len > 2) word[2] = upper(static_cast<unsigned char>(word[2]));
      }
      // Otherwise a word starting with a letter is capitalised, one starting with a digit
      // in lower case (as the pass wrote both), and any other kept as written.
    } else {
      // A one-character word before any longer one is kept as written.
      word[0] = static_cast<char>(c0);
    }
    first_word = false;
    i = end;
  }
}

#if defined(__SSE2__)
// ApplyAscii for a text of at most 63 bytes (nearly every label), sixteen bytes at a time:
// the classes of every byte and of the byte before it give the word characters and the
// words' first bytes; every word is written capitalised at once (its first byte raised, the
// rest lowered; a digit or apostrophe has no case), and then each word, found from the bit
// masks of those classes, gets the mends ApplyAscii gives it (a word that starts with an
// apostrophe back as written, the word lists, "Mc", a leading one-character word), its
// packed form read in one eight-byte load. Same results as ApplyAscii, byte for byte.
constexpr std::size_t kTitleCaseShortBytes = 63;

struct TitleCaseClasses_t {
  __m128i upper, lower, word;
};

inline TitleCaseClasses_t TitleCaseClassify(__m128i v) {
  // Every byte is below 0x80 (ASCII, or the zero padding), so the signed compares serve.
  auto const in = [v](char lo, char hi) {
    return _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(static_cast<char>(lo - 1))),
                         _mm_cmplt_epi8(v, _mm_set1_epi8(static_cast<char>(hi + 1))));
  };
  TitleCaseClasses_t k;
  k.upper = in('A', 'Z');
  k.lower = in('a', 'z');
  k.word = _mm_or_si128(_mm_or_si128(k.upper, k.lower),
                        _mm_or_si128(in('0', '9'), _mm_cmpeq_epi8(v, _mm_set1_epi8('\''))));
  return k;
}

// False, with the text untouched, when a byte is not ASCII. Wide (the text is known to be ASCII
// and its buffer holds at least kTitleCaseWideBytes bytes): every load is straight from the
// buffer, the bytes past the text left out of the words and written back as they were.
constexpr std::size_t kTitleCaseWideBytes = 80;

template <bool Wide>
bool ApplyAsciiShort(char* text, std::size_t n) {
  WordTable_t const& lists = AsciiWordTable();
  // The text as written, zero-padded so that every load stays inside (the loads near its end
  // read from here); the result beside it (the text is read until the result is written
  // back). A wide buffer serves as its own copy.
  alignas(16) unsigned char orig[Wide ? 16 : 64 + 16] = {};
  alignas(16) unsigned char out[64];
  if constexpr (!Wide) std::memcpy(orig, text, n);
  auto const* const in = reinterpret_cast<unsigned char const*>(text);
  uint64_t words = 0, starts = 0;
  int high = 0;
  __m128i const caseBit = _mm_set1_epi8(0x20);
  __m128i lastWord = _mm_setzero_si128();
  for (std::size_t b = 0; b < n; b += 16) {
    // A whole sixteen bytes straight from the text (the copy's bytes were just stored, and a
    // load across those stores waits for them), the last part from the copy.
    __m128i v;
    if constexpr (Wide) {
      v = _mm_loadu_si128(reinterpret_cast<__m128i const*>(in + b));
    } else {
      v = _mm_loadu_si128(reinterpret_cast<__m128i const*>(b + 16 <= n ? in + b : orig + b));
      high |= _mm_movemask_epi8(v);
    }
    TitleCaseClasses_t const k = TitleCaseClassify(v);
    // Whether the byte before each is a word character: this part's shifted by one byte,
    // the previous part's last byte first.
    __m128i const before = _mm_or_si128(_mm_slli_si128(k.word, 1), _mm_srli_si128(lastWord, 15));
    lastWord = k.word;
    __m128i const start = _mm_andnot_si128(before, k.word);
    __m128i const add = _mm_and_si128(_mm_andnot_si128(start, k.upper), caseBit);
    __m128i const sub = _mm_and_si128(_mm_and_si128(start, k.lower), caseBit);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + b), _mm_sub_epi8(_mm_add_epi8(v, add), sub));
    words |= static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(k.word))) << b;
    starts |= static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(start))) << b;
  }
  if (high != 0) return false;
  if constexpr (Wide) {
    // The bytes past the text (its zero, then whatever the buffer holds) are in no word.
    uint64_t const inside = (uint64_t{1} << n) - 1;
    words &= inside;
    starts &= inside;
  }
  unsigned char const* const from = Wide ? in : orig;
  bool seen_long = false;
  bool first_word = true;
  for (uint64_t rest = starts; rest != 0; rest &= rest - 1) {
    auto const s = static_cast<unsigned>(__builtin_ctzll(rest));
    // Bit 63 is never a word character (n is at most 63), so the run ends below 64.
    auto const len = static_cast<unsigned>(__builtin_ctzll(~(words >> s)));
    unsigned char* const word = out + s;
    if (from[s] == '\'') {
      // Not cased, and on no list: kept as written.
      std::memcpy(word, from + s, len);
      seen_long = seen_long || len >= 2;
    } else if (seen_long || len >= 2) {
      seen_long = true;
      uint8_t on = 0;
      if (len <= 8 && lists.MayHold(from[s], len)) {
        // The word's bytes packed first byte highest, as WordTable_t keys them.
        uint64_t raw;
        std::memcpy(&raw, s + 8 <= n ? in + s : from + s, 8);
        on = lists.Find(__builtin_bswap64(raw) >> (8 * (8 - len)));
      }
      if (!first_word && (on & WordTable_t::kTrivial) != 0) {
        for (unsigned k = 0; k < len; ++k) word[k] = static_cast<unsigned char>(word[k] | 0x20);
      } else if ((on & WordTable_t::kAcronym) != 0) {
        std::memcpy(word, from + s, len);
      } else if (len > 2 && from[s] == 'M' && from[s + 1] == 'C') {
        // "Mc" and the rest capitalised.
        unsigned const c = word[2];
        word[2] = static_cast<unsigned char>(c - (((c - 'a') < 26u) << 5));
      }
    } else {
      // A one-character word before any longer one is kept as written.
      word[0] = from[s];
    }
    first_word = false;
  }
  if constexpr (Wide) {
    // Sixteen bytes at a time, the bytes from the text's end on as they were.
    __m128i const index = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    for (std::size_t b = 0; b < n; b += 16) {
      __m128i const keep = _mm_cmplt_epi8(index, _mm_set1_epi8(static_cast<char>(n - b < 16 ? n - b : 16)));
      __m128i const done = _mm_load_si128(reinterpret_cast<__m128i const*>(out + b));
      __m128i const was = _mm_loadu_si128(reinterpret_cast<__m128i const*>(text + b));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(text + b),
                       _mm_or_si128(_mm_and_si128(keep, done), _mm_andnot_si128(keep, was)));
    }
  } else {
    std::memcpy(text, out, n);
  }
  return true;
}
#endif

}  // namespace
}  // namespace mpl_titlecase

void TitleCase(std::wstring& text, unsigned int const& /*encoding*/) {
  if (text.empty()) return;
  mpl_titlecase::Apply(text.data(), text.size());
}

void TitleCase(char* text, unsigned int const& encoding) {
  if (text == nullptr || *text == 0) return;
  if (encoding != win::gcEncodingWindowsLatin1 && encoding != win::gcEncodingUtf8) return;
  std::size_t const n = std::strlen(text);
  // Plain ASCII reads the same in both encodings: title-cased in place, byte for byte.
#if defined(__SSE2__)
  // A short text is tested for other bytes on the way.
  if (n <= mpl_titlecase::kTitleCaseShortBytes) {
    if (mpl_titlecase::ApplyAsciiShort<false>(text, n)) return;
  } else
#endif
  {
    // The test ORs every byte, without an early exit, so that it runs over whole vectors.
    unsigned char high = 0;
    for (std::size_t i = 0; i < n; ++i) high = static_cast<unsigned char>(high | static_cast<unsigned char>(text[i]));
    if (high < 0x80) {
      mpl_titlecase::ApplyAscii(text, n);
      return;
    }
  }
  std::wstring wide;
  if (!win::DecodeText(std::string_view(text, n), encoding, wide)) return;
  mpl_titlecase::Apply(wide.data(), wide.size());
  std::string narrow;
  if (!win::EncodeText(wide, encoding, narrow)) return;
  std::size_t const keep = narrow.size() < n ? narrow.size() : n;
  std::memcpy(text, narrow.data(), keep);
  std::memset(text + keep, 0, n - keep);
}

void TitleCase(char* text, unsigned int const& encoding, unsigned int /*size*/) { TitleCase(text, encoding); }

void TitleCaseAscii(char* text, std::size_t n, std::size_t readable) {
  if (text == nullptr || n == 0) return;
#if defined(__SSE2__)
  if (n <= mpl_titlecase::kTitleCaseShortBytes) {
    if (readable >= mpl_titlecase::kTitleCaseWideBytes) {
      mpl_titlecase::ApplyAsciiShort<true>(text, n);
    } else {
      mpl_titlecase::ApplyAsciiShort<false>(text, n);
    }
    return;
  }
#endif
  (void)readable;
  mpl_titlecase::ApplyAscii(text, n);
}

void TitleCase(wchar_t* text, unsigned int const& /*encoding*/) {
  if (text == nullptr) return;
  mpl_titlecase::Apply(text, std::wcslen(text));
}

void InitializeStringTables() {
  (void)mpl_titlecase::PackedTrivialWords();
  (void)mpl_titlecase::PackedAcronyms();
  (void)mpl_titlecase::AsciiWordTable();
}

}  // namespace mpl
