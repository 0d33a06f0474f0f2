// Helpers that several parts of the connected-services client share: server metadata
// copied into an adventure, the decoding of (possibly gzip-encoded) answer bodies, the
// multipart upload job, and the cache file of airline codes and names.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "GCS_Protocol.h"
#include "GLO_Optional.h"

namespace adv {
class Adventure_t;
}
namespace net {
class Download_t;
}

namespace gcs {

// The airline cache's file name in the program's application-data folder.
inline constexpr wchar_t gcAirlineListFileName[] = L"AirlineList.txt";

// The most bytes an answer body expands to; a larger one counts as undecodable.
inline constexpr unsigned long long gcMaxDecodedAnswerBytes = 64ull * 1024 * 1024;

namespace flt {
// An airline of the flight-status service.
struct AirlineInfo_t {
  glo::Optional_t<std::wstring> mCode;
  glo::Optional_t<std::wstring> mName;
  glo::Optional_t<unsigned int> mFlights;
};
}  // namespace flt

// Applies the server's metadata to the adventure without recording undo steps, then marks
// the adventure dirty.
void SyncAdventureWithMetadata(CSM::Proto::Adventures::Metadata const& metadata, adv::Adventure_t& adventure);

// The body of an answer: gunzipped when the "CONTENT-ENCODING" header is exactly "gzip",
// else as received. False (the output untouched) when the body cannot be gunzipped or
// expands beyond gcMaxDecodedAnswerBytes.
bool UnencodeResponse(std::map<std::wstring, std::wstring> const& headers, std::vector<unsigned char> const& body,
                      std::string& output);

// Appends a multipart upload of the local file to the server path at the upload address,
// unless the list already holds a job for the same address and local file.
void AddUpload(std::wstring const& localPath, std::wstring const& serverPath, std::wstring const& uploadUrl,
               std::vector<net::Download_t>& jobs, glo::Optional_t<std::wstring> const& user,
               glo::Optional_t<std::wstring> const& password);

// Rewrites the airline cache with the airlines that have both a code and a name.
void WriteAirlineListToFile(std::vector<flt::AirlineInfo_t> const& airlines);
// Adds the cached airlines to the map (name to code) from the file at `path`, or the
// cache's own file; the number of lines taken (0 for a missing or unreadable file).
unsigned int LoadAirlineList(std::map<std::wstring, std::wstring>& airlines,
                             glo::Optional_t<std::wstring> path = glo::Optional_t<std::wstring>());
// The cache's own file.
std::wstring AirlineListFilePath();

}  // namespace gcs
