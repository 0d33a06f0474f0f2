/*
 * Takes a project through sharing to a web video service: sign-in, export into a temporary folder,
 * transfer, and a finish stage offering retry, a saved copy or the way out. The top view swaps
 * between the export page and the upload page, whose inner container shows the settings, progress
 * or finish stage. Sign-in is asynchronous, so actionAfterAuth remembers the step to resume, while
 * mUploadFileUrl names the exported movie that retry, saving and cleanup work on. Late callbacks
 * hold a weak reference to mAlive and stop once the page is gone. A service has to be set before
 * shareProject can get past its preview.
 */
#include "CW_UploadViewController.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <filesystem>
#include <fstream>
#include <system_error>
#include <thread>
#include <vector>

#include "AK_Alert.h"
#include "AK_Autoresizing.h"
#include "AK_Error.h"
#include "BASE_String.h"
#include "BASE_System.h"
#include "BASE_Utf.h"
#include "CG_Image.h"
#include "CW_ExportUploadNavViewController.h"
#include "CW_FacebookUploadViewController.h"
#include "CW_MovieSavePanels.h"
#include "CW_ExportViewController.h"
#include "CW_ExportViewControllerInterface.h"
#include "CW_VimeoUploadViewController.h"
#include "CW_YouTubeUploadViewController.h"
#include "FND_AtomicFile.h"
#include "FND_RunLoop.h"
#include "GUI_ContainerView.h"
#include "GUI_PhotoBox.h"
#include "OAUTH_Error.h"
#include "PROJECT_ProjectInfo.h"
#include "WIN_Folders.h"
#include "WIN_Guid.h"
#include "WIN_SizeText.h"
#include "WIN_SystemInfo.h"

namespace cw_upload_view_controller {

namespace fs = std::filesystem;
using base::string::FromUtf8;
using base::string::ToUtf8;

constexpr char kTable[] = "Clipwright";

// Looks the key up in the table above and widens the UTF-8 result for the page's labels. The
// overloads below also pass one or two values for the text's parameters, in order, converted to
// UTF-8 first.
std::wstring PageText(const char* key) { return FromUtf8(base::string::Resource(kTable, key, __FILE__, __LINE__)); }

std::wstring PageText(const char* key, const std::wstring& value) {
  return FromUtf8(base::string::Resource(kTable, key, __FILE__, __LINE__, ToUtf8(value)));
}

std::wstring PageText(const char* key, const std::wstring& first, const std::wstring& second) {
  return FromUtf8(base::string::Resource(kTable, key, __FILE__, __LINE__, ToUtf8(first), ToUtf8(second)));
}

QString Q(const std::wstring& text) { return QString::fromStdWString(text); }

// Uses the error_code form of the check, so an unreadable path counts as no file instead of
// throwing. An empty path and a folder give false as well.
bool FileExists(const std::string& path) {
  std::error_code failed;
  return !path.empty() && fs::is_regular_file(fs::path(path), failed);
}

// True when `path` lies strictly inside `folder` (both made absolute and normal).
bool IsStrictlyInside(const fs::path& path, const fs::path& folder) {
  // The comparison is made on the text of the paths alone: the disk is not consulted and links are
  // not followed.
  const fs::path p = path.lexically_normal();
  fs::path f = folder.lexically_normal();
  if (!p.is_absolute() || !f.is_absolute()) return false;
  // A folder written with a trailing separator, such as "/tmp/app/", ends in an empty component
  // that no component of the path would match, so it is dropped before comparing.
  if (f.filename().empty()) f = f.parent_path();
  auto pi = p.begin();
  for (auto fi = f.begin(); fi != f.end(); ++fi, ++pi) {
    // Whole components are compared rather than a text prefix, so "/tmp/app2/x" does not count as
    // lying inside "/tmp/app". A path that runs out first is the folder's parent or higher.
    if (pi == p.end() || *pi != *fi) return false;
  }
  // At least one component below the folder, none of them "..".
  if (pi == p.end()) return false;
  for (; pi != p.end(); ++pi) {
    if (*pi == "..") return false;
  }
  return true;
}

// Copies the file into a temporary file beside `destination` and renames it over the
// destination, so an existing file is replaced whole or stays as it was.
std::optional<std::string> CopyReplacing(const std::string& source, const std::string& destination) {
  std::ifstream in(source, std::ios::binary);
  if (!in) return "The movie \"" + source + "\" could not be opened.";
  fnd::AtomicFileWriter_t writer(destination);
  std::string error;
  if (!writer.Open(&error)) return error;
  std::vector<char> buffer(1 << 20);
  while (in) {
    // The last read usually comes up short and sets the stream's end and fail bits, yet its bytes
    // are in the buffer. That is why gcount decides what is written, not the stream state: a movie
    // of 2.5 MiB goes out as 1, 1 and 0.5 MiB, and the loop ends after the third piece.
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    const std::streamsize got = in.gcount();
    if (got > 0 && !writer.Write(std::string_view(buffer.data(), static_cast<size_t>(got)))) {
      writer.Abort();
      return "The copy \"" + destination + "\" could not be written.";
    }
  }
  // Reaching the end of the file also sets the fail bit, so only the bad bit tells a real read
  // error from a normal finish. A partly read movie must not reach Commit, which would put it in
  // place of the destination.
  if (in.bad()) {
    writer.Abort();
    return "The movie \"" + source + "\" could not be read.";
  }
  if (!writer.Commit(&error)) return error;
  return std::nullopt;
}

// A save panel that gives every movie name the extension "mp4": the toolkit's default
// suffix is added only to names without any extension, so "clip.mov" or "Tour 2026.12"
// would be saved as they were typed.
class MovieSavePanel_t : public QFileDialog {
 public:
  using QFileDialog::QFileDialog;

