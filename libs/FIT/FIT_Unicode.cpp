#include "FIT_Unicode.h"

#include <vector>

namespace fit {

namespace fit_unicode {

bool IsWritable(uint32_t cp) { return cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF); }

// Decodes UTF-8 bytes into code points, dropping malformed parts:
// a byte that cannot begin a sequence alone; an interrupted sequence together with the byte that
// interrupts it; a sequence cut off by the end with the rest of the text; an overlong form, a
// surrogate or a value above U+10FFFF as a whole sequence.
std::vector<uint32_t> DecodeUtf8(const std::string& text) {
  std::vector<uint32_t> out;
  out.reserve(text.size());
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    const uint8_t lead = static_cast<uint8_t>(text[i]);
    size_t length;
    uint32_t cp;
    uint32_t minimum;
    if (lead < 0x80) {
      out.push_back(lead);
      ++i;
      continue;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2, cp = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3, cp = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4, cp = lead & 0x07, minimum = 0x10000;
    } else {
      ++i;  // 0x80..0xBF, 0xC0, 0xC1, 0xF5..0xFF cannot begin a sequence
      continue;
    }
    if (i + length > n) {
      // Cut off by the end of the text, unless a byte before the end interrupts it first.
      size_t k = i + 1;
      while (k < n && (static_cast<uint8_t>(text[k]) & 0xC0) == 0x80) ++k;
      if (k < n) {
        i = k + 1;
        continue;
      }
      break;
    }
    size_t k = 1;
    for (; k < length; ++k) {
      const uint8_t b = static_cast<uint8_t>(text[i + k]);
      if ((b & 0xC0) != 0x80) break;
      cp = (cp << 6) | (b & 0x3F);
    }
    if (k < length) {
      i += k + 1;  // the sequence so far and the byte that interrupted it
      continue;
    }
    i += length;
    if (cp < minimum || !IsWritable(cp) || (length == 4 && cp < 0x10000)) continue;
    out.push_back(cp);
  }
  return out;
}

// Decodes UTF-16 units (the low 16 bits of each wide character) into code points, dropping a
// lone low surrogate, a high surrogate together with the unit after it when that is not a low
// surrogate, and a high surrogate at the end.
std::vector<uint32_t> DecodeUtf16(const std::wstring& text) {
  std::vector<uint32_t> out;
  out.reserve(text.size());
  const size_t n = text.size();
  for (size_t i = 0; i < n; ++i) {
    const uint32_t unit = static_cast<uint32_t>(text[i]) & 0xFFFF;
    if (unit >= 0xDC00 && unit <= 0xDFFF) continue;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (i + 1 >= n) break;
      const uint32_t low = static_cast<uint32_t>(text[i + 1]) & 0xFFFF;
      ++i;
      if (low < 0xDC00 || low > 0xDFFF) continue;
      out.push_back(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
      continue;
    }
    out.push_back(unit);
  }
  return out;
}

std::vector<uint32_t> DecodeUtf32(const std::wstring& text) {
  std::vector<uint32_t> out;
  out.reserve(text.size());
  for (wchar_t ch : text) {
    const uint32_t cp = static_cast<uint32_t>(ch);
    if (IsWritable(cp)) out.push_back(cp);
  }
  return out;
}

std::vector<uint32_t> DecodeWide(const std::wstring& text, uint8_t encoding) {
  return encoding == ENCODING_UTF32 ? DecodeUtf32(text) : DecodeUtf16(text);
}

void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

void AppendWide(std::wstring& out, uint32_t cp, uint8_t encoding) {
  if (encoding == ENCODING_UTF32 || cp < 0x10000) {
    out.push_back(static_cast<wchar_t>(cp));
  } else {
    out.push_back(static_cast<wchar_t>(0xD800 + ((cp - 0x10000) >> 10)));
    out.push_back(static_cast<wchar_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
  }
}

}  // namespace fit_unicode

int ConvertStringEncoding(std::string& dest, uint8_t destEncoding, const std::wstring& src, uint8_t srcEncoding) {
  (void)destEncoding;  // narrow text is always UTF-8
  dest.clear();
  for (uint32_t cp : fit_unicode::DecodeWide(src, srcEncoding)) fit_unicode::AppendUtf8(dest, cp);
  return 1;
}

int ConvertStringEncoding(std::wstring& dest, uint8_t destEncoding, const std::string& src, uint8_t srcEncoding) {
  (void)srcEncoding;  // narrow text is always UTF-8
  dest.clear();
  for (uint32_t cp : fit_unicode::DecodeUtf8(src)) fit_unicode::AppendWide(dest, cp, destEncoding);
  return 1;
}

int ConvertStringEncoding(std::wstring& dest, uint8_t destEncoding, const std::wstring& src, uint8_t srcEncoding) {
  std::wstring out;
  for (uint32_t cp : fit_unicode::DecodeWide(src, srcEncoding)) fit_unicode::AppendWide(out, cp, destEncoding);
  dest.swap(out);
  return 1;
}

std::wstring Unicode::Encode_UTF8ToBase(const std::string& text) {
  std::wstring out;
  ConvertStringEncoding(out, ENCODING_UTF16, text, ENCODING_UTF8);
  return out;
}

std::string Unicode::Encode_BaseToUTF8(const std::wstring& text) {
  std::string out;
  ConvertStringEncoding(out, ENCODING_UTF8, text, ENCODING_UTF16);
  return out;
}

std::wstring Unicode::Encode_BaseToSystem(const std::wstring& text) {
  std::wstring out;
  ConvertStringEncoding(out, ENCODING_UTF32, text, ENCODING_UTF16);
  return out;
}

std::wstring Unicode::Encode_SystemToBase(const std::wstring& text) {
  std::wstring out;
  ConvertStringEncoding(out, ENCODING_UTF16, text, ENCODING_UTF32);
  return out;
}

}  // namespace fit
