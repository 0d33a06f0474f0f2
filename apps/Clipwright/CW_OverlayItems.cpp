/*
 * Prepares what the overlay panel shows for its entries and carries out the choice of a template.
 * Group, gauge and template items work out their names, types and tooltips once, in their
 * constructors. A selected template goes from setSelected, directly or through the answer to a
 * prompt, to setTemplateAsWidgetDock, which hands a copy of the dock to the edit player. The
 * panel, the prompts and the trim panel are reached through one global OverlayLinks_t, whose
 * pointers are tested for null at each use.
 */
#include "CW_OverlayItems.h"

#include <algorithm>
#include <iostream>

#include "BASE_Path.h"
#include "BASE_System.h"
#include "CW_OverlayPanelLinks.h"
#include "CW_PlaybackInterfaces.h"
#include "CW_PlaybackViewController.h"
#include "FND_UserDefaults.h"
#include "HUD_Widget.h"
#include "HUD_WidgetDock.h"
#include "HUD_WidgetFolders.h"
#include "HUD_WidgetTypeGroup.h"
#include "PROJECT_AppFolders.h"
#include "PROJECT_ProjectInfo.h"
#include "PROJECT_WidgetTypeNames.h"
#include "USG_AnalyticsCollector.h"
#include "WIN_Folders.h"

namespace cw_overlay_items {

// The colour of a custom or downloaded gauge's file name in its display name.
const base::graphics::Color_t cFileNameColor(255, static_cast<uint8_t>(0.705 * 255 + 0.5), 0, 255);
constexpr double cFileNameFontSize = 9;
constexpr double cLabelShadowBlur = 3;
const char cSuppressTemplateAlertKey[] = "Kavo-SuppressTemplateSelectionAlert";

// A folder written as a file URL's path: without its closing "/".
std::wstring WithoutClosingSlash(const std::wstring& folder) {
  // The size test keeps a lone "/" from becoming empty; "/a/b//" becomes "/a/b".
  std::wstring path = folder;
  while (path.size() > 1 && path.back() == L'/') path.pop_back();
  return path;
}

// Compares the text of the paths as written. An empty folder must be refused, because an empty
// prefix would match every path. A path shorter than the prefix is no match: "/g" does not begin
// with "/g/Custom/".
bool BeginsWithFolder(const std::wstring& path, const std::wstring& folder) {
  const std::wstring prefix = WithoutClosingSlash(folder);
  return !prefix.empty() && path.compare(0, prefix.size(), prefix) == 0;
}

bool Has(const OverlayGaugeItem::WidgetTypes_t& types, hud::ValueDataType_t type) {
  return types.count(hud::WidgetType_t(type)) > 0;
}

// A type may carry no value data type, so that is asked before the value is read.
bool IsDataType(const hud::WidgetType_t& type, hud::ValueDataType_t value) {
  return type.HasValueDataType() && type.ValueDataType() == value;
}

void Log(const std::string& text) { std::cerr << text << std::endl; }

}  // namespace cw_overlay_items

// ---- OverlayGaugeGroupItem ----

std::shared_ptr<OverlayGaugeGroupItem> OverlayGaugeGroupItem::itemWithWidgetTypeGroup(
    const hud::WidgetTypeGroup_t& group) {
  return std::make_shared<OverlayGaugeGroupItem>(group);
}

// Calls itself through itemWithWidgetTypeGroup for each child, so one call copies the whole tree
// below the group; it ends at groups without children.
OverlayGaugeGroupItem::OverlayGaugeGroupItem(const hud::WidgetTypeGroup_t& group)
    : mWidgetTypes(group.Types()), mName(group.Name()) {
  for (const hud::WidgetTypeGroup_t& child : group.ChildGroups()) mChildren.push_back(itemWithWidgetTypeGroup(child));
}

// ---- OverlayGaugeItem ----

std::shared_ptr<OverlayGaugeItem> OverlayGaugeItem::itemWithWidget(std::unique_ptr<hud::Widget_t>& widget,
                                                                   const std::wstring& relativePath,
                                                                   const std::wstring& basePath,
                                                                   const std::wstring& thumbnailPath,
                                                                   const hud::WidgetType_t& type) {
  return std::make_shared<OverlayGaugeItem>(widget, relativePath, basePath, thumbnailPath, type);
}

