// The map-product library's start-up, called once before anything else uses it.
#pragma once

namespace mpl {

// Prepares what the library has today: its time-zone service (the installed one, or the
// stand-in over the computer's own time zone) and the map-database category menu. There are
// no map databases, product files or product information to register yet.
void InitializeLib();

}  // namespace mpl
