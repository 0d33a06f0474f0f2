// Whether a mounted volume is a Kavo camera with video support, or a camera that the
// program may not read because the application sandbox has not been granted its folder.
// Volume paths are UTF-8.
#pragma once

#include <string>

namespace app {

// The camera's description file and marker file, relative to the volume root.
inline constexpr char kTalvexDeviceDescriptionPath[] = "Talvex/TalvexDevice.xml";
inline constexpr char kTalvexDeviceMarkerPath[] = "Talvex/kavo_copyrights.txt";

// The readability test of a volume path; the tests put their own in place of access(),
// which passes every path for the super-user.
using VolumeReadableTest_t = bool (*)(const std::string& volumePath);
bool IsVolumeReadable(const std::string& volumePath);

// True when the volume's description file names a data type "Videos" (text trimmed,
// case kept). False for "/net", for a volume without a readable description and, in the
// sandbox, for a volume the program may not read.
bool IsTalvexDeviceWithVideoSupport(const std::string& volumePath, VolumeReadableTest_t isReadable = &IsVolumeReadable);

// True only in the sandbox, for a volume other than "/net" that the program may not read
// and that holds the camera's marker file. The description is not read.
bool IsTalvexDeviceWithVideoSupportNotAccessible(const std::string& volumePath,
                                                 VolumeReadableTest_t isReadable = &IsVolumeReadable);

}  // namespace app
