// A quick read of the plain track points of a GPX 1.1 file, for an import: the file's bytes
// are scanned once, each "trkpt" of a track segment written in a form the scan knows is
// checked against the schemas' rules for it and converted as the parser-driven import
// converts it, and what is left of the file (the document without those points; an empty
// "trkseg" is valid) goes to the validating parser. The known forms are the ones a track log
// is written in:
//   <trkpt lat=".." lon=".."> [<ele>..</ele>] [<time>..</time>] [<extensions> TrackPointExtension
//   elements of TrackPointExtension v1 or GpxExtensions v3, PowerInWatts </extensions>] </trkpt>
// with plain decimal numerals, unsigned numbers and dateTime values of the form
// YYYY-MM-DDThh:mm:ss[.fraction][Z|+hh:mm|-hh:mm]. Anything else (another child or attribute, a
// comment, CDATA section or reference inside a point, a namespace declaration the scan does
// not follow, another encoding, a number or time of another form, a point out of place) makes
// the scan give up, and the file is read the full way, so that what is stored and every error
// stay those of the validating read.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "impl/GPXEX_StreamedTrackPoints.h"

namespace gpxex {

struct TrackPointScan_t {
  // The document without the points that were taken.
  std::string rest;
  // The points, one list per GPX 1.1 "trkseg" element of the document, in document order.
  std::unique_ptr<StreamedTrackPoints_t> points;
  // How many points were taken.
  std::size_t taken = 0;
};

// Scans a whole document held in memory; nothing when it holds a form the scan does not know.
std::optional<TrackPointScan_t> ScanTrackPoints(std::string_view document);

// Scans a file block by block (only the unfinished part of a block is kept between reads);
// nothing when it holds a form the scan does not know or cannot be read.
std::optional<TrackPointScan_t> ScanTrackPointFile(const std::wstring& path);

}  // namespace gpxex
