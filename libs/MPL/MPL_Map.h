// mpl::Map_t: one opened map tile of a maps database, seen through the map engine. A small
// value-like handle: copies share, by reference count, the tile's engine work area
// (mpl::MapWorkArea_t) and the engine user handle; the last copy closes the tile. It
// reports the tile's identity, levels, extents and series, and holds the search box and
// the exclusion box of the shared work area.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "GLO_Optional.h"
#include "GLO_SmartPtr.h"
#include "MDB_Frame.h"
#include "MDB_MapInfo.h"
#include "MPL_HostPort.h"
#include "MPL_MapWorkArea.h"
#include "WIN_Encoding.h"

namespace geo {
class Semidiff_t;
class Box_t;
struct Circle_t;
class Position_t;
}  // namespace geo

namespace glo {
template <class Item, class Workspace, class Criteria, class Source>
class FoundItems_t;
}  // namespace glo

struct mdb_ual_type_tag;
struct MDB_upnt_type;
struct MDB_nrst_pinfo_type;
struct MDB_uline_type;
struct MDB_upinfo_tag_type;
struct MDB_aux_info_tag_type;
struct MDB_lcl_hgtdepth_type;
struct MDB_light_flash_type;
struct MDB_light_flash_sws_type;
struct MDB_light_sctr_type;
struct MDB_light_sctr_sws_type;
struct MDB_lcl_clear_info_tag_type;
struct MDB_ucity_type;
struct MDB_unpacked_prefecture_type;
struct MDB_unpacked_prefecture_city_type;
struct MDB_unpacked_housing_area_type;

struct MDB_ulnk_hdr_type;
struct MDB_nrst_adr_tag_type;
struct MDB_rte_aseg_info_tag_type;
struct mdb_link_pnt_info_tag_type;
struct scposn_type;
struct MDB_nrst_linfo_type;
struct MDB_nrst_xinfo_type;
struct MDB_rte_pnt_info_type;
struct MDB_ex_rd_type;
struct MDB_ex_srvc_type;

namespace mpl {

struct Criteria_t;
struct NrstCriteria_t;
class Area_t;
struct Line_t;
struct Point_t;
struct EntryPoint_t;
struct ServiceSearch_t;
class Filter_t;
class TextEntity_t;
class TextEntityWorkspace_t;
struct MdbCityCriteria_t;
class MdbCitySearch_t;
struct FoundMdbCity_t;
struct MdbJpnPrefectureCriteria_t;
struct MdbJpnCityCriteria_t;
struct MdbJpnHousingAreaCriteria_t;
class MdbJpnPrefectureSearch_t;
class MdbJpnCitySearch_t;
class MdbJpnHousingAreaSearch_t;
struct FoundMdbJpnPrefecture_t;
struct FoundMdbJpnCity_t;
struct FoundMdbJpnHousingArea_t;
struct MdbJpnAddressCriteria_t;
struct FoundMdbJpnAddress_t;

// The key of a map's label cache: label id, then the flags it was asked with.
struct CacheKey_t {
  uint32_t labelId = 0;
  uint32_t flags = 0;
  friend bool operator<(CacheKey_t const& a, CacheKey_t const& b) {
    return a.labelId != b.labelId ? a.labelId < b.labelId : a.flags < b.flags;
  }
};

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
  // Keeps alive, with the shared work area, the memory its sort work area reads (work area
  // required).
  void KeepSortImage(std::shared_ptr<void const> image) const;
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
  // The resolutions of the levels that queries can use (levels with subdivisions, not
  // inherited), most detailed first.
  std::vector<uint8_t> LevelResolutions() const;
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
  // The tile's copyright lines, in order, from its copyright labels (title-cased).
  std::vector<std::wstring> Copyrights() const;

