/*
 * Converts text between UTF-8, wide and encoded forms, fills numbered placeholders, compares under
 * the user's locale through ICU and looks up localised texts. Resource asks the main bundle, then
 * the English bundle, then settles for the key, and its overloads pass that result to the narrow
 * Replace. The warnings already written and the English bundles live in one Lookup_t behind a
 * mutex, which is held for short steps and not while a text is looked up. Collators are kept per
 * thread, so the comparisons need no lock here.
 */
#include "BASE_String.h"
#include "BASE_StringCompare.h"

#include <unicode/ucol.h>
#include <unicode/uloc.h>
#include <uuid/uuid.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>

#include "BASE_System.h"
#include "BASE_Utf.h"
#include "FND_Bundle.h"

namespace base::string {
namespace {

// The platform's system log: one line on the standard error.
void SystemLog(const std::string& text) {
  // Joining the line feed first lets one fwrite carry the whole line, so lines from several
  // threads do not mix.
  const std::string line = text + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

std::string LastPathComponent(const char* file) {
  const std::string path = file ? file : "";
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The English bundle of the main bundle and the warnings reported so far. Both live
// until the process ends. A test that replaces the main bundle gets a new English
// bundle; the old one is kept, as a lookup on another thread may still use it.
struct Lookup_t {
  std::mutex lock;
  // The main bundle's generation that `english` was found for. The largest unsigned value differs
  // from any smaller generation, so the first lookup loads the bundle.
  unsigned generation = ~0u;
  // Points into `bundles`, or is null when the main bundle has no "en" folder; that absence is
  // remembered too until the generation changes.
  const fnd::Bundle_t* english = nullptr;
  std::vector<std::unique_ptr<fnd::Bundle_t>> bundles;
  std::set<std::string> warnings;
};

Lookup_t& Lookup() {
  static Lookup_t* lookup = new Lookup_t;
  return *lookup;
}

// The pointer is used after the lock is released. It stays valid because `bundles` only grows and
// each unique_ptr keeps its bundle at the same address when the vector moves.
const fnd::Bundle_t* EnglishBundle(Lookup_t& lookup) {
  std::lock_guard<std::mutex> guard(lookup.lock);
  const unsigned generation = fnd::Bundle_t::MainGeneration();
  if (lookup.generation != generation) {
    lookup.generation = generation;
    lookup.english = nullptr;
    if (std::optional<std::string> path = fnd::Bundle_t::Main().PathForResource("en", "lproj")) {
      lookup.bundles.push_back(std::make_unique<fnd::Bundle_t>(*path));
      lookup.english = lookup.bundles.back().get();
    }
  }
  return lookup.english;
}

struct CollatorCloser_t {
  void operator()(UCollator* collator) const { ucol_close(collator); }
};

// One collator per thread: a collator is not meant to be shared between threads.
UCollator* NoCaseCollator() {
  thread_local std::unique_ptr<UCollator, CollatorCloser_t> collator = [] {
    UErrorCode status = U_ZERO_ERROR;
    // The default locale comes from the environment. The "C" and "POSIX" locales map to
    // en_US_POSIX, whose collation orders by code point with upper and lower case as
    // different letters; they name no language, so the root collation serves instead.
    const char* locale = uloc_getDefault();
    // Eleven characters are compared, the length of "en_US_POSIX", so a longer name that begins
    // with it selects the root collation too.
    if (!locale || std::strncmp(locale, "en_US_POSIX", 11) == 0) locale = "";
    UCollator* made = ucol_open(locale, &status);
    if (U_FAILURE(status)) {
      status = U_ZERO_ERROR;
      made = ucol_open("", &status);
    }
    if (made) ucol_setStrength(made, UCOL_SECONDARY);  // letters and accents count, case does not
    return std::unique_ptr<UCollator, CollatorCloser_t>(made);
  }();
  // Null when neither collation could be opened; the comparisons then fall back on UTF-16 units,
  // where case counts.
  return collator.get();
}

std::string NewUuidText() {
  uuid_t uuid;
  uuid_generate_random(uuid);
  char text[37];
  uuid_unparse_upper(uuid, text);
  return text;
}

}  // namespace

std::optional<std::string> StringWithNString(const std::string& text, const win::StringEncoding_t& encoding) {
  std::wstring wide;
  if (!win::DecodeText(std::string_view(text.c_str()), encoding, wide)) return std::nullopt;
  return ToUtf8(wide);
}

std::string StringWithWString(const std::wstring& text) { return ToUtf8(text); }

std::string StringWithUUID() { return NewUuidText(); }

std::string NStringWithNSString(const std::string* string, const win::StringEncoding_t& encoding) {
  if (!string) return std::string();
  return NStringWithNSString(*string, encoding);
}

std::string NStringWithNSString(const std::string& string, const win::StringEncoding_t& encoding) {
  const std::wstring wide = FromUtf8(string);
  bool lossless = false;
  std::string bytes;
  if (!win::EncodeText(wide, encoding, bytes, &lossless)) return std::string();
  if (lossless) {
    // The zero-terminated form ends at the first zero character; cut at the character
    // rather than at the first zero byte, which in UTF-16 or UTF-32 is mid-character.
    const size_t zero = wide.find(L'\0');
    if (zero != std::wstring::npos && !win::EncodeText(std::wstring_view(wide).substr(0, zero), encoding, bytes)) {
      return std::string();
    }
  }
  return bytes;
}

std::wstring WStringWithNSString(const std::string* string) {
  if (!string) return std::wstring();
  return WStringWithNSString(std::string_view(*string));
}

// Empty, invalid and zero-holding input give the same empty result, so a caller that must tell
// them apart has to examine the input itself.
std::wstring WStringWithNSString(std::string_view string) {
  std::wstring wide;
  if (string.empty() || !TryFromUtf8(string, wide)) return std::wstring();
  if (wide.find(L'\0') != std::wstring::npos) return std::wstring();
  return wide;
}

void AppendWString(std::string& string, std::wstring_view text) { string += ToUtf8(text); }

std::vector<std::wstring> Split(const std::wstring& text, const std::wstring& delimiters) {
  std::vector<std::wstring> pieces;
  size_t pos = 0;
  // For "a,,b," and "," the first pass takes "a" and stops at 1, the next skips to 3 and takes
  // "b", and the last finds only a delimiter and ends.
  while (pos < text.size()) {
    const size_t start = text.find_first_not_of(delimiters, pos);
    if (start == std::wstring::npos) break;
    size_t end = delimiters.empty() ? std::wstring::npos : text.find_first_of(delimiters, start);
    if (end == std::wstring::npos) end = text.size();
    pieces.push_back(text.substr(start, end - start));
    pos = end;
  }
  return pieces;
}

bool NoCaseEqual(const std::wstring& a, const std::wstring& b) {
  const std::u16string ua = ToUtf16(a);
  const std::u16string ub = ToUtf16(b);
  UCollator* collator = NoCaseCollator();
  if (!collator) return ua == ub;
  // Lengths are passed, so a zero character does not end the comparison. At secondary strength "a"
  // equals "A" but not "á".
  return ucol_strcoll(collator, ua.data(), static_cast<int32_t>(ua.size()), ub.data(),
                      static_cast<int32_t>(ub.size())) == UCOL_EQUAL;
}

int NoCaseCompare(const std::wstring& a, const std::wstring& b) {
  const std::u16string ua = ToUtf16(a);
  const std::u16string ub = ToUtf16(b);
  UCollator* collator = NoCaseCollator();
  if (!collator) return ua.compare(ub);
  switch (ucol_strcoll(collator, ua.data(), static_cast<int32_t>(ua.size()), ub.data(), static_cast<int32_t>(ub.size()))) {
    case UCOL_LESS:
      return -1;
    case UCOL_GREATER:
      return 1;
    default:
      return 0;
  }
}

// Works in one pass from left to right: "{0} of {1}" with "3" and "10" becomes "3 of {1}", then "3
// of 10". An index is one digit, so at most ten entries can be reached, and a "{7}" without an
// entry stays as it is.
void Replace(std::wstring& text, const std::vector<std::wstring>& replacements, const char* file,
             unsigned line) {
  size_t count = 0;
  size_t pos = text.find(L'{');
  while (pos != std::wstring::npos) {
    size_t next = pos + 1;
    if (pos + 1 < text.size()) {
      const wchar_t digit = text[pos + 1];
      if (digit >= L'0' && digit <= L'9' && static_cast<size_t>(digit - L'0') < replacements.size()) {
        const std::wstring& entry = replacements[static_cast<size_t>(digit - L'0')];
        // The brace, the digit and whatever follows the digit make the placeholder.
        text.replace(pos, 3, entry);
        ++count;
        // Going on behind the inserted text keeps braces inside an entry from being taken for
        // placeholders.
        next = pos + entry.size();
      }
    }
    pos = next < text.size() ? text.find(L'{', next) : std::wstring::npos;
  }
  // `count` is the number of places filled, not of entries used: "{0}{0}" with one entry counts 2
  // against 1 and is logged.
  if (count != replacements.size()) {
    base::system::Log(1, L"Wrong number of replacements for string at " + FromUtf8(file ? file : "") + L":" +
                             std::to_wstring(line));
  }
}

void Replace(std::wstring& text, std::initializer_list<std::wstring> replacements, const char* file,
             unsigned line) {
  Replace(text, std::vector<std::wstring>(replacements), file, line);
}

void Replace(std::wstring& text, const std::wstring& replacement, const char* file, unsigned line) {
  Replace(text, std::vector<std::wstring>{replacement}, file, line);
}

// Makes one pass per element over the whole text, unlike the wide form, so a later pass also sees
// what an earlier one inserted: "{0}" with "{1}" and "x" ends as "x". Indexes may have several
// digits here.
std::string Replace(const std::string& string, const std::vector<std::string>& array, const char* file,
                    unsigned line) {
  std::string result = string;
  for (size_t i = 0; i < array.size(); ++i) {
    const std::string placeholder = std::string("{").append(std::to_string(i)).append("}");
    bool found = false;
    size_t pos = result.find(placeholder);
    while (pos != std::string::npos) {
      found = true;
      result.replace(pos, placeholder.size(), array[i]);
      // Resuming behind the element ends the loop even when the element holds its own placeholder.
      pos = result.find(placeholder, pos + array[i].size());
    }
    if (!found) {
      SystemLog("ERROR: No replacement for " + placeholder + " (" + (file ? file : "") + ": " +
                std::to_string(line) + ")");
    }
  }
  return result;
}

std::string Resource(const std::string& table, const std::string& key, const char* file, unsigned line) {
  // Handed in as the default value, so getting it back means the key was not found; a table entry
  // with this very text would count as missing.
  static const std::string kMissing = "@@@";
  std::string text = fnd::Bundle_t::Main().LocalizedString(key, kMissing, table);
  if (text != kMissing) return text;

  Lookup_t& lookup = Lookup();
  const fnd::Bundle_t* english = EnglishBundle(lookup);
  std::optional<std::string> englishText;
  if (english) {
    std::string found = english->LocalizedString(key, kMissing, table);
    if (found != kMissing) englishText = std::move(found);
  }

  const std::string warning = table + ":" + key + ":" + (file ? file : "") + ":" + std::to_string(line);
  bool firstTime = false;
  {
    std::lock_guard<std::mutex> guard(lookup.lock);
    // The insertion succeeds once per table, key, file and line. The lock covers only the set, so
    // the writing below holds up no other lookup.
    firstTime = lookup.warnings.insert(warning).second;
  }
  if (firstTime) {
    const std::string where = LastPathComponent(file) + ":" + std::to_string(line);
    SystemLog(englishText ? "WARNING: Localized value for " + key + " was only found in English. " + where
                          : "ERROR: Localized value for " + key + " not found. " + where);
  }
  return englishText ? *englishText : key;
}

std::string Resource(const std::string& table, const std::string& key, const char* file, unsigned line,
                     const std::string& s0) {
  // When the lookup ends with the key itself, the placeholders in the key are filled in the same
  // way.
  return Replace(Resource(table, key, file, line), std::vector<std::string>{s0}, file, line);
}

std::string Resource(const std::string& table, const std::string& key, const char* file, unsigned line,
                     const std::string& s0, const std::string& s1) {
  return Replace(Resource(table, key, file, line), std::vector<std::string>{s0, s1}, file, line);
}

std::string Resource(const std::string& table, const std::string& key, const char* file, unsigned line,
                     const std::string& s0, const std::string& s1, const std::string& s2) {
  return Replace(Resource(table, key, file, line), std::vector<std::string>{s0, s1, s2}, file, line);
}

std::string Resource(const std::string& table, const std::string& key, const char* file, unsigned line,
                     const std::vector<std::string>& array) {
  return Replace(Resource(table, key, file, line), array, file, line);
}

std::wstring Resource(const wchar_t* table, const wchar_t* key, const char* file, unsigned line) {
  // A null table or key counts as empty text.
  return FromUtf8(Resource(ToUtf8(table ? table : L""), ToUtf8(key ? key : L""), file, line));
}

std::wstring HtmlEscape(const std::wstring& text) {
  std::wstring out;
  out.reserve(text.size());
  // Reads from the source and writes to `out`, so the "&" of an inserted reference is not escaped
  // again, while a reference already in the text is: "&lt;" becomes "&amp;lt;".
  for (wchar_t c : text) {
    switch (c) {
      case L'&':
        out += L"&amp;";
        break;
      case L'<':
        out += L"&lt;";
        break;
      case L'>':
        out += L"&gt;";
        break;
      case L'"':
        out += L"&quot;";
        break;
      case L'\'':
        out += L"&#39;";
        break;
      default:
        out += c;
        break;
    }
  }
  return out;
}

}  // namespace base::string

namespace base::system {

std::string CreateStringGUID() { return base::string::NewUuidText(); }

}  // namespace base::system
