#include "WIN_ResourceString.h"

#include "BASE_String.h"

namespace win {
namespace {

std::wstring Filled(std::wstring text, std::vector<std::wstring> const& texts, char const* sourceFile,
                    unsigned short line) {
  base::string::Replace(text, texts, sourceFile ? sourceFile : "", line);
  return text;
}

}  // namespace

std::wstring ResourceString(std::wstring const& table, std::wstring const& key, char const* sourceFile,
                            unsigned short line) {
  return base::string::Resource(table.c_str(), key.c_str(), sourceFile ? sourceFile : "", line);
}

std::wstring ResourceString(std::wstring const& table, std::wstring const& key, char const* sourceFile,
                            unsigned short line, std::wstring const& text0) {
  return ResourceString(table, key, sourceFile, line, std::vector<std::wstring>{text0});
}

std::wstring ResourceString(std::wstring const& table, std::wstring const& key, char const* sourceFile,
                            unsigned short line, std::wstring const& text0, std::wstring const& text1) {
  return ResourceString(table, key, sourceFile, line, std::vector<std::wstring>{text0, text1});
}

std::wstring ResourceString(std::wstring const& table, std::wstring const& key, char const* sourceFile,
                            unsigned short line, std::wstring const& text0, std::wstring const& text1,
                            std::wstring const& text2) {
  return ResourceString(table, key, sourceFile, line, std::vector<std::wstring>{text0, text1, text2});
}

std::wstring ResourceString(std::wstring const& table, std::wstring const& key, char const* sourceFile,
                            unsigned short line, std::vector<std::wstring> const& texts) {
  return Filled(ResourceString(table, key, sourceFile, line), texts, sourceFile, line);
}

WResourceString_t::WResourceString_t(std::wstring const& table, std::wstring const& key,
                                     char const* sourceFile, unsigned short line)
    : mText(ResourceString(table, key, sourceFile, line)) {}

std::wstring WResourceString_t::Replace(std::vector<std::wstring> const& texts, char const* sourceFile,
                                        unsigned short line) const {
  return Filled(mText, texts, sourceFile, line);
}

std::wstring WResourceString_t::Replace(std::wstring const& text, char const* sourceFile,
                                        unsigned short line) const {
  return Filled(mText, std::vector<std::wstring>{text}, sourceFile, line);
}

}  // namespace win
