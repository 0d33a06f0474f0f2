/*
 * Holds what the sharing sites have in common: error objects, the data sources with names, page
 * addresses and text limits, and the factory that makes the upload services. A page asks
 * CreateUploadViewControllerData and UploadServiceFactory with the same SharingServiceType, so
 * both switches must know a site before it can be used. The data sources keep no state and build
 * their answers from constants. Video addresses go through VideoUrl, which refuses ids that can't
 * stand in a URL. The factory checks that the delegate has the interface the site's service calls
 * back on, and returns null otherwise.
 */
#include "CW_UploadInterfaces.h"

#include <cctype>
#include <utility>

#include "AK_Error.h"
#include "BASE_Utf.h"
#include "CW_FacebookUploadService.h"
#include "CW_YoukuService.h"
#include "CW_VimeoUploadService.h"
#include "NETWORK_AsyncHttpRequest.h"
#include "WIN_SystemInfo.h"
#include "CW_YouTubeUploadService.h"

namespace cw_upload_interfaces {

// The sites' own hosts; the paths after them are fixed by the sites.
constexpr char kYouTubeShortHost[] = "http://youtu.be";
constexpr char kYouTubeHost[] = "http://www.youtube.com";
constexpr char kYoukuVideoHost[] = "http://v.youku.com";
constexpr char kFacebookHost[] = "http://www.facebook.com";
constexpr char kVimeoHost[] = "http://vimeo.com";

// The cast is needed because std::isxdigit is undefined for negative values, which a plain char
// can hold for bytes above 0x7f.
bool IsHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// True when the text can stand in a URL as it is: printable ASCII other than space and the
// characters a URL never holds unescaped, and every "%" starts an escape of two hex digits.
bool IsUrlText(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // The lower bound refuses control characters and the space, the upper one DEL and the bytes of
    // non-ASCII UTF-8, which are 0x80 or more as unsigned values.
    if (c <= 0x20 || c >= 0x7f) return false;
    switch (c) {
      case '"':
      case '<':
      case '>':
      case '\\':
      case '^':
      case '`':
      case '{':
      case '|':
      case '}':
        return false;
      case '%':
        // The length is tested first, so the two reads after it stay inside the text. "%41" has
        // size 3, and 0 + 2 >= 3 is false, so its digits are checked; "%4" has size 2 and is
        // refused at once. The digits then pass through the loop again as ordinary characters.
        if (i + 2 >= text.size() || !IsHex(text[i + 1]) || !IsHex(text[i + 2])) return false;
        break;
      default:
        break;
    }
  }
  return true;
}

// The fixed text with the id in place of the placeholder (or appended without one), as a
// URL; empty when the result is no valid URL.
std::string VideoUrl(const std::string& prefix, const std::string& videoId, const std::string& suffix = "") {
  // Only the id is checked, since prefix and suffix are constants of this program. The id is
  // inserted as it stands, without escaping, so one with a space gives an empty result instead of
  // a rewritten address.
  if (!IsUrlText(videoId)) return {};
  return prefix + videoId + suffix;
}

void Warn(const char* operation, const char* message) {
  win::Log(std::string("WARNING ") + operation + " " + message);
}

}  // namespace cw_upload_interfaces

using namespace cw_upload_interfaces;

// Maps the transport's error kinds to the codes of the URL error domain. Kinds without a case of
// their own, None among them, become cUploadUrlErrorUnknown, so a caller must test for None before
// it calls this; the result is never null.
UploadError_t UploadTransportError(const network::AsyncHttpError_t& error) {
  auto result = std::make_shared<ak::Error_t>();
  result->domain = base::string::FromUtf8(cUploadUrlErrorDomain);
  switch (error.kind) {
    case network::AsyncHttpErrorKind_t::TimedOut:
      result->code = cUploadUrlErrorTimedOut;
      break;
    case network::AsyncHttpErrorKind_t::ConnectionFailed:
      result->code = cUploadUrlErrorNetworkConnectionLost;
      break;
    default:
      result->code = cUploadUrlErrorUnknown;
      break;
  }
  result->localizedDescription = base::string::FromUtf8(error.description);
  return result;
}

