/*
 * Copies the offset extension through its base type, keeping the concrete class.
 */
#include "GDB_TrackMovieOffset.h"

namespace gdb {

TrackMovieOffset_t::~TrackMovieOffset_t() = default;

std::shared_ptr<base::containers::Extension_t> TrackMovieOffset_t::Clone() const {
  return std::make_shared<TrackMovieOffset_t>(*this);
}

}  // namespace gdb
