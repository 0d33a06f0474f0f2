// The time offset in seconds between a track and its movie, kept in the track's
// extension set under index 0 while the track travels between the GPX reader, the
// GPX writer and the video editor. It never enters a geodata document.
#pragma once

#include <memory>

#include "BASE_Extensions.h"

namespace gdb {

class TrackMovieOffset_t : public base::containers::Extension_t {
 public:
  static char const* Guid() { return "2fecce63-abd4-4e74-8546-83822b4acd94"; }
  static char const* ExtensionId() { return Guid(); }

  TrackMovieOffset_t() = default;
  explicit TrackMovieOffset_t(double startOffsetSeconds) : mStartOffsetSeconds(startOffsetSeconds) {}
  ~TrackMovieOffset_t() override;

  std::shared_ptr<base::containers::Extension_t> Clone() const override;

  double StartOffsetSeconds() const { return mStartOffsetSeconds; }

 private:
  double mStartOffsetSeconds = 0;
};

}  // namespace gdb
