// The YouTube upload page's settings stage in a main window stand-in on a real X server, saved
// as a PNG file for a person to look at: the project's name as title, the description, the
// privacy menu, the tags, the category menu, the signed-in account with its switch button
// and the upload button.
#include <QComboBox>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CW_UploadScreenshot.h"
#include "CW_YouTubeUploadViewController.h"
#include "TLX_ProgramArguments.h"

namespace cw_youtube_upload_screenshot {

// A signed-in account.
class Service_t : public YouTubeUploadServiceInterface {
 public:
  void setDelegate(UploadServiceDelegate*) override {}
  void authenticateForWindow(QWidget*) override {}
  void releaseAuthentication() override {}
  bool isLoggedIn() override { return true; }
  void fetchUserNameWithHandler(UserNameHandler_t handler) override { handler(std::wstring(L"ana.kovac@example.com"), nullptr); }
  bool isUploadInProgress() override { return false; }
  void uploadFileAtUrl(const std::string&) override {}
  void movieRestrictionsWithCompletionHandler(MovieRestrictionsHandler_t handler) override { handler({}); }
  void cancelUpload() override {}
  std::vector<PrivacyTag_t> privacyTags() override { return {0, 1, 2}; }
  void fetchCategoriesWithHandler(
      std::function<void(const std::optional<std::vector<VideoCategory_t>>&, UploadError_t)> handler) override {
    handler(std::vector<VideoCategory_t>{{L"Autos & Vehicles", "2"}, {L"Sports", "17"}, {L"Travel & Events", "19"}},
            nullptr);
  }
};

}  // namespace cw_youtube_upload_screenshot

int main(int argc, char** argv) {
  using namespace cw_youtube_upload_screenshot;
  const std::vector<std::string> operands = tlx::program::Operands(
      argc, argv, "cw_youtube_upload_screenshot",
      "usage: cw_youtube_upload_screenshot OUTPUT.png\n"
      "Shows the YouTube upload page's settings stage on the X server and saves the window as OUTPUT.png.\n"
      "Without a desktop: xvfb-run -a ...\n",
      1, 1);
  if (!tlx::program::XServerNamed("cw_youtube_upload_screenshot")) return 1;
  const QString output = QString::fromLocal8Bit(operands[0].c_str());
  return cw_upload_screenshot::SaveSettingsStage<YouTubeUploadViewController, Service_t>(
      argc, argv, output, QStringLiteral("Upload to YouTube"), app::kSharingServiceYouTube,
      [](YouTubeUploadViewController& page) { page.settingsYouTubeCategoryPopup()->setCurrentIndex(1); });
}