  // Runs when the user confirms the panel. The name is changed before the base class sees it, so
  // its own checks, such as the question about replacing an existing file, concern the name that
  // will be written.
  void accept() override {
    const QStringList files = selectedFiles();
    if (!files.isEmpty()) {
      const QFileInfo chosen(files.front());
      // A folder is left to the panel, which opens it.
      if (!chosen.fileName().isEmpty() && !chosen.isDir() &&
          chosen.suffix().compare(QStringLiteral("mp4"), Qt::CaseInsensitive) != 0) {
        // The extension is appended to the whole name and does not replace what was typed:
        // "clip.mov" becomes "clip.mov.mp4" and "Tour 2026.12" becomes "Tour 2026.12.mp4", while
        // "clip.MP4" stays as it is.
        selectFile(chosen.filePath() + QStringLiteral(".mp4"));
      }
    }
    QFileDialog::accept();
  }
};

}  // namespace cw_upload_view_controller

using namespace cw_upload_view_controller;

// Returns a configured panel that has not been shown yet. With a parent the panel is deleted along
// with it; without one the caller has to delete it.
QFileDialog* MakeMovieSavePanel(QWidget* parent, const std::wstring& proposedName) {
  auto* panel = new MovieSavePanel_t(parent);
  panel->setObjectName(QStringLiteral("saveVideoPanel"));
  // Qt's own panel is used instead of the platform's, so the accept override above works on the
  // panel's own name field.
  panel->setOption(QFileDialog::DontUseNativeDialog, true);
  panel->setAcceptMode(QFileDialog::AcceptSave);
  panel->setFileMode(QFileDialog::AnyFile);
  panel->setNameFilter(QStringLiteral("MPEG-4 (*.mp4)"));
  panel->setDefaultSuffix(QStringLiteral("mp4"));
  panel->setDirectory(QString::fromStdString(app::MovieSavePanelFolder()));
  panel->selectFile(QString::fromStdWString(proposedName));
  // Window modality blocks the parent's window. Without a parent there is no window to block, so
  // the panel blocks the whole application instead.
  panel->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
  return panel;
}

UploadPageHostIntf_t::~UploadPageHostIntf_t() = default;

// The views of the interface file: the finish stage and the save sheet.
struct UploadViewController::Views_t {
  // The views in unique_ptrs start without a parent and are owned here even while a layout or
  // container is their Qt parent. The raw pointers are descendants of finishView or
  // saveVideoWindow and are deleted with them, and they stay null until loadView has run.
  std::unique_ptr<GUIContainerView> topView;
  std::unique_ptr<QWidget> finishView;
  QLabel* finishImageView = nullptr;
  QLabel* finishTitleField = nullptr;
  QLabel* finishMessageField = nullptr;
  QWidget* finishButtonsView = nullptr;
  QHBoxLayout* finishButtonsLayout = nullptr;
  QPushButton* finishDoneButton = nullptr;
  QPushButton* finishAltButton = nullptr;
  // Owned here: it survives being taken out of its row. Declared after the finish view, so
  // it goes first (leaving the row) when it still lies in it.
  std::unique_ptr<QPushButton> finishSaveVideoButton;
  // The row's order as loaded: the save button's place in it.
  int finishSaveVideoButtonIndex = 0;
  std::unique_ptr<QWidget> saveVideoWindow;
  QLabel* saveVideoMessageField = nullptr;
  QProgressBar* saveVideoProgressIndicator = nullptr;
};

// The export controller and the host are kept as plain pointers and must outlive the page; the
// destructor still calls the host to unregister. Either may be null, and their users test for
// that. Only the containers are made here, while the finish stage and the save sheet wait for
// loadViewIfNeeded.
UploadViewController::UploadViewController(std::unique_ptr<UploadViewControllerDataSource> dataSource,
                                           ExportViewControllerInterface* exportController,
                                           UploadPageHostIntf_t* host)
    : mDataSource(std::move(dataSource)),
      mExportController(exportController),
      mHost(host),
      mNav(std::make_unique<ExportUploadNavViewController>()),
      mSettingsContainerView(std::make_unique<QWidget>()),
      mViews(std::make_unique<Views_t>()),
      mAlive(std::make_shared<bool>(true)) {
  mSettingsContainerView->setObjectName(QStringLiteral("settingsContainerView"));
  // The page's own view follows its superview's width and height.
  mViews->topView = std::make_unique<GUIContainerView>();
  mViews->topView->view()->setGeometry(0, 0, 50, 50);
  mViews->topView->view()->setObjectName(QStringLiteral("uploadTopView"));
  ak::SetAutoresizingMask(mViews->topView->view(), ak::kViewWidthSizable | ak::kViewHeightSizable);
  if (mHost && mHost->termination()) mHost->termination()->addApplicationTerminateDelegate(this);
}

UploadViewController::~UploadViewController() {
  *mAlive = false;
  // Unregistering comes before the teardown, so a quit request cannot reach a page whose views are
  // already going.
  if (mHost && mHost->termination()) mHost->termination()->removeApplicationTerminateDelegate(this);
  // The service goes first: nothing reports to a page half gone.
  mUploadService.reset();
  // The stage container and the top view hold views owned elsewhere: take them back.
  if (QWidget* exportView = exportPageView()) {
    // A Qt parent deletes its children, so a view left in the top view would be deleted here and
    // again by its owner. The export view is detached only if it lies in this top view, since it
    // belongs to the export page and may be without a parent or under another one.
    if (exportView->parentWidget() == mViews->topView->view()) exportView->setParent(nullptr);
  }
  mNav->view()->setParent(nullptr);
  mSettingsContainerView->setParent(nullptr);
  if (mViews->finishView) mViews->finishView->setParent(nullptr);
  // The button goes before the finish view that may hold it. In the other order the view would
  // delete its child and the unique_ptr would then delete it a second time.
  mViews->finishSaveVideoButton.reset();
  mViews->finishView.reset();
  mViews->saveVideoWindow.reset();
  mViews->topView.reset();
}

