/*
 * Builds and drives the main window of a gauge designer: menus, an elements list beside a preview,
 * simulator and colour controls, and two popovers. Control starts in awakeFromNib, which makes and
 * titles the controls and applies stored preferences; applicationDidFinishLaunching then opens the
 * last document. A document path passes through openFileUrl into the render view, whose isWidget
 * and isWidgetDock answers decide which controls and which preference keys apply. The enabled
 * state of the Save button is the record of unsaved changes: change notifications set it, loading
 * and saving clear it, and promptToSaveChanges reads it before quitting or opening another file.
 * Menu actions and labels are looked up by outlet name, so the strings in buildWindow and
 * titleControls must agree.
 */
#include "DW_AppDelegate.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "AK_Alert.h"
#include "AK_Error.h"
#include "AK_Geometry.h"
#include "AK_Modal.h"
#include "AK_OpenPanel.h"
#include "AK_Popover.h"
#include "BASE_String.h"
#include "BASE_Utf.h"
#include "DW_AppUtilities.h"
#include "DW_Controls.h"
#include "DW_MimeApps.h"
#include "DW_Notifications.h"
#include "DW_RenderView.h"
#include "ERR_CrashLog.h"
#include "FND_Bundle.h"
#include "FND_RunLoop.h"
#include "FND_UserDefaults.h"
#include "GRAPHICS_Bitmap.h"
#include "GUI_ControlAdditions.h"
#include "GUI_CustomDrawnControls.h"
#include "GUI_SmartAlert.h"
#include "HUD_EditableWidget.h"
#include "HUD_GaugeEditing.h"
#include "HUD_GaugeWriting.h"
#include "HUD_GraphComponent.h"
#include "HUD_GroupComponent.h"
#include "HUD_ImageComponent.h"
#include "HUD_TextComponent.h"
#include "HUD_TrackLineComponent.h"
#include "HUD_ValueData.h"
#include "NOTIFICATION_Center.h"
#include "TY_AnalyticsReporter.h"
#include "TY_ErrorReportController.h"
#include "WIN_Folders.h"
#include "WIN_SystemInfo.h"

ManualUploadControllerIntf_t::~ManualUploadControllerIntf_t() = default;