// The texts and the underlying error are taken by value and moved into the new object. Once
// returned, the error is reachable only as const, so delegates can share it without changing it
// for one another.
UploadError_t UploadServiceError(long code, std::wstring description, std::wstring reason, UploadError_t underlying) {
  auto error = std::make_shared<ak::Error_t>();
  error->domain = base::string::FromUtf8(cUploadServiceErrorDomain);
  error->code = code;
  error->localizedDescription = std::move(description);
  error->localizedFailureReason = std::move(reason);
  error->underlyingError = std::move(underlying);
  return error;
}

// The factories return unique_ptr to a base class, so deletion goes through these virtual
// destructors. They are defined out of line here, once for each interface.
UploadServiceDelegate::~UploadServiceDelegate() = default;
UploadServiceInterface::~UploadServiceInterface() = default;
UploadWebViewIntf_t::~UploadWebViewIntf_t() = default;
UploadViewControllerDataSource::~UploadViewControllerDataSource() = default;

// ---- YouTube ----

std::wstring YouTubeUploadViewControllerData::uploadServiceName() const { return L"YouTube"; }
std::string YouTubeUploadViewControllerData::uploadServiceVideoUrl(const std::string& videoId) const {
  return VideoUrl(std::string(kYouTubeShortHost) + "/", videoId);
}
uint32_t YouTubeUploadViewControllerData::maxTitleLength() const { return cMaxTitleLength; }
uint32_t YouTubeUploadViewControllerData::maxDescriptionLength() const { return cMaxDescriptionLength; }
std::string YouTubeUploadViewControllerData::uploadServiceVideoManagerUrl() const {
  return std::string(kYouTubeHost) + "/my_videos";
}
// A set of single characters, not a word to search for: either "<" or ">" alone makes a text
// invalid. Sites that return nullopt name no forbidden characters.
std::optional<std::wstring> YouTubeUploadViewControllerData::invalidMetadataCharacterSet() const { return L"<>"; }
uint32_t YouTubeUploadViewControllerData::maxTagsSize() const { return cMaxTagsSize; }
uint64_t YouTubeUploadViewControllerData::minTagsTokenCount() const { return cMinTagsTokenCount; }
uint64_t YouTubeUploadViewControllerData::maxTagsTokenCount() const { return cMaxTagsTokenCount; }

// ---- Youku ----

std::wstring YoukuUploadViewControllerData::uploadServiceName() const { return L"Youku"; }
// The id "abc" gives "/v_show/id_abc.html" after the host.
std::string YoukuUploadViewControllerData::uploadServiceVideoUrl(const std::string& videoId) const {
  return VideoUrl(std::string(kYoukuVideoHost) + "/v_show/id_", videoId, ".html");
}

// ---- Facebook ----

std::wstring FacebookUploadViewControllerData::uploadServiceName() const { return L"Facebook"; }
std::string FacebookUploadViewControllerData::uploadServiceVideoUrl(const std::string& videoId) const {
  return VideoUrl(std::string(kFacebookHost) + "/", videoId);
}
// The limits count UTF-8 bytes, not characters: a title of two-byte letters reaches 100 after 50
// of them.
uint32_t FacebookUploadViewControllerData::maxTitleLength() const { return 100; }
uint32_t FacebookUploadViewControllerData::maxDescriptionLength() const { return 500; }
std::string FacebookUploadViewControllerData::uploadServiceVideoManagerUrl() const { return kFacebookHost; }
std::optional<std::wstring> FacebookUploadViewControllerData::invalidMetadataCharacterSet() const {
  return std::nullopt;
}

// ---- Vimeo ----