  // Labels and addresses (MPL_MapLabels.cpp). Label flags go to the engine as they are,
  // except 0x800 (title case), which the map applies itself. An engine failure throws
  // mpl::MdbException_t with the map, the record type and a dump of the record's bytes.
  std::wstring GetLabel(void* record, unsigned long length, unsigned char type, unsigned int flags) const;
  // Resolves the record's label field in place.
  void GetLabelId(void* record, unsigned long length, unsigned char type, unsigned int flags) const;
  // The cached forms: one engine lookup per (label id, flags) for the life of the opened
  // map; label id 0 is never cached. The area's and the line's label fields are resolved
  // in the given record (a label field is the record's own cache of its id).
  std::wstring GetLabel(unsigned int labelId, unsigned int flags) const;
  std::wstring GetLabel(mdb_ual_type_tag const& area, unsigned int flags) const;
  std::wstring GetLabel(MDB_upnt_type const& point, unsigned int flags) const;
  // The label of a nearest-line result; one without a label of its own takes its road's.
  std::wstring GetLabel(MDB_nrst_linfo_type const& line, unsigned int flags) const;
  std::pair<std::wstring, uint32_t> GetLabelAndId(MDB_upnt_type const& point, unsigned int flags) const;
  // Flags with 0x8000 are never cached.
  std::pair<std::wstring, uint32_t> GetLabelAndId(MDB_uline_type const& line, unsigned int flags) const;
  // The abbreviation form, else the title-cased text.
  std::wstring GetLabelAbbrOrText(unsigned int labelId) const;
  // House number and street in the order the tile prescribes.
  std::wstring MakeAddress(int number, unsigned char format, std::wstring const& street) const;
  std::wstring PostalCode(unsigned int index) const;
  // The text of entry kind of postal-code finder record index (at most 7 characters); empty
  // when the engine cannot read it.
  std::wstring EuroPostalCode(unsigned int index, unsigned short kind) const;
  // The street (title-cased), phone, city, state, postal code and country of a point's
  // information as ExtendedPoint reads it (texts in wide form), for class 0 only; outputs without a source keep what
  // the caller put in them.
  void LocationInfo(MDB_upinfo_tag_type const& info, std::wstring& street, std::wstring& city, std::wstring& state,
                    std::wstring& postalCode, std::wstring& country, std::wstring& phone) const;
  // The city, state, postal code and country of a nearest address (its first side's city and
  // postal code).
  void LocationInfo(MDB_nrst_adr_tag_type const& address, std::wstring& city, std::wstring& state,
                    std::wstring& postalCode, std::wstring& country) const;
  // The point information of a point; on a tile that writes numbers after the street, the
  // street line "number street [unit]" becomes "street number [unit]" of the same length.
  MDB_upinfo_tag_type ExtendedPoint(MDB_upnt_type const& point, unsigned int options) const;