QWidget* UploadViewController::view() {
  loadViewIfNeeded();
  return mViews->topView->view();
}

// The flag is set before the loading starts, so an accessor called on the way returns at once
// instead of loading the views a second time.
void UploadViewController::loadViewIfNeeded() {
  if (mViewLoaded) return;
  mViewLoaded = true;
  loadView();
  awakeFromNib();
}

void UploadViewController::loadView() {
  Views_t& v = *mViews;
  v.finishView = std::make_unique<QWidget>();
  v.finishView->setObjectName(QStringLiteral("finishView"));
  auto* column = new QVBoxLayout(v.finishView.get());
  column->addStretch(1);
  v.finishImageView = new QLabel(v.finishView.get());
  v.finishImageView->setAlignment(Qt::AlignCenter);
  column->addWidget(v.finishImageView);
  v.finishTitleField = new QLabel(v.finishView.get());
  v.finishTitleField->setObjectName(QStringLiteral("finishTitleField"));
  v.finishTitleField->setAlignment(Qt::AlignCenter);
  QFont big = v.finishTitleField->font();
  big.setPointSizeF(big.pointSizeF() * 1.4);
  big.setBold(true);
  v.finishTitleField->setFont(big);
  column->addWidget(v.finishTitleField);
  v.finishMessageField = new QLabel(v.finishView.get());
  v.finishMessageField->setObjectName(QStringLiteral("finishMessageField"));
  v.finishMessageField->setAlignment(Qt::AlignCenter);
  v.finishMessageField->setWordWrap(true);
  column->addWidget(v.finishMessageField);
  v.finishButtonsView = new QWidget(v.finishView.get());
  v.finishButtonsView->setObjectName(QStringLiteral("finishButtonsView"));
  v.finishButtonsLayout = new QHBoxLayout(v.finishButtonsView);
  // Made without a parent because the page owns it. Adding it to the row below makes
  // finishButtonsView its Qt parent, and removeSaveButton can undo that without deleting the
  // button.
  v.finishSaveVideoButton = std::make_unique<QPushButton>();
  v.finishSaveVideoButton->setObjectName(QStringLiteral("finishSaveVideoButton"));
  v.finishAltButton = new QPushButton(v.finishButtonsView);
  v.finishAltButton->setObjectName(QStringLiteral("finishAltButton"));
  v.finishDoneButton = new QPushButton(v.finishButtonsView);
  v.finishDoneButton->setObjectName(QStringLiteral("finishDoneButton"));
  v.finishButtonsLayout->addStretch(1);
  v.finishButtonsLayout->addWidget(v.finishSaveVideoButton.get());
  v.finishButtonsLayout->addWidget(v.finishAltButton);
  v.finishButtonsLayout->addWidget(v.finishDoneButton);
  v.finishButtonsLayout->addStretch(1);
  column->addWidget(v.finishButtonsView);
  column->addStretch(1);
  // The view is the context object of the connection, so the connection ends when the view is
  // deleted. The save button serves as its own context, because it can be out of the finish view.
  QObject::connect(v.finishDoneButton, &QPushButton::clicked, v.finishView.get(),
                   [this] { doneClicked(mViews->finishDoneButton); });
  QObject::connect(v.finishAltButton, &QPushButton::clicked, v.finishView.get(),
                   [this] { finishAltButtonClicked(mViews->finishAltButton); });
  QObject::connect(v.finishSaveVideoButton.get(), &QPushButton::clicked, v.finishSaveVideoButton.get(),
                   [this] { saveVideoButtonClicked(mViews->finishSaveVideoButton.get()); });

  // The sheet shown while a copy of the movie is saved.
  v.saveVideoWindow = std::make_unique<QWidget>(nullptr, Qt::Sheet | Qt::Dialog);
  v.saveVideoWindow->setObjectName(QStringLiteral("saveVideoWindow"));
  v.saveVideoWindow->setWindowModality(Qt::WindowModal);
  auto* sheet = new QVBoxLayout(v.saveVideoWindow.get());
  v.saveVideoMessageField = new QLabel(v.saveVideoWindow.get());
  sheet->addWidget(v.saveVideoMessageField);
  v.saveVideoProgressIndicator = new QProgressBar(v.saveVideoWindow.get());
  sheet->addWidget(v.saveVideoProgressIndicator);
}

void UploadViewController::awakeFromNib() {
  Views_t& v = *mViews;
  v.finishSaveVideoButton->setText(Q(PageText("save_video")));
  v.saveVideoMessageField->setText(Q(PageText("saving_video")));
  ak::SetAutoresizingMask(mNav->view(), ak::kViewWidthSizable | ak::kViewHeightSizable);
  // The three stages fill the stage container as it grows.
  for (QWidget* stage : {mSettingsContainerView.get(), v.finishView.get(), mNav->progressView()}) {
    ak::SetAutoresizingMask(stage, ak::kViewWidthSizable | ak::kViewHeightSizable);
  }
  // The row holds a stretch, the save button, the alternative button, the done button and another
  // stretch, so the index is 1. It has to be read now, while the button is still in the row;
  // inserting at 1 later puts it back ahead of the alternative button.
  v.finishSaveVideoButtonIndex = v.finishButtonsLayout->indexOf(v.finishSaveVideoButton.get());
}

// The interface gives no access to a view, so the concrete export page is looked for. With another
// implementation, or before the page has views, the result is null, and showExportView then leaves
// the top view as it is.
QWidget* UploadViewController::exportPageView() {
  auto* page = dynamic_cast<ExportViewController*>(mExportController);
  return page && page->views() ? page->views()->view() : nullptr;
}

