/*
 * Looks up the drawing styles and icons that a product's type file defines and expands them to
 * pixels through the MDB_typ engine calls. CustomDrawTypes hands out one instance per product and
 * thread, opening the file when it makes the instance; Open also reads the area drawing order in
 * both directions. The lookups then fill info records, which the pattern and symbol methods turn
 * into pixels. An instance without an open file is a normal state in which lookups find nothing.
 * Instances take no lock themselves, so a reference should stay on the thread that asked for it.
 */
#include "MPL_CustomDrawTypes.h"

#include <map>
#include <mutex>
#include <utility>

#include "BASE_Exception.h"
#include "FIL_Exception.h"
#include "GLO_WString.h"
#include "MDB_HostPort.h"
#include "MDB_PointInfo.h"
#include "MPL_Exception.h"
#include "MPL_Map.h"
#include "MPL_MapFeatures.h"
#include "TDB_ProductDir.h"
#include "WIN_Encoding.h"
#include "WIN_Folders.h"
#include "WIN_Lock.h"
#include "WIN_Thread.h"

namespace mpl_custom_draw_types {

// Room for the (type, subtype mask) pairs of one stacking level per read; a longer level goes
// on as the next filter.
constexpr uint32_t kLevelRoom = 103;

// The lock guards the map, not the instances in it. Each instance is held by pointer and none is
// removed here, so references already handed out survive later insertions.
struct Cache_t {
  win::CriticalSection_t lock;
  std::map<std::pair<uint16_t, uint32_t>, std::unique_ptr<mpl::CustomDrawTypes_t>> instances;
};

Cache_t& TheCache() {
  // Made once, on first use from any thread; it lives until the process ends.
  static Cache_t cache;
  return cache;
}

// Engine codes 3 and 4 say the file has no such record; any other failure throws.
bool Found(unsigned status, unsigned short line) {
  if (status == 0) return true;
  // The line is the caller's, so the error names the lookup that failed and not this helper.
  mpl::MdbAssert(static_cast<int>(status), __FILE__, line, mpl::MdbSuccessOrEnd, 0);
  return false;
}

// The colour table and bitmap of an icon of the given geometry, sized as the engine fills
// them: n colours and a packed bitmap, or, for a true-colour icon (no colours), one colour
// per pixel and no bitmap.
struct IconBuffers_t {
  IconBuffers_t(uint32_t colours, uint8_t bits, uint32_t width, uint32_t height) {
    // Each row is padded to whole bytes: 17 pixels of 4 bits are 68 bits, so 9 bytes, and 16 rows
    // take 144. The 64-bit arithmetic lets the check below see sizes that would wrap in 32 bits.
    uint64_t const bitmap = uint64_t{(uint64_t{bits} * width + 7) / 8} * height;
    // A 16 by 16 icon without colours gets 256 entries here, one per pixel, and no index buffer.
    // With neither colours nor a bitmap both buffers stay empty and their pointers null.
    uint64_t const table = colours != 0 ? colours : (bitmap != 0 ? uint64_t{width} * height : 0);
    if (bitmap > 0xFFFFFFFFu || table > 0xFFFFFFFFu) {
      throw base::except::OutOfRange_t(__FILE__, static_cast<uint16_t>(__LINE__), L"icon too large");
    }
    palette.resize(static_cast<std::size_t>(table));
    if (colours != 0) indices.resize(static_cast<std::size_t>(bitmap));
    image.colours = palette.empty() ? nullptr : palette.data();
    image.colour_capacity = static_cast<uint32_t>(palette.size());
    image.indices = indices.empty() ? nullptr : indices.data();
    image.index_capacity = static_cast<uint32_t>(indices.size());
  }
  // The image points into these two vectors, so they must not be resized after construction, and
  // the image is usable only while this object lives.
  std::vector<uint32_t> palette;
  std::vector<uint8_t> indices;
  MDB_typ_image_type image;
};

}  // namespace mpl_custom_draw_types

