#include "MPL_SearchCriteria.h"

#include <algorithm>

#include "BASE_Exception.h"
#include "GEO_Circle.h"
#include "GLO_WString.h"
#include "MDB_Collation.h"

namespace mpl_search_criteria {

// Comparisons read the sort table through the work area (and move its file's position);
// they change nothing else of it.
MDB_srt_wa_tag_type* Area(MDB_srt_wa_tag_type const* sort) { return const_cast<MDB_srt_wa_tag_type*>(sort); }

uint32_t Length(std::size_t bytes) {
  if (bytes > 0xFFFFFFFFu) {
    throw base::except::OutOfRange_t(__FILE__, static_cast<uint16_t>(__LINE__), L"Name too long to compare");
  }
  return static_cast<uint32_t>(bytes);
}

// The first n characters of a and b at the primary level: -1, 0 or 1.
int Compare(MDB_srt_wa_tag_type const* sort, std::string const& a, std::string const& b, uint32_t n) {
  return mdb_chr_strncmp_lvls(Area(sort), a.c_str(), b.c_str(), n, 0);
}

bool Equal(MDB_srt_wa_tag_type const* sort, std::string const& a, std::string const& b) {
  uint32_t const n = Length(a.size());
  return n == Length(b.size()) && Compare(sort, a, b, n) == 0;
}

bool PartialEqual(MDB_srt_wa_tag_type const* sort, std::string const& a, std::string const& b) {
  return Compare(sort, a, b, std::min(Length(a.size()), Length(b.size()))) == 0;
}

bool LessThan(MDB_srt_wa_tag_type const* sort, std::string const& a, std::string const& b) {
  uint32_t const la = Length(a.size()), lb = Length(b.size());
  int const answer = Compare(sort, a, b, std::min(la, lb));
  if (la == lb || answer != 0) return answer == -1;
  return la < lb;
}

std::string Narrow(std::wstring const& text, win::StringEncoding_t encoding) {
  return glo::string(text.c_str(), encoding);
}

}  // namespace mpl_search_criteria

namespace mpl {

SearchCriteria_t::SearchCriteria_t(Map_t const& map)
    : mMap(map),
      mResolution(map.Resolution()),
      mBox(map.BoundingBox()),
      mExclusion(map.ExclusionaryBoundingBox()),
      mAreaTypes(map.AreaTypes()),
      mLineTypes(map.LineTypes()),
      mPointTypes(map.PointTypes()) {}

SearchCriteria_t::~SearchCriteria_t() {
  mMap.Resolution(mResolution);
  mMap.BoundingBox(mBox);
  mMap.ExclusionaryBoundingBox(mExclusion);
  mMap.ValidAreaTypes(mAreaTypes);
  mMap.ValidLineTypes(mLineTypes);
  mMap.ValidPointTypes(mPointTypes);
}

uint8_t SearchCriteria_t::Resolution() const { return mMap.Resolution(); }
void SearchCriteria_t::Resolution(uint8_t resolution) { mMap.Resolution(resolution); }
geo::Box_t SearchCriteria_t::BoundingBox() const { return mMap.BoundingBox(); }
void SearchCriteria_t::BoundingBox(geo::Box_t const& box) { mMap.BoundingBox(box); }
void SearchCriteria_t::BoundingCircle(geo::Circle_t const& circle) { mMap.SearchCircle(circle); }
glo::Optional_t<geo::Box_t> SearchCriteria_t::ExclusionaryBoundingBox() const { return mMap.ExclusionaryBoundingBox(); }
void SearchCriteria_t::ExclusionaryBoundingBox(glo::Optional_t<geo::Box_t> const& box) {
  mMap.ExclusionaryBoundingBox(box);
}
void SearchCriteria_t::ExclusionaryBoundingCircle(glo::Optional_t<geo::Circle_t> const& circle) {
  mMap.ExclusionarySearchCircle(circle);
}
Filter_t const& SearchCriteria_t::AreaTypes() const { return mMap.AreaTypes(); }
Filter_t const& SearchCriteria_t::LineTypes() const { return mMap.LineTypes(); }
Filter_t const& SearchCriteria_t::PointTypes() const { return mMap.PointTypes(); }
void SearchCriteria_t::AreaTypes(Filter_t const& types) { mMap.ValidAreaTypes(types); }
void SearchCriteria_t::LineTypes(Filter_t const& types) { mMap.ValidLineTypes(types); }
void SearchCriteria_t::PointTypes(Filter_t const& types) { mMap.ValidPointTypes(types); }

CriteriaName_t::CriteriaName_t(std::wstring const& name, win::StringEncoding_t encoding, win::StringEncoding_t locale)
    : mName(mpl_search_criteria::Narrow(glo::toupperstr(name, locale), encoding)), mEncoding(encoding) {}

void CriteriaName_t::Name(std::wstring const& name) { mName = mpl_search_criteria::Narrow(name, mEncoding); }

uint32_t EngineCount(std::size_t count) {
  if (count > 0xFFFFFFFFu) {
    throw base::except::OutOfRange_t(__FILE__, static_cast<uint16_t>(__LINE__), L"Count too large for a search");
  }
  return static_cast<uint32_t>(count);
}

uint8_t CollationElementCount(MDB_srt_wa_tag_type const& sortWorkArea, std::string const& name) {
  return static_cast<uint8_t>(MDB_chr_coll_elem_cnt(mpl_search_criteria::Area(&sortWorkArea), name.c_str()));
}

bool NameEqual_t::operator()(std::string const& a, std::string const& b) const {
  return mpl_search_criteria::Equal(mSort, a, b);
}

bool NamePartialEqual_t::operator()(std::string const& a, std::string const& b) const {
  return mpl_search_criteria::PartialEqual(mSort, a, b);
}

bool NameLessThan_t::operator()(std::string const& a, std::string const& b) const {
  return mpl_search_criteria::LessThan(mSort, a, b);
}

bool WNameEqual_t::operator()(std::wstring const& a, std::wstring const& b) const {
  if (a.size() != b.size()) return false;
  std::string const na = mpl_search_criteria::Narrow(a, mEncoding), nb = mpl_search_criteria::Narrow(b, mEncoding);
  return mpl_search_criteria::Compare(mSort, na, nb, mpl_search_criteria::Length(na.size())) == 0;
}

bool WNamePartialEqual_t::operator()(std::wstring const& a, std::wstring const& b) const {
  return mpl_search_criteria::PartialEqual(mSort, mpl_search_criteria::Narrow(a, mEncoding),
                                           mpl_search_criteria::Narrow(b, mEncoding));
}

bool WNameLessThan_t::operator()(std::wstring const& a, std::wstring const& b) const {
  return mpl_search_criteria::LessThan(mSort, mpl_search_criteria::Narrow(a, mEncoding),
                                       mpl_search_criteria::Narrow(b, mEncoding));
}

}  // namespace mpl
