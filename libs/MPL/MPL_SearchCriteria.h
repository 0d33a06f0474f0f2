// What every map search shares: mpl::SearchCriteria_t, which changes the search settings
// of one open map for the length of a scope and puts them back afterwards; the parts of
// the search families' criteria and running searches (the criteria's name, the counts and
// collation length handed to the engine, the engine search state with its own text
// buffers); and the name comparers that match and order names by a map product's sort
// description.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "GEO_Box.h"
#include "GLO_Optional.h"
#include "MPL_Filter.h"
#include "MPL_Map.h"
#include "WIN_Encoding.h"

struct MDB_srt_wa_tag_type;

namespace mpl {

// Changes made to the map through it, or directly, while it lives are undone when it goes:
// resolution, search box, exclusionary box and the three type filters. It holds a copy of
// the map, which shares the map's engine work area and so its settings. Made for a map
// that is not open it fails with the map's broken precondition.
class SearchCriteria_t {
 public:
  explicit SearchCriteria_t(Map_t const& map);
  // Puts the saved settings back; a failure there ends the process.
  ~SearchCriteria_t();
  SearchCriteria_t(SearchCriteria_t const&) = delete;
  SearchCriteria_t& operator=(SearchCriteria_t const&) = delete;

  // The setters do nothing on a map that is not open.
  uint8_t Resolution() const;
  void Resolution(uint8_t resolution);
  geo::Box_t BoundingBox() const;
  // Sets the search box and clears the exclusionary box.
  void BoundingBox(geo::Box_t const& box);
  // The box around the circle (centre plus and minus the radius); clears the exclusionary box.
  void BoundingCircle(geo::Circle_t const& circle);
  glo::Optional_t<geo::Box_t> ExclusionaryBoundingBox() const;
  // The box whose features are left out; unset removes it.
  void ExclusionaryBoundingBox(glo::Optional_t<geo::Box_t> const& box);
  void ExclusionaryBoundingCircle(glo::Optional_t<geo::Circle_t> const& circle);
  Filter_t const& AreaTypes() const;
  Filter_t const& LineTypes() const;
  Filter_t const& PointTypes() const;
  void AreaTypes(Filter_t const& types);
  void LineTypes(Filter_t const& types);
  void PointTypes(Filter_t const& types);

 private:
  Map_t mMap;
  uint8_t mResolution;
  geo::Box_t mBox;
  glo::Optional_t<geo::Box_t> mExclusion;
  Filter_t mAreaTypes;
  Filter_t mLineTypes;
  Filter_t mPointTypes;
};

// The search modes of the index, handed to the engine unchanged. For the country and
// state lists 0 asks for the first name not less than the searched one and any other
// value for an equal name; for cities of a map a mode whose two low bits are both set
// requires the found name to begin with the searched one.
enum SearchType_t : uint32_t {
  eSearchFirstNotLess = 0,
  eSearchEqual = 1,
  eSearchPrefix = 3,
};

// The name of a family's criteria: the wide name turned to upper case in the locale, then
// converted to the encoding of the map product's labels. Name replaces it with a new wide
// name converted as it is.
class CriteriaName_t {
 public:
  CriteriaName_t(std::wstring const& name, win::StringEncoding_t encoding, win::StringEncoding_t locale);
  void Name(std::wstring const& name);
  std::string const& Name() const { return mName; }
  win::StringEncoding_t Encoding() const { return mEncoding; }

 private:
  std::string mName;
  win::StringEncoding_t mEncoding;
};

// A count of map ids or filter elements as the engine takes it: base::except::OutOfRange_t
// when it does not fit in 32 bits.
uint32_t EngineCount(std::size_t count);
// The number of collation elements of the name under the sort work area, as the one byte
// the engine's search state keeps.
uint8_t CollationElementCount(MDB_srt_wa_tag_type const& sortWorkArea, std::string const& name);

// An engine search state with text buffers of its own: Fields are the state's text
// pointers, each pointed at a buffer of kTextSize bytes. The state starts zero-filled; a
// copy copies the state and the texts and points its pointers at its own buffers, so an
// iterator over a search can be copied in the middle of a walk. Nothing is freed: what
// the state points to besides its texts belongs to the criteria.
template <class State, char* State::*... Fields>
class SearchState_t {
 public:
  static constexpr std::size_t kTextSize = 151;

  SearchState_t() : mState{}, mTexts{} { Point(); }
  SearchState_t(SearchState_t const& other) : mState(other.mState), mTexts(other.mTexts) { Point(); }
  SearchState_t& operator=(SearchState_t const& other) {
    if (this != &other) {
      mState = other.mState;
      mTexts = other.mTexts;
      Point();
    }
    return *this;
  }

  State& Engine() { return mState; }
  State const& Engine() const { return mState; }

 private:
  void Point() {
    std::size_t i = 0;
    ((mState.*Fields = mTexts[i++].data()), ...);
  }

  State mState;
  std::array<std::array<char, kTextSize>, sizeof...(Fields)> mTexts;
};

// Name comparers by the primary level of a map product's sort description; without a
// sort table they compare bytes. The narrow forms take texts in the product's encoding,
// the wide forms convert both texts to the encoding first. They hold the sort work area,
// which must outlive them. A text longer than 4294967295 bytes is refused with
// base::except::OutOfRange_t.
class NameEqual_t {
 public:
  explicit NameEqual_t(MDB_srt_wa_tag_type const& sortWorkArea) : mSort(&sortWorkArea) {}
  bool operator()(std::string const& a, std::string const& b) const;

 private:
  MDB_srt_wa_tag_type const* mSort;
};

// Equal when the shorter equals the start of the longer (an empty text matches all).
class NamePartialEqual_t {
 public:
  explicit NamePartialEqual_t(MDB_srt_wa_tag_type const& sortWorkArea) : mSort(&sortWorkArea) {}
  bool operator()(std::string const& a, std::string const& b) const;

 private:
  MDB_srt_wa_tag_type const* mSort;
};

// Whether a sorts before b; of two texts equal as far as the shorter goes, the shorter.
class NameLessThan_t {
 public:
  explicit NameLessThan_t(MDB_srt_wa_tag_type const& sortWorkArea) : mSort(&sortWorkArea) {}
  bool operator()(std::string const& a, std::string const& b) const;

 private:
  MDB_srt_wa_tag_type const* mSort;
};

class WNameEqual_t {
 public:
  WNameEqual_t(MDB_srt_wa_tag_type const& sortWorkArea, win::StringEncoding_t encoding)
      : mSort(&sortWorkArea), mEncoding(encoding) {}
  // False when the wide lengths differ.
  bool operator()(std::wstring const& a, std::wstring const& b) const;

 private:
  MDB_srt_wa_tag_type const* mSort;
  win::StringEncoding_t mEncoding;
};

class WNamePartialEqual_t {
 public:
  WNamePartialEqual_t(MDB_srt_wa_tag_type const& sortWorkArea, win::StringEncoding_t encoding)
      : mSort(&sortWorkArea), mEncoding(encoding) {}
  bool operator()(std::wstring const& a, std::wstring const& b) const;

 private:
  MDB_srt_wa_tag_type const* mSort;
  win::StringEncoding_t mEncoding;
};

class WNameLessThan_t {
 public:
  WNameLessThan_t(MDB_srt_wa_tag_type const& sortWorkArea, win::StringEncoding_t encoding)
      : mSort(&sortWorkArea), mEncoding(encoding) {}
  bool operator()(std::wstring const& a, std::wstring const& b) const;

 private:
  MDB_srt_wa_tag_type const* mSort;
  win::StringEncoding_t mEncoding;
};

}  // namespace mpl
