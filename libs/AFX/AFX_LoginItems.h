// The programs the desktop opens when the user logs in. On this system they are the
// desktop entries of the user's autostart folder ($XDG_CONFIG_HOME/autostart, by default
// ~/.config/autostart): each entry whose command names a program is one login item. The
// program puts itself in as "<program>.desktop", finds itself by the file URL of its own
// executable and takes itself out by deleting its entry. Everything is synchronous and
// touches only that folder.
#pragma once

#include <string>
#include <vector>

// A login item: the file URL of the program it opens, and whether it is opened hidden.
struct LoginItem_t {
  std::string url;
  bool hidden = false;
};

// Status codes of the functions below.
inline constexpr int kLoginItemsNoErr = 0;
inline constexpr int kLoginItemsFileNotFound = -43;
inline constexpr int kLoginItemsParamErr = -50;
inline constexpr int kLoginItemsIoErr = -36;

// Fills `items` (which must be empty) with the login items in the order of their entries'
// file names. An entry marked "Hidden=true" is a deleted entry in the desktop's sense and
// is no login item; an entry without a command is skipped. On failure `items` stays empty.
int LIAECopyLoginItems(std::vector<LoginItem_t>* items);
// Adds a login item for the program at the file URL, with the hidden flag; -43 when no file
// is there, -50 for a URL that is not a file URL or a path that cannot stand in an entry.
int LIAEAddURLAtEnd(const std::string& fileUrl, bool hidden);
// Deletes the login item at the 0-based position of LIAECopyLoginItems' list; -50 when
// there is none.
int LIAERemove(long itemIndex);

// The file URL of a path: "file://" and the path with every byte outside the unreserved
// characters and "/" percent-escaped.
std::string LoginItemFileUrl(const std::string& path);

class AFX_LoginItems {
 public:
  // The running program (its executable).
  static bool addApplication();
  static bool removeApplication();
  static bool isOpenAtLogin();

  // The same for the program at `programPath`.
  // True when the program was added, not hidden.
  static bool addApplication(const std::string& programPath);
  // True when the program was a login item and its first entry was removed.
  static bool removeApplication(const std::string& programPath);
  // True when a login item opens exactly this program (another copy elsewhere does not count).
  static bool isOpenAtLogin(const std::string& programPath);
};
