/*
 * Converts typed house numbers into pairs of format code and integer, and such pairs back into
 * text. Decoding splits the text once into prefix, first number, separator, second number and
 * trailing letter, then tests that split against each form in turn, appending the readings that
 * fit until the caller's array is full. Formatting picks the layout from the code and undoes the
 * same arithmetic, so the multipliers, digit widths and class orders of the two directions must
 * change together. The two directions share no state beyond constant tables and helpers.
 */
#include "MDB_HouseNumbers.h"

#include <cstdio>
#include <cstring>

namespace mdb_house_numbers {

constexpr uint32_t kWorkBuffer = 152;
// The longest text the work buffer holds beside its terminating zero.
constexpr uint32_t kSuffixedText = 151;

// Packs the class above the five format bits: format 16 with class 1 gives 32 + 16 = 48.
uint8_t Code(unsigned format, unsigned cls) { return static_cast<uint8_t>((cls << 5) | format); }

// Compass classes of the prefix, separator and grid forms: N 0, S 1, E 2, W 3.
int CompassClass(char c) {
  switch (c) {
    case 'N': return 0;
    case 'S': return 1;
    case 'E': return 2;
    case 'W': return 3;
    default: return -1;
  }
}

// First and second letter of the grid forms by class.
constexpr char kGrid[8][2] = {{'N', 'W'}, {'N', 'E'}, {'S', 'W'}, {'S', 'E'}, {'E', 'S'}, {'E', 'N'}, {'W', 'N'}, {'W', 'S'}};

// The row index is the class stored in the code, so reordering the rows would change what existing
// codes mean. Pairs such as N with S have no row and give -1.
int GridClass(char first, char second) {
  for (int c = 0; c < 8; ++c) {
    if (kGrid[c][0] == first && kGrid[c][1] == second) return c;
  }
  return -1;
}

bool Letter(char c) { return c >= 'A' && c <= 'Z'; }
bool Digit(char c) { return c >= '0' && c <= '9'; }

// Callers pass widths from 2 to 5, so the result stays at or below 100000.
uint32_t Pow10(unsigned w) {
  uint32_t p = 1;
  while (w-- > 0) p *= 10;
  return p;
}

// Wrapping arithmetic: a typed number of more digits than 32 bits hold wraps as stored.
int32_t Combine(uint32_t factor, uint32_t a, uint32_t b) { return static_cast<int32_t>(factor * a + b); }

// What one scan of the typed text found.
struct Scan_t {
  char prefix[4] = {};
  // Keeps counting past the four characters stored, so that a longer prefix matches none of the
  // letter forms instead of passing for its first four characters.
  unsigned prefix_count = 0;
  bool has_a = false;
  uint32_t a = 0;
  char separator = 0;  // letter or '-' after the first number
  bool has_b = false;
  uint32_t b = 0;
  unsigned b_digits = 0;
  unsigned b_zeros = 0;  // leading zeros of the second number
  char trailing = 0;     // letter after the second number
};

// Walks the text once through four phases that only move forward. "N12W345" gives prefix N, first
// number 12, separator W and second number 345.
Scan_t ScanText(char const* text) {
  Scan_t s;
  enum { kPrefix, kFirst, kAfterFirst, kSecond } phase = kPrefix;
  for (char const* p = text; *p; ++p) {
    char const c = *p;
    // Spaces, lower-case letters and other punctuation are skipped, so "12 - 34" scans like
    // "12-34".
    if (!Digit(c) && !Letter(c) && c != '-') continue;
    if (phase == kPrefix) {
      if (Digit(c)) {
        phase = kFirst;
      } else {
        if (s.prefix_count < 4) s.prefix[s.prefix_count] = c;
        ++s.prefix_count;
        continue;
      }
    }
    if (phase == kFirst) {
      if (Digit(c)) {
        s.has_a = true;
        s.a = s.a * 10 + static_cast<uint32_t>(c - '0');
        continue;
      }
      // The character that ended the first number is not consumed: it falls through to be judged
      // as a separator.
      phase = kAfterFirst;
    }
    if (phase == kAfterFirst) {
      if (Digit(c)) {
        // This digit also falls through, to become the first of the second number.
        phase = kSecond;
      } else {
        // A later separator character replaces an earlier one: "12-B5" keeps B.
        s.separator = c;
        continue;
      }
    }
    if (Digit(c)) {
      // Counts a zero only while every digit so far was zero: "0050" has two leading zeros among
      // four digits.
      if (c == '0' && s.b_zeros == s.b_digits) ++s.b_zeros;
      s.has_b = true;
      s.b = s.b * 10 + static_cast<uint32_t>(c - '0');
      ++s.b_digits;
    } else if (Letter(c)) {
      s.trailing = c;
      // Nothing after this letter is looked at. The letter itself rules out the two-number forms,
      // so "12-34A" ends as plain 12.
      break;
    }
  }
  return s;
}

class Out_t {
 public:
  Out_t(mdb_adr_fmt_nmbr_type* out, uint8_t capacity) : mOut(out), mCapacity(capacity) {}
  void Add(uint8_t code, int32_t number) {
    // Further readings are dropped once the array is full, which is why callers add the preferred
    // ones first.
    if (mCount >= mCapacity) return;
    mOut[mCount].fmt = code;
    mOut[mCount].nmbr = number;
    ++mCount;
  }
  uint8_t Count() const { return mCount; }

