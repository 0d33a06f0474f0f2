/*
 * Converts between the current geocache data and the record stream of the old data versions. For
 * output, the conversion constructor builds the old form from a GeocacheData_t and Write sends it
 * out field by field; Read goes the other way, filling a fresh record that replaces this one only
 * at the end. The helpers of the inner namespace each handle one piece of the layout. The stream
 * carries no field names, so reading and writing must keep exactly the same order. Read failures
 * travel in the stream state, not in return values.
 */
#include "GDB_OldGeocacheData.h"

#include <cstdint>
#include <locale>
#include <sstream>
#include <utility>

#include "BASE_Exception.h"
#include "DOC_Document.h"
#include "GDB_String.h"
#include "GDB_Versioned.h"
#include "GEO_PositionWithAlt.h"

namespace gdb {

namespace gdb_old_geocache_data {

// The first data version whose old waypoints carry the record.
constexpr unsigned short gcFirstVersion = 111;
// The first data version of the current record layout, which the old record never uses.
constexpr unsigned short gcFirstCurrentVersion = 144;

// The old form tells an absent text from an empty one, the current form does not. Both cases
// therefore come out unset here, and a text once stored as present but empty is written back as
// absent.
glo::Optional_t<std::wstring> SetIfNotEmpty(std::wstring const& text) {
  glo::Optional_t<std::wstring> result;
  if (!text.empty()) result.Value(text);
  return result;
}

// A rating as a wide stream prints a float by default (six significant digits, no
// trailing zeros); the unknown rating gives an unset text.
glo::Optional_t<std::wstring> RatingText(float rating) {
  glo::Optional_t<std::wstring> result;
  if (rating == GeocacheData_t::gcUnknownRating) return result;
  std::wostringstream text;
  // A new stream takes the global locale, under which 1.5 could become "1,5". The classic locale
  // fixes the dot and leaves out digit grouping, so 1.5 gives "1.5" and 4 gives "4" everywhere.
  text.imbue(std::locale::classic());
  text << rating;
  result.Value(text.str());
  return result;
}

void WriteCount(doc::Output_t& out, std::size_t size) {
  // Checked before the cast, which would wrap: 2^32 + 1 entries would be announced as 1, and a
  // reader would take the second entry for the next field.
  if (size > UINT32_MAX) throw base::except::OutOfRange_t("GDB_OldGeocacheData", 70, L"");
  out.Stream() << static_cast<uint32_t>(size);
}

// Reads a count, then calls `element` for each entry while the stream stays good, so a
// count larger than the bytes left ends at the first failed read instead of reserving
// memory for it. True when the stream is still good.
template <class F>
bool ReadEach(doc::Input_t& in, F&& element) {
  uint32_t count = 0;
  in.Stream() >> count;
  // The stream can still fail inside `element`, so the callers test it again before they keep an
  // entry. With a count of 5 and bytes for 2 entries, the third call fails, its entry is dropped
  // and no fourth call follows.
  for (uint32_t i = 0; i < count && in.Stream().good(); ++i) element();
  return in.Stream().good();
}

void WriteText(doc::Output_t& out, std::wstring const& text) { out.Stream() << text; }
void WriteOptionalText(doc::Output_t& out, glo::Optional_t<std::wstring> const& text) {
  OptionalString_t(text).Write(out);
}

std::wstring ReadText(doc::Input_t& in) {
  std::wstring text;
  in.Stream() >> text;
  return text;
}
glo::Optional_t<std::wstring> ReadOptionalText(doc::Input_t& in) {
  OptionalString_t text;
  text.Read(in);
  return text.Str();
}

// The two reads stand in separate statements because the id comes first in the stream; as
// arguments of one call their order would not be fixed. On a failed stream the result may be half
// filled, and the caller has to check.
GeocacheData_t::Person_t ReadPerson(doc::Input_t& in) {
  GeocacheData_t::Person_t person;
  person.id = ReadText(in);
  person.name = ReadText(in);
  return person;
}

void WritePerson(doc::Output_t& out, GeocacheData_t::Person_t const& person) {
  WriteText(out, person.id);
  WriteText(out, person.name);
}

void WriteDescriptions(doc::Output_t& out, std::vector<GeocacheData_t::Description_t> const& list) {
  WriteCount(out, list.size());
  for (auto const& entry : list) {
    WriteText(out, entry.text);
    out.Stream() << entry.html;
  }
}

GeocacheData_t::Description_t ReadDescription(doc::Input_t& in) {
  GeocacheData_t::Description_t description;
  description.text = ReadText(in);
  in.Stream() >> description.html;
  return description;
}

// Must mirror ReadLog step by step. Each of the three lists has its own count, so an empty list
// still takes up a count of 0.
void WriteLog(doc::Output_t& out, GeocacheData100to143_t::Log_t const& log) {
  WriteOptionalText(out, log.date);
  WriteOptionalText(out, log.type);
  WriteCount(out, log.finders.size());
  for (auto const& finder : log.finders) WritePerson(out, finder);
  WriteCount(out, log.texts.size());
  for (auto const& text : log.texts) {
    WriteText(out, text.text);
    WriteText(out, text.encoded);
  }
  WriteCount(out, log.logWpts.size());
  for (auto const& position : log.logWpts) out << position;
  WriteOptionalText(out, log.id);
}

// Does not report a failure itself: after one, the remaining statements still run, but ReadEach
// adds nothing more. The caller drops the partial log by testing the stream.
GeocacheData100to143_t::Log_t ReadLog(doc::Input_t& in) {
  GeocacheData100to143_t::Log_t log;
  log.date = ReadOptionalText(in);
  log.type = ReadOptionalText(in);
  ReadEach(in, [&] {
    auto finder = ReadPerson(in);
    if (in.Stream().good()) log.AddFinder(finder);
  });
  ReadEach(in, [&] {
    GeocacheData_t::Text_t text;
    text.text = ReadText(in);
    text.encoded = ReadText(in);
    if (in.Stream().good()) log.AddText(text);
  });
  ReadEach(in, [&] {
    geo::PositionWithAlt_t position;
    in >> position;
    if (in.Stream().good()) log.AddLogWpt(position);
  });
  log.id = ReadOptionalText(in);
  return log;
}

}  // namespace gdb_old_geocache_data

GeocacheData100to143_t::GeocacheData100to143_t(GeocacheData_t const& current)
    : name(gdb_old_geocache_data::SetIfNotEmpty(current.Name())),
      placedBy(gdb_old_geocache_data::SetIfNotEmpty(current.PlacedBy())),
      owners(current.Owners()),
      type(gdb_old_geocache_data::SetIfNotEmpty(current.Type())),
      container(gdb_old_geocache_data::SetIfNotEmpty(current.Container())),
      difficulty(gdb_old_geocache_data::RatingText(current.Difficulty())),
      terrain(gdb_old_geocache_data::RatingText(current.Terrain())),
      country(gdb_old_geocache_data::SetIfNotEmpty(current.Country())),
      state(gdb_old_geocache_data::SetIfNotEmpty(current.State())),
      shortDescriptions(current.ShortDescriptions()),
      longDescriptions(current.LongDescriptions()),
      encodedHints(gdb_old_geocache_data::SetIfNotEmpty(current.EncodedHints())),
      id(current.Id()),
      available(current.Available()),
      archived(current.Archived()) {
  using namespace gdb_old_geocache_data;
  // Collected first and added in one call, because each AddLogs call opens a new group; adding log
  // by log would store one group per log.
  std::vector<Log_t> logs;
  for (GeocacheData_t::Log_t const& log : current.Logs()) {
    Log_t old;
    old.date = SetIfNotEmpty(log.date);
    old.type = SetIfNotEmpty(log.type);
    old.finders = log.finders;
    old.texts = log.texts;
    // The current log positions carry no altitude, so each one gets an unset altitude to fit the
    // old position type.
    for (geo::Position_t const& position : log.logWpts)
      old.AddLogWpt(geo::PositionWithAlt_t(position, glo::Optional_t<double>()));
    old.id = SetIfNotEmpty(log.id);
    logs.push_back(std::move(old));
  }
  AddLogs(logs);
  std::vector<TravelBug_t> bugs;
  // Only the name can be absent in the old form; the id and the reference are stored as plain
  // texts even when empty.
  for (GeocacheData_t::TravelBug_t const& bug : current.TravelBugs())
    bugs.push_back(TravelBug_t{SetIfNotEmpty(bug.name), bug.id, bug.ref});
  AddTravelBugs(bugs);
}

void GeocacheData100to143_t::Write(doc::Output_t& out) const {
  using namespace gdb_old_geocache_data;
  BASE_ASSERT(DataVersion(out) < gcFirstCurrentVersion);
  // Read uses the same limit and consumes nothing below it, so the two tests must change together.
  if (DataVersion(out) < gcFirstVersion) return;
  // Has to come before the first text, since the texts are written in the encoding set on the
  // stream.
  SetTextEncoding(out);
  WriteOptionalText(out, name);
  WriteOptionalText(out, placedBy);
  WriteCount(out, owners.size());
  for (Person_t const& owner : owners) WritePerson(out, owner);
  WriteOptionalText(out, type);
  WriteOptionalText(out, container);
  // The difficulty fills two slots.
  WriteOptionalText(out, difficulty);
  WriteOptionalText(out, difficulty);
  WriteOptionalText(out, terrain);
  WriteOptionalText(out, country);
  WriteOptionalText(out, state);
  WriteDescriptions(out, shortDescriptions);
  WriteDescriptions(out, longDescriptions);
  WriteOptionalText(out, encodedHints);
  // Two levels of counts. A record converted from the current form with three logs writes 1 and
  // then 3; without logs it writes 1 and then 0, not a single 0.
  WriteCount(out, logGroups.size());
  for (auto const& group : logGroups) {
    WriteCount(out, group.size());
    for (Log_t const& log : group) WriteLog(out, log);
  }
  WriteCount(out, travelBugGroups.size());
  for (auto const& group : travelBugGroups) {
    WriteCount(out, group.size());
    for (TravelBug_t const& bug : group) {
      WriteOptionalText(out, bug.name);
      WriteText(out, bug.id);
      WriteText(out, bug.ref);
    }
  }
  WriteText(out, id);
  WriteText(out, available);
  WriteText(out, archived);
}

void GeocacheData100to143_t::Read(doc::Input_t& in) {
  using namespace gdb_old_geocache_data;
  BASE_ASSERT(DataVersion(in) < gcFirstCurrentVersion);
  GeocacheData100to143_t fresh;
  if (DataVersion(in) < gcFirstVersion) {
    // Goes through the same commit as a full read, so the record is emptied on a good stream and
    // kept on a failed one.
    CommitIfGood(in, *this, std::move(fresh));
    return;
  }
  if (!in.Stream().good()) return;
  SetTextEncoding(in);
  // From here on the fields are read without a test after each one. A failure stays in the stream
  // until the commit at the end, which then keeps the old contents.
  fresh.name = ReadOptionalText(in);
  fresh.placedBy = ReadOptionalText(in);
  ReadEach(in, [&] {
    auto owner = ReadPerson(in);
    if (in.Stream().good()) fresh.AddOwner(owner);
  });
  fresh.type = ReadOptionalText(in);
  fresh.container = ReadOptionalText(in);
  // Both slots go into the difficulty; the second one stays.
  fresh.difficulty = ReadOptionalText(in);
  fresh.difficulty = ReadOptionalText(in);
  fresh.terrain = ReadOptionalText(in);
  fresh.country = ReadOptionalText(in);
  fresh.state = ReadOptionalText(in);
  ReadEach(in, [&] {
    auto description = ReadDescription(in);
    if (in.Stream().good()) fresh.AddShortDescription(description);
  });
  ReadEach(in, [&] {
    auto description = ReadDescription(in);
    if (in.Stream().good()) fresh.AddLongDescription(description);
  });
  fresh.encodedHints = ReadOptionalText(in);
  // A failure inside the inner loop ends both loops: the log is not added, the unfinished group is
  // not added, and the outer loop stops at its next test. Group borders are kept as stored, empty
  // groups included.
  ReadEach(in, [&] {
    std::vector<Log_t> group;
    ReadEach(in, [&] {
      Log_t log = ReadLog(in);
      if (in.Stream().good()) group.push_back(std::move(log));
    });
    if (in.Stream().good()) fresh.AddLogs(group);
  });
  ReadEach(in, [&] {
    std::vector<TravelBug_t> group;
    ReadEach(in, [&] {
      TravelBug_t bug;
      bug.name = ReadOptionalText(in);
      bug.id = ReadText(in);
      bug.ref = ReadText(in);
      if (in.Stream().good()) group.push_back(std::move(bug));
    });
    if (in.Stream().good()) fresh.AddTravelBugs(group);
  });
  fresh.id = ReadText(in);
  fresh.available = ReadText(in);
  fresh.archived = ReadText(in);
  // Apart from the early case for low versions, this is the one place where the record itself
  // changes.
  CommitIfGood(in, *this, std::move(fresh));
}

}  // namespace gdb
