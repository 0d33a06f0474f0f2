#include "GDB_WaypointCategoryNames.h"

#include <stdexcept>

#include "BASE_Exception.h"
#include "GLO_Singleton.h"
#include "WIN_RegValue.h"
#include "WIN_ResourceString.h"

namespace gdb {

namespace gdb_waypoint_category_names {

// The settings key of the names below the program's settings key.
constexpr wchar_t gcKeyName[] = L"WaypointCategoryNames";
// Resource key of the default name of the first category; the others follow in order.
constexpr int gcFirstDefaultKey = 478;

std::wstring ValueName(std::size_t index) { return L"Category" + std::to_wstring(index + 1); }

std::wstring DefaultName(std::size_t index) {
  return win::ResourceString(L"gdb", L"IDS_GDB_" + std::to_wstring(gcFirstDefaultKey + static_cast<int>(index)),
                             "GDB_WaypointCategoryNames", static_cast<unsigned short>(__LINE__));
}

}  // namespace gdb_waypoint_category_names

WaypointCategoryNames_t::WaypointCategoryNames_t(win::RegKey_t const& parent)
    : mKey(parent, gdb_waypoint_category_names::gcKeyName) {
  LoadCategories();
}

WaypointCategoryNames_t::~WaypointCategoryNames_t() = default;

void WaypointCategoryNames_t::LoadCategories() {
  using namespace gdb_waypoint_category_names;
  if (mValues.empty()) {
    // Each value reads its stored text, or stores its default when there is none.
    for (std::size_t i = 0; i < gcCategoryCount; ++i) {
      mValues.push_back(std::make_unique<win::RegValue_t<std::wstring>>(mKey, ValueName(i), DefaultName(i)));
    }
  }
  if (!mNames.empty()) return;
  for (auto const& value : mValues) {
    BASE_ASSERT(value->Default().has_value());
    if (value->TryGet(std::wstring()).size() > gcMaxNameLength || !value->IsSet()) value->SetToDefault();
    mNames.push_back(value.get());
    if (mNames.size() == gcCategoryCount) break;
  }
}

std::vector<std::wstring> WaypointCategoryNames_t::CategoryNames() const {
  std::vector<std::wstring> names;
  names.reserve(mNames.size());
  for (auto const* value : mNames) names.push_back(value->TryGet(std::wstring()));
  return names;
}

std::vector<std::wstring> WaypointCategoryNames_t::DefaultValues() const {
  std::vector<std::wstring> names;
  names.reserve(mValues.size());
  for (auto const& value : mValues) names.push_back(value->Default().value_or(std::wstring()));
  return names;
}

std::wstring WaypointCategoryNames_t::DefaultValue(std::size_t index) const {
  return mValues.at(index)->Default().value_or(std::wstring());
}

void WaypointCategoryNames_t::SetCategoryName(std::size_t index, std::wstring const& name) {
  mNames.at(index)->Set(name);
  win::SmartCriticalSection_t guard(&mLock);
  for (WptCatNamesListener_t* listener : mListeners) listener->CategoryNamesChanged();
}

void WaypointCategoryNames_t::AddListener(WptCatNamesListener_t* listener) {
  BASE_ASSERT(listener != nullptr);
  win::SmartCriticalSection_t guard(&mLock);
  mListeners.insert(listener);
}

void WaypointCategoryNames_t::RemoveListener(WptCatNamesListener_t* listener) {
  win::SmartCriticalSection_t guard(&mLock);
  mListeners.erase(listener);
}

WaypointCategoryNames_t& WaypointCategoryNames() { return glo::Singleton<WaypointCategoryNames_t>(); }

}  // namespace gdb
