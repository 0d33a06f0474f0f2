/*
 * Runs blocks through run loops, turns typed text and paths into URLs, and recognises the
 * multiple-values placeholder. Blocks are copied into the timer or post that runs them and end in
 * fireBlockAfterDelay. The URL methods share the local helpers: Exists looks at the file system,
 * and FileUrlWithPath and PathOfFileUrl convert between a path and its escaped URL.
 */
#include "BASE_ObjectConveniences.h"

#include <sys/stat.h>
#include <unicode/ucol.h>
#include <unicode/uloc.h>

#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>

#include "BASE_Hex.h"
#include "BASE_Utf.h"
#include "FND_RunLoop.h"
#include "WIN_ResourceString.h"

namespace {

bool Exists(const std::string& path, bool* isFolder = nullptr) {
  struct stat info {};
  // Whatever makes stat fail counts as absent, and isFolder is then left untouched. A symbolic
  // link is followed to its target.
  if (stat(path.c_str(), &info) != 0) return false;
  if (isFolder) *isFolder = S_ISDIR(info.st_mode);
  return true;
}

bool IsHex(char c) { return base::string::HexDigitValue(c) >= 0; }

// The characters a URL may hold as they are (RFC 3986: unreserved and reserved).
bool IsUrlCharacter(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  switch (c) {
    case '-': case '.': case '_': case '~': case ':': case '/': case '?': case '#': case '[': case ']':
    case '@': case '!': case '$': case '&': case '\'': case '(': case ')': case '*': case '+': case ',':
    case ';': case '=':
      return true;
    default:
      return false;
  }
}

// A well-formed URL: only URL characters and complete percent escapes, a scheme of a
// letter followed by letters, digits, "+", "-" or "." when there is a ":" before any "/".
bool IsWellFormedUrl(const std::string& text) {
  if (text.empty()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%') {
      if (i + 2 >= text.size() || !IsHex(text[i + 1]) || !IsHex(text[i + 2])) return false;
      i += 2;
    } else if (!IsUrlCharacter(text[i])) {
      // Characters outside ASCII end here too; they are accepted only as percent escapes.
      return false;
    }
  }
  const auto colon = text.find(':');
  const auto slash = text.find('/');
  // A colon after the first slash belongs to the path, so "a/b:c" is not checked for a scheme.
  if (colon != std::string::npos && (slash == std::string::npos || colon < slash)) {
    if (colon == 0 || !std::isalpha(static_cast<unsigned char>(text[0]))) return false;
    for (size_t i = 1; i < colon; ++i) {
      const char c = text[i];
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
    }
  }
  return true;
}

std::string FileUrlWithPath(std::string path, bool isFolder) {
  if (isFolder && (path.empty() || path.back() != '/')) path += '/';
  return "file://" + base::string::PercentEncode(path, [](unsigned char c) {
           return std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~';
         });
}

bool PathOfFileUrl(const std::string& url, std::string& path) {
  std::string rest;
  if (url.rfind("file://localhost/", 0) == 0) {
    rest = url.substr(16);
  } else if (url.rfind("file:///", 0) == 0) {
    rest = url.substr(7);
  } else {
    return false;
  }
  path.clear();
  for (size_t i = 0; i < rest.size(); ++i) {
    // An incomplete or non-hexadecimal escape is copied as it stands, percent sign included.
    if (rest[i] == '%' && i + 2 < rest.size() && IsHex(rest[i + 1]) && IsHex(rest[i + 2])) {
      const int high = base::string::HexDigitValue(rest[i + 1]);
      const int low = base::string::HexDigitValue(rest[i + 2]);
      path += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      path += rest[i];
    }
  }
  return true;
}

}  // namespace

// ---- Blocks ----

void NSObjectAdditions::performBlock(const std::function<void()>& block, double delay) {
  if (!block) return;
  std::function<void()> copy = block;
  // Rounds to the nearest millisecond: 0.0004 s gives 0 and 0.0006 s gives 1. Zero and negative
  // delays become 0.
  const auto wait = std::chrono::milliseconds(delay <= 0 ? 0 : static_cast<int64_t>(delay * 1000.0 + 0.5));
  fnd::RunLoop_t::Current().AddTimer(wait, false, [copy] { fireBlockAfterDelay(copy); }, fnd::kDefaultRunLoopMode);
}

