// The Vimeo upload page: the form of the native sites with Vimeo's sign-in row, its privacy
// texts and the wording of its movie limits (the space left on the account and the
// resolution its quota allows), the stored sign-in checked before every share, the
// video's id kept in the project, the finish page's link to the video, and the usage
// counters of Vimeo uploads. Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "CW_NativeUploadViewController.h"

class QLabel;
class QPushButton;
class QWidget;

class VimeoUploadViewController : public NativeUploadViewController, public virtual VimeoUploadServiceDelegate {
 public:
  // The service comes from the shared service factory unless one is given (tests).
  VimeoUploadViewController(std::unique_ptr<UploadViewControllerDataSource> dataSource,
                            ExportViewControllerInterface* exportController, UploadPageHostIntf_t* host,
                            std::unique_ptr<UploadServiceInterface> service = nullptr);
  ~VimeoUploadViewController() override;

  // Checks the stored sign-in with the site first; then the base's share.
  void shareProject(const std::shared_ptr<ProjectInfo>& project) override;
  std::wstring localizedStringForPrivacyTag(PrivacyTag_t tag) override;
  std::wstring localizedStringForMovieRestrictionKey(const std::string& key, uint64_t value) override;
  void finishAltButtonClicked(QAbstractButton* sender) override;
  void uploadCompleteWithVideoId(const std::optional<std::string>& videoId) override;
  void uploadCompleteWithVideoIdPostUploadError(const std::optional<std::string>& videoId,
                                                UploadError_t postUploadError) override;
  void uploadFailedWithError(UploadError_t error) override;

  VimeoUploadServiceInterface* vimeoUploadService() const;
  NativeUploadViewControllerDataSource* vimeoUploadViewDataSource() const;

  // The Vimeo settings panel and its sign-in row.
  QWidget* settingsVimeoView();
  QLabel* settingsVimeoUsernameField();
  QPushButton* settingsVimeoSignInButton();

 protected:
  void loadView() override;
  void awakeFromNib() override;

 private:
  std::unique_ptr<QWidget> mSettingsVimeoView;
  QLabel* mSettingsVimeoUsernameField = nullptr;
  QPushButton* mSettingsVimeoSignInButton = nullptr;
  std::shared_ptr<bool> mAlive;
};