OverlayGaugeItem::OverlayGaugeItem(std::unique_ptr<hud::Widget_t>& widget, const std::wstring& relativePath,
                                   const std::wstring& basePath, const std::wstring& thumbnailPath,
                                   const hud::WidgetType_t& type)
    : mWidget(std::move(widget)),
      mRelativePath(relativePath),
      mBasePath(basePath),
      mFilePath(app::StandardizePath(app::JoinPath(basePath, relativePath))),
      mThumbnailPath(thumbnailPath) {
  using namespace cw_overlay_items;
  // The names follow the item's own type first, then the types the gauge always shows.
  std::vector<hud::WidgetType_t> named{type};
  // The set gives quick lookup but sorts its entries, so the vector beside it keeps the order for
  // the name. A type that is already in the set, such as the item's own type listed again by the
  // gauge, is not named twice.
  mTypes.insert(type);
  if (mWidget) {
    for (const hud::WidgetType_t& shown : mWidget->AuxiliaryTypes()) {
      if (mTypes.insert(shown).second) named.push_back(shown);
    }
  }

  std::wstring prefix;
  size_t prefixNameLength = 0;
  // Both tests read mBasePath, which the initialiser list has already filled.
  if (isCustomGauge() || isDownloadedGauge()) {
    const base::file::Path_t file(base::file::Path_t(relativePath).LastPathComponent());
    prefix = file.BaseName();
    // Measured before the line break and space are added, so that the styled run covers the file
    // name alone.
    prefixNameLength = prefix.size();
    prefix += L"\n ";
  }

  // Left and right g-force are shown under the lateral name where possible. With lateral present,
  // left and right are skipped, even when one of them is the item's own type. With left and right
  // but no lateral, both take the lateral name and the second is dropped as a duplicate. Left
  // alone keeps its own name.
  const bool hasLat = Has(mTypes, hud::ValueDataType_t::gForceLat);
  const bool hasLeftAndRight = Has(mTypes, hud::ValueDataType_t::gForceLeft) &&
                               Has(mTypes, hud::ValueDataType_t::gForceRight);
  std::vector<std::wstring> shownNames;
  std::wstring names;
  for (const hud::WidgetType_t& x : named) {
    const bool leftOrRight =
        IsDataType(x, hud::ValueDataType_t::gForceLeft) || IsDataType(x, hud::ValueDataType_t::gForceRight);
    std::wstring name;
    if (hasLat && leftOrRight) continue;
    if (hasLeftAndRight && leftOrRight) {
      name = app::LocalizedStringForWidgetType(hud::WidgetType_t(hud::ValueDataType_t::gForceLat));
    } else {
      name = app::LocalizedStringForWidgetType(x);
    }
    // Compares the localised names, not the types, so two types with the same text appear once.
    if (std::find(shownNames.begin(), shownNames.end(), name) != shownNames.end()) continue;
    names += shownNames.empty() ? name : L" / " + name;
    shownNames.push_back(name);
  }
  mName = prefix + names;

  mAttributedName.text = mName;
  mAttributedName.centered = true;
  if (prefixNameLength > 0) {
    cw::StyledText_t::Run_t run;
    run.start = 0;
    run.length = prefixNameLength;
    // The green part of this colour is 0.705 * 255 + 0.5 = 180.275, cut to 180; the added half
    // makes the cast round to nearest.
    run.color = cFileNameColor;
    run.bold = true;
    run.fontSize = cFileNameFontSize;
    mAttributedName.runs.push_back(run);
  }
}

// Defined here because the header only forward-declares hud::Widget_t, and unique_ptr needs the
// full type to delete it.
OverlayGaugeItem::~OverlayGaugeItem() = default;

int OverlayGaugeItem::DataType() const {
  return mWidget ? static_cast<int>(mWidget->ValueDataType()) : static_cast<int>(hud::ValueDataType_t::generic);
}

bool OverlayGaugeItem::isCustomGauge() const {
  return cw_overlay_items::BeginsWithFolder(mBasePath, hud::CustomWidgetsPath());
}

