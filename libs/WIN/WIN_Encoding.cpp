#include "WIN_Encoding.h"

#include "BASE_Utf.h"

#include <iconv.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <map>
#include <utility>

namespace win {
namespace {

struct EncodingInfo_t {
  StringEncoding_t encoding;
  char const* iconvName;
  unsigned int codePage;  // 0 when the encoding has no Windows code page
  bool primary;           // the encoding a code page maps to, when several share it
};

// iconv names are those of glibc (see `iconv -l`).
constexpr EncodingInfo_t kEncodings[] = {
    {gcEncodingMacRoman, "MACINTOSH", 10000, true},
    {gcEncodingUtf16, "UTF-16LE", 1200, false},  // with a byte-order mark, see below
    {gcEncodingIsoLatin1, "ISO-8859-1", 28591, true},
    {gcEncodingIsoLatin2, "ISO-8859-2", 28592, true},
    {gcEncodingIsoLatin9, "ISO-8859-15", 28605, true},
    {gcEncodingDosThai, "CP874", 874, true},
    {gcEncodingDosJapanese, "CP932", 932, true},
    {gcEncodingDosChineseSimplified, "CP936", 936, true},
    {gcEncodingDosKorean, "CP949", 949, true},
    {gcEncodingDosChineseTraditional, "CP950", 950, true},
    {gcEncodingWindowsLatin1, "CP1252", 1252, true},
    {gcEncodingWindowsLatin2, "CP1250", 1250, true},
    {gcEncodingWindowsCyrillic, "CP1251", 1251, true},
    {gcEncodingWindowsGreek, "CP1253", 1253, true},
    {gcEncodingWindowsLatin5, "CP1254", 1254, true},
    {gcEncodingWindowsHebrew, "CP1255", 1255, true},
    {gcEncodingWindowsArabic, "CP1256", 1256, true},
    {gcEncodingWindowsBalticRim, "CP1257", 1257, true},
    {gcEncodingWindowsVietnamese, "CP1258", 1258, true},
    {gcEncodingAscii, "ASCII", 20127, true},
    {gcEncodingShiftJis, "SHIFT_JIS", 0, false},
    {gcEncodingUtf8, "UTF-8", 65001, true},
    {gcEncodingUtf32, "UTF-32LE", 12000, false},  // with a byte-order mark, see below
    {gcEncodingUtf16BE, "UTF-16BE", 1201, true},
    {gcEncodingUtf16LE, "UTF-16LE", 1200, true},
    {gcEncodingUtf32BE, "UTF-32BE", 12001, true},
    {gcEncodingUtf32LE, "UTF-32LE", 12000, true},
};

EncodingInfo_t const* Find(StringEncoding_t encoding) {
  for (auto const& info : kEncodings)
    if (info.encoding == encoding) return &info;
  return nullptr;
}

// Wide text is UTF-32 in the host's byte order.
constexpr char const* kWideName =
    std::endian::native == std::endian::little ? "UTF-32LE" : "UTF-32BE";

bool IsScalar(std::uint32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

bool AllScalars(std::wstring_view text) {
  for (wchar_t c : text)
    if (!IsScalar(static_cast<std::uint32_t>(c))) return false;
  return true;
}

// One converter per direction and encoding, per thread: an iconv descriptor carries
// state and must not be used by two threads at once.
class ConverterCache_t {
 public:
  ~ConverterCache_t() {
    for (auto& entry : mCache) iconv_close(entry.second);
  }
  // nullptr when iconv does not know the encoding.
  iconv_t Get(StringEncoding_t encoding, bool toNarrow, char const* name) {
    const auto key = std::make_pair(encoding, toNarrow);
    auto it = mCache.find(key);
    if (it == mCache.end()) {
      iconv_t cd = toNarrow ? iconv_open(name, kWideName) : iconv_open(kWideName, name);
      if (cd == reinterpret_cast<iconv_t>(-1)) return nullptr;
      it = mCache.emplace(key, cd).first;
    }
    iconv(it->second, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
    return it->second;
  }

 private:
  std::map<std::pair<StringEncoding_t, bool>, iconv_t> mCache;
};

iconv_t Converter(StringEncoding_t encoding, bool toNarrow, char const* name) {
  thread_local ConverterCache_t cache;
  return cache.Get(encoding, toNarrow, name);
}

// Runs iconv over the whole input into out, growing it as needed. On an input sequence
// the converter cannot take, calls onBad(in, inLeft), which either skips it (returning
// true) or gives up (false). Ends with the converter's closing sequence.
template <class OnBad>
bool RunIconv(iconv_t cd, char const* input, size_t inputSize, std::string& out, OnBad onBad) {
  out.assign(inputSize / 2 + 16, '\0');
  size_t used = 0;
  char* in = const_cast<char*>(input);
  size_t inLeft = inputSize;
  auto grow = [&](char*& op, size_t& opLeft) {
    used = static_cast<size_t>(op - out.data());
    out.resize(out.size() * 2 + 16);
    op = out.data() + used;
    opLeft = out.size() - used;
  };
  char* op = out.data();
  size_t opLeft = out.size();
  while (inLeft > 0) {
    if (iconv(cd, &in, &inLeft, &op, &opLeft) != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) {
      grow(op, opLeft);
    } else if (errno == EILSEQ) {
      if (!onBad(in, inLeft, op, opLeft, grow)) return false;
    } else {
      return false;  // EINVAL: the input ends inside a character
    }
  }
  while (iconv(cd, nullptr, nullptr, &op, &opLeft) == static_cast<size_t>(-1)) {
    if (errno != E2BIG) return false;
    grow(op, opLeft);
  }
  out.resize(static_cast<size_t>(op - out.data()));
  return true;
}

// The byte-order-mark aware forms write a mark and the host order (little-endian);
// reading takes the order from the mark and assumes little-endian without one. They are
// handled here rather than by iconv, whose mark handling depends on the converter's
// use count and not on the start of each text.
struct BomForm_t {
  StringEncoding_t encoding;
  StringEncoding_t littleEndian;
  StringEncoding_t bigEndian;
  std::string_view markLE;
  std::string_view markBE;
};

constexpr BomForm_t kBomForms[] = {
    {gcEncodingUtf16, gcEncodingUtf16LE, gcEncodingUtf16BE, std::string_view("\xFF\xFE", 2),
     std::string_view("\xFE\xFF", 2)},
    {gcEncodingUtf32, gcEncodingUtf32LE, gcEncodingUtf32BE, std::string_view("\xFF\xFE\0\0", 4),
     std::string_view("\0\0\xFE\xFF", 4)},
};

BomForm_t const* FindBomForm(StringEncoding_t encoding) {
  for (auto const& form : kBomForms)
    if (form.encoding == encoding) return &form;
  return nullptr;
}

}  // namespace

StringEncoding_t const& Utf8Encoding() {
  static const StringEncoding_t encoding = gcEncodingUtf8;
  return encoding;
}

StringEncoding_t const& DeviceSystemEncoding() {
  static const StringEncoding_t encoding = gcEncodingUtf8;
  return encoding;
}

StringEncoding_t const& AsciiEncoding() {
  static const StringEncoding_t encoding = gcEncodingAscii;
  return encoding;
}

StringEncoding_t const& SystemEncoding() {
  // The platform's default narrow encoding is UTF-8 on this system.
  static const StringEncoding_t encoding = gcEncodingUtf8;
  return encoding;
}

unsigned int AppCodePage() { return 1200; }

StringEncoding_t EncodingFromWindowsCodePage(unsigned int codePage) {
  if (codePage == 0) return gcEncodingInvalid;
  for (auto const& info : kEncodings)
    if (info.codePage == codePage && info.primary) return info.encoding;
  return gcEncodingInvalid;
}

unsigned int WindowsCodePageFromEncoding(StringEncoding_t const& encoding) {
  auto const* info = Find(encoding);
  return info ? info->codePage : 0;
}

char const* IconvEncodingName(StringEncoding_t const& encoding) {
  auto const* info = Find(encoding);
  return info ? info->iconvName : nullptr;
}

bool IsKnownEncoding(StringEncoding_t const& encoding) { return Find(encoding) != nullptr; }

bool EncodeText(std::wstring_view text, StringEncoding_t const& encoding, std::string& out,
                bool* lossless) {
  out.clear();
  if (lossless) *lossless = true;
  auto const* info = Find(encoding);
  if (!info || !AllScalars(text)) return false;
  if (text.empty()) return true;

  if (auto const* form = FindBomForm(encoding)) {
    if (!EncodeText(text, form->littleEndian, out, lossless)) return false;
    out.insert(0, form->markLE);
    return true;
  }
  if (encoding == gcEncodingUtf8) {
    out = base::string::ToUtf8(text);
    return true;
  }
  if (encoding == gcEncodingAscii) {
    out.reserve(text.size());
    for (wchar_t c : text) {
      if (static_cast<std::uint32_t>(c) < 0x80) {
        out.push_back(static_cast<char>(c));
      } else {
        out.push_back(static_cast<char>(gcLossSubstitute));
        if (lossless) *lossless = false;
      }
    }
    return true;
  }

  iconv_t cd = Converter(encoding, true, info->iconvName);
  if (!cd) return false;
  bool exact = true;
  auto onBad = [&](char*& in, size_t& inLeft, char*& op, size_t& opLeft, auto& grow) {
    // Skip the one wide character the encoding has no form for and write the
    // substitute through the same converter, so that its state stays consistent.
    exact = false;
    in += sizeof(wchar_t);
    inLeft -= sizeof(wchar_t);
    wchar_t substitute = gcLossSubstitute;
    char* sp = reinterpret_cast<char*>(&substitute);
    size_t spLeft = sizeof(substitute);
    while (iconv(cd, &sp, &spLeft, &op, &opLeft) == static_cast<size_t>(-1)) {
      if (errno != E2BIG) return false;
      grow(op, opLeft);
    }
    return true;
  };
  if (!RunIconv(cd, reinterpret_cast<char const*>(text.data()), text.size() * sizeof(wchar_t),
                out, onBad)) {
    out.clear();
    return false;
  }
  if (lossless) *lossless = exact;
  return true;
}

bool DecodeText(std::string_view bytes, StringEncoding_t const& encoding, std::wstring& out) {
  out.clear();
  auto const* info = Find(encoding);
  if (!info) return false;
  if (bytes.empty()) return true;

  if (auto const* form = FindBomForm(encoding)) {
    if (bytes.starts_with(form->markLE))
      return DecodeText(bytes.substr(form->markLE.size()), form->littleEndian, out);
    if (bytes.starts_with(form->markBE))
      return DecodeText(bytes.substr(form->markBE.size()), form->bigEndian, out);
    return DecodeText(bytes, form->littleEndian, out);
  }
  if (encoding == gcEncodingUtf8) return base::string::TryFromUtf8(bytes, out);
  if (encoding == gcEncodingAscii) {
    std::wstring result;
    result.reserve(bytes.size());
    for (char c : bytes) {
      if (static_cast<unsigned char>(c) >= 0x80) return false;
      result.push_back(static_cast<wchar_t>(c));
    }
    out = std::move(result);
    return true;
  }

  iconv_t cd = Converter(encoding, false, info->iconvName);
  if (!cd) return false;
  std::string raw;
  auto onBad = [](char*&, size_t&, char*&, size_t&, auto&) { return false; };
  if (!RunIconv(cd, bytes.data(), bytes.size(), raw, onBad)) return false;
  std::wstring result(raw.size() / sizeof(wchar_t), L'\0');
  std::copy(raw.begin(), raw.begin() + static_cast<std::ptrdiff_t>(result.size() * sizeof(wchar_t)),
            reinterpret_cast<char*>(result.data()));
  if (!AllScalars(result)) return false;
  out = std::move(result);
  return true;
}

std::string ToNarrow(std::wstring_view text, StringEncoding_t const& encoding) {
  std::string out;
  EncodeText(text, encoding, out);
  return out;
}

std::wstring ToWide(std::string_view bytes, StringEncoding_t const& encoding) {
  std::wstring out;
  DecodeText(bytes, encoding, out);
  return out;
}

}  // namespace win
