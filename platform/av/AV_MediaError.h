// The error of a movie that cannot be read: why, and a text for the user that names the
// file.
#pragma once

#include <cstdint>
#include <string>

#include "BASE_Exception.h"

namespace av {

class MediaError_t : public base::except::Exception_t {
 public:
  enum class Kind_t {
    unreadable,    // the file cannot be opened or read
    notAMovie,     // the bytes are no movie or sound file this layer reads
    damaged,       // a movie file that is cut short or broken
    noVideoTrack,  // a picture was asked of a movie without pictures
    noFrame,       // no picture at the time asked for
    invalidComposition,  // a composition edit or render asked for something its data cannot give
  };
  MediaError_t(const char* file, uint16_t line, Kind_t kind, const std::wstring& message);
  Kind_t Kind() const { return mKind; }

 private:
  Kind_t mKind;
};

}  // namespace av
