// Small conveniences of the application layers: a function run later or on the main
// thread, URLs from typed text and free file names, and the placeholder shown when a
// selection holds several different values. URLs are UTF-8 text.
#pragma once

#include <functional>
#include <optional>
#include <string>

struct NSObjectAdditions {
  // Runs `block` once on the calling thread's run loop after `delay` seconds.
  static void performBlock(const std::function<void()>& block, double delay);
  // Runs `block` on the main run loop. With `waitUntilDone` the call returns once the
  // block has run; on the main thread itself the block then runs at once.
  static void performBlockOnMainThread(const std::function<void()>& block, bool waitUntilDone);
  static void fireBlockAfterDelay(const std::function<void()>& block);
};

struct NSURLAdditions {
  // A file URL when a file exists at `text` taken as a path; else `text` with "http://"
  // in front when it holds no "://"; else `text` itself. Nothing when the result is not
  // a well-formed URL.
  static std::optional<std::string> urlWithFreeformString(const std::string& text);
  // The file URL itself when nothing exists there; else the first free of
  // "<name> 2.<ext>" ... "<name> 254.<ext>" in the same folder (the last one when all
  // are taken).
  static std::string uniqueFileUrl(const std::string& fileUrl);
};

struct MultipleTokenString {
  // "<" + the localised "IDS_GLO_MULTIPLE" of the table "glo" + ">".
  static std::string multipleTokenString();
  // True when `text` equals multipleTokenString() under the localised comparison.
  static bool isMultipleTokenString(const std::string& text);
};
