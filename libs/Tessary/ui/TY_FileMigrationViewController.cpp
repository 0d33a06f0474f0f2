/*
 * Turns a list of paths into the folders that need the user's permission and shows one row for
 * each. The constructor settles the items once; loadView later builds the widgets in the same
 * order, and the index ties item and row together. Deny and undo set a flag on the item, which
 * reports to pathItemDidChange, and that refreshes the row from the item's state. Allowing goes
 * another way: the chosen folders enter the bookmarks, then the read test is repeated for all
 * rows. Continue looks at the items' flags, not at the widgets.
 */
#include "TY_FileMigrationViewController.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "AK_Alert.h"
#include "AK_Application.h"
#include "AK_OpenPanel.h"
#include "AK_Qt.h"
#include "BASE_System.h"
#include "BASE_Utf.h"
#include "GLO_Uri.h"
#include "TY_CustomScroller.h"
#include "TY_SandboxBookmarks.h"
#include "WIN_Folders.h"
#include "WIN_ResourceString.h"

namespace ty_file_migration {

std::wstring Text(const wchar_t* key) { return win::ResourceString(L"Tessy", key, __FILE__, __LINE__); }

// The widgets of one row.
struct Row_t {
  // Becomes null when the row is destroyed. The raw pointers below are children of this widget and
  // go with it, so test this one before using them.
  QPointer<QWidget> row;
  QLabel* path = nullptr;
  QLabel* access = nullptr;
  QPushButton* allow = nullptr;
  QPushButton* deny = nullptr;
  QPushButton* undo = nullptr;
};

}  // namespace ty_file_migration

using namespace ty_file_migration;

// ---- Rows ----

TYFileMigrationPathItem::TYFileMigrationPathItem(std::wstring dirURL, TYFileMigrationViewController* viewCtlr)
    : mDirURL(std::move(dirURL)), mViewCtlr(viewCtlr) {}

std::wstring TYFileMigrationPathItem::dirPath() const { return glo::DecodeUri(mDirURL); }

// The flag is stored before the page is told, since pathItemDidChange reads the state back from
// the item.
void TYFileMigrationPathItem::setUserDenied(bool denied) {
  mUserDenied = denied;
  if (mViewCtlr) mViewCtlr->pathItemDidChange(this);
}

void TYFileMigrationPathItem::setIsReadAccessible(bool readable) {
  mIsReadAccessible = readable;
  if (mViewCtlr) mViewCtlr->pathItemDidChange(this);
}

// Readable is tested first, so access gained after a denial wins: with both flags set the row says
// allowed and offers no undo.
std::wstring TYFileMigrationPathItem::accessLabelString() const {
  if (mIsReadAccessible) return Text(L"allowed");
  if (mUserDenied) return Text(L"denied");
  return std::wstring();
}

TYFileMigrationPathItem::Color_t TYFileMigrationPathItem::accessLabelColor() const {
  if (mIsReadAccessible) return {0.1953125, 0.80078125, 0.1953125, 1};
  return {1, 0, 0, 1};  // the system's red
}

void TYFileMigrationPathItem::allowButtonClicked() {
  auto panel = ak::OpenPanel_t::Make();
  panel->setCanChooseFiles(false);
  panel->setCanChooseDirectories(true);
  panel->setAllowsMultipleSelection(true);
  panel->setDirectoryUrl(dirPath());
  panel->setPrompt(Text(L"allow"));
  panel->setTitle(Text(L"folder_access"));
  TYFileMigrationViewController* page = mViewCtlr;
  QWidget* parent = page && page->isViewLoaded() ? page->view()->window() : nullptr;
  // The answer comes later, when the page may be gone. The handler therefore tests the lifetime
  // token before it touches the page, and it does not use the item at all.
  std::weak_ptr<bool> alive = page ? page->lifetimeToken() : std::weak_ptr<bool>();
  panel->beginSheetModalForWidget(parent, [panel, page, alive](long response) {
    if (response != ak::kModalResponseOK || !page || alive.expired()) return;
    for (const std::wstring& chosen : panel->URLs()) page->bookmarks().addFileUrl(chosen);
    // The choice itself marks no row as allowed. If the user picks a folder that does not help,
    // this row stays open; if several folders become readable, their rows are settled together.
    page->updateAccessibilityOfPathItems();
  });
}

void TYFileMigrationPathItem::denyButtonClicked() {
  std::wstring product = base::system::AppMetaData().ProductName();
  // Cancel is the default button and the denial sits in the "other" place, hence the comparison
  // with kAlertOtherReturn below. Moving the titles means changing that test too.
  const std::shared_ptr<ak::Alert_t> alert = ak::Alert_t::MakeLegacy(
      Text(L"are_you_sure_you_want_to_deny_access_to_this_folder"), Text(L"cancel"), std::nullopt,
      Text(L"deny_access"),
      win::ResourceString(L"Tessy", L"files_in_this_folder_will_not_be_accessible_in_param", __FILE__, __LINE__,
                          product));
  alert->setAlertStyle(ak::AlertStyle_t::Critical);
  if (alert->runModal() == ak::kAlertOtherReturn) setUserDenied(true);
}

