// The timed titles of one project: creates the title gauges, puts them into the titles
// dock and takes them out again, moves their display times when an edit of the clip list
// removes, inserts, moves or re-times movie time, and reads and writes the project's
// titles file ("titles.jsn").
#pragma once

#include <list>
#include <memory>
#include <set>
#include <string>

#include "HUD_TitleDescription.h"

namespace Json {
class Value;
}

namespace hud {

class TitleWidget_t;
class WidgetDock_t;

class TitlesManager_t {
 public:
  // Ordered by object identity: the order has no meaning for the user.
  using TitleWidgets_t = std::set<std::shared_ptr<TitleWidget_t>>;
  using TitleDescriptions_t = std::list<TitleDescription_t>;

  // No titles.
  TitlesManager_t();
  // The titles of a titles file. Never throws: read problems go to the log once, and the
  // titles read so far (with defaults for their bad keys) remain.
  explicit TitlesManager_t(const std::wstring& path);
  ~TitlesManager_t();

  // A new title at the movie time, or, when the dock has a title selected, a copy of that
  // title's style, time and place with the default text.
  std::shared_ptr<TitleWidget_t> AddDefaultTitleWidget(WidgetDock_t& dock, double movieTime);
  // Holds the title and puts it into the dock as a gauge of the movie time; empty pointers
  // are ignored.
  void AddTitleWidget(WidgetDock_t& dock, const std::shared_ptr<TitleWidget_t>& widget);
  // Takes a title this manager holds out of the dock and the manager.
  void RemoveTitleWidget(WidgetDock_t& dock, const std::shared_ptr<const TitleWidget_t>& widget);
  // Puts every title into the dock and clears the dock's selection.
  void AddCurrentTitlesToWidgetDock(WidgetDock_t& dock) const;

  // Movie time in seconds. Titles starting in a removed span move to its start, later ones
  // move back by its length (never below 0).
  void AdjustTitleWidgetsForTimeRemovedFromMovie(double start, double duration);
  // Titles starting at or after the insertion point move on by the inserted length.
  void AdjustTitleWidgetsForTimeAddedToMovie(double start, double duration);
  // A span of movie time moved from oldStart to newStart, or re-timed from oldDuration to
  // newDuration: titles inside it follow it, titles it passed over make room.
  void AdjustTitleWidgetsForTimeMovedInMovie(double oldStart, double oldDuration, double newStart,
                                             double newDuration);

  bool HasTitleWidget(const std::shared_ptr<const TitleWidget_t>& widget) const;
  const TitleWidgets_t& TitleWidgets() const { return mTitleWidgets; }
  // Replaces the list's content with a copy of every title's description.
  void GetTitleDescriptions(TitleDescriptions_t& descriptions) const;

  // Writes the titles file, replacing the old one in one step; false (and a line in the
  // log) when it could not be written, the old file then being left as it was.
  bool Serialize(const std::wstring& path) const;
  // {"titles": [description + "position", ...]}.
  Json::Value JsonRepresentation() const;

 private:
  // Sets one title's start time, keeping its duration and fade.
  static void MoveStart(TitleWidget_t& widget, double start);

  TitleWidgets_t mTitleWidgets;
};

}  // namespace hud