ExportUploadNavViewController& UploadViewController::navViewController() { return *mNav; }
GUIContainerView& UploadViewController::topView() { return *mViews->topView; }

QWidget* UploadViewController::settingsContainerView() {
  loadViewIfNeeded();
  return mSettingsContainerView.get();
}

// The comma operator loads the views first and reads the pointer afterwards; read the other way
// round, it could still be null. The accessors below follow the same pattern.
QWidget* UploadViewController::finishView() { return loadViewIfNeeded(), mViews->finishView.get(); }
QLabel* UploadViewController::finishImageView() { return loadViewIfNeeded(), mViews->finishImageView; }
QLabel* UploadViewController::finishTitleField() { return loadViewIfNeeded(), mViews->finishTitleField; }
QLabel* UploadViewController::finishMessageField() { return loadViewIfNeeded(), mViews->finishMessageField; }
QWidget* UploadViewController::finishButtonsView() { return loadViewIfNeeded(), mViews->finishButtonsView; }
QPushButton* UploadViewController::finishDoneButton() { return loadViewIfNeeded(), mViews->finishDoneButton; }
QPushButton* UploadViewController::finishAltButton() { return loadViewIfNeeded(), mViews->finishAltButton; }
QPushButton* UploadViewController::finishSaveVideoButton() {
  return loadViewIfNeeded(), mViews->finishSaveVideoButton.get();
}
QWidget* UploadViewController::saveVideoWindow() { return loadViewIfNeeded(), mViews->saveVideoWindow.get(); }
QLabel* UploadViewController::saveVideoMessageField() { return loadViewIfNeeded(), mViews->saveVideoMessageField; }
QProgressBar* UploadViewController::saveVideoProgressIndicator() {
  return loadViewIfNeeded(), mViews->saveVideoProgressIndicator;
}

// Takes ownership, and a service set earlier is destroyed here. Several methods test for null, so
// the page can exist without a service, though it cannot sign in or upload.
void UploadViewController::setUploadService(std::unique_ptr<UploadServiceInterface> service) {
  mUploadService = std::move(service);
}

// The page does not own the button. The connection ends with the button, but its handler holds the
// page by plain pointer, so the button must not outlive the page. Each call adds a connection, so
// a given button should be set once.
void UploadViewController::setSettingsSignInButton(QAbstractButton* button) {
  mSettingsSignInButton = button;
  if (button) {
    QObject::connect(button, &QAbstractButton::clicked, button, [this, button] { signInClicked(button); });
  }
}

void UploadViewController::setSettingsUsernameField(QLabel* field) { mSettingsUsernameField = field; }

std::wstring UploadViewController::serviceName() {
  return mDataSource ? mDataSource->uploadServiceName() : std::wstring();
}

// True without a project, or when the project's info file is not on disk. A finished upload then
// skips the host's project update.
bool UploadViewController::isTempProjectUpload() const {
  return !mProject || !FileExists(ToUtf8(mProject->infoPath()));
}

// ---- Share ----

void UploadViewController::StartSignIn() {
  if (!mUploadService) {
    win::Log("WARNING the upload page has no service to sign in with");
    return;
  }
  mUploadService->authenticateForWindow(mHost ? mHost->window() : nullptr);
}

// The entry to a share, run again after a sign-in and by a retry whose movie is gone. It fills the
// preview, makes sure of a login, then chains two callbacks: the service reports its movie
// restrictions, and the export page prepares itself with them. The second callback brings up the
// settings stage. A null project leaves the earlier preview in place.
void UploadViewController::shareProject(const std::shared_ptr<ProjectInfo>& project) {
  loadViewIfNeeded();
  mProject = project;
  if (project) {
    std::shared_ptr<const cg::Image_t> image = project->thumbnail();
    if (image && !image->Empty()) {
      // This QImage merely refers to the thumbnail's memory. The copy gives the photo box pixels
      // of its own, which stay valid after the thumbnail is released.
      mNav->videoPhotoBox()->setImage(std::make_shared<const QImage>(
          QImage(image->Data(), image->Width(), image->Height(), image->Stride(), QImage::Format_ARGB32_Premultiplied)
              .copy()));
    } else {
      mNav->videoPhotoBox()->setImage(nullptr);
    }
    mNav->videoNameField()->setText(Q(project->name()));
  }
  if (!mUploadService) {
    win::Log("WARNING shareProject: the upload page has no service");
    return;
  }
  if (!mUploadService->isLoggedIn()) {
    // The page shows after the sign-in, which shares the same project again.
    actionAfterAuth = eActionShareProject;
    StartSignIn();
    return;
  }
  // The page is handed to the host only once the user is logged in, so a sign-in that is given up
  // leaves the host's current page standing.
  if (mHost) mHost->setTopView(view(), PageText("service_upload", serviceName()));
  std::weak_ptr<bool> alive = mAlive;
  mUploadService->movieRestrictionsWithCompletionHandler([this, alive,
                                                          project](const MovieRestrictions_t& restrictions) {
    if (alive.expired()) return;
    showExportView();
    std::wstring temp;
    try {
      temp = win::AppTempPath();
    } catch (...) {
      // The share goes on with its folder in the same place: the export cannot make that
      // folder either and says so ("export_of_movie_failed"), and the page leaves with that
      // alert. Stopping here left the user on an export page that was never prepared.
      win::Log("WARNING shareProject: the application's temporary folder cannot be made");
      temp = win::TempPath() + base::system::AppMetaData().ProductName() + L"/";
    }
    // Each share gets a folder of its own, which matters because cleanupExport deletes the movie's
    // whole folder. The GUID is appended directly, so temp has to end in a separator.
    const std::wstring folder = temp + FromUtf8(win::CreateGUID());
    if (!mExportController) {
      win::Log("WARNING shareProject: the upload page has no export page");
      return;
    }
    mExportController->prepareExportForProject(
        project, ToUtf8(folder), this, restrictions, [this, alive, project](const std::string& movieUrl) {
          if (alive.expired()) return;
          // The stage is switched while the export page still covers it, so the upload page
          // appears with its settings already in place.
          switchUploadStageView(settingsContainerView());
          showUploadView();
          // Services with a hosted page load it now, with the project's name as title and the
          // movie's path. Other services have nothing to load and go straight to the login state.
          if (auto* web = dynamic_cast<WebUploadServiceInterface*>(mUploadService.get())) {
            web->loadSettingsViewWithTitle(project ? project->name() : std::wstring(), movieUrl,
                                           [this, alive](UploadError_t error) {
                                             if (!alive.expired() && error) displayError(*error);
                                           });
          }
          updateLoginStateUI();
        });
  });
}