// Clears the denial only. Unless the folder is readable, the row is open again and
// continueBtnClicked refuses until it is answered.
void TYFileMigrationPathItem::accessUndoButtonClicked() { setUserDenied(false); }

// ---- The page ----

struct TYFileMigrationViewController::Impl_t {
  Settings_t settings;
  std::vector<Row_t> rows;
  QPointer<QWidget> rowsView;
  // Held here and handed out only as a weak pointer, so the tokens expire when the page is
  // destroyed. The value is not read.
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

TYFileMigrationViewController::TYFileMigrationViewController(const Links_t& links, const std::wstring& messageText,
                                                             const std::wstring& title)
    : TYFileMigrationViewController(links, messageText, title, Settings_t()) {}

TYFileMigrationViewController::TYFileMigrationViewController(const Links_t& links, const std::wstring& messageText,
                                                             const std::wstring& title, Settings_t settings)
    : mImpl(std::make_unique<Impl_t>()), mMessageStr(messageText), mTitle(title) {
  mImpl->settings = std::move(settings);
  if (!mImpl->settings.isReadable) {
    mImpl->settings.isReadable = [](const std::string& path) { return win::IsFilePathAccessible(path, R_OK); };
  }
  // The folders of the links that exist and cannot be read, each once, sorted by path.
  std::vector<std::pair<std::wstring, std::wstring>> folders;  // path, URL
  for (const std::wstring& link : links) {
    const std::string path = base::string::ToUtf8(link);
    struct stat info{};
    // stat follows symbolic links, so a link to a folder counts as a folder. An empty path, or one
    // for which stat fails, gets no row.
    if (path.empty() || ::stat(path.c_str(), &info) != 0) continue;
    if (mImpl->settings.isReadable(path)) continue;
    std::wstring folder = link;
    // A file stands for the folder it lies in: "/a/b.txt" gives "/a", "/b.txt" gives "/", and
    // "b.txt" gives an empty string, which the next test drops.
    if (!S_ISDIR(info.st_mode)) {
      const size_t slash = folder.find_last_of(L'/');
      folder = slash == std::wstring::npos ? std::wstring() : slash == 0 ? std::wstring(L"/") : folder.substr(0, slash);
    }
    if (folder.empty()) continue;
    const std::wstring url = glo::EncodeUri(L"file://" + folder);
    if (std::none_of(folders.begin(), folders.end(), [&url](const auto& known) { return known.second == url; }))
      folders.emplace_back(glo::DecodeUri(url), url);
  }
  std::stable_sort(folders.begin(), folders.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // Both flags of a new item are false, so it is open until answered. The list does not change
  // after this; the index pairing with the rows and the item pointers held by the buttons rely on
  // that.
  for (const auto& folder : folders) mPathItems.push_back(std::make_shared<TYFileMigrationPathItem>(folder.second, this));
}

TYFileMigrationViewController::~TYFileMigrationViewController() = default;

std::weak_ptr<bool> TYFileMigrationViewController::lifetimeToken() const { return mImpl->alive; }

std::wstring TYFileMigrationViewController::allowButtonString() const { return Text(L"allow"); }
std::wstring TYFileMigrationViewController::denyButtonString() const { return Text(L"deny"); }
std::wstring TYFileMigrationViewController::otherBtnTitle() { return Text(L"quit"); }

TYSandboxBookmarks& TYFileMigrationViewController::bookmarks() {
  return mImpl->settings.bookmarks ? *mImpl->settings.bookmarks : TYSandboxBookmarks::sharedBookmarks();
}

// Works in both directions: a folder that is no longer readable goes back to open, or to denied if
// the user had denied it.
void TYFileMigrationViewController::updateAccessibilityOfPathItems() {
  for (const auto& item : mPathItems) item->setIsReadAccessible(mImpl->settings.isReadable(base::string::ToUtf8(item->dirPath())));
}

void TYFileMigrationViewController::continueBtnClicked() {
  // With no items any_of yields false, so an empty page continues at once.
  const bool open = std::any_of(mPathItems.begin(), mPathItems.end(),
                                [](const auto& item) { return !item->didUserComplete(); });
  if (open) {
    ak::Alert_t::MakeLegacy(Text(L"please_allow_or_deny_access_to_all_folders_listed"), std::nullopt, std::nullopt,
                            std::nullopt, std::wstring())
        ->runModal();
    return;
  }
  // A widget without a parent is its own window(), so a view that was not placed in a window is
  // left alone.
  if (isViewLoaded() && view()->window() != view()) view()->window()->hide();
  postAssistantViewControllerFinished();
}

void TYFileMigrationViewController::otherBtnClicked() { ak::Application_t::RequestTerminate(); }

QWidget* TYFileMigrationViewController::loadView() {
  auto* view = new QWidget;
  view->setObjectName(QStringLiteral("TYFileMigrationView"));
  auto* layout = new QVBoxLayout(view);
  auto* message = new QLabel(ak::ToQString(mMessageStr));
  message->setObjectName(QStringLiteral("messageStr"));
  message->setWordWrap(true);
  layout->addWidget(message);
  auto* scroll = new QScrollArea;
  TYCustomScroller::setOnScrollArea(scroll);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::StyledPanel);
  auto* rows = new QWidget;
  auto* rowsLayout = new QVBoxLayout(rows);
  rowsLayout->setContentsMargins(6, 6, 6, 6);
  mImpl->rows.clear();
  for (size_t i = 0; i < mPathItems.size(); ++i) {
    TYFileMigrationPathItem* item = mPathItems[i].get();
    Row_t widgets;
    widgets.row = new QWidget;
    widgets.row->setObjectName(QStringLiteral("row%1").arg(i));
    auto* rowLayout = new QHBoxLayout(widgets.row);
    rowLayout->setContentsMargins(0, 2, 0, 2);
    widgets.path = new QLabel(ak::ToQString(item->dirPath()));
    widgets.path->setObjectName(QStringLiteral("dirPath"));
    widgets.path->setTextInteractionFlags(Qt::TextSelectableByMouse);
    widgets.access = new QLabel;
    widgets.access->setObjectName(QStringLiteral("accessLabel"));
    widgets.access->setMinimumWidth(60);
    widgets.allow = new QPushButton(ak::ToQString(allowButtonString()));
    widgets.allow->setObjectName(QStringLiteral("allowButton"));
    widgets.deny = new QPushButton(ak::ToQString(denyButtonString()));
    widgets.deny->setObjectName(QStringLiteral("denyButton"));
    widgets.undo = new QPushButton(ak::ToQString(Text(L"undo")));
    widgets.undo->setObjectName(QStringLiteral("undoButton"));
    rowLayout->addWidget(widgets.path, 1);
    rowLayout->addWidget(widgets.access);
    rowLayout->addWidget(widgets.undo);
    rowLayout->addWidget(widgets.allow);
    rowLayout->addWidget(widgets.deny);
    // The row is the context object, so the connections end with it. The captured item pointer is
    // valid as long as mPathItems holds the item.
    QObject::connect(widgets.allow, &QPushButton::clicked, widgets.row, [item] { item->allowButtonClicked(); });
    QObject::connect(widgets.deny, &QPushButton::clicked, widgets.row, [item] { item->denyButtonClicked(); });
    QObject::connect(widgets.undo, &QPushButton::clicked, widgets.row, [item] { item->accessUndoButtonClicked(); });
    rowsLayout->addWidget(widgets.row);
    mImpl->rows.push_back(widgets);
    // Must follow push_back, because pathItemDidChange finds the widgets through mImpl->rows. The
    // buttons must also be in the layout by now: made visible without a parent, a button would
    // open as a window of its own.
    pathItemDidChange(item);
  }
  // Takes up the spare height, so that a few rows stay together at the top.
  rowsLayout->addStretch(1);
  scroll->setWidget(rows);
  layout->addWidget(scroll, 1);
  mImpl->rowsView = rows;
  view->resize(560, 320);
  return view;
}

// Before loadView has run there are no rows and the loop does nothing; loadView makes up for that
// by calling this for each item.
void TYFileMigrationViewController::pathItemDidChange(const TYFileMigrationPathItem* item) {
  for (size_t i = 0; i < mPathItems.size() && i < mImpl->rows.size(); ++i) {
    if (mPathItems[i].get() != item || !mImpl->rows[i].row) continue;
    const Row_t& widgets = mImpl->rows[i];
    widgets.access->setText(ak::ToQString(item->accessLabelString()));
    const TYFileMigrationPathItem::Color_t color = item->accessLabelColor();
    QPalette palette = widgets.access->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgbF(static_cast<float>(color.red), static_cast<float>(color.green),
                                                            static_cast<float>(color.blue), static_cast<float>(color.alpha)));
    widgets.access->setPalette(palette);
    // Three states result. Open: Allow and Deny. Denied: Undo and Allow, so access can be granted
    // without undoing first. Readable: no buttons.
    widgets.undo->setVisible(item->showAccessUndoButton());
    widgets.allow->setVisible(!item->isReadAccessible());
    widgets.deny->setVisible(!item->didUserComplete());
  }
}
