// Helpers of the zip layer: the archive comment that marks encoded entry names, slash
// trimming, the zip format's DOS dates, the folder walk that fills a file list, and the
// rule that decides where an entry may be extracted.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

namespace zip {

class ProgressMonitorIntf_t;

// The archive comment of every archive written here: the file-name part of each entry
// name is percent-encoded and is decoded on extraction.
inline constexpr char cGlobalCommentDecodeUrls[] = "Decode Filenames";

// (source path, folder inside the archive)
using FileList_t = std::vector<std::pair<std::wstring, std::wstring>>;

// Drops one trailing "/" or "\".
std::wstring RemoveTrailingSlash(std::wstring const& text);

// The file's modification time in local time (localTime) and in the zip format's DOS
// form: ((years since 1980) × 512 + month × 32 + day) × 65536 + hours × 2048 +
// minutes × 32 + seconds / 2. Times before 1980 are stored as 1 January 1980 00:00:00,
// times after 2107 as the last time the form can hold. Throws
// zip::InvalidFileException_t when the file does not exist.
void GetFileTime(std::wstring const& path, std::tm& localTime, unsigned long& dosDate);

// Gives the item at path the modification time of a DOS date and time, read as local
// time with daylight saving decided by the system. Linux keeps no settable creation
// date, so only the modification time is set. A link is changed itself, never its
// target. False when the time cannot be set.
bool ChangeOutputFileDate(std::wstring const& path, unsigned long dosDate);

// Appends every file below folder whose name matches pattern: the files of a folder
// before those of its sub-folders, each with the archive folder archiveFolder + "/" +
// its folder relative to folder. Stops when the monitor asks to cancel. A folder that
// leads back into the walk (a link to one of its own ancestors) is not entered again.
void GetAllFilesInDirectory(ProgressMonitorIntf_t& monitor, FileList_t& list,
                            std::wstring const& folder, std::wstring const& archiveFolder,
                            std::wstring const& pattern);

namespace detail {

// The DOS form of a local time, clamped to the years 1980 to 2107.
unsigned long DosDateTime(std::tm const& localTime);
// The local time fields of a DOS date and time (tm_isdst -1).
std::tm LocalTimeOfDosDate(unsigned long dosDate);

// Where an entry named name goes below outputFolder: the name itself when it is a path
// inside outputFolder (compared component by component), otherwise outputFolder + "/" +
// name. When decode is set, the text after the last "/" is replaced by its decoded form.
// False when the result holds a ".." component or would not lie inside outputFolder.
bool EntryOutputPath(std::wstring const& outputFolder, std::wstring const& name, bool decode,
                     std::wstring& out);

// False when path, or the nearest part of it that exists, resolves (links followed) to a
// place outside folder, or is a link that leads nowhere.
bool StaysInsideFolder(std::wstring const& folder, std::wstring const& path);

// The free bytes at a folder; tests replace it to try the space check at its edge.
using FreeSpaceQuery_t = uint64_t (*)(std::wstring const& folder);
void SetFreeSpaceQuery(FreeSpaceQuery_t query);  // null restores the volume's free space
uint64_t FreeSpaceAt(std::wstring const& folder);

// The permission bits a newly created file gets from the process's file mode mask, for
// files that are written under a temporary name and renamed into place.
mode_t NewFileMode();

}  // namespace detail

}  // namespace zip
