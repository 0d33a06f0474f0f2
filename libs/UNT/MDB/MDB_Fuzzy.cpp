/*
 * Works byte by byte on NUL-terminated strings and keeps no state between calls. Stripping,
 * splitting and trimming edit the caller's string in place; the edit distance strips into its own
 * stack buffers, so its inputs stay as they were. The distance matrix and the search states live
 * on the heap for one call, while the word array of the split passes to the caller.
 */
#include "MDB_Fuzzy.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace mdb_fuzzy {

constexpr std::size_t kStripBuffer = 160;
constexpr uint32_t kMaxLength = 255;

bool Stripped(char c) {
  switch (c) {
    case ' ': case '-': case '.': case '\'': case '"': case '(': case ')': case '#': case '&': return true;
    default: return false;
  }
}

bool Separator(char c) { return c == ' ' || c == ',' || c == ';'; }

// The cap keeps lengths, and so the matrix cells, within 8 bits: a distance never exceeds the
// longer length.
uint8_t Length(char const* s) {
  std::size_t const n = std::strlen(s);
  return static_cast<uint8_t>(n > kMaxLength ? kMaxLength : n);
}

// Copies s into the work buffer (cut to fit) and strips it.
char const* StripInto(char const* s, char (&buffer)[kStripBuffer]) {
  std::size_t n = std::strlen(s);
  // The cut comes before the stripping, so characters that are about to be removed still use up
  // room.
  if (n >= kStripBuffer) n = kStripBuffer - 1;
  std::memcpy(buffer, s, n);
  buffer[n] = '\0';
  mdb_fzy_strip_whitespace(buffer);
  return buffer;
}

}  // namespace mdb_fuzzy

unsigned mdb_fzy_get_edit_distance(char const* a, uint8_t strip_a, char const* b, uint8_t strip_b, uint8_t limit,
                                   uint8_t* distance) {
  using namespace mdb_fuzzy;
  char buffer_a[kStripBuffer];
  char buffer_b[kStripBuffer];
  if (strip_a) a = StripInto(a, buffer_a);
  if (strip_b) b = StripInto(b, buffer_b);
  uint8_t const la = Length(a);
  uint8_t const lb = Length(b);
  // Against an empty string the distance is the other length. It is stored as it is, even above
  // the limit.
  if (la == 0) {
    *distance = lb;
    return 0;
  }
  if (lb == 0) {
    *distance = la;
    return 0;
  }
  // The length difference is a lower bound of the distance. Both lengths are at least 1 here, so
  // the difference is at most 254 and limit + 1 still fits in 8 bits.
  if ((la > lb ? la - lb : lb - la) > limit) {
    *distance = static_cast<uint8_t>(limit + 1);
    return 0;
  }
  char const* const lng = la >= lb ? a : b;
  char const* const sht = la >= lb ? b : a;
  unsigned const nl = la >= lb ? la : lb;
  unsigned const ns = la >= lb ? lb : la;
  unsigned const rows = ns + 1;
  // Column-major: cell (j, i) at i * rows + j; row 0 counts the long string, column 0 the short.
  auto* cells = new (std::nothrow) uint8_t[static_cast<std::size_t>(rows) * (nl + 1)];
  if (cells == nullptr) return 1;
  for (unsigned i = 0; i <= nl; ++i) cells[i * rows] = static_cast<uint8_t>(i);
  for (unsigned j = 0; j <= ns; ++j) cells[j] = static_cast<uint8_t>(j);
  uint8_t result = 0;
  bool stopped = false;
  for (unsigned i = 1; i <= nl && !stopped; ++i) {
    // Starts from the cell of row 0, which the inner loop does not visit.
    uint8_t least = static_cast<uint8_t>(i);
    for (unsigned j = 1; j <= ns; ++j) {
      unsigned const above = cells[i * rows + j - 1] + 1u;
      unsigned const left = cells[(i - 1) * rows + j] + 1u;
      // A substitution costs 1, equal bytes cost 0. For "ab" against "b", column 1 gives min(2, 2,
      // 0 + 1) = 1 and column 2 gives min(3, 2, 1 + 0) = 1, the distance.
      unsigned const diagonal = cells[(i - 1) * rows + j - 1] + (lng[i - 1] != sht[j - 1] ? 1u : 0u);
      unsigned cell = above < left ? above : left;
      if (diagonal < cell) cell = diagonal;
      cells[i * rows + j] = static_cast<uint8_t>(cell);
      if (cell < least) least = static_cast<uint8_t>(cell);
    }
    // Column minima never fall from one column to the next, so once a whole column is above the
    // limit the final cell would be too.
    if (least > limit) {
      result = least;
      stopped = true;
    }
  }
  if (!stopped) result = cells[nl * rows + ns];
  delete[] cells;
  *distance = result;
  return 0;
}

