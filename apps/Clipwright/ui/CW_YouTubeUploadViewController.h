// The YouTube upload page: the form of the native sites with YouTube's sign-in row, the
// tags field with its byte rules and error bubble, the category menu fetched from the site
// once per run, YouTube's privacy texts, the video's id kept in the project, the finish
// page's link to the video, and the usage counters of YouTube uploads. Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CW_NativeUploadViewController.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
namespace ak {
class Popover_t;
}
namespace fnd {
class RunLoopTimer_t;
}

class YouTubeUploadViewController : public NativeUploadViewController,
                                    public virtual YouTubeUploadServiceDelegate {
 public:
  // The service comes from the shared service factory unless one is given (tests).
  YouTubeUploadViewController(std::unique_ptr<UploadViewControllerDataSource> dataSource,
                              ExportViewControllerInterface* exportController, UploadPageHostIntf_t* host,
                              std::unique_ptr<UploadServiceInterface> service = nullptr);
  ~YouTubeUploadViewController() override;

  // The base's share; then, when signed in, the category menu.
  void shareProject(const std::shared_ptr<ProjectInfo>& project) override;
  // The base's reset, then the default tags.
  void resetFields() override;
  // The base's checks of title and description, then the rules of the tags.
  bool verifyAllFields() override;
  // Clears a shown tags error once the whole tags text is acceptable again.
  void controlTextDidChange(QObject* sender) override;
  std::wstring localizedStringForPrivacyTag(PrivacyTag_t tag) override;
  void finishAltButtonClicked(QAbstractButton* sender) override;
  void uploadCompleteWithVideoId(const std::optional<std::string>& videoId) override;
  void uploadFailedWithError(UploadError_t error) override;

  // YouTubeUploadServiceDelegate: the tags text (tags separated by commas) and the id of
  // the chosen category (empty when the menu is empty).
  std::wstring fileTags() override;
  std::string fileCategory() override;

  // Fetches the category menu when it has no items yet.
  void initCategoryMenu();
  void showTagsPopup();

  YouTubeUploadServiceInterface* youTubeUploadService() const;
  YouTubeUploadViewControllerDataSource* youTubeUploadViewDataSource() const;

  // The YouTube settings panel and its fields.
  QWidget* settingsYouTubeView();
  QLabel* settingsYouTubeUsernameField();
  QPushButton* settingsYouTubeSignInButton();
  QLabel* settingsYouTubeTagField();
  QLineEdit* settingsYouTubeInputTagsField();
  QLabel* settingsYouTubeCategoryField();
  QComboBox* settingsYouTubeCategoryPopup();
  ak::Popover_t& tagsErrorPopover();
  QLabel* tagsErrorTextField();

  bool tagsError = false;

 protected:
  void loadView() override;
  void awakeFromNib() override;

 private:
  // The tags of the field in order, as the token field shows them.
  std::vector<std::wstring> tagTokens();
  void scheduleTagsPopup();

  std::unique_ptr<QWidget> mSettingsYouTubeView;
  QLabel* mUsernameField = nullptr;
  QPushButton* mSignInButton = nullptr;
  QLabel* mTagField = nullptr;
  QLineEdit* mInputTagsField = nullptr;
  QLabel* mCategoryField = nullptr;
  QComboBox* mCategoryPopup = nullptr;
  std::unique_ptr<ak::Popover_t> mTagsPopover;
  QLabel* mTagsErrorText = nullptr;
  std::shared_ptr<fnd::RunLoopTimer_t> mTagsPopupTimer;
  std::shared_ptr<bool> mAlive;
};
