// The map-product library's start-up, called once by the editor before anything else uses
// the library and before any other thread exists.
#pragma once

namespace mpl {

// Fills the process-wide factories with their strategies (the time-zone map's, the product
// file factory's mass-storage strategy) and builds the shared search parameters and the
// time-zone service. A
// second call appends a second set of strategies behind the first, which still answers.
void InitializeLib();

}  // namespace mpl
