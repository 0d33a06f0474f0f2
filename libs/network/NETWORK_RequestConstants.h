// The texts every request builder of the video sites shares: header names, request
// methods, content types, the multipart boundary and the upload hashtag.
//
// They are inline constants, so any header that builds on them (the sites' request helpers)
// sees them initialised first in every translation unit that includes both.
#pragma once

#include <string>

namespace network {

// The hashtag placed into the description of a new video upload.
inline const std::wstring cKavoAdventuresHashtag = L"#KAVOAdventures";

// Multipart bodies: the boundary (24 hyphens) and the two hyphens that open and close it.
inline const std::wstring scBoundary = L"------------------------";
inline const std::wstring scBoundaryCap = L"--";

inline const std::wstring scContentLengthLabel = L"Content-Length";
inline const std::wstring scContentTypeLabel = L"Content-Type";
inline const std::wstring scContentDispositionLabel = L"Content-Disposition";
inline const std::wstring scContentRangeLabel = L"Content-Range";
inline const std::wstring scContentRangeBytesLabel = L"bytes";
// "bytes */*": asks how much of an upload arrived.
inline const std::wstring scContentRangeGeneric = scContentRangeBytesLabel + L" */*";
inline const std::wstring scRequestContentType = L"multipart/form-data; boundary=" + scBoundary;

inline const std::wstring scRequestMethodPost = L"POST";
inline const std::wstring scRequestMethodGet = L"GET";
inline const std::wstring scRequestMethodDelete = L"DELETE";
inline const std::wstring scRequestMethodPut = L"PUT";
inline const std::wstring scRequestMethodPatch = L"PATCH";

inline const std::wstring scAuthorizationHeaderKey = L"Authorization";
inline const std::wstring scRangeHeaderKey = L"Range";
inline const std::wstring scLocationHeaderKey = L"Location";
inline const std::wstring scBearerTokenTypeName = L"bearer";

inline const std::wstring scMp4VideoContentType = L"video/mp4";
inline const std::wstring scRequestJsonContentType = L"application/json";

inline const std::wstring scNewLine = L"\r\n";
inline const std::wstring scQueryStart = L"?";
inline const std::wstring scExtraQuery = L"&";

}  // namespace network
