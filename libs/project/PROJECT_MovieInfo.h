// What playback and the map ask of a movie, whether a single imported clip or a whole
// project: its name, media, track, thumbnail and the mapping between movie time and
// trackpoints. Also the key constants of the record and project files.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "AV_Time.h"
#include "GDB_Track.h"

namespace cg {
class Image_t;
}

inline constexpr char cMovieNameKey[] = "Name";
inline constexpr char cMovieTypeKey[] = "Type";
inline constexpr char cMovieTypeRawMovie[] = "RawMovie";
inline constexpr char cMovieTypeProject[] = "Project";

class MovieInfo {
 public:
  virtual ~MovieInfo();

  virtual std::wstring name() const = 0;
  virtual void setName(const std::wstring& name) = 0;
  // The media is not part of this interface: a clip record's `movie` is a newly opened
  // asset, a project's is its composition, and callers that play either take it from the
  // concrete class.
  // Never null.
  virtual const gdb::Track_t* track() = 0;
  virtual const gdb::Track_t* backgroundTrack() = 0;
  virtual std::wstring infoPath() const = 0;
  virtual std::shared_ptr<const cg::Image_t> thumbnail() = 0;
  // Seconds since 1970 (UTC).
  virtual std::optional<double> movieCreationDate() = 0;
  virtual av::Time_t movieTimeFromTrackpointIndex(uint64_t index) = 0;
  virtual av::Time_t movieTimeFromTrackpointIndex(uint64_t index, uint64_t nextIndex, float percentage) = 0;
  virtual void trackpointsFromMovieTime(av::Time_t time, gdb::Track_t::const_iterator& previous,
                                        gdb::Track_t::const_iterator& next, float& percentage) = 0;
  virtual av::Time_t scaledTimeForOriginalMovieTime(av::Time_t time) = 0;
};