bool OverlayGaugeItem::isDownloadedGauge() const {
  return cw_overlay_items::BeginsWithFolder(mBasePath, hud::DownloadedWidgetsPath());
}

// ---- OverlayTemplateItem ----

OverlayTemplateItem::OverlayTemplateItem(std::unique_ptr<hud::WidgetDock_t> dock, const std::wstring& filePath)
    : mWidgetDock(std::move(dock)), mFilePath(app::StandardizePath(filePath)) {
  // Without a dock the tooltip stays unset. A dock whose types have no names gets an empty tooltip
  // instead, which is a different state for callers of toolTip().
  if (!mWidgetDock) return;
  std::wstring tip;
  bool first = true;
  for (const hud::WidgetType_t& type : mWidgetDock->SupportedWidgetTypes()) {
    const std::wstring name = app::LocalizedStringForWidgetType(type);
    // Types without a name leave no blank line: "Speed", "" and "Altitude" give two lines.
    if (name.empty()) continue;
    if (!first) tip += L"\n";
    tip += name;
    first = false;
  }
  mToolTip = tip;
}

OverlayTemplateItem::~OverlayTemplateItem() = default;

std::wstring OverlayTemplateItem::name() const { return mWidgetDock ? mWidgetDock->LocalizedName() : std::wstring(); }

std::wstring OverlayTemplateItem::filename() const { return app::LastPathComponent(mFilePath); }

std::wstring OverlayTemplateItem::thumbnailPath() const {
  if (mWidgetDock && !mWidgetDock->ThumbnailPath().empty()) return mWidgetDock->ThumbnailPath();
  return win::AppResourcePath(L"TemplateThumbnail_Blank.png");
}

bool OverlayTemplateItem::isDownloaded() const {
  return cw_overlay_items::BeginsWithFolder(mFilePath, hud::DownloadedTemplatesPath());
}

void OverlayTemplateItem::setSelected(bool selected) {
  using namespace cw_overlay_items;
  cw::AppDelegateIntf_t* delegate = cw::AppDelegate();
  if (!selected || delegate == nullptr || !delegate->isInEditMode()) return;
  const std::shared_ptr<ProjectInfo> project = delegate->selectedProjectInfo();
  fnd::UserDefaults_t& defaults = fnd::UserDefaults_t::Standard();
  // The question is skipped when the project's dock is already a template or the user has turned
  // the question off. Without a selected project only the stored setting can skip it.
  if ((project && project->widgetDockIsTemplate()) || defaults.BoolForKey(cSuppressTemplateAlertKey)) {
    setTemplateAsWidgetDock();
    return;
  }
  cw::OverlayPromptsIntf_t* prompts = cw::OverlayLinks().prompts;
  if (prompts == nullptr) {
    Log("WARNING: no overlay prompts installed; the template selection is not applied.");
    return;
  }
  // The catalogue may replace the item while the sheet is open: the answer reaches the
  // item only while it still exists.
  std::weak_ptr<OverlayTemplateItem> weak = weak_from_this();
  prompts->askTemplateOverride([weak](long code, bool suppressionChecked) {
    const std::shared_ptr<OverlayTemplateItem> item = weak.lock();
    // Code 1 is the "continue" button. Any other answer refreshes the panel, so that the grid goes
    // back to the project's own template.
    if (code == 1) {
      if (item) item->setTemplateAsWidgetDock();
    } else if (cw::OverlayPanelIntf_t* panel = cw::OverlayLinks().panel) {
      panel->updateForDisplay();
    }
    // Stored whatever the answer was, and even if the item is gone by now.
    if (suppressionChecked) {
      fnd::UserDefaults_t::Standard().SetObject(fnd::PlistValue_t::Boolean(true), cSuppressTemplateAlertKey);
    }
  });
}