std::wstring VimeoUploadViewControllerData::uploadServiceName() const { return L"Vimeo"; }
std::string VimeoUploadViewControllerData::uploadServiceVideoUrl(const std::string& videoId) const {
  return VideoUrl(std::string(kVimeoHost) + "/", videoId);
}
// These limits stand here as literals, unlike YouTube's, which are constants in the header.
uint32_t VimeoUploadViewControllerData::maxTitleLength() const { return 128; }
uint32_t VimeoUploadViewControllerData::maxDescriptionLength() const { return 5000; }
std::string VimeoUploadViewControllerData::uploadServiceVideoManagerUrl() const {
  return std::string(kVimeoHost) + "/home/myvideos";
}
std::optional<std::wstring> VimeoUploadViewControllerData::invalidMetadataCharacterSet() const {
  return std::nullopt;
}

// The result is typed as the base source because Youku's class offers only a name and a video
// address. A caller that needs text limits has to cast to the native interface and expect null for
// Youku.
std::unique_ptr<UploadViewControllerDataSource> CreateUploadViewControllerData(SharingServiceType type) {
  switch (type) {
    case app::kSharingServiceYouTube:
      return std::make_unique<YouTubeUploadViewControllerData>();
    case app::kSharingServiceYouku:
      return std::make_unique<YoukuUploadViewControllerData>();
    case app::kSharingServiceFacebook:
      return std::make_unique<FacebookUploadViewControllerData>();
    case app::kSharingServiceVimeo:
      return std::make_unique<VimeoUploadViewControllerData>();
    default:
      return nullptr;
  }
}

// ---- The service factory ----

UploadServiceFactory& UploadServiceFactory::sharedFactory() {
  // A function-local static is created once even when the first calls race.
  static UploadServiceFactory factory;
  return factory;
}

// The delegate interfaces derive virtually from UploadServiceDelegate, and a static_cast can't go
// down from a virtual base, hence the dynamic_cast. It also yields null for a null delegate, which
// therefore ends in the same warning and null result as one of the wrong type.
std::unique_ptr<UploadServiceInterface> UploadServiceFactory::createForSharingService(
    SharingServiceType type, UploadServiceDelegate* delegate) {
  constexpr const char* kOperation = "createForSharingService:uploadServiceDelegate:";
  switch (type) {
    case app::kSharingServiceYouTube:
      if (!dynamic_cast<YouTubeUploadServiceDelegate*>(delegate)) {
        Warn(kOperation, "You need to pass in a YouTubeUploadServiceDelegate!");
        return nullptr;
      }
      return std::make_unique<YouTubeService>(dynamic_cast<YouTubeUploadServiceDelegate*>(delegate));
    case app::kSharingServiceYouku:
      if (!dynamic_cast<WebUploadServiceDelegate*>(delegate)) {
        Warn(kOperation, "You need to pass in a WebUploadServiceDelegate!");
        return nullptr;
      }
      return std::make_unique<YoukuService>(dynamic_cast<WebUploadServiceDelegate*>(delegate));
    case app::kSharingServiceFacebook:
      // Facebook needs no more than the native interface, so a delegate made for YouTube or Vimeo
      // is accepted here as well.
      if (!dynamic_cast<NativeUploadServiceDelegate*>(delegate)) {
        Warn(kOperation, "You need to pass in a NativeUploadServiceDelegate!");
        return nullptr;
      }
      return std::make_unique<FacebookUploadService>(dynamic_cast<NativeUploadServiceDelegate*>(delegate));
    case app::kSharingServiceVimeo:
      if (!dynamic_cast<VimeoUploadServiceDelegate*>(delegate)) {
        Warn(kOperation, "You need to pass in a VimeoUploadServiceDelegate!");
        return nullptr;
      }
      return std::make_unique<VimeoUploadService>(dynamic_cast<VimeoUploadServiceDelegate*>(delegate));
    default:
      Warn(kOperation, "uploadService object was not instantiated because of unsupported type.");
      return nullptr;
  }
}
