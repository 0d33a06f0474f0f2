// The geocache data of the older record files (data versions 100 to 143), as their reader
// hands it over: optional texts where the current form has plain ones, the ratings as
// texts, and the logs and travel bugs in groups. GeocacheData_t is built from it by its
// conversion constructor.
#pragma once

#include <string>
#include <vector>

#include "GDB_GeocacheData.h"
#include "GEO_PositionWithAlt.h"
#include "GLO_Optional.h"

namespace gdb {

struct GeocacheData100to143_t {
  struct Log_t {
    glo::Optional_t<std::wstring> date;
    glo::Optional_t<std::wstring> type;
    std::vector<GeocacheData_t::Person_t> finders;
    std::vector<GeocacheData_t::Text_t> texts;
    std::vector<geo::PositionWithAlt_t> logWpts;
    glo::Optional_t<std::wstring> id;
  };

  struct TravelBug_t {
    glo::Optional_t<std::wstring> name;
    std::wstring id;
    std::wstring ref;
  };

  glo::Optional_t<std::wstring> name;
  glo::Optional_t<std::wstring> placedBy;
  std::vector<GeocacheData_t::Person_t> owners;
  glo::Optional_t<std::wstring> type;
  glo::Optional_t<std::wstring> container;
  glo::Optional_t<std::wstring> difficulty;  // a decimal number as text
  glo::Optional_t<std::wstring> terrain;     // a decimal number as text
  glo::Optional_t<std::wstring> country;
  glo::Optional_t<std::wstring> state;
  std::vector<GeocacheData_t::Description_t> shortDescriptions;
  std::vector<GeocacheData_t::Description_t> longDescriptions;
  glo::Optional_t<std::wstring> encodedHints;
  std::vector<std::vector<Log_t>> logGroups;
  std::vector<std::vector<TravelBug_t>> travelBugGroups;
  std::wstring id;
  std::wstring available;
  std::wstring archived;
};

}  // namespace gdb