 private:
  mdb_adr_fmt_nmbr_type* mOut;
  uint8_t mCapacity;
  uint8_t mCount = 0;
};

// Appends formatted text to the work buffer.
class Text_t {
 public:
  template <typename... Args>
  void Put(char const* format, Args... args) {
    if (mLength >= kWorkBuffer - 1) return;
    int const n = std::snprintf(mBuffer + mLength, kWorkBuffer - mLength, format, args...);
    // snprintf returns the length it wanted, not the length it wrote, so a cut text counts only up
    // to the buffer's last character.
    if (n > 0) mLength += static_cast<uint32_t>(n) < kWorkBuffer - mLength ? static_cast<uint32_t>(n) : kWorkBuffer - 1 - mLength;
  }
  char const* Data() const { return mBuffer; }
  uint32_t Length() const { return mLength; }

 private:
  char mBuffer[kWorkBuffer] = {};
  uint32_t mLength = 0;
};

char CompassLetter(unsigned cls) { return cls < 4 ? "NSEW"[cls] : ' '; }

void Format(Text_t& t, int32_t n, unsigned format, unsigned cls, int32_t n2, uint8_t format2, char const* suffix) {
  switch (format) {
    case 0: t.Put("%d", n); break;
    // Each format covers eight letters: N is letter 13, stored as format 2 with class 5, and 8 * 1
    // + 5 leads back to N.
    case 1: case 2: case 3: case 4: t.Put("%c%d", static_cast<char>('A' + 8 * (format - 1) + cls), n); break;
    case 5: t.Put("%c%d", CompassLetter(cls), n); break;
    case 6: t.Put("%d%c", n, cls == 0 ? 'E' : cls == 1 ? 'W' : ' '); break;
    // The three-digit padding restores zeros lost in the integer: 12005 with class 3 prints
    // "12W005".
    case 7: t.Put("%d%c%03d", n / 1000, CompassLetter(cls), n % 1000); break;
    case 8: case 9: case 10: {
      // Formats 8, 9 and 10 give the second number 3, 4 and 5 digits. 12345 in format 8 with class
      // 0 splits at 1000 into "N12W345".
      unsigned const w = format - 5;
      int32_t const p = static_cast<int32_t>(Pow10(w));
      t.Put("%c%d%c%0*d", kGrid[cls][0], n / p, kGrid[cls][1], static_cast<int>(w), n % p);
      break;
    }
    case 11: case 12: case 13: {
      // Formats 11, 12 and 13 give 2, 3 and 4 digits after the hyphen: 1205 in format 11 prints
      // "12-05".
      unsigned const w = format - 9;
      int32_t const p = static_cast<int32_t>(Pow10(w));
      t.Put("%d-%0*d", n / p, static_cast<int>(w), n % p);
      break;
    }
    // Restores a leading zero by size: 42 prints "042", 420 "0420" and 1234 "01234".
    case 14: t.Put(n <= 99 ? "%03d" : n <= 999 ? "%04d" : "%05d", n); break;
    // Each first number spans 26 letters of 1000 numbers: 313034 is 12 * 26000 + 1 * 1000 + 34,
    // printed "12B34".
    case 15: t.Put("%d%c%d", n / 26000, static_cast<char>('A' + (n % 26000) / 1000), n % 1000); break;
    case 16:
      if (cls <= 1) {
        char const l1 = static_cast<char>('A' + n / 26000), l2 = static_cast<char>('A' + (n % 26000) / 1000);
        t.Put(cls == 0 ? "%c%c%d" : "%c%c-%d", l1, l2, n % 1000);
      } else if (cls <= 3) {
        // A third letter multiplies the span by 26 again: 676000 is 26 * 26000, so 28005 prints
        // "ABC5" in class 2.
        char const l1 = static_cast<char>('A' + n / 676000), l2 = static_cast<char>('A' + (n % 676000) / 26000);
        char const l3 = static_cast<char>('A' + (n % 26000) / 1000);
        t.Put(cls == 2 ? "%c%c%c%d" : "%c%c%c-%d", l1, l2, l3, n % 1000);
      }
      break;
    case 17:
      if (cls == 0) {
        // The fraction's lower part follows its own code: class 3 splits it into a number and a
        // letter, classes 1 and 2 print it as it is, and other codes leave the text empty.
        unsigned const f2 = format2 & 0x1Fu, c2 = format2 >> 5;
        if (f2 == 17 && c2 == 3) {
          t.Put("%d/%d%c", n, n2 / 26, static_cast<char>('A' + n2 % 26));
        } else if (f2 == 17 && (c2 == 1 || c2 == 2)) {
          t.Put("%d/%d", n, n2);
        }
      } else if (cls == 4) {
        // The letter is the remainder by 26: 314 is 12 * 26 + 2, printed "12C".
        t.Put("%d%c", n / 26, static_cast<char>('A' + n % 26));
      } else if (cls == 5) {
        t.Put("%d", n);
      } else if (cls == 6) {
        t.Put("%d", n);
        // The precision limits the suffix to the room left after the number.
        if (suffix != nullptr && t.Length() < kSuffixedText) t.Put("%.*s", static_cast<int>(kSuffixedText - t.Length()), suffix);
      }
      break;
    default: break;
  }
}

}  // namespace mdb_house_numbers

