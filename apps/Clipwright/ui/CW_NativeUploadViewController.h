// The upload page of the sites whose transfer the program performs itself (YouTube,
// Facebook, Vimeo): the settings form with title, description and visibility, the byte-exact
// checks of the texts with error bubbles beside the fields, the upload button, and the
// transfer's progress bar with its cancel button. The site pages derive from it and word
// the visibility levels. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "CW_ExportUploadNavDelegate.h"
#include "CW_UploadViewController.h"

class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QObject;
class QPlainTextEdit;
class QPushButton;
namespace ak {
class Popover_t;
}
namespace fnd {
class RunLoopTimer_t;
}

class NativeUploadViewController : public UploadViewController,
                                   public virtual NativeUploadServiceDelegate,
                                   public ExportUploadNavDelegate {
 public:
  NativeUploadViewController(std::unique_ptr<UploadViewControllerDataSource> dataSource,
                             ExportViewControllerInterface* exportController, UploadPageHostIntf_t* host);
  ~NativeUploadViewController() override;

  // The service and the data source when they are of the native kind, else null.
  NativeUploadServiceInterface* nativeUploadService() const;
  NativeUploadViewControllerDataSource* nativeUploadViewDataSource() const;

  // Runs the base's share, then puts the project's name into the title.
  void shareProject(const std::shared_ptr<ProjectInfo>& project) override;
  // The description returns to the default; the title stays.
  virtual void resetFields();
  // The menu text of a visibility level; each site page words its own.
  virtual std::wstring localizedStringForPrivacyTag(PrivacyTag_t tag);

  void uploadClicked(QAbstractButton* sender);
  void progressCancelButtonClicked(QAbstractButton* sender) override;

  // NativeUploadServiceDelegate
  void progressUpdateBytesRead(uint64_t bytesRead, uint64_t totalDataLength) override;
  void setProgressIndeterminate(bool indeterminate) override;
  std::wstring fileTitle() override;
  std::wstring fileDescription() override;
  PrivacyTag_t filePrivacyTag() override;

  // A text control's text changed; only the title entry counts.
  virtual void controlTextDidChange(QObject* sender);
  // A text view's text changed; only the description view counts.
  void textDidChange(QObject* sender);

  // A text is valid when its UTF-8 form has at most `maxBytes` bytes and it holds none of
  // the data source's invalid characters.
  bool isValidUploadSettingsField(const std::wstring& text, uint32_t maxBytes);
  bool isTitleFieldValid();
  bool isDescriptionFieldValid();
  // Checks both fields; the bubble of each invalid one shows half a second later.
  virtual bool verifyAllFields();
  void showTitlePopup();
  void showDescriptionPopup();
  void initPrivacyMenu();

  // The form's views, built on first use.
  QLabel* settingsTitleField();
  QLabel* settingsDescriptionField();
  QLabel* settingsVisibilityField();
  QLineEdit* settingsInputTitleField();
  QPlainTextEdit* settingsInputDescriptionView();
  QComboBox* settingsPrivacyPopup();
  QPushButton* settingsUploadButton();
  ak::Popover_t& titleErrorPopover();
  ak::Popover_t& descriptionErrorPopover();
  QLabel* titleErrorTextField();
  QLabel* descriptionErrorTextField();

  bool titleError = false;
  bool descriptionError = false;

 protected:
  void loadView() override;
  void awakeFromNib() override;

 private:
  struct Form_t;
  std::unique_ptr<Form_t> mForm;
  std::shared_ptr<fnd::RunLoopTimer_t> mTitlePopupTimer;
  std::shared_ptr<fnd::RunLoopTimer_t> mDescriptionPopupTimer;
};
