// The application delegate's outside editors and the watching of the gauge's files: the
// text and graphics editors (desktop entries) chosen, remembered and opened with a file,
// the reference document for gauge authors, and the reaction to changes of the gauge file
// and its pictures made by other programs.
#include <sys/stat.h>

#include <QFileInfo>
#include <QMainWindow>
#include <QPushButton>
#include <QString>

#include <filesystem>

#include "AK_Alert.h"
#include "AK_DesktopEntry.h"
#include "AK_OpenPanel.h"
#include "BASE_String.h"
#include "BASE_Utf.h"
#include "DW_AppDelegate.h"
#include "DW_Notifications.h"
#include "DW_RenderView.h"
#include "FND_RunLoop.h"
#include "FND_UserDefaults.h"
#include "HUD_EditableWidget.h"
#include "HUD_GaugeWriting.h"
#include "HUD_GroupComponent.h"
#include "HUD_ImageComponent.h"
#include "NOTIFICATION_Center.h"
#include "TY_NameCallbackDialogController.h"
#include "WIN_Folders.h"

namespace dw_app_delegate_editors {

// Both keys hold the path of a desktop entry: runEditorChooser writes it and reachableEditor reads
// it back. Renaming a key makes the user's earlier choice invisible.
constexpr char cGaugeTextEditorAppKey[] = "gaugeTextEditorApp";
constexpr char cGaugeGraphicsEditorAppKey[] = "gaugeGraphicsEditorApp";
constexpr wchar_t cReferenceDocument[] = L"OverlayRenderingReference.pdf";

// The file and line handed to the lookup are those of this helper, whichever method asked for the
// text.
std::wstring Text(const char* table, const char* key) {
  return base::string::FromUtf8(base::string::Resource(table, key, __FILE__, __LINE__));
}

// The error_code overload does not throw: a missing path or an unreadable folder simply counts as
// no file. IsFolder works the same way.
bool IsFile(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(std::filesystem::path(path), error);
}

bool IsFolder(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_directory(std::filesystem::path(path), error);
}

// The folder the choosers start in: the first application folder of the desktop that exists.
std::wstring ApplicationsFolder() {
  for (const std::string& folder : ak::ApplicationFolders())
    if (IsFolder(folder)) return base::string::FromUtf8(folder);
  // With none of the folders present the chooser gets an empty start folder.
  return {};
}

}  // namespace dw_app_delegate_editors

// ---- Editors ----

std::optional<std::string> AppDelegate::reachableEditor(const char* key) const {
  // A remembered editor whose desktop entry has since been removed counts as none, so the callers
  // ask for a new one. The stale default is left in place until runEditorChooser overwrites it.
  const auto editor = defaults().StringForKey(key);
  if (!editor || editor->empty() || !dw_app_delegate_editors::IsFile(*editor)) return std::nullopt;
  return editor;
}

void AppDelegate::editClicked() {
  namespace here = dw_app_delegate_editors;
  // True means stop here. The question comes first because the editor is given the file on disk,
  // not the state held in memory.
  if (promptToSaveChanges()) return;
  if (!mCurrentUrl) return;
  // Copied because the chooser may answer much later, when mCurrentUrl can already name another
  // gauge; the editor must open the file that was clicked.
  const std::string file = *mCurrentUrl;
  if (const auto editor = reachableEditor(here::cGaugeTextEditorAppKey)) {
    openDocumentation();
    win::OpenFile(base::string::FromUtf8(file), base::string::FromUtf8(*editor));
    return;
  }
  // Set before the panel opens, since panelShouldEnableURL reads the flag to decide which kind of
  // file an entry must be able to open.
  mIsSettingTextEditor = true;
  // The chooser has stored the choice by the time this runs, so the next click finds it through
  // reachableEditor and opens the file without asking. A cancelled choice opens neither the
  // document nor the gauge.
  chooseEditorWithCompletionHandler([this, file](const std::optional<std::string>& editor) {
    if (!editor) return;
    openDocumentation();
    win::OpenFile(base::string::FromUtf8(file), base::string::FromUtf8(*editor));
  });
}

void AppDelegate::openDocumentation() {
  // No editor is named here, unlike in the calls that open the gauge or a picture.
  win::OpenFile(win::AppResourcePathNonLocalized(dw_app_delegate_editors::cReferenceDocument));
}

void AppDelegate::chooseTextEditor() {
  mIsSettingTextEditor = true;
  // Without a completion the choice is only remembered; nothing is opened.
  chooseEditorWithCompletionHandler(nullptr);
}

void AppDelegate::chooseGraphicsEditor() {
  mIsSettingTextEditor = false;
  chooseGraphicsEditorWithCompletionHandler(nullptr);
}

