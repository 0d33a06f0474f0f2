// Video links and the ids they hold, shared by the video-site tests and the seeds of the
// video-link fuzz target.
#pragma once

namespace vid_youtube_link_cases {

struct LinkCase_t {
  const wchar_t* url;
  const wchar_t* id;
};

inline constexpr LinkCase_t kLinkCases[] = {
    {L"https://www.youtube.com/watch?v=abc123&t=10", L"abc123"},
    {L"https://www.youtube.com/watch?list=x&v=abc123", L"abc123"},
    {L"http://m.youtube.com/watch?v=first&v=second", L"first"},
    // The query wins over a path that ends in an id.
    {L"https://www.youtube.com/embed/abc123?t=10", L""},
    {L"https://youtu.be/abc123", L"abc123"},
    {L"https://www.youtube.com/embed/abc123", L"abc123"},
    {L"https://vimeo.com/watch?v=abc123", L""},
    {L"https://example.com/abc123", L""},
    {L"https://example.com/youtu.be/abc123", L""},
    {L"", L""},
    {L"no link at all", L""},
};

// A query pair without a name, which the query reader refuses.
inline constexpr const wchar_t* kNamelessPairLink = L"https://www.youtube.com/watch?=abc";

}  // namespace vid_youtube_link_cases
