// The log chooser as the track edit panel sees it: the GPS log selection panel lets the user
// pick a log for a clip's record from the clip library, a device or a file, and hands the
// chosen log back as a file in the program's private temporary folder.
#pragma once

#include <functional>
#include <memory>
#include <string>

class RawMovieInfo;

namespace cw {

class GpsLogChooserIntf_t {
 public:
  virtual ~GpsLogChooserIntf_t() = default;
  // Shows the chooser for the record. `completion` runs only when the user adds a log: with
  // the path of a temporary file that holds it (a copy of the chosen FIT file, or a GPX file
  // written from the chosen track), or with an empty path when that file could not be made.
  // When the user cancels, nothing is called.
  virtual void chooseGpsLogForRawMovie(const std::shared_ptr<RawMovieInfo>& record,
                                       std::function<void(const std::wstring& path)> completion) = 0;
};

}  // namespace cw
