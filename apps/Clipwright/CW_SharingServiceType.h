// The number that names a video site everywhere in sharing: the factories of upload pages
// and services, the type of a share menu's service and the tags of its items.
#pragma once

#include <cstdint>

using SharingServiceType = int64_t;

namespace app {

inline constexpr SharingServiceType kSharingServiceYouTube = 0;
inline constexpr SharingServiceType kSharingServiceYouku = 1;
inline constexpr SharingServiceType kSharingServiceFacebook = 2;
inline constexpr SharingServiceType kSharingServiceVimeo = 3;

}  // namespace app
