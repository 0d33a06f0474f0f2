// The Vimeo API's requests and answers: every address, header and body the Vimeo upload
// service sends, and the readers of every answer it gets back. The functions keep no
// state apart from the two base addresses, which are settings (the public addresses by
// default, a loopback server in tests). Wide text in and out; JSON travels as UTF-8.
#pragma once

#include <cstdint>
#include <string>

#include "NETWORK_RequestConstants.h"

namespace network::vimeo {

inline const std::wstring cContentLengthLabel = network::scContentLengthLabel;
inline const std::wstring cContentTypeLabel = network::scContentTypeLabel;
inline const std::wstring cMp4VideoContentType = network::scMp4VideoContentType;
inline const std::wstring cRequestJsonContentType = network::scRequestJsonContentType;
inline const std::wstring cRangeHeaderKey = network::scRangeHeaderKey;
inline const std::wstring cLocationHeaderKey = network::scLocationHeaderKey;

// The scopes the upload asks for at sign-in.
inline const std::wstring cPermissionScope = L"public upload edit";

inline const std::wstring cVideoUploadGetUserQuotaRequestMethod = network::scRequestMethodGet;
inline const std::wstring cVideoUploadTicketHttpRequestMethod = network::scRequestMethodPost;
inline const std::wstring cVideoUploadHttpRequestMethod = network::scRequestMethodPut;
inline const std::wstring cVideoUploadVerifyRequestMethod = network::scRequestMethodPut;
inline const std::wstring cVideoUploadDeleteRequestMethod = network::scRequestMethodDelete;
inline const std::wstring cVideoUploadEditVideoHttpRequestMethod = network::scRequestMethodPatch;

inline const std::wstring cVideoUploadPrivacyValueAnyone = L"anybody";
inline const std::wstring cVideoUploadPrivacyValuePeopleIFollow = L"contacts";
inline const std::wstring cVideoUploadPrivacyValueOnlyMe = L"nobody";

// Idle time-out of the streaming upload: the transfer fails when no byte moves this long.
inline constexpr double cVideoUploadHttpRequestTimeoutSeconds = 5.0;

// The default base addresses of the API and of the public site (https, no trailing slash).
inline constexpr wchar_t cDefaultApiBaseUrl[] = L"https://api.vimeo.com";
inline constexpr wchar_t cDefaultSiteBaseUrl[] = L"https://vimeo.com";

// Points the addresses below at other hosts (from the settings; a loopback server in
// tests). Each is a scheme and host without a trailing slash; an empty text restores the
// default. Any thread may call it; addresses built afterwards use the new bases.
void SetBaseUrls(const std::wstring& apiBaseUrl, const std::wstring& siteBaseUrl);

// The API's "/me", "/videos" and "/me/videos" at the current API base address.
std::wstring cUserInfoUrl();
std::wstring cVideosHttpRequestUrl();
std::wstring cUserVideosHttpRequestUrl();

// Reads the account name and the link of its largest picture from a user-information
// reply. True when a name was read; the picture link is replaced only by a non-empty one.
bool ParseUserInformation(const std::wstring& reply, std::wstring& name, std::wstring& pictureLink);
// Reads the free upload space and whether SD and HD uploads are allowed. True when the
// whole quota was read; outputs read before a failing step stay written.
bool ParseUserQuotaInformation(const std::wstring& reply, uint64_t& freeBytes, bool& sdAllowed, bool& hdAllowed);

// "Authorization": "bearer <token>".
void HttpRequestAuthorizationHeader(const std::wstring& accessToken, std::wstring& name, std::wstring& value);
// "Content-Range": "bytes */*".
void HttpRequestContentRangeHeader(std::wstring& name, std::wstring& value);

// The address of the upload-ticket request: "/me/videos?type=streaming".
std::wstring VideoTicketHttpRequestUri();
// Reads "complete_uri" and "upload_link_secure" from a ticket; true when both are texts
// that are not empty.
bool VideoUploadTicketParseHttpRequestResponse(const std::wstring& reply, std::wstring& completeUri,
                                               std::wstring& uploadLink);
// The bytes received, from the "Range" header of the verification answer ("bytes=0-1000"
// gives 1000); 0 when no number can be read.
uint64_t VideoUploadVerifyParseHttpRangeHeaderValue(const std::wstring& value);
// The video identifier: the last path segment of the "Location" header of the ticket's
// deletion; empty when there is none.
std::wstring VideoUploadDeleteTicketParseHttpLocationHeaderValue(const std::wstring& value);

std::wstring VideoUploadTicketDeleteHttpRequestUri(const std::wstring& completeUri);
// The video's page on the public site.
std::wstring VideoUploadVideoUri(const std::wstring& videoId);
// The address of the metadata request: "/videos/<id>".
std::wstring VideoUploadEditVideoHttpRequestUri(const std::wstring& videoId);

// True when the granted scopes (blank-separated) hold every scope of cPermissionScope,
// compared exactly.
bool IsAuthorizationScopeSufficient(const std::wstring& grantedScopes);

// The metadata body: {"description":...,"name":...,"privacy":{"view":...},"review_link":"true"}
// and a line feed, keys in ascending order, no blanks.
std::wstring VideoEditVideoHttpRequestBody(const std::wstring& title, const std::wstring& description,
                                           const std::wstring& privacyView);

}  // namespace network::vimeo