  // Feature iteration (MPL_MapIteration.cpp; the records and criteria in MPL_MapFeatures.h).
  // A range starts its walk when it is made and walks the shared work area, which nothing
  // else may use until the range is left; the map must outlive it. Engine statuses other
  // than 0, 3 and 4 throw mpl::MdbException_t naming the map.
  using AreaItems_t = glo::FoundItems_t<Area_t, int, Criteria_t, Map_t>;
  using LineItems_t = glo::FoundItems_t<Line_t, int, Criteria_t, Map_t>;
  using PointItems_t = glo::FoundItems_t<Point_t, int, Criteria_t, Map_t>;
  using NrstAreaItems_t = glo::FoundItems_t<Area_t, scposn_type, NrstCriteria_t, Map_t>;
  AreaItems_t FindAreas(Criteria_t const& criteria) const;
  LineItems_t FindLines(Criteria_t const& criteria) const;
  PointItems_t FindPoints(Criteria_t const& criteria) const;
  // The areas of the criteria's types that contain its position.
  NrstAreaItems_t FindNrstAreas(NrstCriteria_t const& criteria) const;
  // The steps of the ranges: the first sets the resolution, the search box (clearing the
  // exclusion box) and the filter from the criteria and returns a new record or null; the
  // next refills the record, or deletes it and nulls it at the end.
  Area_t* GetFirstArea(int& state, Criteria_t const& criteria);
  void GetNextArea(Area_t*& item, int& state);
  Line_t* GetFirstLine(int& state, Criteria_t const& criteria);
  void GetNextLine(Line_t*& item, int& state);
  Point_t* GetFirstPoint(int& state, Criteria_t const& criteria);
  void GetNextPoint(Point_t*& item, int& state);
  Area_t* GetFirstNrstArea(scposn_type& position, NrstCriteria_t const& criteria);
  void GetNextNrstArea(Area_t*& item, scposn_type& position);
  // The first area containing the position at the current level, box and area filter.
  bool GetNrstArea(geo::Position_t const& position, mdb_ual_type_tag& record) const;
  // The points nearest to the position at the current level, box and point filter, nearest
  // first, into the result slots (as many as the vector holds; it is not resized); with a
  // name, only points one of whose names holds it (compared in upper case). The point record
  // holds the nearest. False on a closed map or when none is found; an engine failure throws
  // mpl::MdbException_t naming the map (MPL_MapNearest.cpp).
  bool GetNrstPoints(geo::Position_t const& position, MDB_upnt_type& point, std::vector<MDB_nrst_pinfo_type>& results,
                     std::wstring const& name) const;
  // Road links (MPL_MapLinks.cpp). The header of link index (reversed: for the opposite
  // direction); an index outside the network's link tables, or 0xFFFFFFFF, fails an
  // assertion and an engine failure throws MdbException_t naming the map.
  void GetLnkHdr(unsigned int index, bool reversed, MDB_ulnk_hdr_type& header) const;
  // The link's lines in the header's order; the walk ends quietly at the engine's "no more".
  using LinkLineItems_t = glo::FoundItems_t<MDB_uline_type, MDB_ulnk_hdr_type, MDB_ulnk_hdr_type, Map_t>;
  LinkLineItems_t FindLinkLines(MDB_ulnk_hdr_type const& header) const;
  MDB_uline_type* GetFirstLinkLine(MDB_ulnk_hdr_type& state, MDB_ulnk_hdr_type const& header);
  void GetNextLinkLine(MDB_uline_type*& item, MDB_ulnk_hdr_type& state);
  // The position of the line within the link; base::except::OutOfRange_t above 16 bits.
  uint16_t GetLinkLineIndex(MDB_ulnk_hdr_type& header, unsigned int& line) const;
  // False for the maps of the product 0x00120001; else whether the tile has a routing graph.
  bool IsRouteable() const;
  // Where a routing node lies on a link: its line (in stored order), point and distance along
  // the link. A closed map fails an assertion; engine failures throw MdbException_t.
  MDB_rte_aseg_info_tag_type GetNodeSegpoint(unsigned int link, unsigned int node) const;
  // The node's shape-point position along the link (0 when the engine writes none); node
  // 0xFFFFFFFF fails an assertion before any read.
  uint16_t GetNodeSegpointIdx(unsigned int link, unsigned int node) const;
  // Where on the network link info.lnk_ofs the position is nearest, the link's lines read into
  // line; false on a closed map or when none is found.
  bool XrefLine(geo::Position_t const& position, MDB_uline_type& line, MDB_nrst_linfo_type& info) const;
  // The next sign ahead of the position on the road of info, driving at heading (degrees
  // clockwise from north), on a private copy of the work area: its three condensed texts and
  // whether it announces a ramp. True when a sign is found; engine failures never throw.
  bool GetNextExit(MDB_nrst_linfo_type const& info, geo::Position_t const& position, double heading,
                   std::wstring& text1, std::wstring& text2, std::wstring& text3, bool& isRamp) const;
  // The place on link index nearest the position; engine failures throw MdbException_t.
  void GetLinkPoint(unsigned int index, scposn_type const& position, mdb_link_pnt_info_tag_type& info) const;
  // Stores the callback and its user pointer in the shared work area, where the engine's
  // searches call it (valid flag, percent, user pointer); an answer of 0 stops the search.
  // Copies of the map share it. Needs a work area (assertion otherwise).
  void SetSearchProgressCallback(unsigned char (*callback)(unsigned char, unsigned char, void*), void* context) const;
  // The lines nearest the position at the current level, box and line filter, nearest first,
  // into count result records; the line record holds the nearest. False on a closed map or
  // when none is found; other engine failures throw MdbException_t naming the map.
  bool GetNrstLines(geo::Position_t const& position, MDB_uline_type& line, MDB_nrst_linfo_type& results,
                    unsigned short count) const;
  // The same, with the nearest address of the first result.
  bool GetNrstLines(geo::Position_t const& position, MDB_uline_type& line, MDB_nrst_linfo_type& results,
                    unsigned short count, MDB_nrst_adr_tag_type& address) const;
  // The nearest address of a nearest-line result on its road; false on a closed map or when
  // the road has none.
  bool GetNrstAddressInfo(MDB_uline_type line, MDB_nrst_linfo_type info, MDB_nrst_adr_tag_type& address) const;
  // The crossing of lines nearest the position with the lines through it: the low 15 bits of
  // options are the room of the caller's crossing record, bit 15 the query's mode bit. False
  // on a closed map or when none is found; other engine failures throw MdbException_t.
  bool GetNrstXLines(geo::Position_t const& position, MDB_uline_type& line1, MDB_uline_type& line2,
                     MDB_nrst_xinfo_type& info, unsigned short options) const;
  // The points nearest to the route (its vertices with their distances along it, and further
  // pieces) within the distance of it, with a name as GetNrstPoints takes it.
  bool GetNrstPointsAlongRoute(std::vector<MDB_rte_pnt_info_type> const& route,
                               std::vector<MDB_rte_pnt_info_type> const& other, geo::Position_t const& position,
                               geo::Semidiff_t const& distance, MDB_upnt_type& point,
                               std::vector<MDB_nrst_pinfo_type>& results, std::wstring const& name) const;
  // The entry points of a point of interest (none without point information); a failed step
  // ends the walk quietly.
  std::vector<EntryPoint_t> GetEntryPoints(Point_t const& point) const;
  // The exits of a highway record; engine failures throw MdbException_t.
  MDB_ex_rd_type ExitRoad(unsigned int road) const;
  // The services of the exit whose first service record is first.
  using ServiceItems_t = glo::FoundItems_t<MDB_ex_srvc_type, ServiceSearch_t, unsigned int, Map_t>;
  ServiceItems_t FindServices(unsigned int const& first) const;
  MDB_ex_srvc_type* GetFirstService(ServiceSearch_t& state, unsigned int const& first);
  void GetNextService(MDB_ex_srvc_type*& item, ServiceSearch_t& state);

