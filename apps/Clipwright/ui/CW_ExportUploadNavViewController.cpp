/*
 * Builds the frame with the video's thumbnail and name, a container for the current stage, and a
 * progress stage that is kept apart from the container. Whoever uses the frame reaches the widgets
 * through the accessors and puts stages into the container. A press of the cancel button goes
 * through this class to the delegate.
 */
#include "CW_ExportUploadNavViewController.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include "BASE_String.h"
#include "CW_ExportUploadNavDelegate.h"
#include "GUI_ContainerView.h"
#include "GUI_PhotoBox.h"

namespace cw_export_upload_nav_view_controller {

QString NavText(const char* key) {
  return QString::fromStdString(base::string::Resource("Clipwright", key, __FILE__, __LINE__));
}

}  // namespace cw_export_upload_nav_view_controller

using namespace cw_export_upload_nav_view_controller;

struct ExportUploadNavViewController::Views_t {
  // Declared first, so it is destroyed after the other owners here. The raw pointers below belong
  // to their Qt parents and are not deleted by hand.
  std::unique_ptr<QWidget> view;
  std::unique_ptr<GUIPhotoBox> photoBox;
  QLabel* nameField = nullptr;
  std::unique_ptr<GUIContainerView> container;
  // The progress stage is owned here: it lives on while another stage is shown.
  std::unique_ptr<QWidget> progressView;
  QLabel* progressTitle = nullptr;
  QProgressBar* progressBar = nullptr;
  QPushButton* cancelButton = nullptr;
};

ExportUploadNavViewController::ExportUploadNavViewController() : mViews(std::make_unique<Views_t>()) {
  Views_t& v = *mViews;
  v.view = std::make_unique<QWidget>();
  v.view->setObjectName(QStringLiteral("exportUploadNavView"));
  auto* layout = new QVBoxLayout(v.view.get());
  auto* header = new QHBoxLayout;
  v.photoBox = std::make_unique<GUIPhotoBox>(v.view.get());
  v.photoBox->view()->setFixedSize(160, 90);
  v.photoBox->setDrawsBorder(true);
  header->addWidget(v.photoBox->view());
  v.nameField = new QLabel(v.view.get());
  v.nameField->setObjectName(QStringLiteral("videoNameField"));
  QFont font = v.nameField->font();
  font.setPointSize(16);
  font.setBold(true);
  v.nameField->setFont(font);
  header->addWidget(v.nameField, 1);
  layout->addLayout(header);
  v.container = std::make_unique<GUIContainerView>(v.view.get());
  layout->addWidget(v.container->view(), 1);

  // Made without a parent, as the container adopts it only while it is shown.
  v.progressView = std::make_unique<QWidget>();
  v.progressView->setObjectName(QStringLiteral("progressView"));
  auto* progress = new QVBoxLayout(v.progressView.get());
  progress->addStretch(1);
  v.progressTitle = new QLabel(v.progressView.get());
  v.progressTitle->setAlignment(Qt::AlignCenter);
  progress->addWidget(v.progressTitle);
  v.progressBar = new QProgressBar(v.progressView.get());
  // Percent by default; the owner may change the range, for example to 0 to 0 for a busy bar.
  v.progressBar->setRange(0, 100);
  v.progressBar->setTextVisible(false);
  progress->addWidget(v.progressBar);
  v.cancelButton = new QPushButton(v.progressView.get());
  v.cancelButton->setObjectName(QStringLiteral("progressCancelButton"));
  progress->addWidget(v.cancelButton, 0, Qt::AlignCenter);
  progress->addStretch(1);
  // The button is passed on as the sender, so the delegate receives the same call as from code
  // that calls the method directly.
  QObject::connect(v.cancelButton, &QPushButton::clicked, [this] { progressCancelButtonClicked(mViews->cancelButton); });
  awakeFromNib();
}

ExportUploadNavViewController::~ExportUploadNavViewController() {
  // The container may hold the progress view: take it back before either goes.
  mViews->progressView->setParent(nullptr);
  // With the progress view detached, the container cannot delete it a second time. The container
  // and photo box go before the root widget that their views were created in.
  mViews->container.reset();
  mViews->photoBox.reset();
}

// Sets the cancel text, so it must run after the button has been made, at the end of the
// constructor.
void ExportUploadNavViewController::awakeFromNib() { mViews->cancelButton->setText(NavText("cancel")); }

QWidget* ExportUploadNavViewController::view() const { return mViews->view.get(); }
GUIPhotoBox* ExportUploadNavViewController::videoPhotoBox() const { return mViews->photoBox.get(); }
QLabel* ExportUploadNavViewController::videoNameField() const { return mViews->nameField; }
GUIContainerView* ExportUploadNavViewController::mainContainerView() const { return mViews->container.get(); }
QWidget* ExportUploadNavViewController::progressView() const { return mViews->progressView.get(); }
QLabel* ExportUploadNavViewController::progressViewTitle() const { return mViews->progressTitle; }
QProgressBar* ExportUploadNavViewController::progressViewIndicator() const { return mViews->progressBar; }
QPushButton* ExportUploadNavViewController::progressCancelButton() const { return mViews->cancelButton; }

void ExportUploadNavViewController::progressCancelButtonClicked(QAbstractButton* sender) {
  // The delegate is borrowed: it must outlive this object or be unset first.
  if (mDelegate) mDelegate->progressCancelButtonClicked(sender);
}
