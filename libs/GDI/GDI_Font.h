// Fonts of a family name and size, taken from the application bundle's "Fonts" folder
// when a file of that name is there and from the system otherwise, and the process-wide
// cache that shares one font object per name and size between all threads.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "GDI_Exception.h"
#include "GLO_SmartPtr.h"
#include "WIN_Lock.h"

namespace gdi {

// No font could be made; the message is the family name.
class FontCreationException_t : public Exception_t {
 public:
  FontCreationException_t(const char* file, uint16_t line, const std::wstring& familyName);
};

struct FontDescription_t {
  std::wstring name;
  double size = 0;  // points

  FontDescription_t() = default;
  FontDescription_t(std::wstring family, double points) : name(std::move(family)), size(points) {}
  // By name (a proper prefix first), then by size.
  bool operator<(const FontDescription_t& other) const {
    return name != other.name ? name < other.name : size < other.size;
  }
};

// Shared by the cache's holders on any thread: the reference count is atomic.
class Font_t : public glo::ThreadSafeRefCounter_t {
 public:
  // FontCreationException_t when neither the bundle nor the system has the family.
  explicit Font_t(const FontDescription_t& description);
  Font_t(const Font_t&) = default;
  ~Font_t() override;

  const std::wstring& Name() const { return mName; }
  double Size() const { return mSize; }
  // The face description the drawing layer lays text out with (cg::TextLayout_t).
  const std::string& Face() const { return mFace; }
  bool Underline() const { return mUnderline; }
  void SetUnderline(bool underline) { mUnderline = underline; }

  // Loads the bundle's "Fonts/<name>.ttf", else "Fonts/<name>.otf"; whether one was.
  bool InitWithBundleFont(const FontDescription_t& description);

 private:
  std::wstring mName;
  double mSize = 0;
  std::string mFace;
  bool mUnderline = false;
};

class FontCache_t {
 public:
  // The shared font of the description, made on first request; a font that cannot be
  // made raises FontCreationException_t and is not remembered.
  glo::SmartPtr_t<Font_t> CreateOrRetrieveFont(const FontDescription_t& description);
  // The number of fonts kept.
  size_t Count();

 private:
  std::map<FontDescription_t, glo::SmartPtr_t<Font_t>> mFonts;
  win::CriticalSection_t mLock;
};

// The process-wide cache, made on first use.
FontCache_t& FontCache();

// The default family for the first of the bundle's preferred localisations ("en" when
// there is none), chosen on the first call and kept.
const std::wstring& BaseFontName();
// The default family for a localisation: the CJK faces for Chinese (simplified and
// traditional), Japanese and Korean, else the family of the system's interface font.
std::wstring BaseFontNameFor(const std::string& localization);

// The PostScript name a requested family name was found under when it differed; the
// system is asked for that name from then on.
std::optional<std::wstring> CorrectedFontName(const std::wstring& name);

}  // namespace gdi
