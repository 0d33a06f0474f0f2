// The overlay panel's Save Template and template delete: the project's gauges kept as a
// template of the user's own with a thumbnail, and deleting a user or downloaded template
// after giving every project that shows it unchanged its own copy of the gauges.
#include <QWidget>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <sstream>

#include "AK_Alert.h"
#include "BASE_String.h"
#include "BASE_Utf.h"
#include "CG_Context.h"
#include "CG_Image.h"
#include "CG_ImageCodec.h"
#include "CW_GaugeManager.h"
#include "CW_OverlayCatalogue.h"
#include "CW_OverlayItems.h"
#include "CW_OverlayOptionsViewController.h"
#include "CW_PlaybackInterfaces.h"
#include "FND_AtomicFile.h"
#include "GLO_Exception.h"
#include "GRAPHICS_Renderer.h"
#include "HUD_WidgetDock.h"
#include "HUD_WidgetDockFile.h"
#include "HUD_WidgetFolders.h"
#include "PROJECT_ProjectActionManager.h"
#include "PROJECT_ProjectInfo.h"
#include "TY_NameCallbackDialogController.h"
#include "WIN_FileCopy.h"
#include "WIN_FileOps.h"
#include "WIN_Folders.h"

namespace cw_overlay_template_saving {

// Sets the pixel size of a thumbnail, 220 wide by 160 high, and also the area the gauges are drawn
// into, so that image, renderer and drawing agree.
const base::graphics::Rect_t scDockThumbRect(0, 0, 220, 160);

std::wstring Text(const wchar_t* key) { return base::string::Resource(L"Clipwright", key, __FILE__, __LINE__); }

// The result has a file name appended straight to it, so it has to end in a slash: "a/b" becomes
// "a/b/" and "a/b/" stays as it is.
std::wstring WithSlash(std::wstring folder) {
  if (folder.empty() || folder.back() != L'/') folder += L'/';
  return folder;
}

// Turns the library's own optional into a std::optional, so that deleteCustomTemplate can try one
// folder after another into the same variable.
std::optional<std::wstring> FoundIn(const std::wstring& filename, const std::wstring& folder) {
  const base::containers::optional<std::wstring> found = hud::AbsolutePathForWidgetDockFilename(filename, folder);
  if (!found) return std::nullopt;
  return found.value();
}

// Whether a template of the catalogue other than `item` shows the picture at `thumbnail`. A
// template saved while its own thumbnail could not be written names the picture of the
// template its gauges came from; that picture belongs to both.
bool ShownByAnotherTemplate(const std::wstring& thumbnail, const OverlayTemplateItem* item) {
  const auto& all = OverlayCatalogue::allTemplates();
  // Without a list there is nothing to compare with and the answer is no, which lets
  // deleteTemplate remove the picture.
  if (!all) return false;
  const std::filesystem::path picture(base::string::ToUtf8(thumbnail));
  for (const auto& other : *all) {
    // The template being deleted is left out by object identity, not by name. A template without
    // gauges has no thumbnail path to compare.
    if (!other || other.get() == item || other->widgetDock() == nullptr) continue;
    const std::wstring& named = other->widgetDock()->ThumbnailPath();
    if (named.empty()) continue;
    // Equal text settles it without touching the disk, and so also holds when the picture is no
    // longer there.
    if (named == thumbnail) return true;
    std::error_code error;
    // Compares the files themselves, so two spellings of one path still match. With the error code
    // a missing file does not throw; it counts as not shared.
    if (std::filesystem::equivalent(std::filesystem::path(base::string::ToUtf8(named)), picture, error) && !error) {
      return true;
    }
  }
  return false;
}

}  // namespace cw_overlay_template_saving

TemplateUsersIntf_t::~TemplateUsersIntf_t() = default;

// Replaces the whole set of dialogs. Each function in it may be empty: every use tests the set and
// the function it needs, and otherwise shows the real dialog.
void OverlayOptionsViewController::setTemplateDialogs(TemplateDialogs_t dialogs) {
  mTemplateDialogs = std::make_unique<TemplateDialogs_t>(std::move(dialogs));
}

