/*
 * Holds a project's titles in a set of shared widgets and moves their start times along with the
 * clip timeline. The time rules are free functions that turn an old start into a new one; the
 * adjusting methods run every title through one of them and hand the result to MoveStart. Reading
 * a titles file fills only the set, so AddCurrentTitlesToWidgetDock has to follow before the
 * titles are in a dock. Saving joins each widget's description with its relative position, the
 * same pair the reading constructor takes apart.
 */
#include "HUD_TitlesManager.h"

#include <json/value.h>
#include <json/writer.h>

#include <algorithm>
#include <sstream>

#include "BASE_String.h"
#include "BASE_System.h"
#include "BASE_Utf.h"
#include "FND_AtomicFile.h"
#include "HUD_JsonValue.h"
#include "HUD_RelativePosition.h"
#include "HUD_TitleWidget.h"
#include "HUD_WidgetDock.h"

namespace hud {

namespace hud_titlesmanager {

const std::string cTitlesKey = "titles";
// Stored in the same object as the description's own keys, so it must differ from all of them.
const std::string cPositionKey = "position";

// Where a title of a file without a position sits: at the top-left corner.
const RelativePosition_t cDefaultPosition{0, 0, RelativePosition_t::eLeft | RelativePosition_t::eTop};

// The style of a new title that copies no other.
const std::wstring cDefaultFontFamily = L"Arial";
constexpr double cDefaultFontSize = 60;
// In seconds: a new title at movie time 10 shows from 10 to 15, with the fades of 1 second outside
// that span.
constexpr double cDefaultDuration = 5;
constexpr double cDefaultFade = 1;

// A start time after the span [start, start + duration) was cut out of the movie.
double StartAfterRemoval(double s, double start, double duration) {
  // With [10, 15) cut out, a title at 8 stays, one at 12 goes back to 10 and one at 20 goes to 15.
  // The smaller of the two lengths stops a title inside the cut from sliding past its start; the
  // floor of 0 matters only for a cut starting below 0.
  if (s < start) return s;
  return std::max(0.0, s - std::min(duration, s - start));
}

// A title exactly at the insertion point moves too: inserting 3 at 10 takes 10 to 13 and leaves
// 9.9 alone.
double StartAfterInsertion(double s, double start, double duration) { return s < start ? s : s + duration; }

// A start time after the span [oldStart, oldStart + oldDuration) moved to newStart and
// took newDuration; the first rule that matches decides. newStart is measured on the
// timeline after the move, so the clips a span jumps over when it moves later lay, before
// the move, up to newStart + oldDuration, and a title at newStart itself lay on a clip the
// span jumps over when it moves earlier: those titles go with their clips.
double StartAfterMove(double s, double oldStart, double oldDuration, double newStart, double newDuration) {
  // The end is excluded, so a title right at the end of the span does not travel with it. If [10,
  // 20) shrinks to 5 in place, a title at 16 goes to 10 + 6 * 5 / 10 = 13. Equal lengths skip the
  // scaling and its rounding.
  if (oldStart <= s && s < oldStart + oldDuration) {
    if (newDuration == oldDuration) return newStart + (s - oldStart);
    return newStart + (s - oldStart) * newDuration / oldDuration;
  }
  // Moving later: when [10, 15) goes to 20, the limit is 20 + 5 = 25. A title at 22 falls back to
  // 17, and one at 25 keeps its time.
  if (oldStart < s && s < newStart + oldDuration && newStart > oldStart) {
    return StartAfterRemoval(s, oldStart, oldDuration);
  }
  // Moving earlier: when [20, 25) goes to 5, titles from 5 up to 20 make room, so 8 becomes 13.
  if (newStart <= s && s < oldStart) return StartAfterInsertion(s, newStart, newDuration);
  // What remains here lies behind the span and moves only if the length changed. If [10, 20) grows
  // to 14, a title at 30 goes to 34; if it shrinks to 6, the title goes to 26. The division needs
  // an oldDuration other than 0, which the calling method ensures.
  if (s > newStart && s >= oldStart) {
    const double ratio = newDuration / oldDuration;
    if (ratio > 1) return s + (newDuration - oldDuration);
    if (ratio < 1) return StartAfterRemoval(s, newStart, oldDuration - newDuration);
  }
  return s;
}

}  // namespace hud_titlesmanager

TitlesManager_t::TitlesManager_t() = default;

TitlesManager_t::TitlesManager_t(const std::wstring& path) {
  namespace local = hud_titlesmanager;
  std::wstringstream errors;
  const Json::Value json = ReadJsonFile(path, errors);
  // A file that could not be read cleanly gives no titles at all; problems inside single titles,
  // found later, do not stop the loop.
  if (errors.str().empty() && json.isObject()) {
    if (const Json::Value* titles = json.find(local::cTitlesKey.data(), local::cTitlesKey.data() + local::cTitlesKey.size())) {
      if (titles->isArray()) {
        for (const Json::Value& element : *titles) {
          // All titles write to the same stream, which is logged once at the end.
          const TitleDescription_t description(element, errors);
          // A title saved without a place sits at the top-left corner, without complaint.
          const bool placed = element.isObject() && element.isMember(local::cPositionKey);
          const RelativePosition_t position =
              placed ? RelativePositionValue(local::cPositionKey, element, local::cDefaultPosition, errors)
                     : local::cDefaultPosition;
          auto widget = std::make_shared<TitleWidget_t>(description);
          widget->RelativePosition(position);
          mTitleWidgets.insert(widget);
        }
      } else {
        errors << L"Value for key \"titles\" needs to be an array.";
      }
    }
  }
  if (!errors.str().empty()) base::system::Log(1, errors.str());
}

TitlesManager_t::~TitlesManager_t() = default;

std::shared_ptr<TitleWidget_t> TitlesManager_t::AddDefaultTitleWidget(WidgetDock_t& dock, double movieTime) {
  namespace local = hud_titlesmanager;
  const std::wstring text = base::string::Resource(L"hud", L"new_title_text", __FILE__, __LINE__);
  std::shared_ptr<TitleWidget_t> widget;
  if (!dock.Widgets().empty()) {
    const WidgetDock_t::Widgets_t selected = dock.GetSelected();
    // Only the first selected widget counts. If it is some other kind of gauge, the cast gives
    // null and the default style below applies.
    const auto source = selected.empty() ? nullptr : std::dynamic_pointer_cast<TitleWidget_t>(selected.front());
    if (source) {
      // A copy, so the new text does not reach the source title. The source's display time comes
      // along, and movieTime is not used on this path.
      TitleDescription_t description = source->Description();
      description.text = text;
      widget = std::make_shared<TitleWidget_t>(description);
      widget->RelativePosition(source->RelativePosition());
    }
  }
  if (!widget) {
    const TitleDescription_t description(text, local::cDefaultFontFamily, local::cDefaultFontSize,
                                         base::graphics::Color_t(255, 255, 255, 255),
                                         base::graphics::HorizontalAlignment_t::center,
                                         {movieTime, local::cDefaultDuration, local::cDefaultFade});
    widget = std::make_shared<TitleWidget_t>(description);
    // Centred in the dock.
    const base::graphics::Rect_t frame = widget->Frame();
    // Offsets count from the dock's centre, so a 300 x 60 title gets -150 and -30.
    widget->RelativePosition(
        {-frame.width / 2, -frame.height / 2, RelativePosition_t::eCenterX | RelativePosition_t::eCenterY});
  }
  AddTitleWidget(dock, widget);
  return widget;
}

void TitlesManager_t::AddTitleWidget(WidgetDock_t& dock, const std::shared_ptr<TitleWidget_t>& widget) {
  if (!widget) return;
  // The set ignores a pointer it already holds, but the dock is called each time.
  mTitleWidgets.insert(widget);
  dock.AddWidget(widget, ValueDataType_t::movieTime);
}

void TitlesManager_t::RemoveTitleWidget(WidgetDock_t& dock, const std::shared_ptr<const TitleWidget_t>& widget) {
  // A linear search, because the set's keys point to non-const titles and its own find cannot take
  // a pointer to const.
  const auto found = std::find_if(mTitleWidgets.begin(), mTitleWidgets.end(),
                                  [&](const std::shared_ptr<TitleWidget_t>& held) { return held == widget; });
  if (!widget || found == mTitleWidgets.end()) {
    base::system::Log(1, L"WARNING: hud::TitlesManager_t attempted to remove a widget it didn't create.");
    return;
  }
  // Has to come before the erase, which makes found invalid.
  dock.RemoveWidget(*found);
  mTitleWidgets.erase(found);
}

void TitlesManager_t::AddCurrentTitlesToWidgetDock(WidgetDock_t& dock) const {
  for (const auto& widget : mTitleWidgets) dock.AddWidget(widget, ValueDataType_t::movieTime);
  dock.DeselectAll();
}

void TitlesManager_t::MoveStart(TitleWidget_t& widget, double start) {
  MovieTimeOpacityManipulation_t::DisplayTime_t times = widget.Description().displayTime;
  // An unchanged start returns early, so titles an edit does not reach are not marked for
  // redisplay.
  if (times.start == start) return;
  times.start = start;
  widget.DisplayTime(times);
}

void TitlesManager_t::AdjustTitleWidgetsForTimeRemovedFromMovie(double start, double duration) {
  // Only the start decides: a title from 8 to 13 keeps its start and length when time is cut at
  // 10.
  for (const auto& widget : mTitleWidgets) {
    MoveStart(*widget,
              hud_titlesmanager::StartAfterRemoval(widget->Description().displayTime.start, start, duration));
  }
}

void TitlesManager_t::AdjustTitleWidgetsForTimeAddedToMovie(double start, double duration) {
  for (const auto& widget : mTitleWidgets) {
    MoveStart(*widget,
              hud_titlesmanager::StartAfterInsertion(widget->Description().displayTime.start, start, duration));
  }
}

void TitlesManager_t::AdjustTitleWidgetsForTimeMovedInMovie(double oldStart, double oldDuration, double newStart,
                                                             double newDuration) {
  // A span without length holds no titles, and the scaling would divide by zero.
  if (oldDuration == 0) return;
  for (const auto& widget : mTitleWidgets) {
    MoveStart(*widget, hud_titlesmanager::StartAfterMove(widget->Description().displayTime.start, oldStart,
                                                         oldDuration, newStart, newDuration));
  }
}

bool TitlesManager_t::HasTitleWidget(const std::shared_ptr<const TitleWidget_t>& widget) const {
  if (!widget) return false;
  // Compares identity, not content: a clone of a held title is not found.
  return std::any_of(mTitleWidgets.begin(), mTitleWidgets.end(),
                     [&](const std::shared_ptr<TitleWidget_t>& held) { return held == widget; });
}

void TitlesManager_t::GetTitleDescriptions(TitleDescriptions_t& descriptions) const {
  descriptions.clear();
  for (const auto& widget : mTitleWidgets) descriptions.push_back(widget->Description());
}

Json::Value TitlesManager_t::JsonRepresentation() const {
  namespace local = hud_titlesmanager;
  // Made an array explicitly, so that no titles gives [] and not null, which the reading
  // constructor would report. The order follows the pointers and can differ between runs.
  Json::Value titles(Json::arrayValue);
  for (const auto& widget : mTitleWidgets) {
    Json::Value title = widget->Description().JsonRepresentation();
    // Asked from the widget, since the description has no position and AnchorText shifts it during
    // edits.
    title[local::cPositionKey] = ValueFromRelativePosition(widget->RelativePosition());
    titles.append(title);
  }
  Json::Value json(Json::objectValue);
  json[local::cTitlesKey] = titles;
  return json;
}

bool TitlesManager_t::Serialize(const std::wstring& path) const {
  // The whole text is ready before the file is touched.
  const std::string text = Json::StyledWriter().write(JsonRepresentation());
  std::string error;
  if (fnd::WriteFileAtomically(base::string::ToUtf8(path), text, &error)) return true;
  base::system::Log(1, L"Failed to write the titles file " + path + L": " + base::string::FromUtf8(error));
  return false;
}

}  // namespace hud
