// File copies that leave the destination as it was when they fail, folder copies, and
// path helpers: unique file names, absolute paths and folder membership.
#pragma once

#include <string>

#include "GLO_Optional.h"

namespace win {

// False when the source does not exist. An existing destination is moved to
// "<destination><current date>.bak" first and put back when the copy fails; the backup
// is removed in every case.
bool CopyFile(const std::wstring& source, const std::wstring& destination);
// False when the destination exists; otherwise CopyFile.
bool CopyFileDontOverwrite(const std::wstring& source, const std::wstring& destination);
// Copies a folder tree to a destination that must not exist.
bool CopyDir(const std::wstring& source, const std::wstring& destination);

std::wstring BackslashFreePath(const std::wstring& path);
std::wstring NormalizePath(const std::wstring& path);
// The folder part (up to the last "/") begins with "/".
bool IsAbsolutePath(const std::wstring& path);
// The path lies below folder (the folder itself does not). ".." components are resolved
// first, so a path that climbs out of the folder is not within it.
bool IsPathWithinFolder(const std::wstring& path, const std::wstring& folder);

// A name derived from fileName that names no file in the folder of pathInFolder (the
// part up to and including its last "/"): a number is written over the last characters
// of the base name (photo.jpg, phot1.jpg, ..., pho10.jpg). With a byte limit the base
// name is first shortened so that the name fits it in UTF-8. A base name too short for
// the number throws std::out_of_range.
std::wstring UniqueFileName(const std::wstring& fileName, const std::wstring& pathInFolder,
                            const glo::Optional_t<unsigned int>& byteLimit = glo::Optional_t<unsigned int>());

// The USB speed class of the device holding path; always 3 here.
int UsbDeviceSpeed(const std::wstring& path);

}  // namespace win