uint8_t mdb_decode_address_number(char const* text, mdb_adr_fmt_nmbr_type* interpretations, uint8_t capacity) {
  using namespace mdb_house_numbers;
  if (capacity == 0 || interpretations == nullptr) return 0;
  Scan_t const s = ScanText(text != nullptr ? text : "");
  Out_t out(interpretations, capacity);
  // A letter after the first number without a second number is a suffix, not a separator.
  char const suffix = !s.has_b && Letter(s.separator) ? s.separator : 0;
  char const separator = s.has_b ? s.separator : (suffix ? 0 : s.separator);
  uint32_t const a = s.a;

  if (s.prefix_count == 0 && separator == 0 && suffix == 0 && !s.has_b) {
    out.Add(Code(0, 0), static_cast<int32_t>(a));
    // Tests the raw first character, since the scan does not keep the first number's leading
    // zeros. "042" yields plain 42, then the zero-padded reading.
    if (text != nullptr && text[0] == '0') out.Add(Code(14, 0), static_cast<int32_t>(a));
  }
  if (s.prefix_count == 1 && Letter(s.prefix[0]) && suffix == 0 && !s.has_b) {
    unsigned const l = static_cast<unsigned>(s.prefix[0] - 'A');
    // "N12" gives 12 twice: first as a letter prefix (format 2, class 5), then as a compass prefix
    // (format 5, class 0).
    out.Add(Code(l / 8 + 1, l % 8), static_cast<int32_t>(a));
    int const compass = CompassClass(s.prefix[0]);
    if (compass >= 0) out.Add(Code(5, static_cast<unsigned>(compass)), static_cast<int32_t>(a));
  }
  if (s.prefix_count >= 2 && Letter(s.prefix[0]) && Letter(s.prefix[1]) && separator == 0 && suffix == 0 && !s.has_b) {
    uint32_t const l1 = static_cast<uint32_t>(s.prefix[0] - 'A'), l2 = static_cast<uint32_t>(s.prefix[1] - 'A');
    // The class as typed: bit 0 marks a hyphen after the letters, bit 1 a third letter. It stays
    // -1 for other prefixes.
    int first = -1;
    uint32_t letters = 0;
    if (s.prefix_count == 2) {
      first = 0;
    } else if (s.prefix_count == 3 && s.prefix[2] == '-') {
      first = 1;
    } else if (s.prefix_count == 3 && Letter(s.prefix[2])) {
      first = 2;
    } else if (s.prefix_count == 4 && Letter(s.prefix[2]) && s.prefix[3] == '-') {
      first = 3;
    }
    if (first >= 0) {
      if (first <= 1) {
        letters = 26000 * l1 + 1000 * l2;
      } else {
        letters = 676000 * l1 + 26000 * l2 + 1000 * static_cast<uint32_t>(s.prefix[2] - 'A');
      }
      // Flipping bit 0 offers the same number with or without the hyphen, after the form as typed.
      int const other = first ^ 1;
      out.Add(Code(16, static_cast<unsigned>(first)), static_cast<int32_t>(letters + a));
      out.Add(Code(16, static_cast<unsigned>(other)), static_cast<int32_t>(letters + a));
    }
  }
  if ((suffix == 'E' || suffix == 'W') && s.prefix_count == 0 && !s.has_b) {
    out.Add(Code(6, suffix == 'E' ? 0 : 1), static_cast<int32_t>(a));
  }
  // Three digits at most, because 1000 or more would carry into the letter or the first number.
  bool const short_b = s.has_b && s.b_digits >= 1 && s.b_digits <= 3;
  if (Letter(separator) && s.prefix_count == 0 && s.trailing == 0 && s.has_a && short_b) {
    // "12W345" becomes 12 * 26000 + 22 * 1000 + 345 = 334345 here, and 12345 in the compass form
    // below.
    out.Add(Code(15, 0), Combine(26000, a, 1000 * static_cast<uint32_t>(separator - 'A') + s.b));
    int const compass = CompassClass(separator);
    if (compass >= 0) out.Add(Code(7, static_cast<unsigned>(compass)), Combine(1000, a, s.b));
  }
  if (s.prefix_count == 1 && Letter(s.prefix[0]) && Letter(separator) && s.trailing == 0 && s.has_b &&
      s.b_digits <= 5) {
    int const grid = GridClass(s.prefix[0], separator);
    if (grid >= 0) {
      unsigned const significant = s.b_digits - s.b_zeros;
      // The stored width cannot be told from the typed text, so each width that holds the
      // significant digits is offered, narrowest first. "N12W345" gives 12345, 120345 and 1200345.
      for (unsigned w = significant > 3 ? significant : 3; w <= 5; ++w) {
        out.Add(Code(w + 5, static_cast<unsigned>(grid)), Combine(Pow10(w), a, s.b));
      }
    }
  }
  if (separator == '-' && s.prefix_count == 0 && s.trailing == 0 && s.has_b && s.b_digits <= 4) {
    unsigned const significant = s.b_digits - s.b_zeros;
    // The same widening for hyphens: "12-5" gives 1205, 12005 and 120005.
    for (unsigned w = significant > 2 ? significant : 2; w <= 4; ++w) {
      out.Add(Code(w + 9, 0), Combine(Pow10(w), a, s.b));
    }
  }
  // Text fitting no form falls back to its first number alone: "12B" gives plain 12. Text without
  // digits gives 0.
  if (out.Count() == 0) out.Add(Code(0, 0), static_cast<int32_t>(a));
  return out.Count();
}

void MDB_bld_adr_nmbr_str_ex(char* destination, uint32_t size, int32_t number, uint8_t format, int32_t number2,
                             uint8_t format2, char const* suffix) {
  using namespace mdb_house_numbers;
  if (destination == nullptr || size == 0) return;
  Text_t text;
  Format(text, number, format & 0x1Fu, format >> 5, number2, format2, suffix);
  // Text too long for the destination is cut, keeping a byte for the zero; a size of 1 leaves only
  // that zero.
  uint32_t const n = text.Length() < size - 1 ? text.Length() : size - 1;
  std::memcpy(destination, text.Data(), n);
  destination[n] = '\0';
  destination[size - 1] = '\0';
}

void MDB_bld_adr_nmbr_str(char* destination, uint32_t size, int32_t number, uint8_t format) {
  // With a second format of 0, the fraction form comes out empty, and the suffixed form prints
  // only its number.
  MDB_bld_adr_nmbr_str_ex(destination, size, number, format, 0, 0, nullptr);
}
