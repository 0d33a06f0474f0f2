// The geocache data of the older record files (data versions 100 to 143), as their reader
// hands it over: optional texts where the current form has plain ones, the ratings as
// texts, and the logs and travel bugs in groups. GeocacheData_t is built from it by its
// conversion constructor.
//
// Stream form (data versions 111 to 143; nothing at all below 111; texts in the stream's
// current encoding, UTF-8 at these versions; an optional text is a presence byte and the
// text, with an empty placeholder text after an absent one at header version 101 or
// lower; counts u32):
//   name, placed by, owner count and (id, name) each, type, container, difficulty twice
//   (the second slot is the one kept), terrain, country, state, short and long
//   description counts and (text, html byte) each, encoded hints, log group count and per
//   group a log count and the logs (date, type, finders, texts, log positions with their
//   optional altitudes, id), travel-bug group count and per group a count and the bugs
//   (name, id, reference), then the id, available and archived texts.
#pragma once

#include <string>
#include <vector>

#include "GDB_GeocacheData.h"
#include "GEO_PositionWithAlt.h"
#include "GLO_Optional.h"

namespace doc {
class Input_t;
class Output_t;
}  // namespace doc

namespace gdb {

struct GeocacheData100to143_t {
  using Person_t = GeocacheData_t::Person_t;
  using Description_t = GeocacheData_t::Description_t;
  using Text_t = GeocacheData_t::Text_t;

  struct Log_t {
    void AddFinder(Person_t const& finder) { finders.push_back(finder); }
    void AddText(Text_t const& text) { texts.push_back(text); }
    void AddLogWpt(geo::PositionWithAlt_t const& position) { logWpts.push_back(position); }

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

  // Every optional unset, every list empty, every text empty.
  GeocacheData100to143_t() = default;
  // For writing an old record: texts that are empty become unset optionals, a known
  // rating becomes its shortest decimal text, and the logs and the travel bugs become one
  // group each (both groups present even when empty). Tags, the two further ratings, the
  // open-caching flag and the logs side file have no place here.
  explicit GeocacheData100to143_t(GeocacheData_t const& current);

  void AddOwner(Person_t const& owner) { owners.push_back(owner); }
  void AddShortDescription(Description_t const& description) { shortDescriptions.push_back(description); }
  void AddLongDescription(Description_t const& description) { longDescriptions.push_back(description); }
  void AddLogs(std::vector<Log_t> const& logs) { logGroups.push_back(logs); }
  void AddTravelBugs(std::vector<TravelBug_t> const& bugs) { travelBugGroups.push_back(bugs); }

  // Data version 144 or higher is a broken precondition (base::except::Assert_t). Below
  // 111 Read consumes nothing and, on a good stream, empties the record; otherwise a
  // record read only in part leaves this one unchanged and the stream failed.
  void Read(doc::Input_t& in);
  // A list longer than 2^32 - 1 throws base::except::OutOfRange_t.
  void Write(doc::Output_t& out) const;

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
