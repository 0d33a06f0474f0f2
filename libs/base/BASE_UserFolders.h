// The user's media folders named by the XDG user folders (user-dirs.dirs), beside the
// documents folder of BASE_System.h.
#pragma once

#include <string>

namespace base::system {

// The user's videos folder (XDG_VIDEOS_DIR, else ~/Videos) ending in "/"; empty when the
// user has no home folder and names none. The folder is not created here.
std::wstring UserVideosPath();

// The user's pictures folder (XDG_PICTURES_DIR, else ~/Pictures) ending in "/"; empty when
// the user has no home folder and names none. The folder is not created here.
std::wstring UserPicturesPath();

}  // namespace base::system
