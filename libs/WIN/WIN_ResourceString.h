// Localised library texts as wide text, looked up by string table and key, with their
// numbered placeholders "{0}" ... "{9}" filled from wide texts.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

namespace win {

// The localised text of `key` in the string table `table` (for example "crl" and
// "IDS_CRL_BPM"): the current language's text, else the English one, else the key. The
// last two are reported once per table, key and source position.
std::wstring ResourceString(std::wstring const& table, std::wstring const& key,
                            char const* sourceFile = "", unsigned short line = 0);
// The same with the placeholders filled in order from the given texts.
std::wstring ResourceString(std::wstring const& table, std::wstring const& key, char const* sourceFile,
                            unsigned short line, std::wstring const& text0);
std::wstring ResourceString(std::wstring const& table, std::wstring const& key, char const* sourceFile,
                            unsigned short line, std::wstring const& text0, std::wstring const& text1);
std::wstring ResourceString(std::wstring const& table, std::wstring const& key, char const* sourceFile,
                            unsigned short line, std::wstring const& text0, std::wstring const& text1,
                            std::wstring const& text2);
std::wstring ResourceString(std::wstring const& table, std::wstring const& key, char const* sourceFile,
                            unsigned short line, std::vector<std::wstring> const& texts);

// A localised text looked up once and kept.
class WResourceString_t {
 public:
  WResourceString_t(std::wstring const& table, std::wstring const& key, char const* sourceFile = "",
                    unsigned short line = 0);

  std::wstring const& Str() const { return mText; }
  // Copies of the kept text with its placeholders filled; the kept text is unchanged.
  std::wstring Replace(std::vector<std::wstring> const& texts, char const* sourceFile,
                       unsigned short line) const;
  std::wstring Replace(std::initializer_list<std::wstring> texts, char const* sourceFile,
                       unsigned short line) const {
    return Replace(std::vector<std::wstring>(texts), sourceFile, line);
  }
  std::wstring Replace(std::wstring const& text, char const* sourceFile, unsigned short line) const;

 private:
  std::wstring mText;
};

}  // namespace win
