/*
 * Keeps the font description in memory with its two stored settings beside it. The constructor
 * fills the description from the settings, readers copy it under a shared lock, and Set replaces
 * it, then writes the settings and then tells the listeners, whose set has a lock of its own.
 */
#include "MAP_Font.h"

#include "BASE_Exception.h"
#include "WIN_RegKey.h"

namespace map {

namespace map_font {

constexpr float gcDefaultSize = 12.0f;
// Stored sizes below this are taken for damaged ones.
constexpr float gcSmallestSize = 2.0f;

}  // namespace map_font

Font_t::Font_t(win::RegKey_t const& key)
    : mFamilyName(key, L"MapFontFamilyName", gdi::BaseFontName()),
      mPointSize(key, L"MapFontPointSize", map_font::gcDefaultSize) {
  // A stored 1.5 is replaced by 12.0 while 2.0 stays; NaN fails the comparison and is replaced
  // too.
  float const stored = mPointSize.Get();
  mDescription = gdi::FontDescription_t(mFamilyName.Get(), stored >= map_font::gcSmallestSize
                                                               ? static_cast<double>(stored)
                                                               : static_cast<double>(map_font::gcDefaultSize));
}

gdi::FontDescription_t Font_t::Get() const {
  win::SmartReadWriteMutex_t const lock(&mDescriptionLock, win::SmartReadWriteMutex_t::kShared);
  return mDescription;
}

int Font_t::Height() const {
  win::SmartReadWriteMutex_t const lock(&mDescriptionLock, win::SmartReadWriteMutex_t::kShared);
  return static_cast<int>(mDescription.size);
}

void Font_t::Set(gdi::FontDescription_t const& description) {
  {
    // This block ends before the listeners are called, so FontUpdated can call Get() without
    // meeting the exclusive lock.
    win::SmartReadWriteMutex_t const lock(&mDescriptionLock, win::SmartReadWriteMutex_t::kExclusive);
    mDescription = description;
  }
  mFamilyName.Set(description.name);
  mPointSize.Set(static_cast<float>(description.size));
  // Held for the whole round, so RemoveListener on another thread waits until the round is over.
  win::SmartCriticalSection_t const lock(&mLock);
  for (FontListener_t* listener : mListeners) listener->FontUpdated();
}

void Font_t::AddListener(FontListener_t* listener) {
  BASE_ASSERT(listener != nullptr);
  win::SmartCriticalSection_t const lock(&mLock);
  mListeners.insert(listener);
}

void Font_t::RemoveListener(FontListener_t* listener) {
  win::SmartCriticalSection_t const lock(&mLock);
  mListeners.erase(listener);
}

Font_t& Font() {
  static Font_t sFont(win::SettingsKey());
  return sFont;
}

}  // namespace map