namespace mpl {

void CustomDrawPoint_t::GetSize(unsigned int& width, unsigned int& height) const {
  // The brand image comes before the custom icon, the same choice as in GetPointSymbol, so the
  // size belongs to the icon that is drawn. With neither, the size is 0 by 0.
  if (mBrand) {
    width = mBrand->width, height = mBrand->height;
  } else if (mCustom) {
    width = mCustom->width, height = mCustom->height;
  } else {
    width = 0, height = 0;
  }
}

CustomDrawTypes_t::CustomDrawTypes_t() : mHost(new MDB_user_hndl_type_struct) {}

CustomDrawTypes_t::~CustomDrawTypes_t() { Close(); }

void CustomDrawTypes_t::Open(std::wstring const& path) {
  Close();
  std::wstring const onDisk = win::GetFilenameOnDisk(path);
  // The path is split behind its last slash: "a/b/X" gives the folder "a/b/" and the name "X". The
  // folder goes into the host before the engine opens the file, because the engine is given only
  // the name. Without a slash the folder is empty.
  std::size_t const slash = onDisk.rfind(L'/');
  std::wstring const folder = slash == std::wstring::npos ? std::wstring() : onDisk.substr(0, slash + 1);
  std::wstring const name = slash == std::wstring::npos ? onDisk : onDisk.substr(slash + 1);
  mHost->folder = folder;
  std::string const ascii = glo::string(name.c_str(), win::AsciiEncoding());
  unsigned const status = MDB_typ_open(&mWorkArea, ascii.c_str(), mHost.Get());
  if (status != 0) {
    // Closed before the throw, so a refused file leaves the instance closed. The exception carries
    // the full path, which the name alone would not show.
    MDB_typ_close(&mWorkArea);
    throw MdbException_t(__FILE__, static_cast<unsigned short>(__LINE__), static_cast<int>(status),
                         L"Path: " + onDisk + L" ");
  }
  // A drawing-order section the engine cannot read fails the open as a whole: the types stay
  // closed, as after a refused file.
  try {
    ReadAreaOrder(true, mNearestOrder);
    ReadAreaOrder(false, mRenderOrder);
  } catch (...) {
    Close();
    throw;
  }
}

void CustomDrawTypes_t::Close() {
  // Runs before each open, after a failed one and on destruction, so it also meets an instance
  // that has no file. The orders are cleared with the file they came from.
  MDB_typ_close(&mWorkArea);
  mNearestOrder.clear();
  mRenderOrder.clear();
}

void CustomDrawTypes_t::ReadAreaOrder(bool backwards, std::vector<Filter_t>& order) {
  order.clear();
  uint32_t position = 0;
  int16_t types[mpl_custom_draw_types::kLevelRoom];
  int32_t masks[mpl_custom_draw_types::kLevelRoom];
  for (;;) {
    uint32_t count = 0;
    // The engine moves position on, and each call yields one filter's worth of pairs. A level of
    // 250 pairs thus arrives as 103, 103 and 44 and becomes three filters in a row.
    unsigned const status = MDB_typ_read_area_lyrs(&mWorkArea, &position, types, masks, &count,
                                                   mpl_custom_draw_types::kLevelRoom, backwards);
    if (status != 0) {
      // Codes 3 and 4 are the normal end of the section, so the levels read so far stand. Any
      // other code goes to MdbAssert, which here accepts success only, and Open then closes the
      // file.
      if (status != 3 && status != 4) {
        MdbAssert(static_cast<int>(status), __FILE__, static_cast<unsigned short>(__LINE__), MdbSuccessOnly, 0);
      }
      return;
    }
    Filter_t level(Filter_t::Inclusive);
    for (uint32_t i = 0; i < count && i < mpl_custom_draw_types::kLevelRoom; ++i) {
      // The engine delivers signed numbers; the casts restore the unsigned values, so a type read
      // as -1 is 0xFFFF.
      FilterElement_t element(static_cast<uint16_t>(types[i]), nullptr, 0);
      element.insert(static_cast<uint32_t>(masks[i]));
      level.insert(element);
    }
    order.push_back(std::move(level));
  }
}

uint16_t CustomDrawTypes_t::CodePage() const { return HasTypeFile() ? mWorkArea.code_page : 0; }

bool CustomDrawTypes_t::HasAreaZOrder() const { return HasTypeFile() && mWorkArea.draw_order_size != 0; }

bool CustomDrawTypes_t::GetAreaInfo(unsigned short type, unsigned char subtype, MDB_typ_carea_tag_type& info) const {
  // False means either no open file or no record for this type, and info is to be used only after
  // true. Other engine failures throw through Found.
  if (!HasTypeFile()) return false;
  return mpl_custom_draw_types::Found(MDB_typ_get_carea_info(&mWorkArea, type, subtype, &info),
                                      static_cast<unsigned short>(__LINE__));
}

bool CustomDrawTypes_t::GetLineInfo(unsigned short type, unsigned char subtype, MDB_typ_cline_tag_type& info) const {
  if (!HasTypeFile()) return false;
  return mpl_custom_draw_types::Found(MDB_typ_get_cline_info(&mWorkArea, type, subtype, &info),
                                      static_cast<unsigned short>(__LINE__));
}

bool CustomDrawTypes_t::GetLineInfoEx(unsigned short type, unsigned char subtype, unsigned char variant1,
                                      unsigned char variant2, MDB_typ_cline_tag_type& info) const {
  if (!HasTypeFile()) return false;
  return mpl_custom_draw_types::Found(
      MDB_typ_get_cline_info_ex(&mWorkArea, type, subtype, variant1, variant2, &info),
      static_cast<unsigned short>(__LINE__));
}

bool CustomDrawTypes_t::GetAreaPattern(MDB_typ_carea_tag_type const& info, unsigned int* pixels) const {
  // Works from the info record alone, without the work area. A failure gives false here and does
  // not throw, unlike the lookups.
  return MDB_typ_expand_carea_info(&info, true, pixels) == 0;
}

bool CustomDrawTypes_t::GetLinePattern(MDB_typ_cline_tag_type const& info, unsigned int* pixels) const {
  return MDB_typ_expand_cline_info(&info, true, pixels) == 0;
}

void CustomDrawTypes_t::GetPointInfo(unsigned short type, unsigned char subtype, CustomDrawPoint_t& point) const {
  if (!HasTypeFile()) return;
  MDB_typ_cpnt_info_type info;
  // When nothing is found, mCustom keeps what it held. No brand is looked up, since that needs a
  // point record and its map.
  if (mpl_custom_draw_types::Found(MDB_typ_get_cpnt_info(&mWorkArea, type, subtype, &info),
                                   static_cast<unsigned short>(__LINE__))) {
    point.mCustom = info;
  }
}

void CustomDrawTypes_t::GetPointInfo(Point_t const& point, Map_t const& map, unsigned int width, unsigned int height,
                                     CustomDrawPoint_t& result) const {
  MDB_typ_image_info_type brand;
  // The two lookups are independent, so a point may end up with both a brand image and a custom
  // icon; GetSize and GetPointSymbol then take the brand.
  if (GetPointBrandedInfo(point, map, static_cast<unsigned char>(width), static_cast<unsigned char>(height), brand)) {
    result.mBrand = brand;
  }
  MDB_typ_cpnt_info_type custom;
  if (GetPointCustomInfo(point, width, height, custom)) result.mCustom = custom;
}

bool CustomDrawTypes_t::GetPointBrandedInfo(Point_t const& point, Map_t const& map, unsigned char width,
                                            unsigned char height, MDB_typ_image_info_type& info) const {
  if (!HasTypeFile()) return false;
  uint32_t brand = 0xFFFFFFFF;
  // 0xFFFFFFFF means no brand. It is also the starting value, so a call that succeeds without
  // setting an id counts as none.
  if (MDB_get_brand_id(&map.WorkArea(), &point.record, &brand) != 0 || brand == 0xFFFFFFFF) return false;
  uint8_t const w = width != 0 ? width : 16, h = height != 0 ? height : 16;
  // The second call differs only in the flag and runs only when the first finds nothing, so a
  // match with the flag set is preferred. A size of 0 has become 16 by then.
  if (MDB_typ_get_cbrand_image_info(brand, &mWorkArea, &info, true, w, h) == 0) return true;
  return MDB_typ_get_cbrand_image_info(brand, &mWorkArea, &info, false, w, h) == 0;
}

bool CustomDrawTypes_t::GetPointCustomInfo(Point_t const& point, unsigned int, unsigned int,
                                           MDB_typ_cpnt_info_type& info) const {
  if (!HasTypeFile()) return false;
  return mpl_custom_draw_types::Found(
      MDB_typ_get_cpnt_info(&mWorkArea, point.record.type, point.record.subtype, &info),
      static_cast<unsigned short>(__LINE__));
}

bool CustomDrawTypes_t::GetPointSymbol(CustomDrawPoint_t const& point, unsigned int* pixels) const {
  if (point.mBrand) return GetPointBrandSymbol(*point.mBrand, pixels);
  // The caller must have found a brand or a custom icon first; a point with neither has no symbol
  // to draw.
  BASE_ASSERT(point.mCustom.has_value());
  return GetPointCustomSymbol(*point.mCustom, pixels);
}

bool CustomDrawTypes_t::GetPointBrandSymbol(MDB_typ_image_info_type const& info, unsigned int* pixels) const {
  if (!HasTypeFile()) return false;
  // The buffers take their size from the info record, so it must be the one the image is then read
  // with. An oversized icon throws here, while engine failures below return false.
  mpl_custom_draw_types::IconBuffers_t buffers(info.day_colour_count, info.day_pixel_bits, info.width, info.height);
  if (MDB_typ_get_cbrand_image(&mWorkArea, &info, &buffers.image, true) != 0) return false;
  MDB_typ_cpnt_info_type style;
  // The brand record is recast as a point style, so that brand images go through the same
  // expansion as custom icons.
  mdb_typ_image_info_as_cpnt(&info, &style);
  return MDB_typ_expand_cpnt_info(&style, &buffers.image, true, pixels) == 0;
}

bool CustomDrawTypes_t::GetPointCustomSymbol(MDB_typ_cpnt_info_type const& info, unsigned int* pixels) const {
  if (!HasTypeFile()) return false;
  mpl_custom_draw_types::IconBuffers_t buffers(info.day_colour_count, info.day_pixel_bits, info.width, info.height);
  if (MDB_typ_get_cpnt_sym(&mWorkArea, &info, &buffers.image, true) != 0) return false;
  return MDB_typ_expand_cpnt_info(&info, &buffers.image, true, pixels) == 0;
}

bool CustomDrawTypes_t::GetPointBrandSymbolInfo(MDB_typ_image_info_type const& info, MDB_typ_image_type& image) const {
  // Gives the raw colours and indices instead of pixels. The caller supplies the buffers and their
  // capacities in image, as IconBuffers_t does for the methods above.
  return HasTypeFile() && MDB_typ_get_cbrand_image(&mWorkArea, &info, &image, true) == 0;
}

bool CustomDrawTypes_t::GetPointCustomSymbolInfo(MDB_typ_cpnt_info_type const& info, MDB_typ_image_type& image) const {
  return HasTypeFile() && MDB_typ_get_cpnt_sym(&mWorkArea, &info, &image, true) == 0;
}

bool CustomDrawTypes_t::GetDescription(unsigned int position, char* buffer, unsigned int size) const {
  if (!HasTypeFile()) return false;
  // The text is asked for in the engine's current language and goes into the caller's buffer of
  // the given size.
  return mpl_custom_draw_types::Found(MDB_typ_get_desc(&mWorkArea, position, MDB_get_language(), buffer, size),
                                      static_cast<unsigned short>(__LINE__));
}

CustomDrawTypes_t& CustomDrawTypes(unsigned short productId) {
  // The symbol lookup of every drawn point asks here: the thread's last answer is kept beside
  // the cache, whose entries live until the process ends, so a repeat takes no lock.
  thread_local unsigned short lastProduct = 0;
  thread_local CustomDrawTypes_t* last = nullptr;
  if (last != nullptr && lastProduct == productId) return *last;
  mpl_custom_draw_types::Cache_t& cache = mpl_custom_draw_types::TheCache();
  // Held while the file is opened as well, so another thread asking for an instance not remembered
  // from its last call waits until this one is ready.
  win::SmartCriticalSection_t lock(&cache.lock);
  auto& entry = cache.instances[{productId, win::GetThreadId()}];
  if (!entry) {
    // Stored before the open is tried, so a failure leaves a closed instance in the map. That is
    // also the result for a product with no family or no type file. An exception not caught below
    // leaves this call, but the next one finds the instance and returns it.
    entry = std::make_unique<CustomDrawTypes_t>();
    try {
      tdb::Families_t const& families = tdb::ProductDir().Families();
      auto const family = families.find(productId);
      if (family != families.end() && family->second.DrawingTypesFile().IsKnown()) {
        entry->Open(family->second.DrawingTypesFile().Value());
      }
    } catch (fil::FileNotFound_t const&) {
      // No type file on disk: the instance stays closed and is not retried.
    } catch (MdbException_t const&) {
      // A file the engine refuses: the same.
    }
  }
  lastProduct = productId;
  last = entry.get();
  return *entry;
}

// The product id is the upper half of the map id: 0x01230045 gives 0x0123. The argument's type
// alone picks the overload, so a product id held in an unsigned int would be taken for a map id.
CustomDrawTypes_t& CustomDrawTypes(unsigned int mapId) { return CustomDrawTypes(static_cast<unsigned short>(mapId >> 16)); }

// Makes only the empty cache; type files are opened later, at the first request for a product.
void InitializeCustomDrawTypes() { (void)mpl_custom_draw_types::TheCache(); }

}  // namespace mpl