// Neither this method nor its graphics twin sets mIsSettingTextEditor. The caller must set it to
// match first, or the panel would filter for one kind of editor and store the choice under the key
// of the other.
void AppDelegate::chooseEditorWithCompletionHandler(EditorChosen_t completion) {
  runEditorChooser(true, std::move(completion));
}

void AppDelegate::chooseGraphicsEditorWithCompletionHandler(EditorChosen_t completion) {
  runEditorChooser(false, std::move(completion));
}

void AppDelegate::runEditorChooser(bool textEditor, EditorChosen_t completion) {
  namespace here = dw_app_delegate_editors;
  auto panel = ak::OpenPanel_t::Make();
  panel->setShouldEnableUrl([this](const std::wstring& path) { return panelShouldEnableURL(base::string::ToUtf8(path)); });
  panel->setAllowedFileTypes({L"desktop"});
  panel->setMessage(here::Text("crl", textEditor ? "choose_your_preferred_text_editor"
                                                 : "choose_your_preferred_graphics_editor"));
  panel->setDirectoryUrl(here::ApplicationsFolder());
  panel->setPrompt(here::Text("crl", "choose"));
  // Points at an array of static lifetime, so the callback below may keep the bare pointer until
  // the sheet is answered.
  const char* key = textEditor ? here::cGaugeTextEditorAppKey : here::cGaugeGraphicsEditorAppKey;
  panel->beginSheetModalForWidget(mWindow, [this, panel, key, completion](long response) {
    std::optional<std::string> chosen;
    // An OK without a selected path is treated like a cancel: nothing is stored and the completion
    // receives an empty optional.
    if (response == ak::kModalResponseOK && !panel->URLs().empty()) {
      chosen = base::string::ToUtf8(panel->URLs().front());
      // Stored before the completion runs, so the default already holds the new editor when the
      // completion acts on it.
      defaults().SetObject(fnd::PlistValue_t::String(*chosen), key);
    }
    if (completion) completion(chosen);
  });
}

bool AppDelegate::panelShouldEnableURL(const std::string& path) const {
  namespace here = dw_app_delegate_editors;
  // Anything not ending in .desktop, in whatever letter case, is enabled only if it is a folder,
  // so that the user can still walk through the tree.
  if (QFileInfo(QString::fromStdString(path)).suffix().compare(QStringLiteral("desktop"), Qt::CaseInsensitive) != 0) {
    return here::IsFolder(path);
  }
  const auto entry = ak::ReadDesktopEntry(path);
  // An entry that cannot be read cannot be matched against a file type, so it stays disabled.
  if (!entry) return false;
  // An entry is offered only if it opens the sample: the current gauge file for a text editor,
  // mDummyGraphicsUrl for a graphics editor. With no gauge open the text sample is an empty
  // string.
  const std::string sample = mIsSettingTextEditor ? mCurrentUrl.value_or("") : mDummyGraphicsUrl;
  return ak::DesktopEntryOpensFile(*entry, sample);
}

void AppDelegate::openGraphicsEditorWithFileUrl(const std::string& path) {
  if (path.empty()) return;
  if (const auto editor = reachableEditor(dw_app_delegate_editors::cGaugeGraphicsEditorAppKey)) {
    win::OpenFile(base::string::FromUtf8(path), base::string::FromUtf8(*editor));
    return;
  }
  mIsSettingTextEditor = false;
  // The path is captured by value because the reference passed in may be gone when the sheet is
  // answered.
  chooseGraphicsEditorWithCompletionHandler([path](const std::optional<std::string>& editor) {
    if (editor) win::OpenFile(base::string::FromUtf8(path), base::string::FromUtf8(*editor));
  });
}

// ---- Watching ----

void AppDelegate::setupGaugeFilesWatcher() {
  // Both watchers go before the checks below, so an early return leaves none reporting on the
  // gauge shown before.
  mGaugeCwgFileWatcher.reset();
  mGaugeImageFilesWatcher.reset();
  if (!mRenderView || !mCurrentUrl) return;
  if (hud::EditableWidget_t* gauge = mRenderView->isWidget() ? mRenderView->getWidget() : nullptr) {
    std::vector<std::string> images;
    // Only the group's direct children are looked at. A picture used by two components is listed
    // twice.
    for (const auto& child : gauge->Group().Children()) {
      if (const auto* image = dynamic_cast<const hud::ImageComponent_t*>(child.get())) {
        // Folder and picture path are joined without a separator. imageComponentsWithPath joins
        // them the same way and compares whole strings, so a change to one must be made to the
        // other.
        images.push_back(base::string::ToUtf8(image->BaseFolder() + image->ImagePath()));
      }
    }
    mGaugeImageFilesWatcher = WINFileWatcher::initFSEventsMonitorWithDelegate(this, images, true);
    mGaugeCwgFileWatcher = WINFileWatcher::initFSEventsMonitorWithDelegate(this, {*mCurrentUrl}, true);
  } else if (mRenderView->isWidgetDock()) {
    // For a dock only its own file is watched, no pictures.
    mGaugeCwgFileWatcher = WINFileWatcher::initFSEventsMonitorWithDelegate(this, {*mCurrentUrl}, true);
  }
}

