/*
 * Finds fonts through fontconfig and lays out single lines with Pango. A font name becomes a face
 * description, and a TextLayout_t turns that into a Pango layout, measured once when it is made.
 * The remembered names and the count of added font files belong to the process and are shared by
 * its threads, while the font map and context belong to one thread. Adding a file raises the
 * count, and each thread compares it with its own copy before it next uses its font map. Drawing
 * code gets the layout through AcquireLayout and must release it.
 */
#include "CG_Text.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangofc-fontmap.h>

#include <atomic>
#include <cctype>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include "CG_TextPrivate.h"

namespace cg {

namespace cg_text {

// Fonts of other systems that gauges name, and the free faces with the same metrics that
// stand in for them here.
const std::pair<const char*, const char*> kStandIns[] = {
    {"arial", "Liberation Sans"},           {"helvetica", "Liberation Sans"},
    {"helvetica neue", "Liberation Sans"},  {"times new roman", "Liberation Serif"},
    {"times", "Liberation Serif"},          {"courier new", "Liberation Mono"},
    {"courier", "Liberation Mono"},         {"menlo", "DejaVu Sans Mono"},
};

// Goes byte by byte, which is enough for the plain ASCII names in kStandIns that the result is
// compared with.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Counts the font files added to the process, so that each thread's font map learns of
// them before its next layout.
std::atomic<unsigned> gFontGeneration{0};

// Pango at one unit per point, without hinting, for one thread.
struct ThreadFonts_t {
  PangoFontMap* map = nullptr;
  PangoContext* context = nullptr;
  // The value of gFontGeneration this thread's map was last brought up to.
  unsigned generation = 0;
  ThreadFonts_t() {
    // Read before the map is made: a file added in between leaves this number behind, so the next
    // call of Fonts refreshes the map. Read afterwards, the number could hide a file the map had
    // missed.
    generation = gFontGeneration.load();
    InitializeFonts();
    map = pango_cairo_font_map_new();
    pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(map), 72.0);
    context = pango_font_map_create_context(map);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    pango_cairo_context_set_resolution(context, 72.0);
    // Glyphs keep fractional positions; rounding each to a whole unit would make the width of a
    // text depend on the scale it is laid out at.
    pango_context_set_round_glyph_positions(context, FALSE);
  }
  ~ThreadFonts_t() {
    g_object_unref(context);
    g_object_unref(map);
  }
  ThreadFonts_t(const ThreadFonts_t&) = delete;
  ThreadFonts_t& operator=(const ThreadFonts_t&) = delete;
};

// Builds the calling thread's fonts on first use and refreshes them when a font file has been
// added since. Code that lays out text should come through here each time rather than keep the
// context, or it misses that refresh.
ThreadFonts_t& Fonts() {
  thread_local ThreadFonts_t fonts;
  const unsigned generation = gFontGeneration.load();
  if (fonts.generation != generation) {
    fonts.generation = generation;
    pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(fonts.map));
  }
  return fonts;
}

// The face description of the first installed font whose family, full or PostScript
// name is the name; nothing when there is none.
std::optional<std::string> ExactFace(const std::string& name) {
  // Tried in this order, so a name that is both a family and a full name counts as the family.
  const char* objects[] = {FC_FAMILY, FC_FULLNAME, FC_POSTSCRIPT_NAME};
  for (const char* object : objects) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, object, reinterpret_cast<const FcChar8*>(name.c_str()));
    // The listed fonts carry just these properties, and the description for a full or PostScript
    // name is built from them.
    FcObjectSet* set = FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_WEIGHT, FC_SLANT, FC_WIDTH, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, pattern, set);
    FcObjectSetDestroy(set);
    FcPatternDestroy(pattern);
    std::optional<std::string> face;
    if (fonts != nullptr && fonts->nfont > 0) {
      PangoFontDescription* description = nullptr;
      // A family name matches all of its faces in no useful order, so only the family is recorded
      // and style and weight stay at their defaults. A full or PostScript name means one face,
      // whose style and weight must go into the description.
      if (object == objects[0]) {
        description = pango_font_description_new();
        pango_font_description_set_family(description, name.c_str());
      } else {
        description = pango_fc_font_description_from_pattern(fonts->fonts[0], FALSE);
      }
      char* text = pango_font_description_to_string(description);
      face = text;
      g_free(text);
      pango_font_description_free(description);
    }
    if (fonts != nullptr) FcFontSetDestroy(fonts);
    if (face) return face;
  }
  return std::nullopt;
}

