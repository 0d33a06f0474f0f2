/*
 * Hosts the debug view as the single widget of a top-level window and passes composition, player
 * and height requests through to it. showForExport() runs the whole sequence for an export, from
 * showing the window to setting its title. The enabled flag is tested there alone; showWindow()
 * and the other calls act whatever its value.
 */
#include "CW_CompositionDebugWindowController.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

#include "AK_Qt.h"
#include "CW_CompositionDebugView.h"

namespace cw_composition_debug_window {

constexpr int cInitialWidth = 1000;
constexpr int cInitialHeight = 300;
// How far an export's window moves off the main screen's left edge.
constexpr int cExportWindowShift = 900;

}  // namespace cw_composition_debug_window

namespace ccdw = cw_composition_debug_window;

std::wstring CompositionDebugWindowController::exportWindowTitle(const std::wstring& projectName) {
  return L"Exporting Project \"" + projectName + L"\"";
}

CompositionDebugWindowController::CompositionDebugWindowController() : mWindow(std::make_unique<QWidget>(nullptr, Qt::Window)) {
  mWindow->setObjectName(QStringLiteral("CompositionDebugWindow"));
  auto* layout = new QVBoxLayout(mWindow.get());
  layout->setContentsMargins(0, 0, 0, 0);
  mDebugView = std::make_unique<CompositionDebugView>(mWindow.get());
  layout->addWidget(mDebugView->view());
  mWindow->resize(ccdw::cInitialWidth, ccdw::cInitialHeight);
  awakeFromNib();
}

// If the window went first, it would delete the widget as its child, and the view's destructor
// would then delete it again through its raw pointer.
CompositionDebugWindowController::~CompositionDebugWindowController() {
  // The view's widget is the window's child: the view goes first, taking it along.
  mDebugView.reset();
  mWindow.reset();
}

QWidget* CompositionDebugWindowController::window() const { return mWindow.get(); }
CompositionDebugView* CompositionDebugWindowController::debugView() const { return mDebugView.get(); }

void CompositionDebugWindowController::showWindow() {
  mWindow->show();
  mWindow->raise();
  mWindow->activateWindow();
}

void CompositionDebugWindowController::synchronizeToComposition(
    std::shared_ptr<const av::MutableComposition_t> composition,
    std::shared_ptr<const av::VideoComposition_t> videoComposition, std::shared_ptr<const av::AudioMix_t> audioMix) {
  mDebugView->synchronizeToComposition(std::move(composition), std::move(videoComposition), std::move(audioMix));
}

void CompositionDebugWindowController::setPlayer(const std::shared_ptr<av::Player_t>& player) {
  mDebugView->setPlayer(player);
}

int64_t CompositionDebugWindowController::idealViewHeight() const { return mDebugView->idealViewHeight(); }

// The fraction is cut off, so 299.8 becomes 299. The saved position is set again so that the top
// left corner stays put even if resizing moves the window.
void CompositionDebugWindowController::setWindowHeight(double height) {
  const QPoint origin = mWindow->pos();
  mWindow->resize(mWindow->width(), static_cast<int>(height));
  mWindow->move(origin);
}

void CompositionDebugWindowController::setTitle(const std::wstring& title) {
  mWindow->setWindowTitle(ak::ToQString(title));
}

bool CompositionDebugWindowController::showForExport(const std::wstring& projectName,
                                                     std::shared_ptr<const av::MutableComposition_t> movie,
                                                     std::shared_ptr<const av::VideoComposition_t> videoComposition,
                                                     std::shared_ptr<const av::AudioMix_t> audioMix) {
  if (!mIsEnabled) return false;
  showWindow();
  // Must come before idealViewHeight(), which reads the renderer made here; otherwise the window
  // would take the height of the previous composition, or 20 if there was none.
  synchronizeToComposition(std::move(movie), std::move(videoComposition), std::move(audioMix));
  setPlayer(nullptr);
  setWindowHeight(static_cast<double>(idealViewHeight()));
  const QScreen* screen = QGuiApplication::primaryScreen();
  // From x = 0 on a screen starting at 0 the window goes to 900. At the next export it is no
  // longer at the edge and stays, so repeated exports do not push it further.
  if (screen && mWindow->frameGeometry().left() == screen->geometry().left()) {
    mWindow->move(mWindow->pos() + QPoint(ccdw::cExportWindowShift, 0));
  }
  setTitle(exportWindowTitle(projectName));
  return true;
}