void OverlayOptionsViewController::saveTemplateClicked() {
  cw::AppDelegateIntf_t* delegate = cw::AppDelegate();
  // Saving is offered in edit mode only; otherwise the click ends here, before the note is
  // acknowledged or a name is asked for.
  if (delegate == nullptr || !delegate->isInEditMode()) return;
  saveTemplateNoteAcknowledged();
  std::shared_ptr<ProjectInfo> project = delegate->selectedProjectInfo();
  if (!project || !project->widgetDock()) return;
  using cw_overlay_template_saving::Text;
  // Holds the project that was selected when the question was asked, so a later change of
  // selection does not redirect the save. The controller is held as a plain pointer and has to
  // outlive the question.
  auto answer = [this, project](const std::optional<std::wstring>& name) { saveTemplateForProjectInfo(project, name); };
  if (mTemplateDialogs && mTemplateDialogs->askName) {
    mTemplateDialogs->askName(defaultCustomTemplateName(), Text(L"saved_template_name"), Text(L"save_template"), answer);
    return;
  }
  TYNameCallbackDialogController dialog(view()->window());
  // The project handed to the dialog comes back as the callback's first argument, which is ignored
  // because the answer already holds it.
  dialog.modalPromptForName(defaultCustomTemplateName(), Text(L"saved_template_name"), Text(L"save_template"), project,
                            [answer](const std::shared_ptr<void>&, const std::optional<std::wstring>& name) {
                              answer(name);
                            });
}

std::wstring OverlayOptionsViewController::defaultCustomTemplateName() const {
  return uniqueVersionOfTemplateName(cw_overlay_template_saving::Text(L"custom"));
}

// Returns the name itself when it is free, else the first free numbered one, counting from 2. With
// "Custom" and "Custom 2" in the catalogue, "Custom" is taken, then "Custom 2", and the result is
// "Custom 3". The comparison is exact, so names differing in case count as different. Without a
// catalogue list every name is free.
std::wstring OverlayOptionsViewController::uniqueVersionOfTemplateName(const std::wstring& name) const {
  const auto& all = OverlayCatalogue::allTemplates();
  std::wstring candidate = name;
  long number = 2;
  auto taken = [&all](const std::wstring& text) {
    if (!all) return false;
    for (const auto& item : *all) {
      if (item->name() == text) return true;
    }
    return false;
  };
  while (taken(candidate)) candidate = name + L" " + std::to_wstring(number++);
  return candidate;
}

// Draws the gauges along the demo track and writes them as a PNG. A failed drawing, encoding or
// write gives false, on which the caller leaves the dock's thumbnail path as it was.
bool OverlayOptionsViewController::writeThumbnailForWidgetDock(const hud::WidgetDock_t* dock, const std::wstring& path) {
  using cw_overlay_template_saving::scDockThumbRect;
  if (dock == nullptr) return false;
  // The demo track is given to a copy, so that the dock passed in, which is the project's own, is
  // not handed it.
  hud::WidgetDock_t copy(*dock);
  // Declared outside the try block because it is encoded after the context and renderer that draw
  // into it are gone.
  cg::Image_t image(static_cast<int>(scDockThumbRect.width), static_cast<int>(scDockThumbRect.height));
  try {
    cg::Context_t context(image);
    graphics::Renderer_t renderer(&context, base::graphics::Size_t(scDockThumbRect.width, scDockThumbRect.height));
    const GaugeManager::Polylines_t& demo = GaugeManager::demoTrackPolyline();
    copy.Track(demo);
    copy.DrawThumbnail(renderer, scDockThumbRect);
  } catch (const std::exception& e) {
    std::cerr << "WARNING: failed to draw thumbnail for template." << std::endl;
    return false;
  }
  // A failure here is passed over, since the write below decides whether the thumbnail exists.
  try {
    win::EnsureValidPath(path);
  } catch (const std::exception&) {
  }
  const std::vector<uint8_t> png = cg::EncodePNG(image);
  // An empty encoding counts as a failure and is tested first, so no empty file is written.
  if (png.empty() ||
      !fnd::WriteFileAtomically(base::string::ToUtf8(path),
                                std::string_view(reinterpret_cast<const char*>(png.data()), png.size()))) {
    std::cerr << "WARNING: failed to write template thumbnail to path: " << base::string::ToUtf8(path) << std::endl;
    return false;
  }
  return true;
}

