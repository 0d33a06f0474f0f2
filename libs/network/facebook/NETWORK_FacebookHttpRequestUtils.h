// The Graph API's requests and answers for the Facebook upload: the addresses (the token
// and the app id travel in the query), the text of the multipart upload body before and
// after the movie's bytes, and the readers of the JSON replies. No state apart from the two
// base addresses, which are settings (the public hosts by default, a loopback server in
// tests). Wide text in and out; the body and JSON travel as UTF-8.
#pragma once

#include <string>

#include "NETWORK_RequestConstants.h"

namespace network::facebook {

inline const std::wstring cMp4VideoContentType = network::scMp4VideoContentType;
inline const std::wstring cVideoUploadHttpRequestMethod = network::scRequestMethodPost;
inline const std::wstring cVideoUploadHttpRequestContentType = network::scRequestContentType;
inline const std::wstring cVideoUploadPrivacyEveryone = L"EVERYONE";
inline const std::wstring cVideoUploadPrivacyAllFriends = L"ALL_FRIENDS";
inline const std::wstring cVideoUploadPrivacySelf = L"SELF";
inline const std::wstring cVideoUploadPermissionsHttpRequestMethod = network::scRequestMethodGet;
inline const std::wstring cVideoUploadVerifiedHttpRequestMethod = network::scRequestMethodGet;
inline constexpr double cVideoUploadHttpRequestTimeoutSeconds = 180;
inline constexpr double cVideoUploadVerifiedSizeLimit = 1073741824;
inline constexpr double cVideoUploadUnverifiedSizeLimit = 104857600;
inline constexpr double cVideoUploadVerifiedTimeLimitSeconds = 1200;
inline constexpr double cVideoUploadUnverifiedTimeLimitSeconds = 600;

// The default base addresses of the Graph API and of its video-upload host (https, no
// trailing slash).
inline constexpr wchar_t cDefaultGraphBaseUrl[] = L"https://graph.facebook.com";
inline constexpr wchar_t cDefaultVideoUploadBaseUrl[] = L"https://graph-video.facebook.com";

// Points the addresses at other hosts (from the settings; a loopback server in tests): a
// scheme and host each, without a trailing slash; an empty text restores the default. Any
// thread may call it; addresses built afterwards use the new bases.
void SetBaseUrls(const std::wstring& graphBaseUrl, const std::wstring& videoUploadBaseUrl);

// The addresses, each with the query "access_token=<token>&client_id=<client id>" (joined
// to the query "fields=..." the address already has, where it has one). Both values are
// percent-encoded, so a reserved character cannot change the address; the characters of
// plain tokens (letters, digits, "-", ".", "_", "~") come out unchanged.
std::wstring VideoUploadUserInfoUri(const std::wstring& token, const std::wstring& clientId);
std::wstring VideoUploadUserPictureUri(const std::wstring& token, const std::wstring& clientId);
std::wstring VideoUploadHttpRequestUri(const std::wstring& token, const std::wstring& clientId);
std::wstring VideoUploadPermissionsUrl(const std::wstring& token, const std::wstring& clientId);
std::wstring VideoUploadUserProfileNameUrl(const std::wstring& token, const std::wstring& clientId);
std::wstring VideoUploadVerifiedUrl(const std::wstring& token, const std::wstring& clientId);

// The body up to the movie's first byte: the form fields "title", "description" and
// "privacy" ({'value':'<privacy>'}) and the head of the file part "source", every line
// ended by CR LF. The texts are written as given; the caller keeps the boundary out of them.
std::wstring VideoUploadHttpRequestBodyPrefix(const std::wstring& title, const std::wstring& description,
                                              const std::wstring& fileName, const std::wstring& privacy,
                                              const std::wstring& fileContentType);
// The body after the movie's last byte: CR LF, "--", the boundary, "--", CR LF.
std::wstring VideoUploadHttpRequestBodySuffix();

// The readers. A reply that is empty or holds "error" anywhere is a failure.
// The new video's id: true when the reply has a text member "id".
bool VideoUploadParseHttpRequestResponse(const std::wstring& reply, std::wstring& videoId);
// True when the first "publish_actions" entry of "data" with a text status says "granted".
bool VideoUploadParseHttpPermissionsResponse(const std::wstring& reply);
// The text member "name", or empty.
std::wstring VideoUploadParseUserProfileNameRequestResponse(const std::wstring& reply);
// The boolean member "verified", or false.
bool VideoUploadParseVerifiedRequestResponse(const std::wstring& reply);

}  // namespace network::facebook
