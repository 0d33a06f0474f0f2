// Whether a map feature has properties worth showing, and which kind: marine class fields,
// navaid data, extended point information, local clearance, or only its type. The
// decision is made here from the map data; presenting the properties is the work of a
// provider that the application installs. Without a provider nothing is shown (and no map
// data is read for it), while HasProperties still answers.
#pragma once

#include <cstdint>
#include <string>

#include "GLO_SmartPtr.h"

struct MDB_upinfo_tag_type;
struct MDB_aux_info_tag_type;
struct MDB_lcl_clear_info_tag_type;
// The engine's nearest-address record (map search).
struct MDB_nrst_adr_tag_type;

namespace geo {
class Position_t;
}
namespace fnd {
// A place found by the online place search; passed through to the provider as it is.
class YelpResult_t;
}  // namespace fnd
namespace mpl {
class Map_t;
class Area_t;
struct Line_t;
struct Point_t;
}  // namespace mpl

namespace map {

// Presents properties to the user. Every operation but the last two takes the feature's
// title first.
class PropertiesDisplayProviderIntf_t : public virtual glo::RefCounter_t {
 public:
  ~PropertiesDisplayProviderIntf_t() override = default;
  virtual void ShowAddressProperties(std::wstring const& title, geo::Position_t const& position,
                                     MDB_nrst_adr_tag_type const& address, mpl::Map_t const& map) = 0;
  virtual void ShowPointInfoProperties(std::wstring const& title, mpl::Point_t const& point,
                                       MDB_upinfo_tag_type const& info, mpl::Map_t const& map) = 0;
  virtual void ShowPointInfo1Properties(std::wstring const& title, geo::Position_t const& position,
                                        MDB_upinfo_tag_type const& info, mpl::Map_t const& map) = 0;
  virtual void ShowRecommendedRouteProperties(std::wstring const& title, geo::Position_t const& position,
                                              MDB_aux_info_tag_type const& aux, mpl::Map_t const& map) = 0;
  virtual void ShowDepthHeightProperties(std::wstring const& title, geo::Position_t const& position,
                                         MDB_aux_info_tag_type const& aux, mpl::Map_t const& map) = 0;
  virtual void ShowIsolatedDangerProperties(std::wstring const& title, geo::Position_t const& position, bool isPoint,
                                            uint16_t type, uint8_t subtype, MDB_aux_info_tag_type const& aux,
                                            mpl::Map_t const& map) = 0;
  virtual void ShowPointInfo4Properties(std::wstring const& title, geo::Position_t const& position,
                                        MDB_upinfo_tag_type const& info, mpl::Map_t const& map) = 0;
  virtual void ShowMarineLightProperties(std::wstring const& title, geo::Position_t const& position,
                                         MDB_aux_info_tag_type const& aux, mpl::Map_t const& map) = 0;
  virtual void ShowMarineBuoyProperties(std::wstring const& title, geo::Position_t const& position,
                                        MDB_aux_info_tag_type const& aux, mpl::Map_t const& map) = 0;
  virtual void ShowPointInfo3Properties(std::wstring const& title, geo::Position_t const& position,
                                        uint32_t recordId, mpl::Map_t const& map) = 0;
  virtual void ShowClassFields10Properties(std::wstring const& title, geo::Position_t const& position,
                                           MDB_aux_info_tag_type const& aux, mpl::Map_t const& map) = 0;
  virtual void ShowClassFields12Properties(std::wstring const& title, geo::Position_t const& position,
                                           MDB_aux_info_tag_type const& aux, mpl::Map_t const& map) = 0;
  virtual void ShowChartIdProperties(std::wstring const& title, geo::Position_t const& position,
                                     MDB_aux_info_tag_type const& aux, mpl::Map_t const& map) = 0;
  virtual void ShowClassFields15Properties(std::wstring const& title, geo::Position_t const& position,
                                           MDB_aux_info_tag_type const& aux, mpl::Map_t const& map) = 0;
  virtual void ShowNavaidProperties(std::wstring const& title, mpl::Point_t const& point, mpl::Map_t const& map) = 0;
  virtual void ShowTextProperties(std::wstring const& title, geo::Position_t const& position,
                                  std::wstring const& text) = 0;
  virtual void ShowTypeProperties(std::wstring const& title, geo::Position_t const& position, uint16_t type,
                                  uint8_t subtype, std::wstring const& text) = 0;
  virtual void ShowClearanceProperties(std::wstring const& title, MDB_lcl_clear_info_tag_type const& clearance,
                                       geo::Position_t const& position) = 0;
  virtual void ShowSpecialAreaProperties(std::wstring const& title, geo::Position_t const& position,
                                         mpl::Area_t const& area) = 0;
  virtual void ShowYelpProperties(fnd::YelpResult_t const& result) = 0;
  virtual void HideProperties() = 0;
};

// Whether extended point information is of a kind that has properties (below 5).
bool HasProperties(MDB_upinfo_tag_type const& info);

class PropertiesDisplay_t {
 public:
  PropertiesDisplay_t() = default;
  virtual ~PropertiesDisplay_t();
  PropertiesDisplay_t(PropertiesDisplay_t const&) = delete;
  PropertiesDisplay_t& operator=(PropertiesDisplay_t const&) = delete;

  // Installs the provider (empty removes it). Done by the application at start-up.
  void SetProvider(glo::SmartPtr_t<PropertiesDisplayProviderIntf_t> const& provider) { mProvider = provider; }
  glo::SmartPtr_t<PropertiesDisplayProviderIntf_t> const& Provider() const { return mProvider; }

  bool HasProperties(mpl::Point_t const& point, mpl::Map_t const& map) const;
  bool HasProperties(mpl::Line_t const& line, mpl::Map_t const& map) const;
  bool HasProperties(mpl::Area_t const& area, mpl::Map_t const& map) const;
  // The class-field rule alone: kinds 2 and 3 only for points, 6 to 12 and 15 always.
  bool HasProperties(bool isPoint, unsigned char classFieldKind) const;

  void DisplayProperties(std::wstring const& title, mpl::Point_t const& point, mpl::Map_t const& map) const;
  void DisplayProperties(std::wstring const& title, mpl::Line_t const& line, mpl::Map_t const& map,
                         geo::Position_t const& picked) const;
  void DisplayProperties(std::wstring const& title, mpl::Area_t const& area, mpl::Map_t const& map,
                         geo::Position_t const& picked) const;
  void DisplayProperties(std::wstring const& title, MDB_nrst_adr_tag_type const& address, mpl::Map_t const& map,
                         geo::Position_t const& position) const;
  void DisplayProperties(std::wstring const& title, std::wstring const& text, geo::Position_t const& position) const;
  void DisplayYelpProperties(fnd::YelpResult_t const& result) const;
  virtual void HideProperties() const;

 private:
  void DisplayClassFields(std::wstring const& title, geo::Position_t const& position, bool isPoint, uint16_t type,
                          uint8_t subtype, MDB_aux_info_tag_type const& aux, mpl::Map_t const& map) const;

  glo::SmartPtr_t<PropertiesDisplayProviderIntf_t> mProvider;
};

// The one process-wide object, made on first use.
PropertiesDisplay_t& PropertiesDisplay();

}  // namespace map