// Picks the names, labels the dock, writes the thumbnail, then the template, and only after that
// tells the project, the catalogue and the panel. A failed thumbnail is only logged, while a
// failed template write ends the save with an alert.
void OverlayOptionsViewController::saveTemplateForProjectInfo(const std::shared_ptr<ProjectInfo>& project,
                                                              const std::optional<std::wstring>& name) {
  using namespace cw_overlay_template_saving;
  // No name at all ends the save silently; an empty name does not, and gets the default one below.
  if (!project || !project->widgetDock() || !name) return;
  hud::WidgetDock_t& dock = *project->widgetDock();
  const std::wstring displayName = name->empty() ? defaultCustomTemplateName() : uniqueVersionOfTemplateName(*name);
  // Only the file stem has its invalid characters replaced by underscores; the template's display
  // name keeps them.
  const std::wstring stem = win::RemoveInvalidFilenameCharacters(displayName, L'_');
  const std::wstring folder = WithSlash(hud::CustomTemplatesPath());
  try {
    win::EnsureValidPath(folder);
  } catch (const std::exception&) {
  }
  // Serves both ways the save can fail: no free file name, and a template that could not be
  // written.
  auto failed = [this] {
    if (mTemplateDialogs && mTemplateDialogs->alert) {
      mTemplateDialogs->alert(Text(L"the_template_failed_to_save"));
    } else {
      auto alert = ak::Alert_t::MakeLegacy(Text(L"the_template_failed_to_save"), std::nullopt, std::nullopt, std::nullopt,
                                           std::wstring());
      alert->beginSheetModalForWidget(view()->window(), nullptr);
    }
  };
  // A short stem whose numbered variants are all taken has no free name left: the save
  // fails as a failed write does, before the dock is touched.
  std::wstring templateName, thumbnailName;
  try {
    // The two names are made unique separately, so their numbers may differ when only one of them
    // was taken. What ties the picture to the template is the thumbnail path stored in the dock,
    // not a common stem.
    templateName = win::UniqueFileName(stem + L".cwt", folder);
    thumbnailName = win::UniqueFileName(stem + L".png", folder);
  } catch (const std::exception&) {
    failed();
    return;
  }
  const std::wstring templatePath = win::NormalizePath(folder + templateName);
  // This is the project's own dock, not a copy, so the project carries the new name and category
  // too. They are set ahead of Serialize so that the file can carry them.
  dock.Name(displayName);
  dock.Category(L"Custom");
  const std::wstring thumbnailPath = win::NormalizePath(folder + thumbnailName);
  if (writeThumbnailForWidgetDock(&dock, thumbnailPath)) {
    // Set only once the picture is on disk, and before Serialize, so that the template names a
    // file that was written.
    dock.ThumbnailPath(thumbnailPath);
  } else {
    std::cerr << "WARNING: failed to write thumbnail to \"" << base::string::ToUtf8(thumbnailPath) << "\"" << std::endl;
  }
  bool written = false;
  try {
    written = dock.Serialize(templatePath, false);
  } catch (const std::exception&) {
    // An exception is treated like a false result, so both end in the same alert.
    written = false;
  }
  if (!written) {
    failed();
    return;
  }
  view();
  // The project is given the bare file name, not the path; deleteTemplate likewise looks up a
  // template's users by file name.
  project->widgetDockSavedToTemplateFilename(templateName);
  cw::AppDelegateIntf_t* delegate = cw::AppDelegate();
  if (ActionManager* manager = delegate ? delegate->actionManager() : nullptr) manager->didUpdateProjectInfo(project);
  // The catalogue gets the new file before the panel is refreshed, so that the refresh can find
  // it.
  OverlayCatalogue::addTemplateAtPath(templatePath);
  updateTemplateSelectionChangeCategory(true);
  updateSaveTemplateButton();
  segmentedControlClicked(kTemplatesTab);
  updateForDisplay();
  // The count is raised before the analytics are sent, so that they include this template.
  OverlayCatalogue::setCustomTemplatesCount(OverlayCatalogue::customTemplatesCount() + 1);
  OverlayCatalogue::sendUsageCounterAnalytics();
}

// Works out which file belongs to the item and asks for confirmation; deleteTemplate does the work
// once the answer is yes. Without a file in the user's or the download folder nothing is asked.
void OverlayOptionsViewController::deleteCustomTemplate(const std::shared_ptr<OverlayTemplateItem>& item) {
  using namespace cw_overlay_template_saving;
  if (!item || item->filename().empty()) return;
  const std::wstring filename = item->filename();
  // A file name found among the application's own templates ends the call before any question.
  if (FoundIn(filename, hud::AppTemplatesPath())) return;
  // The item's own file: another template of the same file name (a download and one of the
  // user's may share it) is not the one to delete.
  std::optional<std::wstring> path;
  const std::wstring& own = item->filePath();
  std::error_code missing;
  // The item's path is accepted only inside one of the two deletable folders and only if it is a
  // file now; the error code makes a missing file a plain no instead of an exception.
  if ((win::IsPathWithinFolder(own, hud::CustomTemplatesPath()) ||
       win::IsPathWithinFolder(own, hud::DownloadedTemplatesPath())) &&
      std::filesystem::is_regular_file(base::string::ToUtf8(own), missing)) {
    path = own;
  }
  // Only when the item's own path does not serve is the file looked for by name, in the user's
  // folder before the downloads.
  if (!path) path = FoundIn(filename, hud::CustomTemplatesPath());
  if (!path) path = FoundIn(filename, hud::DownloadedTemplatesPath());
  if (!path) return;
  const std::wstring message = base::string::FromUtf8(
      base::string::Resource("Clipwright", "are_you_sure_you_want_to_delete_the_custom_template_param", __FILE__,
                             __LINE__, base::string::ToUtf8(item->name())));
  const std::wstring informative = Text(L"this_will_not_alter_the_overlays_in_any_of_your_videos");
  const std::wstring fullPath = *path;
  // The item and the path are held by value, so the file deleted is the one found before the
  // question, however late the answer comes.
  auto answer = [this, item, fullPath](bool confirmed) {
    if (confirmed) deleteTemplate(item, fullPath);
  };
  if (mTemplateDialogs && mTemplateDialogs->confirmDelete) {
    mTemplateDialogs->confirmDelete(message, informative, answer);
    return;
  }
  // The question is the alert's message, shown in its body: a window title may go unseen.
  auto alert = ak::Alert_t::MakeLegacy(message, Text(L"delete"), Text(L"cancel"), std::nullopt, informative);
  // Only the default button, labelled delete, confirms; every other code counts as cancel.
  alert->beginSheetModalForWidget(view()->window(), [answer](long code) { answer(code == ak::kAlertDefaultReturn); });
}

