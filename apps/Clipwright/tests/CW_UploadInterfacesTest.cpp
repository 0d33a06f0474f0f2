// The sites' data sources, the error domains and the service factory: what each site
// answers, which delegate each site's service requires, and the factory's one instance.
#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <type_traits>
#include <vector>

#include "CW_UploadInterfaces.h"

#include "CW_FacebookUploadService.h"

namespace cw_upload_interfaces_test {

// A delegate of each kind, answering nothing.
class BaseDelegate : public virtual UploadServiceDelegate {
 public:
  void authenticationSuccess() override {}
  void authenticationFailedWithError(UploadError_t) override {}
  void uploadCompleteWithVideoId(const std::optional<std::string>&) override {}
  void uploadFailedWithError(UploadError_t) override {}
  void uploadCanceled() override {}
};

// Virtual inheritance keeps a single UploadServiceDelegate in the object. The overrides from
// BaseDelegate then serve the native interface as well, and a pointer to this class converts to
// the base without ambiguity.
class NativeDelegate : public BaseDelegate, public virtual NativeUploadServiceDelegate {
 public:
  void progressUpdateBytesRead(uint64_t, uint64_t) override {}
  void setProgressIndeterminate(bool) override {}
  std::wstring fileTitle() override { return {}; }
  std::wstring fileDescription() override { return {}; }
  PrivacyTag_t filePrivacyTag() override { return 0; }
};

class VimeoDelegate : public NativeDelegate, public virtual VimeoUploadServiceDelegate {
 public:
  void uploadCompleteWithVideoIdPostUploadError(const std::optional<std::string>&, UploadError_t) override {}
};

class YouTubeDelegate : public NativeDelegate, public virtual YouTubeUploadServiceDelegate {
 public:
  std::wstring fileTags() override { return {}; }
  std::string fileCategory() override { return {}; }
};

class WebDelegate : public BaseDelegate, public virtual WebUploadServiceDelegate {
 public:
  void readyForExport() override {}
  void uploadFailedValidationWithError(UploadError_t) override {}
  // The tests here make and drop a service without calling it, so there is no view to hand out.
  UploadWebViewIntf_t* webView() override { return nullptr; }
};

// Asks the factory for a service and returns what it wrote to stderr meanwhile. It also checks
// whether a service came back, so each caller tests both the warning and the result.
std::string CreateAndCaptureLog(SharingServiceType type, UploadServiceDelegate* delegate) {
  // Only one capture of stderr can be open at a time in googletest, so this call and
  // GetCapturedStderr below must stay paired on every path through the function.
  testing::internal::CaptureStderr();
  auto service = UploadServiceFactory::sharedFactory().createForSharingService(type, delegate);
  // Each site's service is made for a fitting delegate.
  const bool made = (type == 3 && dynamic_cast<VimeoUploadServiceDelegate*>(delegate) != nullptr) ||
                    (type == 1 && dynamic_cast<WebUploadServiceDelegate*>(delegate) != nullptr) ||
                    (type == 0 && dynamic_cast<YouTubeUploadServiceDelegate*>(delegate) != nullptr) ||
                    (type == 2 && dynamic_cast<NativeUploadServiceDelegate*>(delegate) != nullptr);
  // The expected answer follows from the delegate's dynamic type. A YouTubeDelegate with type 2
  // counts as native and gets a service, while a BaseDelegate with type 2 gets none. A null
  // delegate makes every cast null, and types 4 and -1 match no term, so those expect none either.
  EXPECT_EQ(service != nullptr, made);
  return testing::internal::GetCapturedStderr();
}

}  // namespace cw_upload_interfaces_test

using namespace cw_upload_interfaces_test;

