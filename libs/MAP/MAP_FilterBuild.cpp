/*
 * Makes one filter element per type of each run, then builds the filter from them.
 */
#include "MAP_FilterBuild.h"

#include <vector>

namespace map::filterbuild {

mpl::Filter_t Build(std::initializer_list<Run_t> runs, mpl::Filter_t::Clusive_t clusivity) {
  std::vector<mpl::FilterElement_t> elements;
  for (Run_t const& run : runs) {
    // An unsigned counter can pass 0xFFFF, so a run ending there still stops.
    for (unsigned type = run.first; type <= run.last; ++type) {
      mpl::FilterElement_t element(static_cast<uint16_t>(type), nullptr, 0);
      element.insert(run.mask);
      elements.push_back(element);
    }
  }
  return mpl::Filter_t(elements.data(), elements.size(), clusivity);
}

}  // namespace map::filterbuild
