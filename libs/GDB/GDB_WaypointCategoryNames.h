// The names of the 16 user categories of waypoints. They are settings of the program,
// "Category1" to "Category16" under the settings key "WaypointCategoryNames", with
// localised defaults; listeners hear of every rename.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "WIN_Lock.h"
#include "WIN_RegKey.h"

namespace win {
template <class T>
class RegValue_t;
}

namespace gdb {

class WptCatNamesListener_t {
 public:
  virtual ~WptCatNamesListener_t() = default;
  virtual void CategoryNamesChanged() = 0;
};

class WaypointCategoryNames_t {
 public:
  static constexpr std::size_t gcCategoryCount = 16;
  // A stored name longer than this is replaced by its default when the names are loaded.
  static constexpr std::size_t gcMaxNameLength = 16;

  // The names kept under "WaypointCategoryNames" below `parent` (the program's settings
  // key for the process-wide instance); loads them.
  explicit WaypointCategoryNames_t(win::RegKey_t const& parent = win::SettingsKey());
  ~WaypointCategoryNames_t();
  WaypointCategoryNames_t(WaypointCategoryNames_t const&) = delete;
  WaypointCategoryNames_t& operator=(WaypointCategoryNames_t const&) = delete;

  // The 16 current names, index order.
  std::vector<std::wstring> CategoryNames() const;
  std::vector<std::wstring> GetCategoryStrings() const { return CategoryNames(); }
  // The 16 default names, index order.
  std::vector<std::wstring> DefaultValues() const;
  std::vector<std::wstring> GetDefaultStrings() const { return DefaultValues(); }
  // Throws std::out_of_range for an index outside 0 to 15.
  std::wstring DefaultValue(std::size_t index) const;

  // Stores the name (any length; a name too long is reset at the next load) and tells
  // every listener, in address order, with the listener lock held. An index outside 0
  // to 15 throws std::out_of_range.
  void SetCategoryName(std::size_t index, std::wstring const& name);

  // A null listener is a failed assertion; a listener added twice is held once.
  void AddListener(WptCatNamesListener_t* listener);
  void RemoveListener(WptCatNamesListener_t* listener);

  // Fills the list of names once (the constructor calls it).
  void LoadCategories();

 private:
  win::RegKey_t mKey;
  std::vector<std::unique_ptr<win::RegValue_t<std::wstring>>> mValues;  // made on first load
  std::vector<win::RegValue_t<std::wstring>*> mNames;
  std::set<WptCatNamesListener_t*> mListeners;
  win::CriticalSection_t mLock;
};

// The process-wide instance, made (and loaded) on first call.
WaypointCategoryNames_t& WaypointCategoryNames();

}  // namespace gdb