void UploadViewController::displayUploadConnectionAlert() { displayError(*notConnectedError()); }

// Used in two ways: shown directly when an action needs the network, and passed to
// uploadFailedWithError when the connection is lost during the export.
std::shared_ptr<ak::Error_t> UploadViewController::notConnectedError() {
  auto error = std::make_shared<ak::Error_t>();
  error->domain = FromUtf8(cUploadErrorDomain);
  error->code = cUploadNetworkConnectionError;
  error->localizedDescription = PageText("cannot_upload_to_service", serviceName());
  error->localizedFailureReason = PageText("there_is_no_network_connection");
  return error;
}

void UploadViewController::displayError(const ak::Error_t& error) {
  if (mHost) mHost->displayError(error);
}

std::wstring UploadViewController::localizedStringForMovieRestrictionKey(const std::string& key, uint64_t value) {
  if (key == cMovieFileSizeRestriction) {
    return PageText("facebook_size_warning_message", win::FileSizeString(value, win::eFileSize1024), serviceName());
  }
  if (key == cMovieDurationRestriction) {
    // The value is in seconds and the remainder is dropped: 900 gives 15 and the plural text, 119
    // gives 1 and the singular text. Everything below 120 takes the singular.
    const uint64_t minutes = value / 60;
    const std::wstring count = std::to_wstring(minutes);
    const std::wstring text =
        minutes < 2 ? PageText("minute_lc", count) : PageText("minutes_lc_plural", count);
    return PageText("facebook_time_warning_message", text, serviceName());
  }
  // An unknown key is logged and yields an empty text, so callers have to be ready for one.
  win::Log("WARNING localizedStringForMovieRestrictionKey:value: unknown localized string for movie restriction key \"" +
           key + "\"");
  return {};
}

// ---- Export and transfer ----

void UploadViewController::startExport() {
  if (!mHost || !mHost->isConnectedToInternet()) {
    displayUploadConnectionAlert();
    return;
  }
  if (!mExportController) {
    win::Log("WARNING startExport: the upload page has no export page");
    return;
  }
  std::weak_ptr<bool> alive = mAlive;
  mExportController->startExportWithUploadServiceName(
      serviceName(), [this, alive](const std::string& movieUrl, std::shared_ptr<const ak::Error_t> error) {
        if (alive.expired()) return;
        showUploadView();
        if (error) {
          // The page is left; the progress stage made the application modal.
          if (mHost) {
            mHost->setAppIsModal(false);
            mHost->popPage();
          }
          displayError(*error);
          return;
        }
        // From here on the movie is available to retry, save and cleanup. It is stored before the
        // connection test, so even an offline failure offers the save button and a retry without a
        // new export.
        mUploadFileUrl = movieUrl;
        if (mHost && mHost->isConnectedToInternet())
          startUpload();
        else
          uploadFailedWithError(notConnectedError());
      });
  showExportView();
  // Prepares the upload page's stage while the export page is in front, so the completion's
  // showUploadView reveals the right one. If the login has lapsed, this starts the sign-in.
  updateForUpload();
}

void UploadViewController::updateForUpload() {
  if (mUploadService && mUploadService->isLoggedIn()) {
    // A service with a hosted page keeps working inside the settings container, so the sign-in
    // controls are hidden and that stage stays up. Other services get the progress stage, which
    // makes the application modal.
    if (dynamic_cast<WebUploadServiceInterface*>(mUploadService.get())) {
      if (mSettingsSignInButton) mSettingsSignInButton->setHidden(true);
      if (mSettingsUsernameField) mSettingsUsernameField->setHidden(true);
      switchUploadStageView(settingsContainerView());
    } else {
      switchUploadStageView(mNav->progressView());
    }
    actionAfterAuth = eActionNone;
    mNav->progressViewTitle()->setText(Q(PageText("step2_uploading_to_service", serviceName())));
  } else {
    // After the sign-in, authenticationSuccess calls startUpload. That call returns without effect
    // while the export has not yet delivered a file, and the export's completion starts the
    // transfer instead.
    actionAfterAuth = eActionStartUpload;
    StartSignIn();
  }
}

// isUploading makes applicationCanTerminate ask before quitting. The waiting flag is cleared
// because a consent to quit given during an earlier transfer must not cover this one.
void UploadViewController::startUpload() {
  if (!mUploadService || !mUploadFileUrl) return;
  isUploading = true;
  isWaitingForAppTerminate = false;
  mUploadService->uploadFileAtUrl(*mUploadFileUrl);
}

void UploadViewController::showUploadView() { mViews->topView->switchToView(mNav->view(), false); }

void UploadViewController::showExportView() {
  if (QWidget* exportView = exportPageView()) mViews->topView->switchToView(exportView, false);
}

