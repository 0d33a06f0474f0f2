// An error described for the user: what went wrong, why, what to do about it, the choices
// offered to recover, and the error underneath it, with any further information by key.
// Plain data.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "FND_PropertyList.h"

namespace ak {

// The keys under which an error's own texts and the error underneath appear when its
// information is written out as one dictionary (the debug records of the programs).
inline constexpr char cLocalizedDescriptionKey[] = "NSLocalizedDescription";
inline constexpr char cLocalizedFailureReasonErrorKey[] = "NSLocalizedFailureReason";
inline constexpr char cLocalizedRecoverySuggestionErrorKey[] = "NSLocalizedRecoverySuggestion";
inline constexpr char cLocalizedRecoveryOptionsErrorKey[] = "NSLocalizedRecoveryOptions";
inline constexpr char cUnderlyingErrorKey[] = "NSUnderlyingError";

// A value of an error's further information that a property list cannot hold (a URL, an
// open file, a device), kept as its description text: a URL as its text ("file:///...").
struct ErrorInfoObject_t {
  std::string description;  // UTF-8
  bool operator==(const ErrorInfoObject_t& o) const { return description == o.description; }
};
using ErrorInfoValue_t = std::variant<fnd::PlistValue_t, ErrorInfoObject_t>;

struct Error_t {
  std::wstring domain;
  long code = 0;
  std::wstring localizedDescription;
  std::wstring localizedFailureReason;
  std::wstring localizedRecoverySuggestion;
  // Titles of the ways to recover, in order (one button each in an alert).
  std::vector<std::wstring> localizedRecoveryOptions;
  std::shared_ptr<const Error_t> underlyingError;
  // Further information by key (UTF-8): the file or URL concerned and the like.
  std::map<std::string, ErrorInfoValue_t> userInfo;
};

// The error as a developer reads it in a log: "Error Domain=<domain> Code=<code>", then
// the description in quotes, the failure reason and the error underneath in braces, each
// only when there is one.
std::wstring ErrorDescription(const Error_t& error);

}  // namespace ak
