// The Facebook upload page: the form of the native sites with Facebook's sign-in row, the
// check of the granted permissions before every share made while signed in, Facebook's
// privacy texts and finish picture, the message for an upload that returned no video id,
// the video's id kept in the project, the finish page's link and the usage counters of
// Facebook uploads. Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "CW_NativeUploadViewController.h"

class QLabel;
class QPushButton;
class QWidget;

class FacebookUploadViewController : public NativeUploadViewController {
 public:
  // The service comes from the shared service factory unless one is given (tests).
  FacebookUploadViewController(std::unique_ptr<UploadViewControllerDataSource> dataSource,
                               ExportViewControllerInterface* exportController, UploadPageHostIntf_t* host,
                               std::unique_ptr<UploadServiceInterface> service = nullptr);
  ~FacebookUploadViewController() override;

  // Signed in: checks the granted permissions first and signs out when they do not
  // suffice, so that the base asks for a new sign-in; then the base's share.
  void shareProject(const std::shared_ptr<ProjectInfo>& project) override;
  std::wstring localizedStringForPrivacyTag(PrivacyTag_t tag) override;
  void finishAltButtonClicked(QAbstractButton* sender) override;
  void uploadCompleteWithVideoId(const std::optional<std::string>& videoId) override;
  void uploadFailedWithError(UploadError_t error) override;

  FacebookUploadServiceInterface* facebookUploadService() const;
  FacebookUploadViewControllerDataSource* facebookUploadViewDataSource() const;

  // The Facebook settings panel and its sign-in row.
  QWidget* settingsFacebookView();
  QLabel* settingsFacebookUsernameField();
  QPushButton* settingsFacebookSignInButton();

 protected:
  void loadView() override;
  void awakeFromNib() override;

 private:
  std::unique_ptr<QWidget> mSettingsFacebookView;
  QLabel* mUsernameField = nullptr;
  QPushButton* mSignInButton = nullptr;
  std::shared_ptr<bool> mAlive;
};
