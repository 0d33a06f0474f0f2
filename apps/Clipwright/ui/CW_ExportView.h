// The export page's views over the toolkit: the settings view (title, the resolution and
// frame-rate matrices as button groups in the order of their cells, the estimates with the
// video site's limits in red, the start button), the finish view (result, "done" and a
// second button) and the navigation frame around them with the progress view. The page
// (ExportViewController) owns these views and tells them what to show; their controls call
// the page's actions. They also serve as the main window's export page. Main thread.
#pragma once

#include <memory>
#include <vector>

#include "CW_ExportViewControllerInterface.h"
#include "CW_MainWindowController.h"

class ExportUploadNavViewController;
class ExportViewController;
class QAbstractButton;
class QFileDialog;
class QLabel;
class QPushButton;

class ExportView final : public ExportPageViewsIntf_t, public cw::MainExportPageIntf_t {
 public:
  explicit ExportView(ExportViewController& page);
  ~ExportView() override;
  ExportView(const ExportView&) = delete;
  ExportView& operator=(const ExportView&) = delete;

  // Makes the page with its views for the application.
  static std::unique_ptr<ExportViewController> makePage(ExportPageHostIntf_t* host);

  // ---- ExportPageViewsIntf_t ----
  QWidget* view() override;
  void setTitle(Title_t which, const std::wstring& text) override;
  void setThumbnail(std::shared_ptr<const cg::Image_t> image) override;
  void setVideoName(const std::wstring& name) override;
  void setResolutionCells(const std::vector<Cell_t>& cells) override;
  void setFrameRateCells(const std::vector<Cell_t>& cells) override;
  void equalizeCellWidths() override;
  void setSupplementaryInfo(const std::vector<Line_t>& lines) override;
  void switchToView(View_t view) override;
  View_t currentView() override { return mCurrent; }
  void setProgress(double value) override;
  void setProgressCancelEnabled(bool enabled) override;
  void showErrorSheet(const ak::Error_t& error, std::function<void(long)> answer) override;
  void chooseFolder(const std::wstring& message, const std::wstring& prompt, const std::wstring& label,
                    const std::wstring& proposedName,
                    std::function<void(const std::optional<std::string>& folder)> answer) override;

  // ---- MainExportPageIntf_t ----
  void setProjectInfo(const std::shared_ptr<ProjectInfo>& project) override;
  void exportProject(const std::shared_ptr<ProjectInfo>& project) override;

  // ---- The views, for the page's tests ----
  ExportUploadNavViewController& navViewController() const { return *mNav; }
  QWidget* exportSettingsView() const;
  QWidget* finishView() const;
  QLabel* exportTitle() const;
  QLabel* videoResolutionLabel() const;
  QLabel* videoFrameRateLabel() const;
  // The cells in matrix order.
  std::vector<QAbstractButton*> videoResolutionMatrix() const;
  std::vector<QAbstractButton*> videoFrameRateMatrix() const;
  QLabel* supplementaryInfoLabel() const;
  QPushButton* exportStartButton() const;
  QLabel* finishTitleField() const;
  QPushButton* finishButton() const;
  QPushButton* finishAltButton() const;
  // The folder panel while it is shown.
  QFileDialog* folderPanel() const;

 private:
  struct Views_t;
  ExportViewController& mPage;
  std::unique_ptr<ExportUploadNavViewController> mNav;
  std::unique_ptr<Views_t> mViews;
  View_t mCurrent = View_t::other;
};
