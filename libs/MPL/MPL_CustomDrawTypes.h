// The custom draw types of a map product: the product family's own type file, which says how
// its point, line and area types are drawn (colours, patterns, icons, brand logos), what they
// are called, in which code page its texts are and in which order areas are stacked. A
// process-wide cache hands out one instance per product and thread, opening the family's type
// file on the first request; a product without one gets a closed instance, which answers
// false or nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "GLO_SmartPtr.h"
#include "MDB_TypFile.h"
#include "MPL_Filter.h"
#include "MPL_HostPort.h"

namespace mpl {

class Map_t;
struct Point_t;

// The custom drawing found for one point feature: its type's point record and its brand
// image, either or both; the brand image wins wherever one is chosen.
class CustomDrawPoint_t {
 public:
  bool IsCustomDrawn() const { return mCustom.has_value() || mBrand.has_value(); }
  // The brand image's size, else the point icon's, else 0 and 0.
  void GetSize(unsigned int& width, unsigned int& height) const;
  std::optional<MDB_typ_cpnt_info_type> const& CustomImageInfo() const { return mCustom; }
  std::optional<MDB_typ_image_info_type> const& BrandImageInfo() const { return mBrand; }

 private:
  friend class CustomDrawTypes_t;
  std::optional<MDB_typ_cpnt_info_type> mCustom;
  std::optional<MDB_typ_image_info_type> mBrand;
};

class CustomDrawTypes_t {
 public:
  CustomDrawTypes_t();
  ~CustomDrawTypes_t();
  CustomDrawTypes_t(CustomDrawTypes_t const&) = delete;
  CustomDrawTypes_t& operator=(CustomDrawTypes_t const&) = delete;

  // Closes any open file, then opens the type file: fil::FileNotFound_t when it is not on
  // disk, MdbException_t ("Path: <path> ") when the engine refuses it.
  void Open(std::wstring const& path);
  void Close();
  // Whether a type file is open.
  bool HasTypeFile() const { return mWorkArea.file != nullptr; }

  // The code page of the file's texts; 0 when closed.
  uint16_t CodePage() const;
  bool HasAreaZOrder() const;
  // The area stacking levels, one filter each: nearest first (the topmost level first), or in
  // render order (the bottom level first).
  void GetAreaNearestZOrder(std::vector<Filter_t>& order) const { order = mNearestOrder; }
  void GetAreaRenderZOrder(std::vector<Filter_t>& order) const { order = mRenderOrder; }

  // Drawing records: false for a type the file does not define; other engine failures throw
  // MdbException_t.
  bool GetAreaInfo(unsigned short type, unsigned char subtype, MDB_typ_carea_tag_type& info) const;
  bool GetLineInfo(unsigned short type, unsigned char subtype, MDB_typ_cline_tag_type& info) const;
  bool GetLineInfoEx(unsigned short type, unsigned char subtype, unsigned char variant1, unsigned char variant2,
                     MDB_typ_cline_tag_type& info) const;
  // The 32 x 32 pattern of an area, and a line's pattern (32 pixels wide, as high as its
  // bitmap), as 32-bit pixels in the primary colours.
  bool GetAreaPattern(MDB_typ_carea_tag_type const& info, unsigned int* pixels) const;
  bool GetLinePattern(MDB_typ_cline_tag_type const& info, unsigned int* pixels) const;

  // Points: the point record of a type; the brand image and point record of a point of a map
  // (sizes in pixels; 0 asks for 16).
  void GetPointInfo(unsigned short type, unsigned char subtype, CustomDrawPoint_t& point) const;
  void GetPointInfo(Point_t const& point, Map_t const& map, unsigned int width, unsigned int height,
                    CustomDrawPoint_t& result) const;
  bool GetPointBrandedInfo(Point_t const& point, Map_t const& map, unsigned char width, unsigned char height,
                           MDB_typ_image_info_type& info) const;
  bool GetPointCustomInfo(Point_t const& point, unsigned int width, unsigned int height,
                          MDB_typ_cpnt_info_type& info) const;
  // Icons as 32-bit pixels into the caller's width x height buffer: the brand image when the
  // point has one, else its point record's icon (a point with neither is a broken
  // precondition).
  bool GetPointSymbol(CustomDrawPoint_t const& point, unsigned int* pixels) const;
  bool GetPointBrandSymbol(MDB_typ_image_info_type const& info, unsigned int* pixels) const;
  bool GetPointCustomSymbol(MDB_typ_cpnt_info_type const& info, unsigned int* pixels) const;
  // The raw image (colour table and bitmap) into the caller's buffers, primary colours.
  bool GetPointBrandSymbolInfo(MDB_typ_image_info_type const& info, MDB_typ_image_type& image) const;
  bool GetPointCustomSymbolInfo(MDB_typ_cpnt_info_type const& info, MDB_typ_image_type& image) const;

  // The description at a drawing record's label position in the user's language, cut to size
  // bytes with its terminator, in the file's code page.
  bool GetDescription(unsigned int position, char* buffer, unsigned int size) const;

 private:
  void ReadAreaOrder(bool backwards, std::vector<Filter_t>& order);

  mutable MDB_typ_wa_type mWorkArea;
  glo::SmartPtr_t<MDB_user_hndl_type_struct> mHost;
  std::vector<Filter_t> mNearestOrder;
  std::vector<Filter_t> mRenderOrder;
};

// The instance of the product (a family number) and the calling thread; never null. The
// thread uses it alone.
CustomDrawTypes_t& CustomDrawTypes(unsigned short productId);
// The same for the product in the high 16 bits of a map id.
CustomDrawTypes_t& CustomDrawTypes(unsigned int mapId);
// Makes the cache; the map drawing start-up calls it.
void InitializeCustomDrawTypes();

}  // namespace mpl
