// The upload bundle builder of the designer: a two-page assistant ("Input", "Output") in
// which the user names the bundle, describes and tags it, sets its owner and identifier,
// picks the value type of a gauge's thumbnail or the background of a template's, chooses
// an output folder and exports the open gauge or template as the folder "<name>" holding
// "thumbnail.png", "metadata.json" and "data.zip". It works on its own copy of the view,
// taken when it is shown. One builder for the program's run; main thread only.
#pragma once

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DW_AppDelegate.h"
#include "HUD_ValueDataType.h"
#include "TY_AssistantWindowController.h"

class QWidget;

namespace app {
class ZipProgressMonitor_t;
}
namespace cg {
class Image_t;
}
namespace fnd {
class UserDefaults_t;
}

class ManualUploadController;

// The "Input" page: name, description, tags, owner, identifier, the thumbnail's value type
// (gauges) or background (templates), and the preview of the thumbnail.
class ManualUploadInputViewController : public TYStandardAssistantViewController {
 public:
  explicit ManualUploadInputViewController(ManualUploadController& builder) : mBuilder(builder) {}
  std::wstring windowTitle() override { return L"Input"; }
  // Shows the builder's values.
  void refresh();
  QLineEdit* nameField() const { return mName; }
  QPlainTextEdit* descriptionField() const { return mDescription; }
  QPlainTextEdit* tagsField() const { return mTags; }
  QLineEdit* ownerField() const { return mOwner; }
  QLineEdit* guidField() const { return mGuid; }
  QPushButton* generateGuidButton() const { return mGenerate; }
  QPushButton* copyGuidButton() const { return mCopy; }
  QComboBox* dataTypesPopUpButton() const { return mDataTypes; }
  QPushButton* backgroundButton() const { return mBackground; }
  QLabel* previewImageView() const { return mPreview; }

 protected:
  QWidget* loadView() override;

 private:
  ManualUploadController& mBuilder;
  bool mRefreshing = false;
  QPointer<QLineEdit> mName, mOwner, mGuid;
  QPointer<QPlainTextEdit> mDescription, mTags;
  QPointer<QPushButton> mGenerate, mCopy, mBackground;
  QPointer<QComboBox> mDataTypes;
  QPointer<QLabel> mPreview;
};

// The "Output" page: the output folder and the export button.
class ManualUploadOutputViewController : public TYStandardAssistantViewController {
 public:
  explicit ManualUploadOutputViewController(ManualUploadController& builder) : mBuilder(builder) {}
  std::wstring windowTitle() override { return L"Output"; }
  void refresh();
  QLineEdit* outputFolderField() const { return mFolder; }
  QPushButton* browseButton() const { return mBrowse; }
  QPushButton* exportButton() const { return mExport; }

 protected:
  QWidget* loadView() override;

 private:
  ManualUploadController& mBuilder;
  bool mRefreshing = false;
  QPointer<QLineEdit> mFolder;
  QPointer<QPushButton> mBrowse, mExport;
};

class ManualUploadController : public ManualUploadControllerIntf_t {
 public:
  struct Settings_t {
    // The program's defaults; the standard ones when none.
    fnd::UserDefaults_t* defaults = nullptr;
    // The assistant's parent window (the designer's main window).
    std::function<QWidget*()> parentWindow;
    // Asks the user for a custom preview background (the delegate's chooser, no window).
    std::function<void()> chooseCustomBackground;
  };

  // Reads the output folder stored under "exportFolderUrlKey".
  ManualUploadController();
  explicit ManualUploadController(Settings_t settings);
  ~ManualUploadController() override;
  ManualUploadController(const ManualUploadController&) = delete;
  ManualUploadController& operator=(const ManualUploadController&) = delete;

  // ---- ManualUploadControllerIntf_t ----
  void showForHudView(hud::View_t* view, const std::optional<std::string>& fileUrl) override;
  // Remakes the preview thumbnail.
  void setBgImage(const QImage& image) override;
  const QImage& bgImage() const { return mBgImage; }