TEST(UploadDataSourceTest, EachSiteAnswersItsNameAddressesAndLimits) {
  YouTubeUploadViewControllerData youTube;
  YoukuUploadViewControllerData youku;
  FacebookUploadViewControllerData facebook;
  VimeoUploadViewControllerData vimeo;

  EXPECT_EQ(youTube.uploadServiceName(), L"YouTube");
  EXPECT_EQ(youku.uploadServiceName(), L"Youku");
  EXPECT_EQ(facebook.uploadServiceName(), L"Facebook");
  EXPECT_EQ(vimeo.uploadServiceName(), L"Vimeo");

  // Three of the sites put the id at the end of a fixed address; the underscore and the hyphen of
  // this id pass through unescaped.
  EXPECT_EQ(youTube.uploadServiceVideoUrl("abc_12-X"), "http://youtu.be/abc_12-X");
  EXPECT_EQ(facebook.uploadServiceVideoUrl("10150"), "http://www.facebook.com/10150");
  EXPECT_EQ(vimeo.uploadServiceVideoUrl("12345"), "http://vimeo.com/12345");
  // Youku's id goes into the middle of the path and the ".html" ending stays.
  EXPECT_EQ(youku.uploadServiceVideoUrl("XMTIzNDU2"), "http://v.youku.com/v_show/id_XMTIzNDU2.html");

  EXPECT_EQ(youTube.uploadServiceVideoManagerUrl(), "http://www.youtube.com/my_videos");
  EXPECT_EQ(facebook.uploadServiceVideoManagerUrl(), "http://www.facebook.com");
  EXPECT_EQ(vimeo.uploadServiceVideoManagerUrl(), "http://vimeo.com/home/myvideos");

  EXPECT_EQ(youTube.maxTitleLength(), 100u);
  EXPECT_EQ(youTube.maxDescriptionLength(), 500u);
  EXPECT_EQ(facebook.maxTitleLength(), 100u);
  EXPECT_EQ(facebook.maxDescriptionLength(), 500u);
  // Vimeo's title limit is 128 bytes, not YouTube's 100.
  EXPECT_EQ(vimeo.maxTitleLength(), 128u);
  EXPECT_EQ(vimeo.maxDescriptionLength(), 5000u);

  // The set lists the characters that a title or other text may not hold. An empty optional, as
  // for the next two sites, means that the site names none.
  EXPECT_EQ(youTube.invalidMetadataCharacterSet(), std::optional<std::wstring>(L"<>"));
  EXPECT_FALSE(facebook.invalidMetadataCharacterSet().has_value());
  EXPECT_FALSE(vimeo.invalidMetadataCharacterSet().has_value());

  EXPECT_EQ(youTube.maxTagsSize(), 500u);
  EXPECT_EQ(youTube.minTagsTokenCount(), 1u);
  EXPECT_EQ(youTube.maxTagsTokenCount(), 30u);
}

// An id is put into the address as it stands, so one that would break the address yields an empty
// string instead of a damaged link.
TEST(UploadDataSourceTest, AnIdThatMakesNoUrlGivesNone) {
  VimeoUploadViewControllerData vimeo;
  YoukuUploadViewControllerData youku;
  // In order: a space, a quote, a percent sign with no digits, one with digits that are not
  // hexadecimal, raw UTF-8 bytes outside ASCII, and an angle bracket.
  for (const char* id : {"a b", "x\"y", "50%", "%zz", "caf\xc3\xa9", "a<b"}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(vimeo.uploadServiceVideoUrl(id), "");
    EXPECT_EQ(youku.uploadServiceVideoUrl(id), "");
  }
  // A well-formed escape is accepted and kept: "%20" is not escaped again into "%2520".
  EXPECT_EQ(vimeo.uploadServiceVideoUrl("a%20b"), "http://vimeo.com/a%20b");
}

TEST(UploadDataSourceTest, TheDataSourceOfATypeIsItsSitesAndOtherTypesHaveNone) {
  const std::vector<std::pair<SharingServiceType, std::wstring>> cases = {
      {0, L"YouTube"}, {1, L"Youku"}, {2, L"Facebook"}, {3, L"Vimeo"}};
  // The source is asserted first because a null one would be dereferenced on the next line.
  for (const auto& [type, name] : cases) {
    auto source = CreateUploadViewControllerData(type);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->uploadServiceName(), name);
  }
  // Only Youku's data source has no form limits; only YouTube's has tags.
  EXPECT_EQ(dynamic_cast<NativeUploadViewControllerDataSource*>(CreateUploadViewControllerData(1).get()), nullptr);
  // The temporary that owns the data source lives until the comparison is done, so the cast looks
  // at a live object. The cast tells which interfaces the source has, whatever its static type.
  EXPECT_NE(dynamic_cast<YouTubeUploadViewControllerDataSource*>(CreateUploadViewControllerData(0).get()), nullptr);
  EXPECT_EQ(dynamic_cast<YouTubeUploadViewControllerDataSource*>(CreateUploadViewControllerData(3).get()), nullptr);
  EXPECT_NE(dynamic_cast<FacebookUploadViewControllerDataSource*>(CreateUploadViewControllerData(2).get()), nullptr);
  // The valid types run from 0 to 3, and these two values lie just outside either end.
  EXPECT_EQ(CreateUploadViewControllerData(4), nullptr);
  EXPECT_EQ(CreateUploadViewControllerData(-1), nullptr);
}

TEST(UploadErrorTest, TheCodesBelongToTwoDomainsOfTheirOwn) {
  EXPECT_NE(std::string(cUploadErrorDomain), std::string(cUploadServiceErrorDomain));
  // A search with rfind from position 0 can match only at the start, so a result of 0 means that
  // the domain begins with the prefix.
  EXPECT_EQ(std::string(cUploadErrorDomain).rfind("com.talvex.", 0), 0u);
  EXPECT_EQ(std::string(cUploadServiceErrorDomain).rfind("com.talvex.", 0), 0u);
  EXPECT_EQ(cUploadNetworkConnectionError, 400);
  // The order of this list is part of the check: a code's place gives its number.
  const std::vector<long> codes = {
      cUploadServiceNotLoggedIn,         cUploadServiceFailedUpload,
      cUploadServiceFailedValidation,    cUploadServiceConnectionFailed,
      cUploadServiceFetchUserInfoFailed, cUploadServiceFetchUserInfoParseFailed,
      cUploadServiceUserLoginError,      cUploadServiceResponseParseFailed,
      cUploadServicePermissionsRevoked,  cUploadServiceUploadTicketParseFailed,
      cUploadServiceVerifyUploadInvalidResponse, cUploadServiceUploadTicketNotAllowed,
      cUploadServiceUnexpectedHttpStatusCode};
  // The codes run without a gap from 300 to 312. cUploadServiceUserLoginError, at index 6, must be
  // 306, and cUploadServiceUnexpectedHttpStatusCode, at index 12, must be 312. A code inserted in
  // the middle would shift those after it and fail here.
  for (std::size_t i = 0; i < codes.size(); ++i) EXPECT_EQ(codes[i], static_cast<long>(300 + i));
}

