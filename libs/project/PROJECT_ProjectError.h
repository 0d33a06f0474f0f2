// The errors of building a project's movie: the domain and codes of the project's own
// errors, and an error described for the user (what failed, why, what to do about it).
#pragma once

#include <string>

// Every error of this domain is one the export may pass over.
inline constexpr char cProjectErrorDomain[] = "com.clipwright.project";
// The composition layer's own failures (an insert it refused) keep their text in this domain.
inline constexpr char cCompositionErrorDomain[] = "com.clipwright.composition";

inline constexpr long cProjectErrorCreateMovieException = 200;
inline constexpr long cProjectErrorClipMovieMissing = 201;
inline constexpr long cProjectErrorClipHasNoVideo = 202;

struct ProjectError_t {
  std::string domain;
  long code = 0;
  std::wstring localizedDescription;
  std::wstring localizedFailureReason;
  std::wstring localizedRecoverySuggestion;
};