std::mutex gFaceMutex;
// Answers by the name exactly as it was asked for. An empty optional records a name that was not
// found, so that a miss is not searched for again either.
std::map<std::string, std::optional<std::string>> gFaces;

}  // namespace cg_text

void InitializeFonts() {
  static std::once_flag once;
  std::call_once(once, [] { FcInit(); });
}

std::optional<std::string> FindFontFace(const std::string& utf8Name) {
  InitializeFonts();
  // Fontconfig and Pango take strings that end at a nul, so a name holding one would be looked up
  // as its first part only.
  if (utf8Name.empty() || !g_utf8_validate(utf8Name.c_str(), static_cast<gssize>(utf8Name.size()), nullptr) ||
      utf8Name.find('\0') != std::string::npos) {
    return std::nullopt;
  }
  {
    std::lock_guard<std::mutex> lock(cg_text::gFaceMutex);
    auto found = cg_text::gFaces.find(utf8Name);
    if (found != cg_text::gFaces.end()) return found->second;
  }
  std::optional<std::string> face = cg_text::ExactFace(utf8Name);
  if (!face) {
    const std::string lower = cg_text::Lower(utf8Name);
    for (const auto& [name, standIn] : cg_text::kStandIns) {
      if (lower == name) {
        face = cg_text::ExactFace(standIn);
        break;
      }
    }
  }
  std::lock_guard<std::mutex> lock(cg_text::gFaceMutex);
  cg_text::gFaces.emplace(utf8Name, face);
  return face;
}

// A generic name that fontconfig's own configuration turns into a real family.
std::string SystemFontFace() { return "sans-serif"; }

std::vector<std::string> AddApplicationFontFile(const std::string& utf8Path) {
  InitializeFonts();
  std::vector<std::string> families;
  const FcChar8* file = reinterpret_cast<const FcChar8*>(utf8Path.c_str());
  if (utf8Path.empty() || utf8Path.find('\0') != std::string::npos) return families;
  int count = 0;
  // Reading the file first shows that it is a font before the configuration is changed, and yields
  // the names to return.
  FcPattern* query = FcFreeTypeQuery(file, 0, nullptr, &count);
  if (query == nullptr) return families;
  FcChar8* family = nullptr;
  for (int i = 0; FcPatternGetString(query, FC_FAMILY, i, &family) == FcResultMatch; ++i) {
    // The string belongs to the query, so it is copied before the query is destroyed.
    families.emplace_back(reinterpret_cast<const char*>(family));
  }
  FcPatternDestroy(query);
  if (families.empty()) return families;
  std::lock_guard<std::mutex> lock(cg_text::gFaceMutex);
  if (!FcConfigAppFontAddFile(FcConfigGetCurrent(), file)) return {};
  // Names not found before may be found now.
  cg_text::gFaces.clear();
  // Raised only after the file is in the configuration, so a thread that sees the new number also
  // finds the font when it refreshes its map.
  cg_text::gFontGeneration.fetch_add(1);
  return families;
}

// Asks for fontconfig's best match, unlike FindFontFace, so a family that is not installed still
// yields the font that would replace it.
ResolvedFont_t ResolveFontFace(const std::string& face) {
  InitializeFonts();
  ResolvedFont_t resolved;
  PangoFontDescription* description = pango_font_description_from_string(face.c_str());
  const char* family = pango_font_description_get_family(description);
  FcPattern* pattern = FcPatternCreate();
  if (family != nullptr) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  pango_font_description_free(description);
  // FcFontMatch expects both substitutions to have been made: the first applies the configured
  // aliases, such as the one for "sans-serif", and the second fills in the properties still
  // missing.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (match == nullptr) return resolved;
  FcChar8* text = nullptr;
  if (FcPatternGetString(match, FC_FAMILY, 0, &text) == FcResultMatch) {
    resolved.family = reinterpret_cast<const char*>(text);
  }
  if (FcPatternGetString(match, FC_POSTSCRIPT_NAME, 0, &text) == FcResultMatch) {
    resolved.postScriptName = reinterpret_cast<const char*>(text);
  }
  FcPatternDestroy(match);
  return resolved;
}

