// ICU's default locale, the one dates, times and month names for people are written in, set
// for as long as the object lives and the one before put back after. ICU takes its default
// from the environment (LC_ALL, LC_MESSAGES, LANG) when first asked, so a test that expects
// one language's texts sets it here rather than take the developer's. Header-only.
#pragma once

#include <unicode/locid.h>

namespace tlx::test {

class IcuLocale_t {
 public:
  explicit IcuLocale_t(const char* name) : mSaved(icu::Locale::getDefault()) {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale(name), status);
    mSet = U_SUCCESS(status) != 0;
  }
  ~IcuLocale_t() {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(mSaved, status);
  }
  IcuLocale_t(const IcuLocale_t&) = delete;
  IcuLocale_t& operator=(const IcuLocale_t&) = delete;

  // Whether ICU took the locale.
  bool Set() const { return mSet; }

 private:
  icu::Locale mSaved;
  bool mSet = false;
};

}  // namespace tlx::test