  // One feature by the location the engine gave it.
  Area_t Area(unsigned int location) const;
  Line_t Line(unsigned int location) const;
  Point_t Point(unsigned int location) const;
  // The work area's type filters, shared by every copy of the map; the setters do nothing
  // on a closed map.
  void ValidAreaTypes(Filter_t const& types);
  void ValidLineTypes(Filter_t const& types);
  void ValidPointTypes(Filter_t const& types);
  // Area searches return only the one type.
  void ValidAreaType(unsigned short type);
  Filter_t& AreaTypes() const;
  Filter_t& LineTypes() const;
  Filter_t& PointTypes() const;
  // Criteria of the current resolution, search box and filter of the kind.
  Criteria_t AreaCriteria() const;
  Criteria_t LineCriteria() const;
  Criteria_t PointCriteria() const;
  // Whether any feature of the kind that passes its filter occurs at the current level.
  bool HaveAreaData() const;
  bool HaveLineData() const;
  bool HavePointData() const;

  // Elevation model, heights and depths of features (MPL_MapMarineData.cpp). Heights and
  // depths are metres; elevation ranges are 1/256 metre.
  bool HaveDemData() const;
  // Prepares the engine's elevation reader for the level of the resolution (the least
  // detailed level when none has it); nothing without a DEM.
  void InitializeDem(unsigned char resolution) const;
  glo::Optional_t<double> GetDemElevation(geo::Position_t const& position) const;
  // Sets (reset) or widens the range to the lowest and highest heights of the tile's layers.
  void GetDemElevationRange(glo::Optional_t<int>& minimum, glo::Optional_t<int>& maximum, bool reset) const;
  // Whether some level has contour lines or spot-elevation points; the search state of the
  // map is as it was afterwards.
  bool HaveElevationData() const;
  // Heights and depths of features in metres, from the auxiliary record, the local
  // height/depth field or the label the caller has; no value for none, never an exception.
  // The local field is read with an mpl::MdbException_t for an engine failure.
  bool HasLocalHeightDepth(Line_t const& line) const;
  bool HasLocalHeightDepth(Area_t const& area) const;
  MDB_lcl_hgtdepth_type GetLocalHeightDepth(Line_t const& line) const;
  MDB_lcl_hgtdepth_type GetLocalHeightDepth(Area_t const& area) const;
  glo::Optional_t<double> GetPointHeight(Point_t const& point, std::wstring const& label) const;
  glo::Optional_t<double> GetPointDepth(Point_t const& point, std::wstring const& label) const;
  glo::Optional_t<double> GetLineHeight(Line_t const& line, std::wstring const& label) const;
  glo::Optional_t<double> GetLineDepth(Line_t const& line, std::wstring const& label) const;
  glo::Optional_t<double> GetAreaHeight(Area_t const& area) const;
  glo::Optional_t<double> GetAreaDepth(Area_t const& area) const;
  // The flash steps and the sectors of a light's auxiliary record, as ranges over the
  // engine's light walks (a walk failure other than the end throws mpl::MdbException_t).
  using LightFlashItems_t = glo::FoundItems_t<MDB_light_flash_type, MDB_light_flash_sws_type, MDB_aux_info_tag_type, Map_t>;
  using LightSectorItems_t = glo::FoundItems_t<MDB_light_sctr_type, MDB_light_sctr_sws_type, MDB_aux_info_tag_type, Map_t>;
  LightFlashItems_t FindLightFlashes(MDB_aux_info_tag_type const& aux) const;
  LightSectorItems_t FindLightSectors(MDB_aux_info_tag_type const& aux) const;
  MDB_light_flash_type* GetFirstLightFlash(MDB_light_flash_sws_type& state, MDB_aux_info_tag_type const& aux);
  void GetNextLightFlash(MDB_light_flash_type*& item, MDB_light_flash_sws_type& state);
  MDB_light_sctr_type* GetFirstLightSector(MDB_light_sctr_sws_type& state, MDB_aux_info_tag_type const& aux);
  void GetNextLightSector(MDB_light_sctr_type*& item, MDB_light_sctr_sws_type& state);
  // The photo indexes of a point's information (at most 7; an unreadable entry is skipped).
  std::vector<unsigned int> GetExtendedInfoPhotoIndices(MDB_upinfo_tag_type const& information) const;
  // The bytes of a photo (its first blob); false, with the data empty, when the photo is
  // not in the tile's index, has no bytes or cannot be read.
  bool GetPhotoData(uint32_t photoIndex, std::vector<uint8_t>& data) const;
  // Local fields of features (MPL_MapMarineData.cpp): clearances, navaids, point symbols,
  // area fill styles and line colour styles. The readers give false on an engine failure.
  bool HasLocalClearance(Point_t const& point) const;
  bool HasLocalClearance(Line_t const& line) const;
  bool HasLocalClearance(Area_t const& area) const;
  bool GetLocalPointClearance(Point_t const& point, MDB_lcl_clear_info_tag_type& clearance) const;
  bool GetLocalLineClearance(Line_t const& line, MDB_lcl_clear_info_tag_type& clearance) const;
  bool GetLocalAreaClearance(Area_t const& area, MDB_lcl_clear_info_tag_type& clearance) const;
  bool HasLocalNavaid(Point_t const& point) const;
  bool GetLocalPointSymbol(Point_t const& point, unsigned int& symbol) const;
  bool GetLocalAreaFillStyle(Area_t const& area, unsigned char& style) const;
  // Writes the line's local colour style into the first two bytes of its auxiliary record;
  // the line must have a style field (an assertion otherwise).
  bool LineStyleOverride(Line_t& line) const;
  // The text entities of the list at a text offset, each with its whole text (a walk failure
  // other than the end throws mpl::MdbException_t).
  using TextEntityItems_t = glo::FoundItems_t<TextEntity_t, TextEntityWorkspace_t, unsigned int, Map_t>;
  TextEntityItems_t FindTextEntities(unsigned int start) const;
  TextEntity_t* GetFirstTextEntity(TextEntityWorkspace_t& workspace, unsigned int const& start);
  void GetNextTextEntity(TextEntity_t*& item, TextEntityWorkspace_t& workspace);