TEST(UploadServiceFactoryTest, ThereIsOneFactoryEvenWhenFirstCallsRace) {
  // Both checks are made by the compiler: outside code can neither construct a factory nor copy
  // the shared one, which leaves sharedFactory() as the way to reach it.
  static_assert(!std::is_default_constructible_v<UploadServiceFactory>);
  static_assert(!std::is_copy_constructible_v<UploadServiceFactory>);
  // Each thread writes only its own slot, and the slots are read after the joins, so the vector
  // needs no lock. It must not grow while the threads run, hence its full size from the start.
  std::vector<UploadServiceFactory*> seen(8);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < seen.size(); ++i)
    threads.emplace_back([&seen, i] { seen[i] = &UploadServiceFactory::sharedFactory(); });
  for (auto& t : threads) t.join();
  // A set drops equal addresses, so a size of 1 means that all eight threads got the same object.
  EXPECT_EQ(std::set<UploadServiceFactory*>(seen.begin(), seen.end()).size(), 1u);
  EXPECT_EQ(seen[0], &UploadServiceFactory::sharedFactory());
}

// The warning names the interface that the site lacks, and CreateAndCaptureLog checks in the same
// step that no service came back.
TEST(UploadServiceFactoryTest, ADelegateWithoutTheSitesInterfaceGetsNoServiceAndItsWarning) {
  BaseDelegate base;
  NativeDelegate native;
  EXPECT_NE(CreateAndCaptureLog(0, &native).find(
                "WARNING createForSharingService:uploadServiceDelegate: You need to pass in a "
                "YouTubeUploadServiceDelegate!"),
            std::string::npos);
  EXPECT_NE(CreateAndCaptureLog(1, &native).find("You need to pass in a WebUploadServiceDelegate!"),
            std::string::npos);
  EXPECT_NE(CreateAndCaptureLog(2, &base).find("You need to pass in a NativeUploadServiceDelegate!"),
            std::string::npos);
  // Vimeo needs more than the native interface.
  EXPECT_NE(CreateAndCaptureLog(3, &native).find("You need to pass in a VimeoUploadServiceDelegate!"),
            std::string::npos);
  // A null delegate is refused like one without the interface, with the same warning and no crash.
  EXPECT_NE(CreateAndCaptureLog(3, nullptr).find("You need to pass in a VimeoUploadServiceDelegate!"),
            std::string::npos);
  // The type itself is refused here, so the text differs from the one about a missing delegate
  // interface.
  for (SharingServiceType type : {4, -1}) {
    EXPECT_NE(CreateAndCaptureLog(type, &native).find(
                  "WARNING createForSharingService:uploadServiceDelegate: uploadService object was not "
                  "instantiated because of unsupported type."),
              std::string::npos);
  }
}

TEST(UploadServiceFactoryTest, TypeTwoGivesTheFacebookService) {
  NativeDelegate native;
  VimeoDelegate vimeo;
  // One delegate has just the native interface and the other one derived from it; both must lead
  // to the same class of service.
  for (UploadServiceDelegate* delegate : std::vector<UploadServiceDelegate*>{&native, &vimeo}) {
    const std::unique_ptr<UploadServiceInterface> service =
        UploadServiceFactory::sharedFactory().createForSharingService(2, delegate);
    EXPECT_NE(dynamic_cast<FacebookUploadService*>(service.get()), nullptr);
  }
}

TEST(UploadServiceFactoryTest, ADelegateOfADerivedInterfaceFitsTheSite) {
  // A Vimeo delegate is a native one, so it fits Facebook; the delegate check passes.
  VimeoDelegate vimeo;
  YouTubeDelegate youTube;
  WebDelegate web;
  // The first two pairs give Facebook a delegate made for another site. The other three give each
  // site its own.
  const std::vector<std::pair<SharingServiceType, UploadServiceDelegate*>> cases = {
      {2, &vimeo}, {2, &youTube}, {3, &vimeo}, {0, &youTube}, {1, &web}};
  for (const auto& [type, delegate] : cases) {
    SCOPED_TRACE(type);
    const std::string log = CreateAndCaptureLog(type, delegate);
    // Only the delegate warning is ruled out, so other output may appear. That a service was made
    // is already checked inside CreateAndCaptureLog.
    EXPECT_EQ(log.find("You need to pass in"), std::string::npos) << log;
  }
}