void UploadViewController::switchUploadStageView(QWidget* view) {
  // Switched at once: a stage that is fading out could not be switched back to.
  mNav->mainContainerView()->switchToView(view, false);
  updateAppModalState();
}

// Reads the stage that is now current, so it has to run after the switch. Progress and finish make
// the application modal and settings does not. Paths that pop the page clear the state themselves,
// as they switch no stage.
void UploadViewController::updateAppModalState() {
  if (mHost) mHost->setAppIsModal(mNav->mainContainerView()->currentView() != settingsContainerView());
}

// ---- Outcomes ----

void UploadViewController::uploadFinishedCleanup() {
  QProgressBar* bar = mNav->progressViewIndicator();
  // A maximum of 0 marks an indeterminate bar, on which a value has no visible effect. The range
  // is restored first, so the next transfer starts from an empty bar.
  if (bar->maximum() == 0) bar->setRange(0, 100);
  bar->setValue(0);
  switchUploadStageView(finishView());
}

void UploadViewController::uploadCompleteWithVideoId(const std::optional<std::string>& videoId) {
  (void)videoId;
  isUploading = false;
  uploadSucceeded = true;
  // The flag tells how the last transfer ended: a cancel before this one no longer counts
  // (the hosted page starts transfers without the form's upload button, which clears it).
  userCanceledUpload = false;
  // The exported movie is deleted further down, so there will be nothing left to save a copy of.
  removeSaveButton();
  finishTitleField()->setText(Q(PageText("video_uploaded_to_service", serviceName())));
  finishMessageField()->setText(QString());
  finishAltButton()->setText(Q(PageText("view_online")));
  finishDoneButton()->setText(Q(PageText("done")));
  if (!isTempProjectUpload() && mHost) mHost->didUpdateProjectInfo(mProject);
  uploadFinishedCleanup();
  // cleanupExport finds the folder through mUploadFileUrl, so the path may be reset only
  // afterwards.
  cleanupExport();
  mUploadFileUrl.reset();
}

// Keeps the exported movie, so a retry can send it again. The save button follows the file: it is
// present when a movie exists and absent when the failure came before one did. Without an error
// the finish stage shows the general failure text and no alert appears.
void UploadViewController::uploadFailedWithError(UploadError_t error) {
  isUploading = false;
  uploadSucceeded = false;
  userCanceledUpload = false;
  if (mUploadFileUrl)
    restoreSaveVideoButton();
  else
    removeSaveButton();
  // Some service errors carry only a failure reason, or no text at all: they are shown
  // with the site's upload failure as their description, so neither the finish stage nor
  // the alert is left blank.
  std::optional<ak::Error_t> shown;
  if (error) {
    // A copy is changed, because the service may share the error object with others.
    shown = *error;
    if (shown->localizedDescription.empty()) shown->localizedDescription = PageText("service_upload_error", serviceName());
  }
  finishTitleField()->setText(Q(PageText("upload_failed")));
  finishMessageField()->setText(Q(shown ? shown->localizedDescription : PageText("upload_failed")));
  finishAltButton()->setText(Q(PageText("retry")));
  finishDoneButton()->setText(Q(PageText("done")));
  uploadFinishedCleanup();
  if (shown) displayError(*shown);
}

// Like a failure, this keeps the movie for a retry or a saved copy. Setting userCanceledUpload
// changes what the done button does: it now reads "cancel" and returns to the settings stage
// instead of leaving the page.
void UploadViewController::uploadCanceled() {
  isUploading = false;
  userCanceledUpload = true;
  uploadSucceeded = false;
  restoreSaveVideoButton();
  finishTitleField()->setText(Q(PageText("upload_canceled")));
  finishMessageField()->setText(QString());
  finishAltButton()->setText(Q(PageText("retry")));
  finishDoneButton()->setText(Q(PageText("cancel")));
  uploadFinishedCleanup();
}

// ---- Finish buttons ----

void UploadViewController::doneClicked(QAbstractButton* sender) {
  (void)sender;
  // Leaving the finish stage by this button gives the exported movie up, whichever way the
  // transfer ended. After a success the path is already empty and the call returns at once.
  cleanupExport();
  mUploadFileUrl.reset();
  if (userCanceledUpload) {
    // The next upload renders the movie again.
    switchUploadStageView(settingsContainerView());
    return;
  }
  if (mHost) {
    mHost->setAppIsModal(false);
    mHost->popPage();
  }
}

void UploadViewController::finishAltButtonClicked(QAbstractButton* sender) {
  (void)sender;
  // After a success this button offers to view the video online, so the retry below does not
  // apply.
  if (uploadSucceeded) return;
  userCanceledUpload = false;
  if (!mHost || !mHost->isConnectedToInternet()) {
    displayUploadConnectionAlert();
    return;
  }
  // Without a usable movie the share starts over from the project, which includes a new export.
  // Otherwise the same file is sent again with no rendering.
  if (!mUploadFileUrl || !FileExists(*mUploadFileUrl)) {
    cleanupExport();
    mUploadFileUrl.reset();
    shareProject(mProject);
    return;
  }
  showUploadView();
  switchUploadStageView(mNav->progressView());
  startUpload();
}

void UploadViewController::settingsCancelClicked(QAbstractButton* sender) {
  (void)sender;
  if (mHost) {
    mHost->setAppIsModal(false);
    mHost->popPage();
  }
}

// Safe to repeat: without a parent the button is already out. Removing it from the layout alone
// would leave it a child of the row's view, still visible there, so the parent is cleared too.
void UploadViewController::removeSaveButton() {
  QPushButton* button = finishSaveVideoButton();
  if (!button->parentWidget()) return;
  mViews->finishButtonsLayout->removeWidget(button);
  button->setParent(nullptr);
}