  // The map's own cities, states, countries and Japanese addresses (MPL_MapCities.cpp; the
  // search families in MPL_MapCitySearch.h). Counts and flags need an open map
  // (base::except::Assert_t otherwise); record reads and searches hand the engine its work
  // area, and an engine failure throws mpl::MdbException_t. Spell-find ends (status 3 or 4)
  // end a search without a result.
  using CityItems_t = glo::FoundItems_t<FoundMdbCity_t, MdbCitySearch_t, MdbCityCriteria_t, Map_t>;
  using JpnPrefectureItems_t =
      glo::FoundItems_t<FoundMdbJpnPrefecture_t, MdbJpnPrefectureSearch_t, MdbJpnPrefectureCriteria_t, Map_t>;
  using JpnCityItems_t = glo::FoundItems_t<FoundMdbJpnCity_t, MdbJpnCitySearch_t, MdbJpnCityCriteria_t, Map_t>;
  using JpnHousingAreaItems_t =
      glo::FoundItems_t<FoundMdbJpnHousingArea_t, MdbJpnHousingAreaSearch_t, MdbJpnHousingAreaCriteria_t, Map_t>;
  bool HasCityTable() const;
  int CityCount() const;
  // Fills the city record of the index (index 0xFFFFFFFF only stores the index).
  void GetCityInfo(unsigned int index, MDB_ucity_type& city) const;
  CityItems_t FindCities(MdbCityCriteria_t const& criteria) const;
  // In prefix mode (search type bits 0-1 both set) a city whose name does not begin with the
  // typed name ends the search; the typed name of the last such search started on this map
  // is what next steps compare with.
  FoundMdbCity_t* FindFirstCity(MdbCitySearch_t& search, MdbCityCriteria_t const& criteria);
  void FindNextCity(FoundMdbCity_t*& found, MdbCitySearch_t& search);
  bool HasJpnAddressTable() const;
  bool HasJpnAddressAlternateSearch() const;
  void GetJpnPrefectureInfo(unsigned int number, MDB_unpacked_prefecture_type& record) const;
  void GetJpnCityInfo(unsigned int number, MDB_unpacked_prefecture_city_type& record) const;
  void GetJpnHousingAreaInfo(unsigned int number, MDB_unpacked_housing_area_type& record) const;
  JpnPrefectureItems_t FindJpnPrefectures(MdbJpnPrefectureCriteria_t const& criteria) const;
  JpnCityItems_t FindJpnCities(MdbJpnCityCriteria_t const& criteria) const;
  JpnHousingAreaItems_t FindJpnHousingAreas(MdbJpnHousingAreaCriteria_t const& criteria) const;
  FoundMdbJpnPrefecture_t* FindFirstJpnPrefecture(MdbJpnPrefectureSearch_t& search,
                                                  MdbJpnPrefectureCriteria_t const& criteria);
  void FindNextJpnPrefecture(FoundMdbJpnPrefecture_t*& found, MdbJpnPrefectureSearch_t& search);
  FoundMdbJpnCity_t* FindFirstJpnCity(MdbJpnCitySearch_t& search, MdbJpnCityCriteria_t const& criteria);
  void FindNextJpnCity(FoundMdbJpnCity_t*& found, MdbJpnCitySearch_t& search);
  FoundMdbJpnHousingArea_t* FindFirstJpnHousingArea(MdbJpnHousingAreaSearch_t& search,
                                                    MdbJpnHousingAreaCriteria_t const& criteria);
  void FindNextJpnHousingArea(FoundMdbJpnHousingArea_t*& found, MdbJpnHousingAreaSearch_t& search);
  // Every (prefecture, city, housing area) the criteria's zeros leave open, in table order.
  std::vector<FoundMdbJpnAddress_t> FindJpnAddresses(MdbJpnAddressCriteria_t const& criteria) const;
  int StateCount() const;
  int CountryCount() const;
  unsigned int GetStateLabelId(unsigned int index) const;
  unsigned int GetCountryLabelId(unsigned int index) const;
  // Flags exactly 128: the abbreviation-or-text form; otherwise the label with the flags.
  std::wstring StateName(unsigned int label, unsigned int flags) const;
  std::wstring CountryName(unsigned int label, unsigned int flags) const;

