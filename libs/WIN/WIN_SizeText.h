// Human-readable texts for byte counts, dotted versions as one number, and a text search
// that ignores case and accents.
#pragma once

#include <cstdint>
#include <string>

namespace win {

// The unit base of FileSizeString: 0 follows the system (1000 on every supported
// system), 1 means 1000, 2 means 1024.
enum FileSizeType_t { eFileSizeSystem = 0, eFileSize1000 = 1, eFileSize1024 = 2 };

// "<k> KB", "<m.mm> MB", "<g.g> GB" and the like from the table "win" (keys "IDS_WIN_2",
// "IDS_WIN_3", "IDS_WIN_10"), the number rounded as described in the implementation and
// always written with "." as the decimal separator.
std::wstring FileSizeString(uint64_t bytes, FileSizeType_t type = eFileSizeSystem);
// The same idea with binary kilobytes and its own rounding; UTF-8.
std::string SizeStrForBytes(uint64_t bytes);

// The first four "."-separated numbers of the text, each cut to 16 bits, at bits 0-15,
// 16-31, 32-47 and 48-63 (the first lowest); missing ones are 0.
uint64_t StringToVersion(const std::wstring& text);

// True when `part` occurs in `text` when case and diacritics are ignored; an empty part
// is found nowhere.
bool CaseAndDiacriticInsensitiveStringContains(const std::wstring& text, const std::wstring& part);

}  // namespace win
