// Bytes as a family's search index opened by the map layer's directory (first byte: bit 0 a
// sort file beside it, bit 1 that sort file's code page 0 instead of 1252; the rest: the
// index): opened with its Huffman table and its sort file held in memory, then the counts,
// the map ids, labels, the city-group features, the country and state lists of every name
// kind, the city, street, postal-code, finder and feature searches stepped a bounded number
// of times with the names of their items, and the land-survey walks down to the sections;
// closed. Only the map layer's exceptions may come out (an index failure, a search failure,
// the error for a name kept in a map that no map index lists); an open directory has a code
// page, lists come back sorted by name and within the index's counts, a closed one has no
// file left open.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "BASE_Utf.h"
#include "GLO_LookupTables.h"
#include "GLO_SmartPtr.h"
#include "MPL_Exception.h"
#include "MPL_MapDirectory.h"
#include "MPL_MapsDatabase.h"
#include "TLX_FuzzSupport.h"
#include "TLX_SortFile.h"

namespace mpl_map_directory_fuzz {

using Directory_t = mpl::MapDirectory_t;

wchar_t const* const kTyped[] = {L"", L"A", L"NORTH", L"10", L"ZZZZ"};
constexpr int kSteps = 12;

template <class Items, class Named>
void Walk(Directory_t const& d, Items const& items, Named named) {
  int n = 0;
  for (auto i = items.begin(); i != items.end() && n < kSteps; ++i, ++n) named(d, *i);
}

// Every stage on its own: one stage's failure does not keep the next from running.
template <class Stage>
void Run(Stage stage) {
  try {
    stage();
  } catch (mpl::Exception_t const&) {
    // The index's refusal of a record, a search or a map: what the map layer may answer.
  }
}

void Regions(Directory_t const& d) {
  win::StringEncoding_t const locale = static_cast<win::StringEncoding_t>(d.Locale());
  mpl::WNameLessThan_t const less(d.SortWorkArea(), d.Encoding());
  for (wchar_t const* typed : kTyped) {
    for (uint32_t kind : {0u, 16u, 128u}) {
      for (mpl::SearchType_t type : {mpl::eSearchFirstNotLess, mpl::eSearchEqual}) {
        Run([&] {
          std::vector<mpl::FoundCountry_t> const found = d.FindCountries(mpl::CountryCriteria_t(typed, locale, kind, type));
          for (std::size_t i = 1; i < found.size(); ++i) {
            tlx::fuzz::Check(!less(found[i].name, found[i - 1].name), "countries sorted by name");
          }
          for (mpl::FoundCountry_t const& c : found) (void)c.Name(d, 0x800);
        });
        Run([&] {
          std::vector<mpl::FoundState_t> const found = d.FindStates(mpl::StateCriteria_t(typed, locale, kind, type));
          for (std::size_t i = 1; i < found.size(); ++i) {
            tlx::fuzz::Check(!less(found[i].name, found[i - 1].name), "states sorted by name");
          }
        });
      }
    }
  }
}

void Searches(Directory_t const& d) {
  auto const locale = static_cast<win::StringEncoding_t>(d.Locale());
  auto const encoding = static_cast<win::StringEncoding_t>(d.Encoding());
  std::set<unsigned int> const none, someMaps = {1, 2};
  for (wchar_t const* typed : kTyped) {
    for (mpl::SearchType_t type : {mpl::eSearchFirstNotLess, mpl::eSearchEqual}) {
      for (std::set<unsigned int> const* maps : {&none, &someMaps}) {
        Run([&] {
          mpl::CityCriteria_t const c(typed, mpl::CscFilterInfo_t(), locale, encoding, *maps, type, false);
          Walk(d, d.FindCities(c), [](Directory_t const& dir, mpl::FoundCity_t const& f) { (void)f.Name(dir, 0x800); });
        });
        Run([&] {
          mpl::StreetCriteria_t const c(typed, locale, encoding, *maps, type);
          Walk(d, d.FindStreets(c), [](Directory_t const& dir, mpl::FoundStreet_t const& f) { (void)f.DisplayName(dir); });
        });
        Run([&] {
          mpl::PostalCodeCriteria_t const c(typed, locale, encoding, *maps, type);
          Walk(d, d.FindPostalCodes(c), [](Directory_t const& dir, mpl::FoundPostalCode_t const& f) { (void)f.Name(dir, 0); });
        });
        Run([&] {
          mpl::EuroPostalCodeCriteria_t const c(typed, locale, encoding, *maps, type);
          Walk(d, d.FindEuroPostalCodes(c),
               [](Directory_t const& dir, mpl::FoundEuroPostalCode_t const& f) { (void)f.Name(dir, 0); });
        });
        Run([&] {
          mpl::FeatureCriteria_t const c(typed, locale, encoding, mpl::MdrFilter_t(), mpl::CscFilterInfo_t(), *maps,
                                         type);
          Walk(d, d.FindFeatures(c), [](Directory_t const& dir, mpl::FoundFeature_t const& f) { (void)f.Name(dir, 0x800); });
        });
      }
    }
    Run([&] { (void)d.CityGroupIndexForString(typed); });
  }
}

void LandSurvey(Directory_t const& d) {
  Run([&] {
    std::vector<uint32_t> states, townships, ranges;
    Walk(d, d.FindPlsStates({}), [&states](Directory_t const& dir, mpl::FoundPlsState_t const& f) {
      states.push_back(f.record);
      (void)f.Name(dir, 0);
    });
    for (uint32_t s : states) {
      Run([&] { Walk(d, d.FindPlsTownships(mpl::PlsTownshipCriteria_t(s)), [&townships](Directory_t const&, mpl::FoundPlsTownship_t const& f) { townships.push_back(f.record); }); });
    }
    for (uint32_t t : townships) {
      Run([&] { Walk(d, d.FindPlsRanges(mpl::PlsRangeCriteria_t(t)), [&ranges](Directory_t const&, mpl::FoundPlsRange_t const& f) { ranges.push_back(f.record); }); });
    }
    for (uint32_t r : ranges) {
      Run([&] { Walk(d, d.FindPlsSections(mpl::PlsSectionCriteria_t(r)), [](Directory_t const&, mpl::FoundPlsSection_t const&) {}); });
    }
  });
}

void Records(Directory_t const& d) {
  std::set<unsigned int> ids;
  d.GetMapIds(ids);
  tlx::fuzz::Check(ids.size() <= d.MapCount(), "no more map ids than maps");
  for (uint32_t n : {1u, 2u, d.MapCount()}) {
    Run([&] { (void)d.ConvertMapRNumToId(n); });
    Run([&] { (void)d.GetMapLabel(n, 1, 0x800); });
  }
  for (unsigned int id : ids) Run([&] { (void)d.ConvertMapIdToRNum(id); });
  for (uint32_t label : {0u, 1u, 7u, 0x40u, 0xFFFFFFu}) {
    Run([&] { (void)d.GetLabel(label, 0x800); });
    Run([&] { (void)d.GetLabelAbbrOrText(label); });
  }
  Run([&] { (void)d.HasFeatureCityTable(); });
  Run([&] { (void)d.CityFeatureCount(); });
  Run([&] { (void)d.CityFeatureIndex(1); });
  Run([&] { (void)d.GetCityNumMatches(1); });
}

}  // namespace mpl_map_directory_fuzz

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  using namespace mpl_map_directory_fuzz;
  if (size < 1) return 0;
  auto& scratch = tlx::fuzz::Scratch_t::Get();
  scratch.Clear();
  tlx::fuzz::WriteFile(scratch / "FUZZ.MDR", data + 1, size - 1);
  if (data[0] & 1) {
    tlx::mapbuild::srt::File_t sort;
    tlx::mapbuild::srt::Table_t table = tlx::mapbuild::srt::LatinTable(1, 1);
    table.codePage = (data[0] & 2) ? 0 : 1252;
    sort.primary.push_back(table);
    std::vector<uint8_t> const bytes = tlx::mapbuild::srt::Build(sort);
    tlx::fuzz::WriteFile(scratch / "FUZZ.SRT", bytes.data(), bytes.size());
  }
  mpl::MapsDatabase_t const database(glo::SmartPtr_t<mpl::MapsDatabaseIntf_t const>(
      new mpl::MapsDatabaseBundle_t(base::string::FromUtf8((scratch / "").string()))));
  Directory_t directory;
  try {
    // Family 0: no installed family and no map index, so a label kept in a map is the map
    // layer's error for a map that no map index lists.
    directory.Open(0, database, L"FUZZ");
  } catch (mpl::MdbException_t const&) {
    tlx::fuzz::Check(!directory.IsOpen(), "a refused index is not open");
    return 0;
  }
  tlx::fuzz::Check(directory.IsOpen() && directory.SortWorkArea().code_page != 0, "open with a code page");
  Records(directory);
  Regions(directory);
  Searches(directory);
  LandSurvey(directory);
  directory.Close();
  tlx::fuzz::Check(!directory.IsOpen() && directory.SortWorkArea().file == nullptr, "closed");
  return 0;
}