void UploadViewController::restoreSaveVideoButton() {
  QPushButton* button = finishSaveVideoButton();
  if (button->parentWidget() == mViews->finishButtonsView) return;
  // Back into its place in the row as loaded.
  mViews->finishButtonsLayout->insertWidget(mViews->finishSaveVideoButtonIndex, button);
  // Qt hides a widget when its parent changes, so after a spell outside the row it has to be shown
  // explicitly.
  button->show();
}

// Deletes the folder that holds the exported movie, with everything in it. For a movie at
// temp/GUID/clip.mp4 that is temp/GUID; for one lying directly in temp the folder would be temp
// itself, which the strict test refuses. Callers reset mUploadFileUrl themselves.
void UploadViewController::cleanupExport() {
  if (!mUploadFileUrl) return;
  const fs::path folder = fs::path(*mUploadFileUrl).parent_path();
  std::wstring temp;
  try {
    temp = win::AppTempPath();
  } catch (...) {
    return;
  }
  // Only the share's own folder inside the application's temporary folder is deleted.
  if (!IsStrictlyInside(folder, fs::path(ToUtf8(temp)))) {
    win::Log("WARNING cleanupExport: the movie's folder lies outside the application's temporary folder; kept");
    return;
  }
  std::error_code ignored;
  // A failed deletion is ignored, so leftovers may remain, but they do not disturb the finish
  // stage.
  fs::remove_all(folder, ignored);
}

// ---- Saving a copy ----

void UploadViewController::saveVideoButtonClicked(QAbstractButton* sender) {
  (void)sender;
  if (!mHost || !mUploadFileUrl) return;
  const std::wstring name = app::ProposedMovieFileName(mProject ? mProject->name() : std::wstring()) + L".mp4";
  std::weak_ptr<bool> alive = mAlive;
  // No path means that the user dismissed the panel. The check for the page comes first, because
  // the panel can still be open when the page goes away.
  mHost->chooseMovieSavePath(name, [this, alive](const std::optional<std::string>& path) {
    if (alive.expired() || !path) return;
    showSaveProgressViewWindow();
    saveVideoToURL(*path);
  });
}

void UploadViewController::showSaveProgressViewWindow() {
  QProgressBar* bar = saveVideoProgressIndicator();
  bar->setRange(0, 0);  // indeterminate: it spins
  QWidget* sheet = saveVideoWindow();
  if (mHost && mHost->window() && sheet->parentWidget() != mHost->window()) {
    // The window flags are given again because setParent without them would turn the sheet into a
    // plain child inside the host's window. The parent is changed only when it differs, since that
    // step hides the sheet.
    sheet->setParent(mHost->window(), Qt::Sheet | Qt::Dialog);
    sheet->setWindowModality(Qt::WindowModal);
  }
  sheet->show();
}

void UploadViewController::terminateSaveVideoProgressViewWindow() { saveVideoWindow()->hide(); }

void UploadViewController::saveVideoToURL(const std::string& path) {
  if (!mUploadFileUrl) return;
  const std::string source = *mUploadFileUrl;
  std::weak_ptr<bool> alive = mAlive;
  // The copy runs on its own thread so a large movie does not freeze the interface. That thread
  // works on its own copies of the paths and touches no member; the result is posted to the main
  // loop, where the page is checked before use. The thread is detached, so destroying the page
  // does not wait for it.
  std::thread([this, alive, source, path] {
    const std::optional<std::string> failure = CopyReplacing(source, path);
    fnd::RunLoop_t::Main().Post([this, alive, failure, path] {
      if (alive.expired()) return;
      terminateSaveVideoProgressViewWindow();
      if (failure) {
        ak::Error_t error;
        error.domain = L"NSCocoaErrorDomain";
        error.code = 512;  // the file could not be written
        error.localizedDescription = FromUtf8(*failure);
        displayError(error);
        return;
      }
      auto alert = ak::Alert_t::Make();
      alert->setMessageText(PageText("the_video_that_was_prepared_for_param_has_been_saved", serviceName()));
      alert->setInformativeText(PageText("you_may_now_manually_upload_the_video_to_param", serviceName()));
      alert->addButtonWithTitle(L"");
      alert->addButtonWithTitle(PageText("show_in_finder"));
      if (mHost) {
        mHost->showAlert(alert, [this, alive, path](long code) {
          // Answer codes follow the order in which the buttons were added, so the second one is
          // the button that reveals the saved file.
          if (!alive.expired() && code == ak::kAlertSecondButtonReturn && mHost) mHost->revealFile(path);
        });
      }
    });
  }).detach();
}

// ---- Sign-in ----

void UploadViewController::signInClicked(QAbstractButton* sender) {
  (void)sender;
  // For a signed-in user the button reads "switch user": the current login is released and the
  // controls updated before the new sign-in starts. Clearing actionAfterAuth keeps a share or
  // upload left pending from starting with the new account.
  if (mUploadService && mUploadService->isLoggedIn()) {
    mUploadService->releaseAuthentication();
    updateLoginStateUI();
  }
  actionAfterAuth = eActionNone;
  StartSignIn();
}

// Shows the settings stage and the login state first, then resumes the step that was waiting.
// shareProject runs again from its beginning with the project it stored, and now passes its login
// test. The later steps may switch the stage again.
void UploadViewController::authenticationSuccess() {
  switchUploadStageView(settingsContainerView());
  updateLoginStateUI();
  switch (actionAfterAuth) {
    case eActionShareProject:
      shareProject(mProject);
      break;
    case eActionStartExport:
      startExport();
      break;
    case eActionStartUpload:
      startUpload();
      break;
    default:
      break;
  }
}