 private:
  // The search behind HaveElevationData, over every level.
  bool FindElevationData() const;
  // The engine work area to hand on: none for a map without one.
  MDB_work_area_tag_type* EngineArea() const;
  // The steps every Open shares: a new work area and user handle before the engine opens
  // the tile, the encoding and the filters after.
  void Prepare(unsigned int productId, MapsDatabase_t const& database);
  // The city, state, postal code and country of a city and a postal-code index (0xFFFFFFFF
  // none); outputs without a source keep what they hold.
  void PlaceNames(uint32_t cityIndex, uint32_t postalIndex, std::wstring& city, std::wstring& state,
                  std::wstring& postalCode, std::wstring& country) const;
  void Opened();
  void InitializeMetadata() const;
  void RequireOpen(unsigned line) const;
  void Reset();
  std::wstring CachedLabel(void* record, unsigned long length, unsigned char type, uint32_t const& label,
                           unsigned int flags, bool cache) const;

  unsigned int productId = 0;
  glo::SmartPtr_t<MapWorkArea_t> workArea;
  glo::SmartPtr_t<MDB_user_hndl_type_struct> userHandle;
  bool isOpen = false;
  glo::Optional_t<win::StringEncoding_t> locale;
  mutable std::string lastCitySearchName;
  mutable glo::Optional_t<MDB_map_info_tag_type> mapInfo;
  mutable bool metadataRead = false;
  mutable uint32_t treMapFlags = 0;
  mutable uint8_t scaleResolution = 0;
  mutable std::vector<uint8_t> demBuffer;
  // Whether the open map has elevation data (HaveElevationData): -1 not yet asked.
  mutable int8_t elevationData = -1;
  std::unique_ptr<std::map<CacheKey_t, std::wstring>> labelCache = std::make_unique<std::map<CacheKey_t, std::wstring>>();
  mutable std::array<wchar_t, 151> labelBuffer{};
};

// Whether the node points GetNodeSegpoint finds on this thread are kept (by the engine, by
// the open tile's number, so that another reference to the same map over the same bytes
// takes them; on by default, the answers are the same either way): sets it and returns the
// previous setting. How many answers were taken as kept.
bool SetKeptNodeSegpoints(bool on);
uint64_t KeptNodeSegpointHits();

}  // namespace mpl
