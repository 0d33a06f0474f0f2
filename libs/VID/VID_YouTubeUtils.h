// The URL forms of the YouTube video site: the video id of a link, the addresses of a
// video's embed page and default thumbnail, the thumbnail download, and the language tag
// the site names its video categories in.
//
// The site's web host, image host, main domain and short-link domain are the settings
// "YouTubeWebHost", "YouTubeImageHost", "YouTubeDomain" and "YouTubeShortDomain" under
// "VideoSites" (a host may carry a port, "host:port").
#pragma once

#include <string>

namespace vid {

// The video id of a link on the site's main or short-link domain, or empty. A link with a
// query takes the first "v" pair of the query (empty without one); a link without a query
// takes the last segment of its path. A query pair with an empty name throws
// net::Exception_t.
std::wstring YouTubeVideoId(std::wstring const& url);
// "http://<web host>/embed/<videoId>", without any check of the id.
std::wstring YouTubeEmbedUrl(std::wstring const& videoId);
// "http://<image host>/vi/<id>/default.jpg" of the video `url` links to; empty when `url`
// holds no video id.
std::wstring YouTubeThumbnailUrl(std::wstring const& url);
// Downloads the default thumbnail of the video `url` links to into `localFile`, blocking.
// A link without an id leaves `localFile` untouched. The picture travels over https (plain
// http only to the loopback host) and is kept only when the answer is a 200 whose bytes
// are a JPEG or PNG picture; any failure leaves no file at `localFile` and is not reported
// otherwise. A failure to remove the file throws base::file::Exception_t.
void DownloadYouTubeVideoThumbnail(std::wstring const& localFile, std::wstring const& url);
// The tag for the application's language ("nb-NO" for "nb", "zh-TW" for any Chinese);
// "en-US" for a language outside the site's table.
std::wstring YouTubeVideoCategoryLangId();

namespace vid_youtube_utils {
// The tag for a language code, exactly as YouTubeVideoCategoryLangId looks it up.
std::wstring CategoryLangIdOf(std::wstring const& languageCode);
}  // namespace vid_youtube_utils

}  // namespace vid