void UploadViewController::authenticationFailedWithError(UploadError_t error) {
  isUploading = false;
  // Codes have a meaning only within their domain, so both are compared. A missing error is
  // treated as quiet too. Other failures are wrapped in a general login error naming the service,
  // with the original kept as the underlying error.
  const bool quiet = !error || (error->domain == oauth::kErrorDomain &&
                                (error->code == oauth::kErrorWindowClosed || error->code == oauth::kErrorAuthorizationFailed));
  if (quiet) {
    // Closed by the user or refused on the way: no alert, but the developer's log says why.
    if (error) win::Log(L"authenticationFailedWithError: " + ak::ErrorDescription(*error));
    updateLoginStateUI();
    return;
  }
  ak::Error_t failure;
  failure.domain = FromUtf8(cUploadServiceErrorDomain);
  failure.code = cUploadServiceUserLoginError;
  failure.localizedDescription = PageText("service_login_error", serviceName());
  failure.underlyingError = error;
  displayError(failure);
  updateLoginStateUI();
}

// Brings the sign-in controls in line with the service, also undoing the hiding done by
// updateForUpload. The old name is cleared at once, so it cannot stand beside a new login while
// the name is being fetched. A fetch that brings no name hides the field, and raises an alert only
// if it came with an error.
void UploadViewController::updateLoginStateUI() {
  mUserName.reset();
  const bool signedIn = mUploadService && mUploadService->isLoggedIn();
  if (mSettingsSignInButton) {
    mSettingsSignInButton->setHidden(false);
    mSettingsSignInButton->setText(Q(PageText(signedIn ? "switch_user" : "sign_in")));
  }
  if (mSettingsUsernameField) {
    mSettingsUsernameField->setHidden(false);
    mSettingsUsernameField->clear();
  }
  if (!signedIn) {
    if (mSettingsUsernameField) mSettingsUsernameField->setHidden(true);
    return;
  }
  std::weak_ptr<bool> alive = mAlive;
  mUploadService->fetchUserNameWithHandler([this, alive](const std::optional<std::wstring>& name, UploadError_t error) {
    if (alive.expired()) return;
    if (name) {
      mUserName = name;
      if (mSettingsUsernameField) mSettingsUsernameField->setText(Q(*name));
    } else {
      if (mSettingsUsernameField) mSettingsUsernameField->setHidden(true);
      if (!error) return;
      // The services raise these without a description of their own (a name that cannot
      // be read, or the request's failure underneath): the alert names the sign-in that
      // could not be confirmed rather than showing no text.
      ak::Error_t shown = *error;
      if (shown.localizedDescription.empty()) shown.localizedDescription = PageText("service_login_error", serviceName());
      displayError(shown);
    }
  });
}

// ---- Quit ----

bool UploadViewController::applicationCanTerminate() {
  if (!isUploading) return true;
  // When the export page is already waiting for the program to end, the user is not asked a second
  // time here.
  if (mExportController && mExportController->isWaitingForAppTerminate()) return true;
  if (isWaitingForAppTerminate) return true;
  const std::wstring product = base::system::AppMetaData().ProductName();
  auto alert = ak::Alert_t::Make();
  alert->setMessageText(PageText("close_during_upload_dialog_message", product));
  alert->addButtonWithTitle(FromUtf8(base::string::Resource("crl", "quit_appname", __FILE__, __LINE__, ToUtf8(product))));
  alert->addButtonWithTitle(PageText("cancel"));
  std::weak_ptr<bool> alive = mAlive;
  if (mHost) {
    mHost->showAlert(alert, [this, alive](long code) {
      if (alive.expired() || code != ak::kAlertFirstButtonReturn) return;
      isWaitingForAppTerminate = true;
      if (mHost) mHost->requestQuit();
    });
  }
  return false;
}

bool UploadViewController::readyForApplicationTerminate() { return true; }

// ---- The page factory ----

namespace cw_upload_view_controller {
// Holds the maker in a function-local static, so it exists whenever it is first asked for, even
// during the program's startup. It is empty until SetYoukuUploadPageMaker fills it.
YoukuUploadPageMaker_t& YoukuPageMaker() {
  static YoukuUploadPageMaker_t maker;
  return maker;
}
}  // namespace cw_upload_view_controller

void SetYoukuUploadPageMaker(YoukuUploadPageMaker_t maker) { YoukuPageMaker() = std::move(maker); }

UploadViewControllerFactory& UploadViewControllerFactory::sharedFactory() {
  // A function-local static is created once even when the first calls race.
  static UploadViewControllerFactory factory;
  return factory;
}

// Builds the page for one service together with the data source made for that type. The caller
// owns the result, while the export controller and the host stay with their owners. An unsupported
// type gives null and a log line, and so does a Youku page requested before its maker is
// installed.
std::unique_ptr<UploadViewController> UploadViewControllerFactory::createForSharingService(
    SharingServiceType type, ExportViewControllerInterface* exportController, UploadPageHostIntf_t* host) {
  switch (type) {
    case app::kSharingServiceVimeo:
      return std::make_unique<VimeoUploadViewController>(CreateUploadViewControllerData(type), exportController, host);
    case app::kSharingServiceYouTube:
      return std::make_unique<YouTubeUploadViewController>(CreateUploadViewControllerData(type), exportController,
                                                           host);
    case app::kSharingServiceFacebook:
      return std::make_unique<FacebookUploadViewController>(CreateUploadViewControllerData(type), exportController,
                                                            host);
    case app::kSharingServiceYouku:
      // The Youku page lives with the web engine, which only the program links.
      if (YoukuPageMaker()) return YoukuPageMaker()(CreateUploadViewControllerData(type), exportController, host);
      break;
    default:
      break;
  }
  win::Log("WARNING createForSharingService:exportViewController: Sharing service type not supported");
  return nullptr;
}
