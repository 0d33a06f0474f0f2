// mpl::Map_t: one opened map tile of a maps database, seen through the map engine. A small
// value-like handle: copies share, by reference count, the tile's engine work area
// (mpl::MapWorkArea_t) and the engine user handle; the last copy closes the tile. It
// reports the tile's identity, levels, extents and series, and holds the search box and
// the exclusion box of the shared work area.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "GLO_Optional.h"
#include "GLO_SmartPtr.h"
#include "MDB_Frame.h"
#include "MDB_MapInfo.h"
#include "MPL_HostPort.h"
#include "MPL_MapWorkArea.h"
#include "WIN_Encoding.h"

namespace geo {
class Box_t;
class Circle_t;
}  // namespace geo

namespace mpl {

class Map_t {
 public:
  Map_t();
  // Open with the same arguments; an exception from Open propagates.
  Map_t(unsigned int productId, MapsDatabase_t const& database, std::wstring const& mapName,
        std::wstring const& sortName);
  Map_t(unsigned int productId, MapsDatabase_t const& database, std::wstring const& mapName,
        MDB_srt_wa_tag_type const& sortWorkArea);
  Map_t(Map_t const& other);
  Map_t& operator=(Map_t const& other);
  ~Map_t();

  // Opens the tile of the name with the sort file of the sort name (none when empty):
  // mpl::MdbException_t with the engine's status when the engine refuses it.
  void Open(unsigned int productId, MapsDatabase_t const& database, std::wstring const& mapName,
            std::wstring const& sortName);
  // Opens the tile without a sort file of its own, with its own copy of an opened sort
  // work area (its sort file cloned for reading).
  void Open(unsigned int productId, MapsDatabase_t const& database, std::wstring const& mapName,
            MDB_srt_wa_tag_type const& sortWorkArea);
  void Close();

  // Whether a tile is open: not for a default map, after Close or a failed Open.
  bool IsOpen() const { return isOpen; }
  // Accessors that need an open map raise base::except::Assert_t on a closed one.
  MapsDatabase_t const& Database() const;
  MapsDatabase_t& Database();
  MDB_work_area_tag_type& WorkArea() const;
  MDB_srt_wa_tag_type& SortWorkArea() const;
  unsigned int Id() const;
  unsigned int ProductId() const { return productId; }
  std::wstring Name() const;
  win::StringEncoding_t Encoding() const;
  win::StringEncoding_t Locale() const { return locale.Value(); }
  MDB_map_info_tag_type const& Info() const;
  MDB_user_hndl_type_struct& UserHandle() const;
  uint8_t Series() const;
  bool IsBaseMap() const;
  bool IsCombinable() const;
  bool IsPartial() const;
  int BackgroundType() const;
  bool AddrNumberIsAfterStreet() const;
  bool PostalCodeIsBeforeCity() const;
  uint8_t Resolution() const;
  void Resolution(uint8_t resolution);
  uint8_t MinResolution() const;
  uint8_t MaxResolution() const;
  uint8_t ScaleResolution() const;
  geo::Box_t Extents() const;
  geo::Box_t BoundingBox() const;
  // Sets the search box and clears the exclusion box.
  void BoundingBox(geo::Box_t const& box);
  void SearchCircle(geo::Circle_t const& circle);
  glo::Optional_t<geo::Box_t> ExclusionaryBoundingBox() const;
  void ExclusionaryBoundingBox(glo::Optional_t<geo::Box_t> const& box);
  void ExclusionarySearchCircle(glo::Optional_t<geo::Circle_t> const& circle);
  // The label offsets of the tile's copyright records, in order (0xFFFFFF after a failed read).
  std::vector<uint32_t> CopyrightLabels() const;
  // A copyright line from its label: empty labels give an empty line (dropped), a label
  // that starts with the copyright sign is kept, any other gets "© " before it.
  static std::wstring CopyrightLine(std::wstring const& label);

 private:
  // The steps every Open shares: a new work area and user handle before the engine opens
  // the tile, the encoding and the filters after.
  void Prepare(unsigned int productId, MapsDatabase_t const& database);
  void Opened();
  void InitializeMetadata() const;
  void RequireOpen(unsigned line) const;
  void Reset();

  unsigned int productId = 0;
  glo::SmartPtr_t<MapWorkArea_t> workArea;
  glo::SmartPtr_t<MDB_user_hndl_type_struct> userHandle;
  bool isOpen = false;
  glo::Optional_t<win::StringEncoding_t> locale;
  std::string lastCitySearchName;
  mutable glo::Optional_t<MDB_map_info_tag_type> mapInfo;
  mutable bool metadataRead = false;
  mutable uint32_t treMapFlags = 0;
  mutable uint8_t scaleResolution = 0;
  std::vector<uint8_t> demBuffer;
  std::array<wchar_t, 151> labelBuffer{};
};

}  // namespace mpl