// Holds the measurements next to the layout, so the getters answer on any thread without touching
// Pango.
struct TextLayout_t::Impl {
  std::string text;
  std::string face;
  double pointSize = 0;
  PangoFontDescription* description = nullptr;
  Rect_t logical;
  Rect_t ink;
  double baseline = 0;
  // The layout made with the font map of the thread that made the text; never changed
  // after construction.
  PangoLayout* cached = nullptr;
  // Not owned, only compared. The cached layout holds a reference to its context, so this address
  // cannot pass to another thread's context while the layout lives.
  PangoContext* cachedContext = nullptr;

  ~Impl() {
    if (cached != nullptr) g_object_unref(cached);
    pango_font_description_free(description);
  }

  // The caller owns the layout returned. Pango copies the description and the text into it, so it
  // does not depend on this object afterwards.
  PangoLayout* MakeLayout(PangoContext* context) const {
    PangoLayout* layout = pango_layout_new(context);
    pango_layout_set_single_paragraph_mode(layout, TRUE);
    pango_layout_set_font_description(layout, description);
    pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
    return layout;
  }
};

namespace cg_text {
Rect_t FromPango(const PangoRectangle& r) {
  // Pango counts in 1024ths of a unit, so 1536 becomes 1.5.
  const double scale = PANGO_SCALE;
  return Rect_t{{r.x / scale, r.y / scale}, {r.width / scale, r.height / scale}};
}
}  // namespace cg_text

TextLayout_t::TextLayout_t(const std::string& utf8Text, const std::string& face, double pointSize)
    : mImpl(std::make_unique<Impl>()) {
  gchar* valid = g_utf8_make_valid(utf8Text.c_str(), static_cast<gssize>(utf8Text.size()));
  mImpl->text = valid;
  g_free(valid);
  mImpl->description = pango_font_description_from_string(face.c_str());
  // Written as a negation so that NaN also gives 12. The upper limit keeps the size within an int
  // once multiplied: 1e6 * 1024 is about 1.02e9.
  if (!(pointSize > 0) || pointSize > 1e6) pointSize = 12.0;
  mImpl->face = face;
  mImpl->pointSize = pointSize;
  // Replaces any size the face description itself may have named.
  pango_font_description_set_absolute_size(mImpl->description, pointSize * PANGO_SCALE);

  PangoContext* context = cg_text::Fonts().context;
  mImpl->cached = mImpl->MakeLayout(context);
  mImpl->cachedContext = context;
  PangoLayout* layout = mImpl->cached;
  PangoRectangle ink;
  PangoRectangle logical;
  pango_layout_get_extents(layout, &ink, &logical);
  mImpl->ink = cg_text::FromPango(ink);
  mImpl->logical = cg_text::FromPango(logical);
  mImpl->baseline = pango_layout_get_baseline(layout) / double(PANGO_SCALE);
}

TextLayout_t::~TextLayout_t() = default;

const std::string& TextLayout_t::Text() const { return mImpl->text; }
const std::string& TextLayout_t::Face() const { return mImpl->face; }
double TextLayout_t::PointSize() const { return mImpl->pointSize; }
Rect_t TextLayout_t::LogicalRect() const { return mImpl->logical; }
Rect_t TextLayout_t::InkRect() const { return mImpl->ink; }
double TextLayout_t::Baseline() const { return mImpl->baseline; }

namespace text_private {

// Either way the caller receives one reference and must release it with g_object_unref. On the
// thread that made the text this is the cached layout itself, so settings a caller changes stay on
// it; TextBlock_t and TextLines_t do that only to texts they own.
PangoLayout* AcquireLayout(const TextLayout_t& text) {
  TextLayout_t::Impl& impl = text.Implementation();
  PangoContext* context = cg_text::Fonts().context;
  if (impl.cached != nullptr && impl.cachedContext == context) {
    return PANGO_LAYOUT(g_object_ref(impl.cached));
  }
  // Another thread: a layout of its own, made and released on that thread, so that no
  // Pango object is shared between threads while they draw.
  return impl.MakeLayout(context);
}

}  // namespace text_private

}  // namespace cg