unsigned mdb_fzy_strip_whitespace(char* s) {
  char* out = s;
  // out never overtakes in, so no unread byte is overwritten: "O'Hara-St." becomes "OHaraSt".
  for (char const* in = s; *in; ++in) {
    if (!mdb_fuzzy::Stripped(*in)) *out++ = *in;
  }
  *out = '\0';
  return 0;
}

char const* mdb_fzy_grep(char const* text, char const* pattern, uint32_t k, uint32_t* errors) {
  std::size_t const m = std::strlen(pattern);
  if (m == 0) return text;
  if (m > 32) return nullptr;
  uint32_t masks[256];
  for (auto& mask : masks) mask = 0xFFFFFFFFu;
  // Bit p of a byte's mask is 0 where the pattern holds that byte at position p.
  for (std::size_t p = 0; p < m; ++p) masks[static_cast<uint8_t>(pattern[p])] &= ~(uint32_t{1} << p);
  // One state word per error count; a 0 bit is an active state.
  auto* states = new (std::nothrow) uint64_t[2 * (static_cast<std::size_t>(k) + 1)];
  // To the caller this looks like no match; errors is left unwritten in both cases.
  if (states == nullptr) return nullptr;
  uint64_t* r = states;
  uint64_t* previous = states + k + 1;
  // Only bit 0, the empty prefix, is active. Each later shift brings in a 0 there, so a match can
  // begin at any byte of the text.
  for (uint32_t j = 0; j <= k; ++j) r[j] = ~uint64_t{1};
  // Bit m stands for the whole pattern matched. With m = 32 it lies outside 32 bits, hence the
  // 64-bit states.
  uint64_t const bit_m = uint64_t{1} << m;
  char const* found = nullptr;
  for (std::size_t t = 0; text[t] != '\0'; ++t) {
    uint64_t const mask = masks[static_cast<uint8_t>(text[t])];
    for (uint32_t j = 0; j <= k; ++j) previous[j] = r[j];
    r[0] = (previous[0] | mask) << 1;
    // A prefix grows by one byte when the state with one error less held it, whatever the byte is,
    // or when this state held it and the byte equals the pattern's next character or the one
    // before that. For the empty prefix any byte will do.
    for (uint32_t j = 1; j <= k; ++j) r[j] = ((previous[j - 1] & 0xFFFFFFFFu) & (((mask << 1) & mask) | previous[j])) << 1;
    // A state with more errors contains those with fewer, so testing the last one is enough.
    if ((r[k] & bit_m) == 0) {
      // Each step consumes one text byte and one pattern position, so a match spans m bytes.
      // Pattern "cat" with k = 1 in "a cut" ends at t = 4 and starts at 4 + 1 - 3 = 2, with 1
      // error.
      found = text + t + 1 - m;
      if (errors) {
        uint32_t least = k;
        for (uint32_t j = 0; j <= k; ++j) {
          if ((r[j] & bit_m) == 0) {
            least = j;
            break;
          }
        }
        *errors = least;
      }
      break;
    }
  }
  delete[] states;
  return found;
}

unsigned mdb_fzy_tokenize_string(char* s, char*** tokens, void** buffer, uint32_t* count) {
  using mdb_fuzzy::Separator;
  if (s == nullptr || tokens == nullptr || buffer == nullptr || count == nullptr) return 1;
  *tokens = nullptr;
  *buffer = nullptr;
  *count = 0;
  if (*s == '\0') return 0;
  // Each word after the first needs a separator run before it, so runs + 1 slots suffice: ", main
  // st" has 2 runs, 3 slots and 2 words.
  std::size_t runs = 0;
  for (char const* p = s; *p; ++p) {
    if (Separator(*p) && (p == s || !Separator(p[-1]))) ++runs;
  }
  auto** words = static_cast<char**>(std::calloc(runs + 1, sizeof(char*)));
  if (words == nullptr) return 1;
  uint32_t n = 0;
  char* p = s;
  while (*p) {
    while (*p && Separator(*p)) *p++ = '\0';
    if (*p == '\0') break;
    // The words point into s, which must outlive the array. A string of separators alone gives an
    // array with count 0.
    words[n++] = p;
    while (*p && !Separator(*p)) ++p;
  }
  *tokens = words;
  *buffer = words;
  *count = n;
  return 0;
}

unsigned mdb_fzy_trim_string(char* s, uint32_t* length) {
  if (length == nullptr || s == nullptr) return 1;
  std::size_t const n = std::strlen(s);
  if (n == 0) {
    *length = 0;
    return 0;
  }
  std::size_t lead = 0;
  while (lead < n && s[lead] == ' ') ++lead;
  std::size_t end = n;
  while (end > lead && s[end - 1] == ' ') --end;
  std::size_t const kept = end - lead;
  // Source and target may overlap, hence memmove. "  a b " has lead 2 and end 5, so 3 bytes are
  // kept; a string of blanks ends up empty with length 0.
  std::memmove(s, s + lead, kept);
  s[kept] = '\0';
  *length = static_cast<uint32_t>(kept);
  return 0;
}