void OverlayTemplateItem::setTemplateAsWidgetDock() {
  using namespace cw_overlay_items;
  cw::AppDelegateIntf_t* delegate = cw::AppDelegate();
  // Tested again because the call may come from a prompt's answer, long after setSelected made its
  // own test.
  if (delegate == nullptr || !mWidgetDock) return;
  // The project gets a dock object of its own, and the item keeps its dock for the next selection.
  auto copy = std::make_shared<hud::WidgetDock_t>(*mWidgetDock);
  if (PlaybackViewController* player = delegate->editPlaybackController()) {
    player->setTelemetryOverlayWidgetDock(copy, filename());
  }
  if (cw::OverlayPanelIntf_t* panel = cw::OverlayLinks().panel) panel->updateSaveTemplateButton();
  usg::AnalyticsCollector().RecordHeavyUsageData(L"template_picked");

  const std::shared_ptr<ProjectInfo> project = delegate->selectedProjectInfo();
  // The warning is only for a dock with lap widgets in a project that has no lap data.
  if (!copy->HasLapWidgets() || !project || project->hasLapsData()) return;
  const std::shared_ptr<ClipInfo> clip = delegate->selectedClip();
  cw::OverlayPromptsIntf_t* prompts = cw::OverlayLinks().prompts;
  if (prompts == nullptr) {
    Log("WARNING: no overlay prompts installed; the lap-data start-time warning is not shown.");
    return;
  }
  // The completion holds the project and clip by shared pointer, so they outlive the open sheet.
  // It does not capture the item, which may be gone by then.
  prompts->showLapsStartTimeWarning(project->didSetActivityStart(), [project, clip](long code) {
    if (code != 1000) return;
    // The link is looked up when the answer arrives, not when the sheet opens, as it may have
    // changed meanwhile.
    if (cw::StartTimeAdjustIntf_t* adjust = cw::OverlayLinks().startTimeAdjust) {
      adjust->showTrimPanelForStartTimeAdjustment(project, clip);
    } else {
      cw_overlay_items::Log("WARNING: no trim panel installed for the start-time adjustment.");
    }
  });
}

// ---- OverlayColorItem ----

std::shared_ptr<OverlayColorItem> OverlayColorItem::itemWithColorSwatch(const hud::ColorSwatch_t& swatch,
                                                                        const std::wstring& thumbnailPath) {
  return std::make_shared<OverlayColorItem>(swatch, thumbnailPath);
}

OverlayColorItem::OverlayColorItem(const hud::ColorSwatch_t& swatch, const std::wstring& thumbnailPath)
    : mColorSwatch(swatch), mThumbnailPath(thumbnailPath) {}

cw::StyledText_t OverlayColorItem::label() const {
  const base::graphics::Color_t& color = mColorSwatch.Color();
  // Weighs the channels by the Rec. 709 luminance factors, on the stored values without gamma
  // correction; alpha plays no part. Yellow (255, 255, 0) gives 0.9278 and black text, blue (0, 0,
  // 255) gives 0.0722 and white text. Grey 128 counts as light, grey 127 as dark.
  const double luminance = 0.2126 * color.r / 255.0 + 0.7152 * color.g / 255.0 + 0.0722 * color.b / 255.0;
  const base::graphics::Color_t black(0, 0, 0, 255);
  const base::graphics::Color_t white(255, 255, 255, 255);
  cw::StyledText_t text;
  text.text = mColorSwatch.Label();
  text.centered = true;
  const bool light = luminance > 0.5;
  text.color = light ? black : white;
  text.shadow = cw::StyledText_t::Shadow_t{light ? white : black, cw_overlay_items::cLabelShadowBlur};
  return text;
}

// ---- The installed links ----

namespace cw {

// The interfaces are declared in CW_OverlayPanelLinks.h; every class derived from them needs these
// destructor bodies to link.
OverlayPanelIntf_t::~OverlayPanelIntf_t() = default;
OverlayPromptsIntf_t::~OverlayPromptsIntf_t() = default;
StartTimeAdjustIntf_t::~StartTimeAdjustIntf_t() = default;
PasteboardIntf_t::~PasteboardIntf_t() = default;

namespace cw_overlay_items_links {
// Holds plain pointers and owns nothing: an installed object must stay alive until other links are
// set.
OverlayLinks_t gOverlayLinks;
}

const OverlayLinks_t& OverlayLinks() { return cw_overlay_items_links::gOverlayLinks; }
// Replaces all three links together, so a field left out of the new value becomes null.
void SetOverlayLinks(const OverlayLinks_t& links) { cw_overlay_items_links::gOverlayLinks = links; }

}  // namespace cw
