// The environment variables the user's languages and locale are read from (LANGUAGE, LC_ALL,
// LC_MESSAGES, LANG), set for as long as the object lives to those of a user whose only
// setting is LANG, and put back as they were after. A test that expects one language's texts
// uses it so that the developer's LC_ALL or LANGUAGE, which come first, do not decide.
// Header-only.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tlx::test {

class LanguageEnvironment_t {
 public:
  explicit LanguageEnvironment_t(const char* lang = "C.UTF-8") {
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
      const char* value = std::getenv(name);
      mSaved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
      unsetenv(name);
    }
    setenv("LANG", lang, 1);
  }
  ~LanguageEnvironment_t() {
    for (const auto& [name, value] : mSaved) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }
  LanguageEnvironment_t(const LanguageEnvironment_t&) = delete;
  LanguageEnvironment_t& operator=(const LanguageEnvironment_t&) = delete;

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> mSaved;
};

}  // namespace tlx::test