  // ---- Actions of the pages ----
  void generateGuidButtonClicked();
  void copyGuidButtonClicked();
  void backgroundButtonClicked();
  void outputFolderBrowseButtonClicked();
  void valueTypePopUpButtonClicked();
  void exportButtonClicked();

  // ---- Steps ----
  void resetFields();
  void loadViewsIfNeeded();
  void makeAssistantWindowController();
  hud::ValueDataType_t selectedValueType() const;
  std::vector<std::wstring> parsedTags() const;
  bool validateInputData();
  bool validateOutputFolder();
  // An application-modal alert; returns when it is dismissed.
  void showAlertWithMessage(const std::wstring& message, const std::optional<std::wstring>& infoText = std::nullopt);
  QImage makeThumbnailImage();
  QImage makePreviewThumbnailImage();

  // ---- Values bound to the pages' controls ----
  const std::wstring& name() const { return mName; }
  void setName(const std::wstring& name);
  const std::wstring& description() const { return mDescription; }
  void setDescription(const std::wstring& description);
  const std::optional<std::wstring>& tags() const { return mTags; }
  void setTags(const std::optional<std::wstring>& tags);
  const std::wstring& owner() const { return mOwner; }
  void setOwner(const std::wstring& owner);
  const std::wstring& guid() const { return mGuid; }
  const std::wstring& outputFolderPath() const { return mOutputFolderPath; }
  void setOutputFolderPath(const std::wstring& path);
  const std::vector<std::wstring>& supportedValueTypeTitles() const { return mSupportedValueTypeTitles; }
  const std::wstring& selectedValueTypeTitle() const { return mSelectedValueTypeTitle; }
  void setSelectedValueTypeTitle(const std::wstring& title);
  const QImage& previewThumbnailImage() const { return mPreviewThumbnailImage; }

  // ---- State and outlets ----
  bool viewsLoaded() const { return mViewsLoaded; }
  hud::View_t* hudView() const { return mHudView.get(); }
  const std::optional<std::string>& viewFileUrl() const { return mViewFileUrl; }
  TYAssistantWindowController* assistantWindowController() const { return mAssistantWindowController.get(); }
  ManualUploadInputViewController* inputViewController() const { return mInputViewController.get(); }
  ManualUploadOutputViewController* outputViewController() const { return mOutputViewController.get(); }
  bool valueTypePopUpHidden() const { return mValueTypePopUpHidden; }
  bool backgroundButtonHidden() const { return mBackgroundButtonHidden; }

 private:
  friend class ManualUploadInputViewController;
  friend class ManualUploadOutputViewController;
  fnd::UserDefaults_t& defaults() const;
  // The thumbnail of the copy over the background, in the drawing layer's form.
  std::optional<cg::Image_t> thumbnail();
  // The pages show the values as they are now.
  void refreshPages();
  void remakePreview();

  Settings_t mSettings;
  std::unique_ptr<hud::View_t> mHudView;
  std::unique_ptr<app::ZipProgressMonitor_t> mZipProgressMonitor;
  bool mViewsLoaded = false;
  QImage mBgImage;
  std::shared_ptr<TYAssistantWindowController> mAssistantWindowController;
  std::shared_ptr<ManualUploadInputViewController> mInputViewController;
  std::shared_ptr<ManualUploadOutputViewController> mOutputViewController;
  std::optional<std::string> mViewFileUrl;
  bool mViewFileUrlSet = false;
  std::wstring mName;
  std::wstring mDescription;
  std::optional<std::wstring> mTags;
  std::wstring mOwner;
  std::wstring mGuid;
  std::wstring mOutputFolderPath;
  std::vector<std::wstring> mSupportedValueTypeTitles;
  std::wstring mSelectedValueTypeTitle;
  QImage mPreviewThumbnailImage;
  bool mValueTypePopUpHidden = true;
  bool mBackgroundButtonHidden = true;
};
