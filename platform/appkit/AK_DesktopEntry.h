// Applications as the desktop describes them: a desktop entry (a ".desktop" file of the
// XDG "applications" folders) names a program's command line ("Exec") and the media types
// it opens ("MimeType"). The programs' choosers of outside editors list these entries, and
// opening a file with one runs its command line with the file in place of the field code,
// as an argument list, never through a shell. Paths are UTF-8.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ak {

struct DesktopEntry_t {
  std::string name;
  // The "Exec" value as written (quoting and field codes still in it).
  std::string exec;
  std::vector<std::string> mimeTypes;
};

// The "[Desktop Entry]" group of the file: nothing when the file cannot be read, has no such
// group, is not of type "Application" or has no "Exec" line.
std::optional<DesktopEntry_t> ReadDesktopEntry(const std::string& path);

// The argument list (program first) of the "Exec" value with `file` in place of the field
// code (%f, %F, %u or %U; %% is a percent sign; %i, %c, %k and the deprecated codes are
// dropped); the file is appended when the line has no file code. Nothing when the quoting
// is broken or no program is left.
std::optional<std::vector<std::string>> ExecArguments(const std::string& exec, const std::string& file);

// Whether the entry takes files of the sample's media type: its "MimeType" list holds that
// type or one the type derives from, by the desktop's shared type database (contents and
// name of the sample file).
bool DesktopEntryOpensFile(const DesktopEntry_t& entry, const std::string& sampleFile);

// The folders where the desktop keeps application entries, most personal first:
// $XDG_DATA_HOME/applications (~/.local/share without it), then each folder of
// $XDG_DATA_DIRS (/usr/local/share:/usr/share without it) with "/applications".
std::vector<std::string> ApplicationFolders();

}  // namespace ak
