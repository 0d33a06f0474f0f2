// The Vimeo upload page's settings stage in a main window stand-in on a real X server, saved
// as a PNG file for a person to look at: the project's name as title, the description, the
// privacy menu, the upload button and the signed-in account with its switch button.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CW_UploadScreenshot.h"
#include "CW_VimeoUploadViewController.h"
#include "TLX_ProgramArguments.h"

namespace cw_vimeo_upload_screenshot {

// A signed-in account.
class Service_t : public VimeoUploadServiceInterface {
 public:
  void setDelegate(UploadServiceDelegate*) override {}
  void authenticateForWindow(QWidget*) override {}
  void releaseAuthentication() override {}
  bool isLoggedIn() override { return true; }
  void fetchUserNameWithHandler(UserNameHandler_t handler) override { handler(std::wstring(L"Ana Kova\u010d"), nullptr); }
  bool isUploadInProgress() override { return false; }
  void uploadFileAtUrl(const std::string&) override {}
  void movieRestrictionsWithCompletionHandler(MovieRestrictionsHandler_t handler) override { handler({}); }
  void cancelUpload() override {}
  std::vector<PrivacyTag_t> privacyTags() override { return {0, 3, 2}; }
  void validateAuthenticationWithCompletionHandler(std::function<void(bool, bool)> handler) override {
    handler(true, false);
  }
};

}  // namespace cw_vimeo_upload_screenshot

int main(int argc, char** argv) {
  using namespace cw_vimeo_upload_screenshot;
  const std::vector<std::string> operands = tlx::program::Operands(
      argc, argv, "cw_vimeo_upload_screenshot",
      "usage: cw_vimeo_upload_screenshot OUTPUT.png\n"
      "Shows the Vimeo upload page's settings stage on the X server and saves the window as OUTPUT.png.\n"
      "Without a desktop: xvfb-run -a ...\n",
      1, 1);
  if (!tlx::program::XServerNamed("cw_vimeo_upload_screenshot")) return 1;
  const QString output = QString::fromLocal8Bit(operands[0].c_str());
  return cw_upload_screenshot::SaveSettingsStage<VimeoUploadViewController, Service_t>(argc, argv, output,
                                                                       QStringLiteral("Upload to Vimeo"), app::kSharingServiceVimeo);
}