void NSObjectAdditions::performBlockOnMainThread(const std::function<void()>& block, bool waitUntilDone) {
  if (!block) return;
  fnd::RunLoop_t& main = fnd::RunLoop_t::Main();
  if (!waitUntilDone) {
    std::function<void()> copy = block;
    main.Post([copy] { fireBlockAfterDelay(copy); });
    return;
  }
  // Waiting here for a posted block would never end, since this same thread would have to run it.
  if (main.IsCurrent()) {
    fireBlockAfterDelay(block);
    return;
  }
  struct Done_t {
    std::mutex mutex;
    std::condition_variable condition;
    bool done = false;
  };
  // Shared with the posted function, because the waiting caller may return and drop its reference
  // while the main thread is still releasing the mutex.
  auto done = std::make_shared<Done_t>();
  std::function<void()> copy = block;
  main.Post([copy, done] {
    // Also when the block throws: the waiting thread is released.
    struct Signal_t {
      Done_t& done;
      ~Signal_t() {
        std::lock_guard<std::mutex> lock(done.mutex);
        done.done = true;
        done.condition.notify_all();
      }
    } signal{*done};
    fireBlockAfterDelay(copy);
  });
  // Waits as long as the main thread takes to get to it: the caller asked to wait.
  std::unique_lock<std::mutex> lock(done->mutex);
  // The flag covers both a block that finished before the wait began and a spurious wake-up.
  done->condition.wait(lock, [&] { return done->done; });
}

void NSObjectAdditions::fireBlockAfterDelay(const std::function<void()>& block) {
  if (block) block();
}

// ---- URLs ----

std::optional<std::string> NSURLAdditions::urlWithFreeformString(const std::string& text) {
  bool isFolder = false;
  // An existing path wins over reading the text as a web address.
  if (!text.empty() && Exists(text, &isFolder)) return FileUrlWithPath(text, isFolder);
  const std::string url = text.find("://") == std::string::npos ? "http://" + text : text;
  if (!IsWellFormedUrl(url)) return std::nullopt;
  return url;
}

std::string NSURLAdditions::uniqueFileUrl(const std::string& fileUrl) {
  std::string path;
  // A URL of another scheme, or one whose path is free, is returned unchanged.
  if (!PathOfFileUrl(fileUrl, path) || !Exists(path)) return fileUrl;
  std::string folder;
  std::string name = path;
  while (name.size() > 1 && name.back() == '/') name.pop_back();
  const auto slash = name.rfind('/');
  if (slash != std::string::npos) {
    folder = name.substr(0, slash + 1);
    name = name.substr(slash + 1);
  }
  std::string base = name;
  std::string ext;
  const auto dot = name.rfind('.');
  // Only the last dot splits the name, so "a.tar.gz" is followed by "a.tar 2.gz". A leading dot
  // does not count: ".profile" becomes ".profile 2".
  if (dot != std::string::npos && dot > 0) {
    base = name.substr(0, dot);
    ext = name.substr(dot + 1);
  }
  std::string candidate;
  for (unsigned number = 2; number <= 254; ++number) {
    char suffix[8];
    std::snprintf(suffix, sizeof suffix, " %hhu", static_cast<unsigned char>(number));
    candidate = folder + base + suffix + (ext.empty() ? std::string() : "." + ext);
    if (!Exists(candidate)) break;
  }
  // When the loop ends without a break, candidate still holds the name with 254.
  return FileUrlWithPath(candidate, false);
}

// ---- The multiple-values placeholder ----

std::string MultipleTokenString::multipleTokenString() {
  return std::string("<")
      .append(base::string::ToUtf8(win::ResourceString(L"glo", L"IDS_GLO_MULTIPLE", __FILE__, __LINE__)))
      .append(">");
}

bool MultipleTokenString::isMultipleTokenString(const std::string& text) {
  const std::string token = multipleTokenString();
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UCollator, void (*)(UCollator*)> collator(ucol_open(uloc_getDefault(), &status), ucol_close);
  // Without a collator the test falls back to comparing bytes.
  if (U_FAILURE(status) || !collator) return text == token;
  status = U_ZERO_ERROR;
  // The collator follows the default locale's rules, so texts with different bytes can still count
  // as equal.
  const UCollationResult result = ucol_strcollUTF8(collator.get(), text.data(), static_cast<int32_t>(text.size()),
                                                   token.data(), static_cast<int32_t>(token.size()), &status);
  return U_SUCCESS(status) ? result == UCOL_EQUAL : text == token;
}