void AppDelegate::noteOwnSave() {
  // Cleared first: if the file cannot be examined no identity remains, and isOwnSave then answers
  // false, so the next report is handled as a change from outside.
  mOwnSave.reset();
  struct stat info {};
  if (!mCurrentUrl || ::stat(mCurrentUrl->c_str(), &info) != 0) return;
  // Device and inode tell a file renamed into place from the one we wrote, even with equal size
  // and time. The time is folded into nanoseconds: 5 s and 20 ns become 5000000020. This has to
  // run after the save has finished writing, as a later write moves the time.
  mOwnSave = SavedIdentity_t{static_cast<unsigned long long>(info.st_dev), static_cast<unsigned long long>(info.st_ino),
                             static_cast<unsigned long long>(info.st_size),
                             static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec};
}

// The watcher reports every change, ours too: a report finding the file exactly as our
// last save left it is the report of that save.
bool AppDelegate::isOwnSave() const {
  struct stat info {};
  // The identity is not used up by a match, so several reports of one save are all recognised. The
  // fields must be converted exactly as in noteOwnSave for the comparison to hold.
  if (!mOwnSave || !mCurrentUrl || ::stat(mCurrentUrl->c_str(), &info) != 0) return false;
  const SavedIdentity_t now{static_cast<unsigned long long>(info.st_dev), static_cast<unsigned long long>(info.st_ino),
                            static_cast<unsigned long long>(info.st_size),
                            static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec};
  return now == *mOwnSave;
}

// Collects every matching component, since several may show the same picture. The weak pointers
// keep none of them alive; the caller locks each one before use.
std::vector<std::weak_ptr<hud::ImageComponent_t>> AppDelegate::imageComponentsWithPath(const std::wstring& path) {
  std::vector<std::weak_ptr<hud::ImageComponent_t>> found;
  hud::EditableWidget_t* gauge = mRenderView && mRenderView->isWidget() ? mRenderView->getWidget() : nullptr;
  if (!gauge) return found;
  for (const auto& child : gauge->Group().Children()) {
    auto image = std::dynamic_pointer_cast<hud::ImageComponent_t>(child);
    if (image && image->BaseFolder() + image->ImagePath() == path) found.push_back(image);
  }
  return found;
}

// The watcher's address decides what the report is about; one from a null or unknown watcher is
// ignored.
void AppDelegate::fileModified(WINFileWatcher* watcher, const std::string& path) {
  if (watcher && watcher == mGaugeCwgFileWatcher.get()) {
    promptToHandleCwgFileChange();
  } else if (watcher && watcher == mGaugeImageFilesWatcher.get()) {
    // The caches go before the notification, so that an observer redrawing at once does not draw
    // the old picture. The notification is posted once per report, even when no component matches
    // the path.
    for (const auto& weak : imageComponentsWithPath(base::string::FromUtf8(path))) {
      if (const auto image = weak.lock()) image->UnloadDrawCaches();
    }
    notification::DefaultCenter().PostNotification(cGaugeImageDidChangeNotification,
                                                   std::make_shared<notification::Info_t>(this));
  }
}

void AppDelegate::fileRemoved(WINFileWatcher* watcher, const std::string& /*path*/) {
  if (watcher && watcher == mGaugeCwgFileWatcher.get()) {
    promptToHandleCwgFileChange();
  } else if (watcher && watcher == mGaugeImageFilesWatcher.get()) {
    // A removed picture is only announced; the components' draw caches stay as they are, unlike in
    // fileModified.
    notification::DefaultCenter().PostNotification(cGaugeImageDidChangeNotification,
                                                   std::make_shared<notification::Info_t>(this));
  }
}

void AppDelegate::fileRenamed(WINFileWatcher* watcher, const std::string& /*fromPath*/, const std::string& /*toPath*/) {
  // fileRemoved uses no path, so an empty one will do. For the gauge, promptToHandleCwgFileChange
  // looks at the disk itself to see whether the file is still there.
  fileRemoved(watcher, std::string());
}

void AppDelegate::fileAdded(WINFileWatcher* watcher, const std::string& path) {
  // A file renamed over the watched one is how most editors save: for the gauge a change
  // like any other (with unsaved edits the user is asked before they are lost), for a
  // picture a new picture to read.
  if (watcher && watcher == mGaugeCwgFileWatcher.get()) {
    promptToHandleCwgFileChange();
  } else {
    fileModified(watcher, path);
  }
}

