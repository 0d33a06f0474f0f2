// The map font: the family and point size the user chose for map labels, kept in the
// settings store, read by drawing threads and changed from the user interface, with the
// listeners told after each change.
#pragma once

#include <set>
#include <string>

#include "GDI_Font.h"
#include "WIN_Lock.h"
#include "WIN_RegValue.h"

namespace map {

class FontListener_t {
 public:
  virtual ~FontListener_t() = default;
  virtual void FontUpdated() = 0;
};

class Font_t {
 public:
  // Opens "MapFontFamilyName" (default: the drawing layer's base font) and
  // "MapFontPointSize" (default 12.0) under the key, storing a default that is not stored
  // yet. A stored size below 2.0 gives 12.0 and is not written back.
  explicit Font_t(win::RegKey_t const& key);
  Font_t(Font_t const&) = delete;
  Font_t& operator=(Font_t const&) = delete;

  // A copy of the current description: a drawing thread may read it while the user changes
  // it, and sees the old or the new description whole.
  gdi::FontDescription_t Get() const;
  // The size truncated towards zero.
  int Height() const;
  // Takes the description (no lower bound applies here), writes both settings and calls
  // FontUpdated() on every listener, one at a time.
  void Set(gdi::FontDescription_t const& description);

  void AddListener(FontListener_t* listener);
  void RemoveListener(FontListener_t* listener);

 private:
  gdi::FontDescription_t mDescription;
  win::RegValue_t<std::wstring> mFamilyName;
  win::RegValue_t<float> mPointSize;
  std::set<FontListener_t*> mListeners;
  win::CriticalSection_t mLock;
  // Guards mDescription alone.
  mutable win::ReadWriteMutex_t mDescriptionLock;
};

// The process-wide map font, made on first use under the application's settings key.
Font_t& Font();

}  // namespace map