namespace dw_app_delegate {

// Holds a plain path, as openFileUrl writes it, unlike the two background keys, whose values are
// file URLs.
constexpr char cLastFileUrlKey[] = "lastFileUrl";
// Widgets and templates keep separate preview preferences; scaleToFitKey and backgroundKey choose
// between the pairs by the kind of document that is loaded.
constexpr char cWidgetScaleToFitKey[] = "widgetScaleToFit";
constexpr char cTemplateScaleToFitKey[] = "templateScaleToFit";
constexpr char cWidgetBackgroundKey[] = "widgetBackground";
constexpr char cTemplateBackgroundKey[] = "templateBackground";
// Each colour key holds an array of four numbers in the order red, green, blue, alpha, written by
// storeColorWell and read back by setColorWells.
constexpr char cBackgroundColorKey[] = "backgroundColorKey";
constexpr char cAccentColorKey[] = "accentColorKey";
constexpr char cAccent2ColorKey[] = "accent2ColorKey";
constexpr char cEnableManualUploadKey[] = "enableManualUpload";
constexpr char cSuppressMakeDefaultAppAlertKey[] = "suppressMakeDefaultAppAlert";
// The input area is centred and at most this wide.
constexpr int cInputViewMaxWidth = 500;

// The file and line handed to Resource are those of this helper, whichever method asked for the
// text.
QString Text(const char* table, const char* key) {
  return QString::fromStdString(base::string::Resource(table, key, __FILE__, __LINE__));
}
QString Crl(const char* key) { return Text("crl", key); }
QString CrlWithName(const char* key, const std::string& name) {
  return QString::fromStdString(base::string::Resource("crl", key, __FILE__, __LINE__, name));
}
std::wstring WCrl(const char* key) { return Crl(key).toStdWString(); }

// Splits at the last slash: "/a/b/dial" gives "dial". Text without a slash comes back whole, and
// text ending in a slash gives an empty string.
std::string LastPathComponent(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
// The counterpart of LastPathComponent: "/a/b/dial" gives "/a/b", without the closing slash. A
// bare name has no folder and gives an empty string.
std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Background images are stored as file URLs.
std::string FileUrl(const std::string& path) {
  return QUrl::fromLocalFile(QString::fromStdString(path)).toString().toStdString();
}
// An empty result means "no local file". A plain path such as "/a/b.png" has no file scheme and
// also gives an empty string, so values must be stored through FileUrl.
std::string PathOfUrl(const std::string& url) {
  const QUrl parsed(QString::fromStdString(url));
  return parsed.isLocalFile() ? parsed.toLocalFile().toStdString() : std::string();
}

// Watches the window's close box and the resizing of the input area's superview.
class EventWatcher_t : public QObject {
 public:
  EventWatcher_t(AppDelegate& delegate) : mDelegate(delegate) {}
  // One filter serves two objects, so each branch first checks which one sent the event. The close
  // event is consumed by returning true; a resize is acted on and then passed along, so the
  // watched widget still handles it.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == mDelegate.window() && event->type() == QEvent::Close) {
      // Closing the window is a request to quit; the window itself stays until the end.
      event->ignore();
      mDelegate.windowShouldClose();
      return true;
    }
    // The filter goes on the window before buildWindow has made the input area, so window events
    // can arrive while there is no input view to compare with.
    if (mDelegate.inputView() && watched == mDelegate.inputView()->parentWidget() &&
        event->type() == QEvent::Resize) {
      mDelegate.updateInputViewFrame();
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  AppDelegate& mDelegate;
};

}  // namespace dw_app_delegate

// The pointers here are borrowed from the window's widget tree, which deletes them; the watcher is
// the one object this struct owns.
struct AppDelegate::Impl_t {
  // Holds menus as well as items, since addMenu files a menu's own action under the menu's outlet
  // name.
  std::map<std::string, QAction*> items;
  std::map<std::string, QLabel*> labels;
  std::unique_ptr<dw_app_delegate::EventWatcher_t> watcher;
  QLayoutItem* componentsBoxItem = nullptr;
  // Parent of the input view. Its width comes from the column layout, and updateInputViewFrame
  // derives the width of the input view from it.
  QWidget* inputHost = nullptr;
  QScrollArea* previewArea = nullptr;
  ColorWell* backgroundWell = nullptr;
  ColorWell* accentWell = nullptr;
  ColorWell* accent2Well = nullptr;
  // The constraints of the main view as built: the elements box first, unstretched.
  int componentsBoxStretch = 0;
};

// Stores the settings and makes no widgets. The window and its controls come into being in
// awakeFromNib, which therefore has to run before the methods that use them.
AppDelegate::AppDelegate(Settings_t settings) : mImpl(std::make_unique<Impl_t>()), mSettings(std::move(settings)) {}

AppDelegate::~AppDelegate() {
  // The observer closures capture this delegate, so they are taken off before any member they use
  // is destroyed.
  notification::DefaultCenter().RemoveObserver(this);
  mGaugeCwgFileWatcher.reset();
  mGaugeImageFilesWatcher.reset();
  // The global pointer is cleared only if it still names this object, so a delegate registered
  // later is left in place. The conversion to the interface type makes both sides of the
  // comparison the same kind of pointer.
  if (app::AppDelegateIntf_t* self = this; &app::AppDelegate() == self) app::SetAppDelegate(nullptr);
  // Deleting the watcher takes it off the window and the input area's superview.
  mImpl->watcher.reset();
  // The elements box is owned by the window while it is in it, else by the delegate.
  if (mComponentsBox && !mComponentsBox->parentWidget()) delete mComponentsBox;
  mCreateObjectPopover.reset();
  mErrorPopover.reset();
  // Deletes the widgets still parented to the window. The menu and button connections use the
  // window as their context object, so they end with it and their closures can no longer call into
  // the delegate.
  delete mWindow;
}

// Settings may supply their own store; without one the shared standard defaults are used.
// Preferences in this class go through here so that both cases behave alike.
fnd::UserDefaults_t& AppDelegate::defaults() const {
  return mSettings.defaults ? *mSettings.defaults : fnd::UserDefaults_t::Standard();
}

win::WindowHandle_t AppDelegate::mainWindow() { return mWindow; }

QWidget* AppDelegate::advancedEditingButton() const {
  return mAdvancedEditingButton ? mAdvancedEditingButton->view() : nullptr;
}

// Gives null for an unknown outlet. titleControls uses the result without a test, so each name it
// asks for must be entered in buildWindow.
QLabel* AppDelegate::label(const std::string& outlet) const {
  const auto found = mImpl->labels.find(outlet);
  return found == mImpl->labels.end() ? nullptr : found->second;
}

// Finds menus too, through their menu actions. Null is an ordinary answer: "manualUploadMenuItem",
// for one, exists only when its preference is on.
QAction* AppDelegate::menuItem(const std::string& outlet) const {
  const auto found = mImpl->items.find(outlet);
  return found == mImpl->items.end() ? nullptr : found->second;
}

// ---- The window ----

void AppDelegate::buildWindow() {
  // Menus, labels and buttons are made without text here and named by titleControls afterwards, so
  // a new control normally needs a line in both methods.
  auto& items = mImpl->items;
  auto& labels = mImpl->labels;
  mWindow = new QMainWindow;
  mWindow->setMinimumSize(420, 420);
  mWindow->resize(980, 700);
  // The delegate owns the watcher while the window merely refers to it; destroying the watcher
  // removes it from whatever it was installed on.
  mImpl->watcher = std::make_unique<dw_app_delegate::EventWatcher_t>(*this);
  mWindow->installEventFilter(mImpl->watcher.get());

  // ---- Menus ----
  QMenuBar* bar = mWindow->menuBar();
  // Passing a null action leaves the item unconnected. The two background items use this because
  // their shared handler needs the QAction itself, which does not exist until this returns.
  auto addItem = [&](QMenu* menu, const char* outlet, std::function<void()> action,
                     QKeySequence shortcut = QKeySequence()) {
    QAction* item = menu->addAction(QString());
    item->setShortcut(shortcut);
    if (action) QObject::connect(item, &QAction::triggered, mWindow, [action] { action(); });
    items[outlet] = item;
    return item;
  };
  // A null parent puts the menu on the menu bar, otherwise it becomes a submenu. Recording the
  // menu's action lets titleControls name menus and items by the same route.
  auto addMenu = [&](QMenu* parent, const char* outlet) {
    QMenu* menu = parent ? parent->addMenu(QString()) : bar->addMenu(QString());
    items[outlet] = menu->menuAction();
    return menu;
  };
  QMenu* appMenu = addMenu(nullptr, "dialwrightMenu");
  // The dialog takes its title from the menu item's text at the time of the click, so both show
  // the same localized wording.
  addItem(appMenu, "aboutDialwrightMenuItem", [this] {
    const QString name = QString::fromStdWString(oly::DialwrightLongApplicationName());
    const auto version = fnd::Bundle_t::Main().InfoString("CFBundleShortVersionString").value_or("");
    QMessageBox::about(mWindow, menuItem("aboutDialwrightMenuItem")->text(),
                       name + "\n" + QString::fromStdString(version));
  });
  appMenu->addSeparator();
  // Hide is the window's minimising here; Services and Hide Others have no use on this desktop.
  addItem(appMenu, "hideDialwrightMenuItem", [this] { mWindow->showMinimized(); }, QKeySequence("Ctrl+H"));
  addItem(appMenu, "showAllMenuItem", [this] {
    mWindow->showNormal();
    mWindow->raise();
  });
  appMenu->addSeparator();
  addItem(appMenu, "quitDialwrightMenuItem", [this] { terminate(); }, QKeySequence("Ctrl+Q"));

  mFileMenu = addMenu(nullptr, "fileMenu");
  addItem(mFileMenu, "openMenuItem", [this] { openFileClicked(); }, QKeySequence("Ctrl+O"));
  addItem(mFileMenu, "saveMenuItem", [this] { SaveButtonClicked(); }, QKeySequence("Ctrl+S"));
  mFileMenu->addSeparator();
  addItem(mFileMenu, "advancedEditingMenuItem", [this] { editClicked(); });
  addItem(mFileMenu, "chooseTextEditorMenuItem", [this] { chooseTextEditor(); });
  addItem(mFileMenu, "chooseGraphicsEditorMenuItem", [this] { chooseGraphicsEditor(); });
  mFileMenu->addSeparator();
  // Goes the long way round: close() sends a close event, EventWatcher_t swallows it and
  // windowShouldClose asks to terminate. This item, the Close button and the window's close box
  // thus share one path, including the question about unsaved changes.
  addItem(mFileMenu, "closeMenuItem", [this] { mWindow->close(); }, QKeySequence("Ctrl+W"));

  QMenu* componentMenu = addMenu(nullptr, "componentMenu");
  QMenu* addSubmenu = addMenu(componentMenu, "addMenuItem");
  addItem(addSubmenu, "textMenuItem", [this] { createTextElement(); });
  addItem(addSubmenu, "graphicMenuItem", [this] { createGraphicElement(); });
  addItem(addSubmenu, "intervalsMenuItem", [this] { createIntervalsElement(); });
  addItem(addSubmenu, "trackLineMenuItem", [this] { createTrackLineElement(); });
  addItem(addSubmenu, "graphLineMenuItem", [this] { createGraphElement(); });
  // The elements list shows the frontmost element at its top.
  QMenu* arrange = addMenu(componentMenu, "arrangeMenuItem");
  // Looks the table up at click time instead of when the menu is built, and each item tests for
  // null, so the arrange items do nothing when no elements table was supplied.
  auto table = [this] { return mSettings.elementsTable; };
  addItem(arrange, "bringToFrontMenuItem", [table] { if (auto* t = table()) t->moveSelectedElementToTop(); },
          QKeySequence("Ctrl+Shift+]"));
  addItem(arrange, "bringForwardMenuItem", [table] { if (auto* t = table()) t->moveSelectedElementUp(); },
          QKeySequence("Ctrl+]"));
  addItem(arrange, "sendBackwardMenuItem", [table] { if (auto* t = table()) t->moveSelectedElementDown(); },
          QKeySequence("Ctrl+["));
  addItem(arrange, "sendToBackMenuItem", [table] { if (auto* t = table()) t->moveSelectedElementToBottom(); },
          QKeySequence("Ctrl+Shift+["));

  QMenu* viewMenu = addMenu(nullptr, "viewMenu");
  // Qt flips a checkable item's mark on every click, even on the choice already in force.
  // updateScaleToFit sets both marks again from the stored value, which keeps exactly one of the
  // pair checked.
  addItem(viewMenu, "actualSizeMenuItem", [this] { actualSizeClicked(); }, QKeySequence("Ctrl+0"))->setCheckable(true);
  addItem(viewMenu, "scaleToFitMenuItem", [this] { scaleToFitClicked(); })->setCheckable(true);
  viewMenu->addSeparator();
  QAction* none = addItem(viewMenu, "noBackgroundImageMenuItem", nullptr);
  QAction* custom = addItem(viewMenu, "previewBackgroundImageMenuItem", nullptr);
  // Connected here instead of through addItem so that each closure can carry its own item, by
  // which backgroundMenuItemClicked tells the two apart.
  for (QAction* item : {none, custom}) {
    item->setCheckable(true);
    QObject::connect(item, &QAction::triggered, mWindow, [this, item] { backgroundMenuItemClicked(item); });
  }

  QMenu* windowMenu = addMenu(nullptr, "windowMenu");
  addItem(windowMenu, "minimizeMenuItem", [this] { mWindow->showMinimized(); }, QKeySequence("Ctrl+M"));
  addItem(windowMenu, "zoomMenuItem", [this] { mWindow->isMaximized() ? mWindow->showNormal() : mWindow->showMaximized(); });
  addItem(windowMenu, "bringAllToFrontMenuItem", [this] { mWindow->raise(); });
  QMenu* helpMenu = addMenu(nullptr, "helpMenu");
  // The gauge file reference, opened by the desktop's viewer for it.
  addItem(helpMenu, "documentationMenuItem", [this] { openDocumentation(); });

  // ---- The content: the elements box beside the preview column ----
  mMainView = new QWidget;
  mWindow->setCentralWidget(mMainView);
  // openFileUrl casts this layout back to QHBoxLayout and puts the elements box at index 0, so the
  // row must keep this type and keep the box as its first entry.
  auto* row = new QHBoxLayout(mMainView);
  auto* box = new QGroupBox;
  mComponentsBox = box;
  box->setMinimumWidth(260);
  auto* boxColumn = new QVBoxLayout(box);
  labels["gaugeComponentsLabel"] = new QLabel;
  boxColumn->addWidget(labels["gaugeComponentsLabel"]);
  // Adding the supplied view makes it a child of the box. Without one, the stretch takes up its
  // room so that the Add button still sits at the bottom.
  if (mSettings.elementsTableView) {
    boxColumn->addWidget(mSettings.elementsTableView, 1);
  } else {
    boxColumn->addStretch(1);
  }
  auto* boxButtons = new QHBoxLayout;
  mAddComponentButton = new QPushButton;
  boxButtons->addWidget(mAddComponentButton);
  boxButtons->addStretch(1);
  boxColumn->addLayout(boxButtons);
  row->addWidget(box, mImpl->componentsBoxStretch);

  auto* column = new QVBoxLayout;
  row->addLayout(column, 1);
  labels["gaugePreviewLabel"] = new QLabel;
  column->addWidget(labels["gaugePreviewLabel"]);
  // The scroll area takes ownership of the render view through setWidget, and the render view is
  // later given the area itself as its parent scroll view.
  mImpl->previewArea = new QScrollArea;
  mImpl->previewArea->setBackgroundRole(QPalette::Dark);
  mImpl->previewArea->setAlignment(Qt::AlignCenter);
  mRenderView = new RenderView;
  mImpl->previewArea->setWidget(mRenderView);
  column->addWidget(mImpl->previewArea, 1);

  // The input area: the simulator and colour controls, centred under the preview and at
  // most 500 points wide; placed by updateInputViewFrame, not by a layout.
  mImpl->inputHost = new QWidget;
  mImpl->inputHost->setFixedHeight(112);
  column->addWidget(mImpl->inputHost);
  // Made a child of the host without entering a layout, which is what lets updateInputViewFrame
  // position it freely. The host's fixed height of 112 matches the height set here.
  mInputView = new QWidget(mImpl->inputHost);
  mInputView->setGeometry(0, 0, dw_app_delegate::cInputViewMaxWidth, 112);
  auto* grid = new QVBoxLayout(mInputView);
  grid->setContentsMargins(0, 0, 0, 0);
  auto* typeRow = new QHBoxLayout;
  labels["valueTypeLabel"] = new QLabel;
  mValueTypePopUpButton = new QComboBox;
  typeRow->addWidget(labels["valueTypeLabel"]);
  typeRow->addWidget(mValueTypePopUpButton, 1);
  grid->addLayout(typeRow);
  auto* sliderRow = new QHBoxLayout;
  // Simulator values at start: 50 on a scale from 0 to 100. They live in the text fields, which
  // the render view receives further down.
  auto* value = new QLineEdit("50");
  auto* minimum = new QLineEdit("0");
  auto* maximum = new QLineEdit("100");
  auto* slider = new FloatSlider;
  for (QLineEdit* field : {value, minimum, maximum}) field->setMaximumWidth(56);
  labels["minLabel"] = new QLabel;
  labels["maxLabel"] = new QLabel;
  sliderRow->addWidget(value);
  sliderRow->addWidget(labels["minLabel"]);
  sliderRow->addWidget(minimum);
  sliderRow->addWidget(slider, 1);
  sliderRow->addWidget(maximum);
  sliderRow->addWidget(labels["maxLabel"]);
  grid->addLayout(sliderRow);
  auto* colorRow = new QHBoxLayout;
  labels["colorLabel"] = new QLabel;
  labels["backgroundLabel"] = new QLabel;
  labels["accentLabel"] = new QLabel;
  mImpl->backgroundWell = new ColorWell;
  mImpl->accentWell = new ColorWell;
  mImpl->accent2Well = new ColorWell;
  // The colours of the interface until the user chooses others.
  mImpl->backgroundWell->setColor(QColor(20, 24, 32));
  mImpl->accentWell->setColor(QColor(230, 15, 60));
  mImpl->accent2Well->setColor(QColor(17, 169, 237));
  colorRow->addWidget(labels["colorLabel"]);
  colorRow->addWidget(mImpl->backgroundWell);
  colorRow->addWidget(labels["backgroundLabel"]);
  colorRow->addWidget(mImpl->accentWell);
  colorRow->addWidget(mImpl->accent2Well);
  colorRow->addWidget(labels["accentLabel"]);
  colorRow->addStretch(1);
  grid->addLayout(colorRow);
  mRenderView->setValueTextField(value);
  mRenderView->setSlider(slider);
  mRenderView->setMinValueTextField(minimum);
  mRenderView->setMaxValueTextField(maximum);
  mRenderView->setBackgroundColorWell(mImpl->backgroundWell);
  mRenderView->setAccentColorWell(mImpl->accentWell);
  mRenderView->setAccent2ColorWell(mImpl->accent2Well);
  mRenderView->setParentScrollView(mImpl->previewArea);
  // Comes after the slider and the three value fields have been handed over, because the render
  // view has nothing to update before that.
  mRenderView->updateSlider();

  auto* buttons = new QHBoxLayout;
  mOpenButton = new QPushButton;
  // The button object belongs to the delegate while its view sits in the window's layout, so
  // callers reach the widget through view() or advancedEditingButton.
  mAdvancedEditingButton = std::make_unique<GUIHyperlinkButton>(std::wstring(), nullptr);
  // The click is connected only if the view is a real button. titleControls makes the same
  // distinction when it sets the text and also accepts a label.
  if (auto* link = qobject_cast<QAbstractButton*>(mAdvancedEditingButton->view())) {
    QObject::connect(link, &QAbstractButton::clicked, mWindow, [this] { editClicked(); });
  }
  mSaveButton = new QPushButton;
  mCloseButton = new QPushButton;
  buttons->addWidget(mOpenButton);
  buttons->addWidget(mAdvancedEditingButton->view());
  buttons->addStretch(1);
  buttons->addWidget(mCloseButton);
  buttons->addWidget(mSaveButton);
  column->addLayout(buttons);
  QObject::connect(mOpenButton, &QPushButton::clicked, mWindow, [this] { openFileClicked(); });
  QObject::connect(mSaveButton, &QPushButton::clicked, mWindow, [this] { SaveButtonClicked(); });
  QObject::connect(mCloseButton, &QPushButton::clicked, mWindow, [this] { mWindow->close(); });
  QObject::connect(mAddComponentButton, &QPushButton::clicked, mWindow, [this] { createObjectClicked(); });
  // The activated signal is sent for a choice made by the user, not for changes made in code, so
  // refilling the list in updateSupportedValueDataTypes does not run this handler.
  QObject::connect(mValueTypePopUpButton, &QComboBox::activated, mWindow, [this] { valueTypeSelectionDidChange(); });

  // ---- The element popover ----
  auto* popoverView = new QWidget;
  auto* popoverColumn = new QVBoxLayout(popoverView);
  // The outlet is a reference to the member pointer, so creating the button also fills the member.
  // The action is copied into the connection because the parameter is gone once the lambda
  // returns.
  auto button = [&](QPushButton*& outlet, std::function<void()> action) {
    outlet = new QPushButton;
    popoverColumn->addWidget(outlet);
    QObject::connect(outlet, &QPushButton::clicked, mWindow, [action] { action(); });
  };
  button(mCreateTextElementButton, [this] { createTextElement(); });
  button(mCreateGraphicElementButton, [this] { createGraphicElement(); });
  button(mCreateTrackLineElementButton, [this] { createTrackLineElement(); });
  button(mCreateIntervalsElementButton, [this] { createIntervalsElement(); });
  button(mCreateGraphElementButton, [this] { createGraphElement(); });
  button(mCancelCreateElementButton, [this] { cancelCreateElement(); });
  popoverView->resize(180, 220);
  mCreateObjectPopover = std::make_unique<ak::Popover_t>();
  mCreateObjectPopover->setContentView(popoverView);

  // ---- The error popover ----
  mErrorPopoverView = new QWidget;
  mErrorPopoverView->resize(360, 60);
  mErrorPopoverTextField = new QLabel(mErrorPopoverView);
  mErrorPopoverTextField->setWordWrap(true);
  // Leaves a margin of 12 on every side: 336 of the view's 360 in width and 36 of its 60 in
  // height. displayErrorMessage relies on that height difference of 24.
  mErrorPopoverTextField->setGeometry(12, 12, 336, 36);
  mErrorPopover = std::make_unique<ak::Popover_t>();
  mErrorPopover->setContentView(mErrorPopoverView);
}

// Has to follow buildWindow, since buttons and labels are used without a null test. Menu entries
// go through set, which skips an outlet that does not exist.
void AppDelegate::titleControls() {
  namespace d = dw_app_delegate;
  const std::string name = base::string::ToUtf8(oly::DialwrightShortApplicationName());
  auto set = [this](const char* outlet, const QString& text) {
    if (QAction* item = menuItem(outlet)) item->setText(text);
  };
  set("dialwrightMenu", QString::fromStdString(name));
  set("aboutDialwrightMenuItem", d::CrlWithName("IDS_CRL_SIMPLE_ABOUTBOX_TITLE", name));
  set("hideDialwrightMenuItem", d::CrlWithName("hide_appname", name));
  set("showAllMenuItem", d::Crl("show_all"));
  set("quitDialwrightMenuItem", d::CrlWithName("quit_appname", name));
  // Pairs of outlet name and text key, all looked up in the "crl" table. Texts that contain the
  // application's name or come from another table are set separately.
  const std::pair<const char*, const char*> plain[] = {
      {"fileMenu", "IDS_CRL_134"},
      {"openMenuItem", "open_ellipsis"},
      {"saveMenuItem", "save_short"},
      {"advancedEditingMenuItem", "advanced_editing"},
      {"chooseTextEditorMenuItem", "choose_text_editor_ellipsis"},
      {"chooseGraphicsEditorMenuItem", "choose_graphics_editor_ellipsis"},
      {"closeMenuItem", "close"},
      {"addMenuItem", "add"},
      {"componentMenu", "component"},
      {"textMenuItem", "text"},
      {"graphicMenuItem", "graphic"},
      {"intervalsMenuItem", "intervals"},
      {"trackLineMenuItem", "track_line"},
      {"graphLineMenuItem", "graph_line"},
      {"arrangeMenuItem", "arrange"},
      {"bringToFrontMenuItem", "bring_to_front"},
      {"bringForwardMenuItem", "bring_forward"},
      {"sendBackwardMenuItem", "send_backward"},
      {"sendToBackMenuItem", "send_to_back"},
      {"viewMenu", "IDS_CRL_136"},
      {"actualSizeMenuItem", "actual_size"},
      {"scaleToFitMenuItem", "scale_to_fit"},
      {"noBackgroundImageMenuItem", "no_background_image"},
      {"previewBackgroundImageMenuItem", "preview_background_image_ellipsis"},
      {"windowMenu", "window"},
      {"minimizeMenuItem", "minimize"},
      {"zoomMenuItem", "zoom"},
      {"bringAllToFrontMenuItem", "bring_all_to_front"},
      {"helpMenu", "help"},
      {"documentationMenuItem", "documentation"},
  };
  for (const auto& [outlet, key] : plain) set(outlet, d::Crl(key));
  mSaveButton->setText(d::Crl("save_short"));
  mAddComponentButton->setText(d::Crl("add_component"));
  mCloseButton->setText(d::Crl("close"));
  mOpenButton->setText(d::Crl("open_ellipsis"));
  label("gaugeComponentsLabel")->setText(d::Text("Dialwright", "gauge_objects"));
  label("gaugePreviewLabel")->setText(d::Text("Dialwright", "gauge_preview"));
  label("valueTypeLabel")->setText(d::Crl("value_type"));
  label("colorLabel")->setText(d::Crl("color"));
  label("backgroundLabel")->setText(d::Text("hud", "background"));
  label("accentLabel")->setText(d::Text("hud", "accent"));
  label("minLabel")->setText(d::Crl("IDS_CRL_MIN"));
  label("maxLabel")->setText(d::Crl("IDS_CRL_MAX"));
  if (auto* link = qobject_cast<QAbstractButton*>(advancedEditingButton())) link->setText(d::Crl("advanced_editing"));
  else if (auto* linkLabel = qobject_cast<QLabel*>(advancedEditingButton())) linkLabel->setText(d::Crl("advanced_editing"));
  mCreateTextElementButton->setText(d::Crl("text_short"));
  mCreateGraphicElementButton->setText(d::Crl("graphic_short"));
  mCreateTrackLineElementButton->setText(d::Crl("track_line_short"));
  mCreateIntervalsElementButton->setText(d::Crl("intervals_short"));
  mCreateGraphElementButton->setText(d::Crl("graph_line_short"));
  mCancelCreateElementButton->setText(d::Crl("IDS_CRL_CANCEL"));
}

// The steps depend on each other: controls must exist before they are titled, coloured or
// measured, and the observers are added after Save has been disabled for a clean start.
void AppDelegate::awakeFromNib() {
  namespace d = dw_app_delegate;
  // Registered before the window is built, so code that runs during construction and asks for the
  // application delegate already finds this one.
  app::SetAppDelegate(this);
  buildWindow();
  titleControls();
  // The popover buttons of the track-line and graph-line elements are not offered; their
  // menu items stay.
  for (QPushButton* hidden : {mCreateTrackLineElementButton, mCreateGraphElementButton}) {
    hidden->setEnabled(false);
    hidden->setVisible(false);
  }
  // Replaces the built-in colours from buildWindow where a complete stored colour exists; the
  // other wells keep theirs.
  setColorWells();
  updateInputViewFrame();
  updateBackgroundImages();
  // A disabled Save button means "nothing to save" to unsavedChanges, so this also sets the
  // initial document state.
  mSaveButton->setEnabled(false);
  mAddComponentButton->setEnabled(false);
  // Fallbacks for when the user has chosen nothing: widgets at actual size, templates scaled to
  // fit. They must be registered before the first openFileUrl, which reads them through
  // updateScaleToFit.
  defaults().RegisterDefaults({{d::cWidgetScaleToFitKey, fnd::PlistValue_t::Boolean(false)},
                               {d::cTemplateScaleToFitKey, fnd::PlistValue_t::Boolean(true)}});
  // The second object given to the same watcher: resizes of the host are what keep the input area
  // centred.
  mImpl->inputHost->installEventFilter(mImpl->watcher.get());
  auto& center = notification::DefaultCenter();
  // Elements created here and gauge changes announced elsewhere arrive by the same notification,
  // so whoever edits the gauge posts it instead of touching the Save button.
  center.AddObserver(cGaugeValuesDidChangeNotification, this, [this](const auto&) { mSaveButton->setEnabled(true); });
  // Another picture file: Save is enabled and the watchers follow the new files.
  center.AddObserver(cGaugeImagePathDidChangeNotification, this, [this](const auto&) {
    mSaveButton->setEnabled(true);
    setupGaugeFilesWatcher();
  });
  mDummyGraphicsUrl = base::string::ToUtf8(win::AppResourcePathNonLocalized(L"talvex_logo.png"));
  // The item is added only if the preference is already on at launch; switching it later takes
  // effect at the next start.
  if (defaults().BoolForKey(d::cEnableManualUploadKey)) {
    auto* upload = new QAction(QStringLiteral("Manual Upload"), mWindow);
    upload->setShortcut(QKeySequence("Ctrl+U"));
    QObject::connect(upload, &QAction::triggered, mWindow, [this] { manualUpload(); });
    const auto actions = mFileMenu->actions();
    const int at = static_cast<int>(actions.indexOf(menuItem("advancedEditingMenuItem")));
    // Placed directly after Advanced Editing. That item is at index 3, after Open, Save and a
    // separator, so the new one goes in before index 4. A null position makes insertAction append,
    // which covers the case of nothing following it.
    mFileMenu->insertAction(at + 1 < actions.size() ? actions[at + 1] : nullptr, upload);
    mImpl->items["manualUploadMenuItem"] = upload;
  }
}

void AppDelegate::applicationDidFinishLaunching() {
  // First a crash of the previous run: the usage reporter is told (the designer sends it
  // nothing else) and the crash report is offered, modally, before the last file opens.
  bool crashed = false;
  // A failure while looking for the crash log is logged and treated as "no crash", so it cannot
  // keep the designer from starting.
  try {
    crashed = err::DetectCrashLogAtStart();
  } catch (const std::exception& e) {
    win::Log(std::string("Crash report of the previous run not looked for: ") + e.what());
  }
  if (crashed) {
    TYAnalyticsReporter::sharedInstance().setHasCrashed(true);
    TYErrorReportController::reportCrash();
  }
  if (const auto last = defaults().StringForKey(dw_app_delegate::cLastFileUrlKey)) {
    mCurrentUrl = *last;
    mWindow->setWindowTitle(QString::fromStdString(dw_app_delegate::LastPathComponent(*last)));
  }
  // Also runs when no path was stored: an empty optional still passes through loadFile and update,
  // which puts the controls into their state for no document.
  openFileUrl(mCurrentUrl);
}

// promptToSaveChanges answers true for "stop", so the result is inverted here to mean "may quit".
bool AppDelegate::applicationShouldTerminate() { return !promptToSaveChanges(); }

// The answer is false in every case, because quitting is carried out by terminate and not by
// closing the window.
bool AppDelegate::windowShouldClose() {
  terminate();
  return false;
}

// The single way out, shared by Quit and the close paths. The actual end of the program is the
// callback from the settings; without one, nothing happens after the prompt.
void AppDelegate::terminate() {
  if (!applicationShouldTerminate()) return;
  if (mSettings.terminate) mSettings.terminate();
}

// The text is set before anything is measured, because the popover's height depends on how the new
// message wraps.
void AppDelegate::displayErrorMessage(const std::string& message) {
  mErrorPopoverTextField->setText(QString::fromStdString(message));
  // Both heights are read before the field is resized, so their difference is the vertical margin
  // to keep. With 60 for the view, 36 for the field and a message needing 72, the popover becomes
  // 60 + 72 - 36 = 96 high, still with 24 of margin.
  const QSize view = mErrorPopoverView->size();
  const int fieldHeight = mErrorPopoverTextField->height();
  const double optimal = NSControlTalvexAdditions::optimalSizeHeightFlexible(mErrorPopoverTextField).height;
  QWidget* content = mWindow->centralWidget();
  QWidget* frameView = content->parentWidget() ? content->parentWidget() : content;
  const QRect bounds = frameView->rect();
  // Below the top edge of the window, centred; y grows upwards in the popover's frame.
  ak::Rect_t anchor{{bounds.x() + bounds.width() / 2.0, bounds.y() + bounds.height() - 20.0}, {1, 1}};
  // In a window of 980 by 700 the anchor is a one-point square at (490, 680), which is 20 below
  // the top edge.
  mErrorPopover->showRelativeToRect(anchor, frameView, ak::RectEdge_t::MinY);
  mErrorPopover->setContentSize({static_cast<double>(view.width()), view.height() + optimal - fieldHeight});
  mErrorPopoverTextField->resize(mErrorPopoverTextField->width(), static_cast<int>(optimal));
}

void AppDelegate::closeErrorPopover() {
  if (mErrorPopover) mErrorPopover->close();
}

// Called once at start and then by EventWatcher_t whenever the host is resized. It changes the
// child and not the host, so it does not set off another host resize.
void AppDelegate::updateInputViewFrame() {
  if (!mInputView || !mInputView->parentWidget()) return;
  const int superWidth = mInputView->parentWidget()->width();
  // A host 680 wide gives a width of 500 at x = 90; a host 400 wide gives the full 400 at x = 0.
  // The vertical position and height are left alone.
  const int width = std::min(dw_app_delegate::cInputViewMaxWidth, superWidth);
  mInputView->setGeometry((superWidth - width) / 2, mInputView->y(), width, mInputView->height());
}

// Quietly does nothing if there is no preview view or no upload controller was supplied.
void AppDelegate::manualUpload() {
  hud::View_t* view = mRenderView ? mRenderView->getHudView() : nullptr;
  if (view && mSettings.manualUploadController) mSettings.manualUploadController->showForHudView(view, mCurrentUrl);
}

// ---- The document ----

void AppDelegate::openFileClicked() {
  // True here means the user cancelled or a save failed, so the current document stays open and no
  // file panel appears.
  if (promptToSaveChanges()) return;
  auto panel = ak::OpenPanel_t::Make();
  if (mCurrentUrl) panel->setDirectoryUrl(base::string::FromUtf8(dw_app_delegate::FolderOf(*mCurrentUrl)));
  // Waits for the sheet's answer before going on, which is why the lambdas can capture the local
  // panel by reference.
  const long response = ak::RunSheetUntilAnswered(
      [&](auto answered) { panel->beginSheetModalForWidget(mWindow, std::move(answered)); }, ak::kModalResponseCancel);
  if (response == ak::kModalResponseOK && !panel->URLs().empty()) {
    openFileUrl(base::string::ToUtf8(panel->URLs().front()));
  }
}

// The common route for opening a document, from the menu, the command line or the start. An empty
// optional means "no document" and also forgets the stored last file.
void AppDelegate::openFileUrl(const std::optional<std::string>& path) {
  mIsLoadFileInProgress = true;
  mCurrentUrl = path;
  if (path) mWindow->setWindowTitle(QString::fromStdString(dw_app_delegate::LastPathComponent(*path)));
  if (path) {
    defaults().SetObject(fnd::PlistValue_t::String(*path), dw_app_delegate::cLastFileUrlKey);
  } else {
    defaults().RemoveObject(dw_app_delegate::cLastFileUrlKey);
  }
  // From here on isWidget and isWidgetDock describe the new file, so the decisions about the
  // elements box and the preferences must come after this line.
  mRenderView->loadFile(path);
  auto* row = static_cast<QHBoxLayout*>(mMainView->layout());
  // The elements box applies to widgets only. It is put back if an earlier template had removed it
  // and taken out when a template opens; if the document is neither kind, the box stays where it
  // is.
  if (mRenderView->isWidget() && mComponentsBox->parentWidget() != mMainView) {
    // Back in its place of the window as built.
    row->insertWidget(0, mComponentsBox, mImpl->componentsBoxStretch);
    // Qt hides a widget when its parent changes, so putting it into the layout again is not enough
    // to make it visible.
    mComponentsBox->show();
  } else if (mRenderView->isWidgetDock() && mComponentsBox->parentWidget() == mMainView) {
    row->removeWidget(mComponentsBox);
    // Taking the box out of the layout leaves its parent unchanged. Clearing the parent hides it
    // and hands ownership to the delegate, whose destructor deletes a box without a parent.
    mComponentsBox->setParent(nullptr);
  }
  update();
  // Must follow the load and update, since change notifications sent during them would have
  // enabled Save for a document nobody has edited.
  mSaveButton->setEnabled(false);
  mIsLoadFileInProgress = false;
  mOwnSave.reset();
  // The files to watch depend on the document and its pictures, so the watchers are set up again
  // after each load.
  setupGaugeFilesWatcher();
}

bool AppDelegate::applicationOpenFile(const std::string& path) {
  // A path typed in a terminal is relative to the folder the program started in; the
  // document is kept by its full path (its folder takes the pictures, and it reopens at
  // the next start from wherever that is).
  std::error_code ignored;
  const std::filesystem::path full = std::filesystem::absolute(std::filesystem::path(path), ignored);
  // Started in "/home/u", the argument "../x/dial" becomes "/home/x/dial". An empty argument, or a
  // failure to find the current folder, leaves the path as it was given.
  const std::string file = path.empty() || full.empty() ? path : full.lexically_normal().string();
  if (!promptToSaveChanges()) {
    // Opening waits for a later turn of the main loop; the closure holds its own copy of the path
    // because the argument will be gone by then.
    fnd::RunLoop_t::Main().Post([this, file] { openFileUrl(file); });
  }
  // Also true when the user cancels at the prompt: the request was understood, even though the
  // document stays as it was.
  return true;
}

// Brings the controls into line with whatever the render view has loaded. It does not touch the
// Save button, which the callers reset afterwards.
void AppDelegate::update() {
  // The order matters: this refills the type list, and updateValueType then reads the list's
  // current text.
  updateSupportedValueDataTypes();
  updateValueType();
  updateBackgroundImages();
  updateScaleToFit();
  app::ElementsTableIntf_t* table = mSettings.elementsTable;
  // The pointer is null for a template as well as for no document; in both cases the table is
  // emptied of its widget and adding elements is switched off.
  if (hud::EditableWidget_t* gauge = mRenderView->isWidget() ? mRenderView->getWidget() : nullptr) {
    if (table) {
      table->setSelectedRow(0);
      table->updateElementsTableWithWidget(gauge);
    }
    mAddComponentButton->setEnabled(true);
  } else {
    mAddComponentButton->setEnabled(false);
    if (table) table->updateElementsTableWithWidget(nullptr);
  }
}

// Loads the current path again while keeping the selection. Unlike openFileUrl, it leaves the
// title, the stored last file and the place of the elements box alone.
void AppDelegate::reloadFile() {
  mIsLoadFileInProgress = true;
  app::ElementsTableIntf_t* table = mSettings.elementsTable;
  // Read before update, which moves the selection to row 0. The value -1 stands for no selection
  // or no table.
  const int row = table ? table->tableSelectedRow() : -1;
  mRenderView->loadFile(mCurrentUrl);
  update();
  updateSupportedValueDataTypes();
  // The file may have fewer elements than before. With row 3 remembered and three rows left, the
  // test 3 < 3 fails and the selection from update remains.
  if (table && row != -1 && row < table->numberOfRows()) table->selectRowExtendingSelection(row);
  mSaveButton->setEnabled(false);
  mIsLoadFileInProgress = false;
  setupGaugeFilesWatcher();
}

// Returns true only if the gauge was written. Without a widget or a path it returns false
// silently; a failed write also returns false but shows an alert.
bool AppDelegate::saveFile() {
  hud::EditableWidget_t* gauge = mRenderView->isWidget() ? mRenderView->getWidget() : nullptr;
  if (!gauge || !mCurrentUrl) return false;
  const std::string name = dw_app_delegate::LastPathComponent(*mCurrentUrl);
  const std::string folder = dw_app_delegate::FolderOf(*mCurrentUrl);
  if (oly::WriteWidget(*gauge, base::string::FromUtf8(folder), base::string::FromUtf8(name))) {
    noteOwnSave();
    // Reached only after a successful write, so a failure leaves the document marked as changed
    // and the next prompt asks again.
    mSaveButton->setEnabled(false);
    return true;
  }
  // The edits stay in the window and Save stays enabled; the user learns why.
  showAlertWithError(
      base::string::FromUtf8(base::string::Resource("Dialwright", "the_gauge_could_not_be_saved", __FILE__, __LINE__, name)),
      base::string::FromUtf8(
          base::string::Resource("Dialwright", "the_gauge_could_not_be_saved_reason", __FILE__, __LINE__, folder)));
  return false;
}

void AppDelegate::showAlertWithError(const std::wstring& description, const std::wstring& reason) {
  ak::Error_t error;
  error.domain = L"Dialwright";
  error.localizedDescription = description;
  error.localizedFailureReason = reason;
  // The alert is built at once, while the local error still exists. The posted closure then needs
  // just the alert and the window, and not the delegate.
  auto alert = NSAlertGUIAdditions::gui_alertWithError(&error);
  // Presented on a later turn of the main loop, after any panel has gone.
  QWidget* window = mWindow;
  fnd::RunLoop_t::Main().Post([alert, window] { alert->beginSheetModalForWidget(window, nullptr); });
}

// The button doubles as the flag for changes. Disabling it for any other reason would make the
// edits look saved; before the window is built there are none.
bool AppDelegate::unsavedChanges() const { return mSaveButton && mSaveButton->isEnabled(); }

// Returns true if the caller must stop. No changes, Don't Save and a successful save give false;
// Cancel and a failed save give true.
bool AppDelegate::promptToSaveChanges() {
  if (!unsavedChanges()) return false;
  auto alert = ak::Alert_t::Make();
  alert->setMessageText(dw_app_delegate::CrlWithName(
                            "do_you_want_to_save", dw_app_delegate::LastPathComponent(mCurrentUrl.value_or("")))
                            .toStdWString());
  alert->setInformativeText(dw_app_delegate::WCrl("changes_will_be_lost"));
  // The order of adding decides the answer codes: Save is the first button, Cancel the second and
  // Don't Save the third. Reordering these lines would require changing the comparisons below.
  alert->addButtonWithTitle(dw_app_delegate::WCrl("save_short"));
  alert->addButtonWithTitle(dw_app_delegate::WCrl("IDS_CRL_CANCEL"));
  alert->addButtonWithTitle(dw_app_delegate::WCrl("dont_save"));
  const long code = ak::RunSheetUntilAnswered(
      [&](auto answered) { alert->beginSheetModalForWidget(mWindow, std::move(answered)); }, ak::kModalResponseAbort);
  if (code == ak::kAlertFirstButtonReturn) {
    // A template is shown, never saved: Save writes nothing and whatever asked goes on.
    if (!mRenderView->isWidget()) return false;
    // A save that fails keeps the edits: it counts as Cancel for whatever asked.
    return !saveFile();
  }
  if (code == ak::kAlertThirdButtonReturn) return false;
  // Cancel and any answer that is neither the first nor the third button end here, so an unclear
  // answer keeps the document and its edits.
  return true;
}

// Asks whether to become the default application unless the user has turned the question off or
// both file types already open with this program.
void AppDelegate::showMakeDefaultAlertIfNecessary() {
  namespace d = dw_app_delegate;
  if (defaults().BoolForKey(d::cSuppressMakeDefaultAppAlertKey)) return;
  const std::string identifier = fnd::Bundle_t::Main().Identifier();
  // A handler names a desktop entry "<identifier>.desktop". A type with no default at all
  // is not ours: the desktop's lists answer "none" where the system's database would name
  // some handler, so the question is asked then.
  auto isOurs = [&identifier](const std::optional<std::string>& handler) {
    if (!handler) return false;
    // The suffix is dropped and case ignored, so a handler "org.example.App.desktop" matches the
    // identifier "org.example.app".
    const QString id = QString::fromStdString(*handler).remove(QRegularExpression("\\.desktop$"));
    return id.compare(QString::fromStdString(identifier), Qt::CaseInsensitive) == 0;
  };
  // Both types must already be ours to skip the question; if just one belongs to another program,
  // the alert appears and accepting it sets both.
  if (isOurs(app::DefaultApplicationForType(app::cGaugeMimeType)) &&
      isOurs(app::DefaultApplicationForType(app::cTemplateMimeType))) {
    return;
  }
  const std::string name = fnd::Bundle_t::Main().InfoString("CFBundleName").value_or("Dialwright");
  auto alert = ak::Alert_t::MakeLegacy(
      d::CrlWithName("make_the_default_app_for_all_clipwright_gauge_and_template_files", name).toStdWString(),
      d::WCrl("make_default"), d::WCrl("IDS_CRL_CANCEL"), std::nullopt, std::wstring());
  alert->setShowsSuppressionButton(true);
  const long code = alert->runModal();
  // This alert is made with MakeLegacy and is compared with the default-return code, not with the
  // first-button code that promptToSaveChanges uses.
  if (code == ak::kAlertDefaultReturn) {
    // The desktop entry the defaults name is put where the desktop finds it, naming this
    // program, then made the default of both types.
    std::string error;
    const std::string id = identifier + ".desktop";
    std::string entry;
    // If no desktop entry comes with the bundle, the text stays empty. The installation step is
    // then skipped and only the defaults are set.
    if (const auto shipped = fnd::Bundle_t::Main().PathForResource(id, "", "desktop")) {
      std::ifstream in(*shipped, std::ios::binary);
      entry.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::error_code ignored;
    // On Linux this link leads to the running binary, so the installed entry names the actual
    // location and not the words typed to start it. If the link cannot be read, the name is empty.
    const std::string executable = std::filesystem::read_symlink("/proc/self/exe", ignored).string();
    // The short circuit keeps the order: the default is set only once the entry is in place or
    // there was none to install. The error text therefore comes from the step that failed.
    const bool made = (entry.empty() || app::InstallDesktopEntry(entry, id, executable, &error)) &&
                      app::SetDefaultApplicationForTypes({app::cGaugeMimeType, app::cTemplateMimeType}, id, &error);
    if (!made) showAlertWithError(base::string::FromUtf8(error), std::wstring());
  }
  // Read for either button, so ticking the box and cancelling also stops the question from coming
  // back.
  if (alert->suppressionButtonChecked()) {
    defaults().SetObject(fnd::PlistValue_t::Boolean(true), d::cSuppressMakeDefaultAppAlertKey);
  }
}

// ---- Elements ----

void AppDelegate::createObjectClicked() {
  QWidget* sender = mAddComponentButton;
  // The anchor is the whole button in its own coordinates, so the popover follows the button
  // wherever the layout puts it.
  mCreateObjectPopover->showRelativeToRect({{0, 0}, {double(sender->width()), double(sender->height())}}, sender,
                                           ak::RectEdge_t::MinY);
}

void AppDelegate::cancelCreateElement() { mCreateObjectPopover->close(); }

void AppDelegate::createTextElement() { createElement(hud::gcComponentTypeText); }
void AppDelegate::createIntervalsElement() { createElement(hud::gcComponentTypeIntervals); }
void AppDelegate::createTrackLineElement() { createElement(hud::gcComponentTypeTrackLine); }
void AppDelegate::createGraphElement() { createElement(hud::gcComponentTypeGraphLine); }

// Shared by the text, intervals, track-line and graph-line commands. Pictures take their own route
// in createGraphicElement because they need a file first.
void AppDelegate::createElement(const std::wstring& type) {
  // The menu items lead here as well, so the popover may not be open at this point.
  mCreateObjectPopover->close();
  if (!mRenderView->isWidget()) return;
  hud::EditableWidget_t* gauge = mRenderView->getWidget();
  hud::Component_t* added = gauge->Group().AddComponent(type);
  gauge->NeedsDisplay(true);
  if (!added) return;
  bool ofKind = false;
  // Text and intervals elements are both text components, so one cast checks both; the type string
  // is what tells them apart later on.
  if (type == hud::gcComponentTypeText || type == hud::gcComponentTypeIntervals) {
    ofKind = dynamic_cast<hud::TextComponent_t*>(added) != nullptr;
  } else if (type == hud::gcComponentTypeTrackLine) {
    ofKind = dynamic_cast<hud::TrackLineComponent_t*>(added) != nullptr;
  } else if (type == hud::gcComponentTypeGraphLine) {
    ofKind = dynamic_cast<hud::GraphComponent_t*>(added) != nullptr;
  }
  if (!ofKind) return;
  if (type == hud::gcComponentTypeText) {
    static_cast<hud::TextComponent_t*>(added)->TextValue(dw_app_delegate::WCrl("text"));
  }
  const auto gaugeFrame = gauge->Frame();
  auto frame = added->Frame();
  // Puts the element's x and y at the middle of the gauge and keeps its size. A gauge at (0, 0)
  // measuring 200 by 100 gives (100, 50).
  frame.x = gaugeFrame.x + gaugeFrame.width / 2;
  frame.y = gaugeFrame.y + gaugeFrame.height / 2;
  added->Frame(frame);
  added->NeedsDisplay(true);
  if (app::ElementsTableIntf_t* table = mSettings.elementsTable) {
    // The table must know the new element before the intervals element can be selected in it.
    table->updateElementsTableWithWidget(gauge);
    if (type == hud::gcComponentTypeIntervals) table->selectIntervalComponent();
  }
  // This notification enables Save through the observer from awakeFromNib; without it the new
  // element would not count as an unsaved change.
  notification::DefaultCenter().PostNotification(cGaugeValuesDidChangeNotification,
                                                 std::make_shared<notification::Info_t>(this));
}

// Asks for a PNG, brings it into the document's folder and adds it as an element. Nothing is added
// to the gauge until the file has been read and copied, so cancelling or failing before then
// leaves the gauge alone.
void AppDelegate::createGraphicElement() {
  mCreateObjectPopover->close();
  if (!mRenderView->isWidget()) return;
  auto panel = ak::OpenPanel_t::Make();
  panel->setAllowedFileTypes({L"png"});
  if (mCurrentUrl) panel->setDirectoryUrl(base::string::FromUtf8(dw_app_delegate::FolderOf(*mCurrentUrl)));
  const long response = ak::RunSheetUntilAnswered(
      [&](auto answered) { panel->beginSheetModalForWidget(mWindow, std::move(answered)); }, ak::kModalResponseCancel);
  if (response != ak::kModalResponseOK || panel->URLs().empty()) return;
  const std::string chosen = base::string::ToUtf8(panel->URLs().front());
  const std::string folder = dw_app_delegate::FolderOf(mCurrentUrl.value_or(""));

  // The picture is read and measured before anything changes: a file that is no PNG
  // leaves the gauge as it was.
  base::graphics::Size_t size;
  try {
    size = graphics::Bitmap_t(base::string::FromUtf8(chosen)).Size();
  } catch (const std::exception& failure) {
    showAlertWithError(base::string::FromUtf8(failure.what()), base::string::FromUtf8(chosen));
    return;
  }
  std::string error;
  // An empty result means the copy failed, with the reason in error. On success the element refers
  // to the picture relative to the document's folder, not to the place it was chosen from.
  const auto relative = AppUtilities::copyImageFromUrl(chosen, folder, &error);
  if (!relative) {
    showAlertWithError(base::string::FromUtf8(error), std::wstring());
    return;
  }
  hud::EditableWidget_t* gauge = mRenderView->getWidget();
  hud::Component_t* added = gauge->Group().AddComponent(hud::gcComponentTypeImage);
  gauge->NeedsDisplay(true);
  auto* image = dynamic_cast<hud::ImageComponent_t*>(added);
  if (!image) return;
  // The base folder, with its closing slash, is set before the image path because that path is
  // relative to it.
  image->BaseImagePath(base::string::FromUtf8(folder + "/"));
  image->ImagePath(base::string::FromUtf8(*relative));
  image->NeedsDisplay(true);
  // Position and size are worked out from the size measured earlier, so the picture fits inside
  // the gauge's frame however large the file is.
  const auto rect = oly::DimensionsForImageCenteredAndScaledWithinFrame(gauge->Frame(), size);
  auto frame = image->Frame();
  frame.x = rect.x;
  frame.y = rect.y;
  image->Frame(frame);
  image->NeedsDisplay(true);
  frame.width = rect.width;
  frame.height = rect.height;
  image->Frame(frame);
  image->NeedsDisplay(true);
  if (app::ElementsTableIntf_t* table = mSettings.elementsTable) table->updateElementsTableWithWidget(gauge);
  notification::DefaultCenter().PostNotification(cGaugeValuesDidChangeNotification,
                                                 std::make_shared<notification::Info_t>(this));
}

// Refills the list for the loaded document while trying to keep the user's choice. With no
// supported types the list is empty and disabled.
void AppDelegate::updateSupportedValueDataTypes() {
  mSupportedValueTypes = mRenderView->supportedValueTypeTitles();
  // Taken before clear() discards it. The choice is found again by its text, because its position
  // may differ in the new list; if it is gone, the first entry becomes current.
  const QString selected = mValueTypePopUpButton->currentText();
  mValueTypePopUpButton->clear();
  for (const auto& title : mSupportedValueTypes) mValueTypePopUpButton->addItem(QString::fromStdWString(title));
  const int keep = mValueTypePopUpButton->findText(selected);
  if (keep >= 0) mValueTypePopUpButton->setCurrentIndex(keep);
  mValueTypePopUpButton->setEnabled(!mSupportedValueTypes.empty());
}

void AppDelegate::updateValueType() {
  const auto type = hud::ValueData_t::TypeFromLocalizedTitle(mValueTypePopUpButton->currentText().toStdWString());
  // Zero means that the text names no known type, as with an empty list; the render view then
  // keeps its present type.
  if (static_cast<int>(type) != 0) mRenderView->setValueType(static_cast<int>(type));
}

// ---- Preview settings ----

std::string AppDelegate::backgroundKey() const {
  // The key follows the kind of document. An empty string means neither kind is loaded, and
  // callers take that as nothing to store or show.
  if (mRenderView->isWidget()) return dw_app_delegate::cWidgetBackgroundKey;
  if (mRenderView->isWidgetDock()) return dw_app_delegate::cTemplateBackgroundKey;
  return {};
}

void AppDelegate::backgroundMenuItemClicked(QAction* sender) {
  if (sender == menuItem("previewBackgroundImageMenuItem")) {
    // Starts the sheet and returns before the user has chosen. The update below therefore restores
    // the marks from the old state, and the sheet's handler updates them again after a choice.
    chooseCustomBackgroundWithWindow(mWindow);
  } else if (sender == menuItem("noBackgroundImageMenuItem")) {
    const std::string key = backgroundKey();
    if (key.empty()) return;
    defaults().RemoveObject(key);
    updateBackgroundImages();
  }
  // A check mark follows the stored state, not the click.
  updateBackgroundImages();
}

void AppDelegate::chooseCustomBackgroundWithWindow(QWidget* window) {
  auto panel = ak::OpenPanel_t::Make();
  const std::string key = backgroundKey();
  if (!key.empty()) {
    if (const auto stored = defaults().StringForKey(key)) {
      // Opens the panel where the current background came from; the stored URL is turned back into
      // a path first.
      panel->setDirectoryUrl(base::string::FromUtf8(dw_app_delegate::FolderOf(dw_app_delegate::PathOfUrl(*stored))));
    }
  }
  std::vector<std::wstring> types;
  // The panel offers the formats this Qt installation can read, so the list grows or shrinks with
  // its image plugins.
  for (const QByteArray& format : QImageReader::supportedImageFormats()) types.push_back(QString(format).toStdWString());
  panel->setAllowedFileTypes(types);
  // Runs after this method has returned, so it captures its own copy of the panel handle to read
  // the chosen file from.
  panel->beginSheetModalForWidget(window, [this, panel](long code) {
    // The key is worked out again because the document may have changed while the sheet was open;
    // the picture is stored for the kind loaded now.
    const std::string kind = backgroundKey();
    if (code != ak::kModalResponseOK || panel->URLs().empty() || kind.empty()) return;
    defaults().SetObject(fnd::PlistValue_t::String(dw_app_delegate::FileUrl(base::string::ToUtf8(panel->URLs().front()))),
                         kind);
    updateBackgroundImages();
  });
}

// Derives the menu marks and the preview's background from the stored preference, so it can be
// called after any change and as often as needed.
void AppDelegate::updateBackgroundImages() {
  QImage image;
  const std::string key = mRenderView ? backgroundKey() : std::string();
  if (!key.empty()) {
    if (const auto stored = defaults().StringForKey(key)) {
      const std::string path = dw_app_delegate::PathOfUrl(*stored);
      // A file that is missing or cannot be decoded leaves a null image. It is shown as "no
      // background", while the stored preference stays as it is.
      if (!path.empty()) image = QImage(QString::fromStdString(path));
    }
  }
  const bool has = !image.isNull();
  if (QAction* custom = menuItem("previewBackgroundImageMenuItem")) custom->setChecked(has);
  if (QAction* none = menuItem("noBackgroundImageMenuItem")) {
    none->setChecked(!has);
    none->setEnabled(has);
  }
  // A null image is passed on as well, which is how an earlier background gets replaced when the
  // document or the preference changes.
  if (mRenderView) mRenderView->setBgImage(image);
  if (mSettings.manualUploadController) mSettings.manualUploadController->setBgImage(image);
}

std::string AppDelegate::scaleToFitKey() const {
  // Anything that is not a template uses the widget key, including the state with no document, so
  // this key is never empty, unlike backgroundKey.
  return mRenderView && mRenderView->isWidgetDock() ? dw_app_delegate::cTemplateScaleToFitKey
                                                    : dw_app_delegate::cWidgetScaleToFitKey;
}

// Reads the preference for the present kind of document and applies it to the preview and both
// menu marks, so that the three cannot disagree.
void AppDelegate::updateScaleToFit() {
  const bool scale = defaults().BoolForKey(scaleToFitKey());
  mRenderView->setScaleToFit(scale);
  menuItem("actualSizeMenuItem")->setChecked(!scale);
  menuItem("scaleToFitMenuItem")->setChecked(scale);
}

void AppDelegate::actualSizeClicked() {
  // Stored under the key of the document now open: choosing actual size for a template does not
  // alter how widgets are shown.
  defaults().SetObject(fnd::PlistValue_t::Boolean(false), scaleToFitKey());
  updateScaleToFit();
}

void AppDelegate::scaleToFitClicked() {
  defaults().SetObject(fnd::PlistValue_t::Boolean(true), scaleToFitKey());
  updateScaleToFit();
}

void AppDelegate::setColorWells() {
  namespace d = dw_app_delegate;
  const std::pair<const char*, ColorWell*> wells[] = {{d::cBackgroundColorKey, mImpl->backgroundWell},
                                                      {d::cAccentColorKey, mImpl->accentWell},
                                                      {d::cAccent2ColorKey, mImpl->accent2Well}};
  for (const auto& [key, well] : wells) {
    const auto stored = defaults().ArrayForKey(key);
    // A missing or short array leaves the built-in colour in place; entries after the fourth are
    // ignored.
    if (!stored || stored->size() < 4) continue;
    double channel[4];
    bool numbers = true;
    for (int i = 0; i < 4; ++i) {
      const fnd::PlistValue_t& entry = (*stored)[i];
      // Whole numbers are accepted beside reals, so a stored [1, 0.5, 0, 1] is read as 1.0, 0.5,
      // 0.0 and 1.0.
      if (const double* real = entry.GetReal()) channel[i] = *real;
      else if (const int64_t* whole = entry.GetInteger()) channel[i] = static_cast<double>(*whole);
      else numbers = false;
    }
    // One entry that is not a number rejects the whole colour, because its channel was never given
    // a value.
    if (!numbers) continue;
    well->setColor(QColor::fromRgbF(static_cast<float>(channel[0]), static_cast<float>(channel[1]),
                                    static_cast<float>(channel[2]), static_cast<float>(channel[3])));
  }
}

void AppDelegate::storeColorWell(ColorWell* well, const char* key) {
  if (!well) return;
  // A picked colour may be held in another model such as HSV; converting it first makes the four
  // channels below plain RGB values.
  const QColor color = well->color().toRgb();
  fnd::PlistArray_t channels;
  // Channels are fractions from 0 to 1 in the order setColorWells expects. The accent colour 230,
  // 15, 60 is stored as about 0.902, 0.059, 0.235 and 1.
  for (float value : {color.redF(), color.greenF(), color.blueF(), color.alphaF()}) {
    channels.push_back(fnd::PlistValue_t::Real(value));
  }
  defaults().SetObject(fnd::PlistValue_t::Array(std::move(channels)), key);
}

// This method and the two below each save one well under its own key, so changing one colour
// leaves the other stored colours alone.
void AppDelegate::updateBackgroundColorWellDefault() {
  storeColorWell(mImpl->backgroundWell, dw_app_delegate::cBackgroundColorKey);
}
void AppDelegate::updateAccentColorWellDefault() {
  storeColorWell(mImpl->accentWell, dw_app_delegate::cAccentColorKey);
}
void AppDelegate::updateAccent2ColorWellDefault() {
  storeColorWell(mImpl->accent2Well, dw_app_delegate::cAccent2ColorKey);
}