void AppDelegate::filesModified() {
  mGaugeCwgFileWatcher.reset();
  mGaugeImageFilesWatcher.reset();
  reloadFile();
}

void AppDelegate::promptToHandleCwgFileChange() {
  namespace here = dw_app_delegate_editors;
  // Reports that arrive while a sheet or the name dialog is open are dropped; otherwise one
  // external save reported several times would stack up questions.
  if (mIsHandlingFileChange || !mCurrentUrl) return;
  const bool exists = here::IsFile(*mCurrentUrl);
  if (exists && isOwnSave()) return;
  if (!exists) {
    // Deleted or moved away: the document counts as modified, and a save writes it again.
    mSaveButton->setEnabled(true);
    return;
  }
  // With nothing unsaved there is nothing to lose, so the gauge is reloaded without a question.
  if (!unsavedChanges()) {
    filesModified();
    return;
  }
  // Stays set across the sheet, the name dialog and the copying. Every way out has to clear it, or
  // later changes of the file would go unnoticed.
  mIsHandlingFileChange = true;
  auto alert = ak::Alert_t::Make();
  alert->setMessageText(here::Text("crl", "changes_have_been_made_in_external_editor"));
  alert->setInformativeText(here::Text("crl", "would_you_like_to_update_to_reflect_changes"));
  alert->addButtonWithTitle(here::Text("crl", "save_a_copy"));
  alert->addButtonWithTitle(here::Text("crl", "update_gauge"));
  // The first button is the copy; any other answer reloads the file and gives up the unsaved
  // edits.
  alert->beginSheetModalForWidget(mWindow, [this](long answer) {
    if (answer == ak::kAlertFirstButtonReturn) {
      // The name question comes after the sheet has gone; the flag stays set.
      fnd::RunLoop_t::Main().Post([this] {
        namespace here = dw_app_delegate_editors;
        // The proposed name is built from the file name without folder and extension: /g/Speed.cwg
        // gives Speed.
        const std::string name = std::filesystem::path(mCurrentUrl.value_or("")).stem().string();
        TYNameCallbackDialogController dialog(mWindow);
        dialog.modalPromptForName(
            base::string::FromUtf8(base::string::Resource("Kavo", "placeholder_copy", __FILE__, __LINE__, name)),
            here::Text("Kavo", "gauge_name_prompt"), here::Text("crl", "IDS_CRL_OK"), nullptr,
            [this](const std::shared_ptr<void>&, const std::optional<std::wstring>& chosen) {
              // Answered after the dialog's modal run has ended.
              fnd::RunLoop_t::Main().Post([this, chosen] { gaugeNameChosenForObject(chosen); });
            });
      });
      return;
    }
    // The flag falls only after the reload, so a report coming in during it raises no second
    // question.
    filesModified();
    mIsHandlingFileChange = false;
  });
}

void AppDelegate::gaugeNameChosenForObject(const std::optional<std::wstring>& name) {
  namespace here = dw_app_delegate_editors;
  if (!name) {
    // Cancelling the name returns to the first question. The flag must be cleared before that
    // call, which would otherwise return at its first check.
    mIsHandlingFileChange = false;
    promptToHandleCwgFileChange();
    return;
  }
  const std::string path = mCurrentUrl.value_or("");
  // For /g/Copy/Speed.cwg the folder is /g/Copy, or /g when that folder is a managed one.
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  // A gauge in a copy folder made here is copied beside that folder, so copies never nest.
  if (oly::IsGaugeFolderTalvexManaged(base::string::FromUtf8(path))) folder = folder.parent_path();
  std::wstring copy;
  try {
    copy = oly::CloneGauge(base::string::FromUtf8(path), base::string::FromUtf8(folder.string()), *name);
  } catch (...) {
    // A gauge that cannot be read or written is a failed copy like any other.
    copy.clear();
  }
  // A returned path counts only if a file really lies there; an empty path or a missing file leads
  // to the alert below.
  if (!copy.empty() && here::IsFile(base::string::ToUtf8(copy))) {
    openFileUrl(base::string::ToUtf8(copy));
    mIsHandlingFileChange = false;
    return;
  }
  auto alert = ak::Alert_t::Make();
  alert->setMessageText(here::Text("Kavo", "save_copy_failed"));
  alert->addButtonWithTitle(here::Text("crl", "IDS_CRL_OK"));
  // After a failed copy nothing is reloaded and the edits stay. The flag holds until the alert is
  // dismissed, and the next report asks again.
  alert->beginSheetModalForWidget(mWindow, [this](long) { mIsHandlingFileChange = false; });
}