// The order matters: the gauges are copied to the projects while the template file can still be
// read, then the picture and the file go, and last the counts, the catalogue and the panel follow.
void OverlayOptionsViewController::deleteTemplate(const std::shared_ptr<OverlayTemplateItem>& item,
                                                  const std::wstring& fullPath) {
  if (!item) return;
  cw::AppDelegateIntf_t* delegate = cw::AppDelegate();
  std::vector<std::shared_ptr<ProjectInfo>> users;
  // Every project that shows the template unchanged gets its own copy of the gauges first.
  std::unique_ptr<hud::WidgetDock_t> dock;
  try {
    std::wostringstream errors;
    dock = hud::MakeWidgetDock(fullPath, errors);
  } catch (const std::exception& e) {
    std::cerr << "WARNING: the template \"" << base::string::ToUtf8(fullPath) << "\" could not be read for its delete: "
              << e.what() << std::endl;
  }
  if (dock) {
    // The picture may be removed further down, so the copies must not go on naming it.
    dock->ThumbnailPath(L"");
    // The gauges are written once to a temporary file, which is then copied to each project.
    const std::wstring temporary = win::NormalizePath(win::AppTempPath() + L"/deleted_template.cwk");
    bool written = false;
    try {
      written = dock->Serialize(temporary, false);
    } catch (const std::exception&) {
    }
    if (written && mTemplateUsers) {
      users = mTemplateUsers->getProjectInfosUsingTemplate(item->filename());
      for (const auto& project : users) {
        if (project) win::CopyFile(temporary, project->projectWidgetDockUrl());
      }
    }
    // Runs whether or not the file was written or copied, so no half-written one stays behind.
    win::RemoveFile(temporary);
  }
  // The users are read afresh from their folders: the selected project is one of them when
  // its project file is. It reloads its gauges and the edit player shows the reloaded ones,
  // so that the picture's edits and colour changes reach the gauges that are saved.
  std::shared_ptr<ProjectInfo> selected = delegate ? delegate->selectedProjectInfo() : nullptr;
  if (delegate && delegate->isInEditMode() && selected &&
      std::any_of(users.begin(), users.end(), [&selected](const std::shared_ptr<ProjectInfo>& user) {
        return user == selected || (user && user->infoPath() == selected->infoPath());
      })) {
    GaugeManager::sharedManager().refreshWidgetDock();
  }
  // The picture goes with the template unless another template still shows it.
  if (item->widgetDock() != nullptr && !item->widgetDock()->ThumbnailPath().empty() &&
      !cw_overlay_template_saving::ShownByAnotherTemplate(item->widgetDock()->ThumbnailPath(), item.get())) {
    // The item is still in the catalogue's list at this point, which is why the test above is
    // given the item to leave out.
    win::RemoveFile(item->widgetDock()->ThumbnailPath());
  }
  win::RemoveFile(fullPath);
  // The count to lower follows from the folder the file lay in, not from the item.
  if (win::IsPathWithinFolder(fullPath, hud::CustomTemplatesPath())) {
    OverlayCatalogue::setCustomTemplatesCount(OverlayCatalogue::customTemplatesCount() - 1);
  } else if (win::IsPathWithinFolder(fullPath, hud::DownloadedTemplatesPath())) {
    OverlayCatalogue::setDownloadedTemplatesCount(OverlayCatalogue::downloadedTemplatesCount() - 1);
  }
  OverlayCatalogue::sendUsageCounterAnalytics();
  if (const auto& all = OverlayCatalogue::allTemplates()) {
    // The remaining items go into a list of their own, because the catalogue's list is being
    // walked and is replaced only afterwards.
    OverlayCatalogue::TemplateItems_t kept;
    for (const auto& other : *all) {
      if (other != item) kept.push_back(other);
    }
    OverlayCatalogue::setAllTemplates(std::move(kept));
  }
  // Comes after the list is replaced, so that the categories no longer hold the deleted template.
  OverlayCatalogue::buildCategorizedTemplates();
  view();
  updateForDisplay();
  updateSaveTemplateButton();
}
