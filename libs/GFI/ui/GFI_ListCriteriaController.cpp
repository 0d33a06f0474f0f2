#include "GFI_ListCriteriaController.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QDialog>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QObject>
#include <QPixmap>
#include <QPushButton>
#include <QStackedWidget>
#include <QWidget>

#include <cstdio>
#include <utility>
#include <vector>

#include "AFX_MacUtils.h"
#include "BASE_Exception.h"
#include "GDB_GeocacheData.h"
#include "GFI_AppDatabase.h"
#include "GFI_Items.h"
#include "GFI_SmartListPropertiesController.h"
#include "GFI_Types.h"
#include "GFI_UiImages.h"
#include "WIN_ResourceString.h"
#include "BASE_Number.h"

namespace gfi_list_criteria_controller {

constexpr int gcRowWidth = 640;
constexpr int gcRowHeight = 36;
constexpr double gcSecondsPerDay = 24.0 * 60 * 60;

using Items_t = std::vector<std::pair<int, std::wstring>>;

QString Q(const std::wstring& text) { return QString::fromStdWString(text); }

std::wstring Text(const wchar_t* key) { return win::ResourceString(L"gfi", key); }

// Rebuilds the pop-up from the items, sorted by tag in ascending order as the kit's
// tag-sorted menu orders them; the first item ends up selected.
void FillPopup(QComboBox* popup, const Items_t& items) {
  QObject owner;
  std::vector<QAction*> actions;
  for (const auto& [tag, title] : items) {
    auto* action = new QAction(Q(title), &owner);
    action->setData(tag);
    actions.push_back(action);
  }
  QMenu* menu = AFXMacUtils::tagSortedMenuWithItems(actions);
  popup->clear();
  for (QAction* action : menu->actions()) popup->addItem(action->text(), action->data());
  delete menu;
}

int SelectedTag(const QComboBox* popup) {
  return popup->currentIndex() < 0 ? -1 : popup->currentData().toInt();
}

void SelectTag(QComboBox* popup, int tag) {
  const int index = popup->findData(tag);
  if (index >= 0) popup->setCurrentIndex(index);
}

QComboBox* Popup(QWidget* parent) {
  auto* popup = new QComboBox(parent);
  popup->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  return popup;
}

// A view holding the widgets side by side.
QWidget* Row(QWidget* parent, std::initializer_list<QWidget*> widgets, bool stretch = true) {
  auto* view = new QWidget(parent);
  auto* layout = new QHBoxLayout(view);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  for (QWidget* widget : widgets) {
    widget->setParent(view);
    layout->addWidget(widget);
  }
  if (stretch) layout->addStretch(1);
  return view;
}

// A box whose content is one view at a time, placed by showComparisonIn.
QWidget* Box(QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* layout = new QHBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  return box;
}

}  // namespace gfi_list_criteria_controller

namespace lcc = gfi_list_criteria_controller;

GFIListCriteriaController::GFIListCriteriaController(GFISmartListPropertiesController* controller)
    : mController(controller) {}

GFIListCriteriaController::~GFIListCriteriaController() {
  mSymbolPicker.reset();
  // The comparison view has no parent until a geocache or symbol criterion first shows it.
  if (mComparisonPopupView && !mComparisonPopupView->parentWidget()) delete mComparisonPopupView;
  delete mView;
}

QWidget* GFIListCriteriaController::view() {
  if (!mView) {
    loadView();
    awakeFromNib();
  }
  return mView;
}

// The row's layout ("FolderCriteria"): the criterion pop-up, the value controls of the
// chosen criterion in the filter box, then the remove and add buttons.
void GFIListCriteriaController::loadView() {
  mView = new QWidget();
  mView->setFixedSize(lcc::gcRowWidth, lcc::gcRowHeight);
  auto* layout = new QHBoxLayout(mView);
  layout->setContentsMargins(8, 4, 8, 4);
  layout->setSpacing(6);

  mCriteriaTypePopup = lcc::Popup(mView);
  // Items and tags as the layout gives them; the list-name item (tag 6) is managed by the
  // code when the row is set up.
  const std::pair<int, const wchar_t*> criteria[] = {
      {gfi::CriteriaDate, L"criteria_date_created"},
      {gfi::CriteriaModifiedDate, L"criteria_date_modified"},
      {gfi::CriteriaDataType, L"criteria_kind"},
      {gfi::CriteriaListName, L"list_name"},
      {gfi::CriteriaWptSymbol, L"criteria_waypoint_symbol"},
      {gfi::CriteriaWptCategory, L"criteria_waypoint_category"},
      {gfi::CriteriaGeoSize, L"criteria_geocache_size"},
      {gfi::CriteriaGeoTerrain, L"criteria_geocache_terrain"},
      {gfi::CriteriaGeoDifficulty, L"criteria_geocache_difficulty"},
      {gfi::CriteriaGeoAwesomeness, L"criteria_geocache_awesomeness"},
      {gfi::CriteriaGeoStatus, L"criteria_geocache_status"},
      {gfi::CriteriaGeoType, L"criteria_geocache_type"},
  };
  for (const auto& [tag, key] : criteria) mCriteriaTypePopup->addItem(lcc::Q(lcc::Text(key)), tag);
  mCriteriaTypePopup->setCurrentIndex(0);
  layout->addWidget(mCriteriaTypePopup);

  mFilterBox = new QStackedWidget(mView);
  layout->addWidget(mFilterBox, 1);

  // The comparison pop-up lives in a view of its own that moves between the geocache and
  // the symbol views.
  mComparisonPopup = lcc::Popup(nullptr);
  mComparisonPopupView = lcc::Row(nullptr, {mComparisonPopup}, false);

  // Kind.
  mDataTypePopup = lcc::Popup(nullptr);
  mTypeFilterView = lcc::Row(mFilterBox, {mDataTypePopup});
  mFilterBox->addWidget(mTypeFilterView);

  // Dates: the date test, then the count and unit, the date picker or nothing.
  mTimeTypePopup = lcc::Popup(nullptr);
  const wchar_t* const dateTests[] = {L"date_in_the_last", L"date_is_exactly", L"date_is_before",
                                      L"date_is_after",    L"date_is_today",   L"date_is_yesterday",
                                      L"date_is_this_week", L"date_is_this_month", L"date_is_this_year"};
  for (int tag = 0; tag <= 8; ++tag) mTimeTypePopup->addItem(lcc::Q(lcc::Text(dateTests[tag])), tag);
  mTimeTypePopup->setCurrentIndex(0);
  mRelativeTimeField = new QLineEdit();
  mRelativeTimeField->setFixedWidth(56);
  mRelativeTimeField->setText(QStringLiteral("1"));
  mRelativeTimeUnitsPopup = lcc::Popup(nullptr);
  const wchar_t* const units[] = {L"unit_days", L"unit_weeks", L"unit_months", L"unit_years"};
  for (int tag = 0; tag <= 3; ++tag) mRelativeTimeUnitsPopup->addItem(lcc::Q(lcc::Text(units[tag])), tag);
  mRelativeTimeUnitsPopup->setCurrentIndex(0);
  mRelativeDateView = lcc::Row(nullptr, {mRelativeTimeField, mRelativeTimeUnitsPopup});
  mAbsoluteDatePicker = new QDateEdit();
  mAbsoluteDatePicker->setCalendarPopup(true);
  mAbsoluteDatePicker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  mAbsoluteDateView = lcc::Row(nullptr, {mAbsoluteDatePicker});
  mNoDateView = new QWidget();
  mTimeFilterbox = new QStackedWidget();
  mTimeFilterbox->addWidget(mRelativeDateView);
  mTimeFilterbox->addWidget(mAbsoluteDateView);
  mTimeFilterbox->addWidget(mNoDateView);
  mTimeFilterView = lcc::Row(mFilterBox, {mTimeTypePopup, mTimeFilterbox}, false);
  mFilterBox->addWidget(mTimeFilterView);

  // Geocaches: the comparison box, then one of six value pop-ups.
  mGeoComparisonBox = lcc::Box(nullptr);
  mGeoPopupBox = new QStackedWidget();
  mGeocacheSizePopup = lcc::Popup(nullptr);
  mGeocacheTerrainPopup = lcc::Popup(nullptr);
  mGeocacheDifficultyPopup = lcc::Popup(nullptr);
  mGeocacheAwesomenessPopup = lcc::Popup(nullptr);
  mGeocacheStatusPopup = lcc::Popup(nullptr);
  mGeocacheTypePopup = lcc::Popup(nullptr);
  mGeocacheSizeView = lcc::Row(mGeoPopupBox, {mGeocacheSizePopup});
  mGeocacheTerrainView = lcc::Row(mGeoPopupBox, {mGeocacheTerrainPopup});
  mGeocacheDifficultyView = lcc::Row(mGeoPopupBox, {mGeocacheDifficultyPopup});
  mGeocacheAwesomenessView = lcc::Row(mGeoPopupBox, {mGeocacheAwesomenessPopup});
  mGeocacheStatusView = lcc::Row(mGeoPopupBox, {mGeocacheStatusPopup});
  mGeocacheTypeView = lcc::Row(mGeoPopupBox, {mGeocacheTypePopup});
  for (QWidget* view : {mGeocacheSizeView, mGeocacheTerrainView, mGeocacheDifficultyView, mGeocacheAwesomenessView,
                        mGeocacheStatusView, mGeocacheTypeView}) {
    mGeoPopupBox->addWidget(view);
  }
  mGeoFilterView = lcc::Row(mFilterBox, {mGeoComparisonBox, mGeoPopupBox}, false);
  mFilterBox->addWidget(mGeoFilterView);

  // Symbol: the comparison box, the symbol's image and the button that opens the picker.
  mWptSymbolComparisonBox = lcc::Box(nullptr);
  mWptSymbolImageView = new QLabel();
  mWptSymbolImageView->setFixedSize(20, 20);
  mWptSymbolImageView->setAlignment(Qt::AlignCenter);
  mWptSymbolButton = new QPushButton(lcc::Q(lcc::Text(L"choose_symbol")));
  mWptSymbolView = lcc::Row(mFilterBox, {mWptSymbolComparisonBox, mWptSymbolImageView, mWptSymbolButton});
  mFilterBox->addWidget(mWptSymbolView);

  // List name.
  mListNamePopup = lcc::Popup(nullptr);
  mListNameView = lcc::Row(mFilterBox, {mListNamePopup});
  mFilterBox->addWidget(mListNameView);

  // Category.
  mCategoryComparisonPopup = lcc::Popup(nullptr);
  mWaypointCategoryTextField = new QLineEdit();
  mWaypointCategoryTextField->setMinimumWidth(140);
  mWaypointCategoryView = lcc::Row(mFilterBox, {mCategoryComparisonPopup, mWaypointCategoryTextField});
  mFilterBox->addWidget(mWaypointCategoryView);

  mRemoveButton = new QPushButton(QStringLiteral("\u2212"), mView);
  mAddButton = new QPushButton(QStringLiteral("+"), mView);
  for (QPushButton* button : {mRemoveButton, mAddButton}) {
    button->setFixedSize(28, 24);
    layout->addWidget(button);
  }

  QObject::connect(mCriteriaTypePopup, QOverload<int>::of(&QComboBox::activated), mView,
                   [this](int) { criteriaTypeClicked(); });
  QObject::connect(mTimeTypePopup, QOverload<int>::of(&QComboBox::activated), mView,
                   [this](int) { dateTypeClicked(); });
  QObject::connect(mAddButton, &QPushButton::clicked, mView, [this] { addCriteriaClicked(); });
  QObject::connect(mRemoveButton, &QPushButton::clicked, mView, [this] { removeCriteriaClicked(); });
  QObject::connect(mWptSymbolButton, &QPushButton::clicked, mView, [this] { wptSymbolButtonClicked(); });
}

void GFIListCriteriaController::awakeFromNib() {
  gfi::Database_t& database = gfi::AppDatabase();
  const int listId = mController->listId();

  // 1. The list-name item, offered while there is another list to name.
  std::size_t others = 0;
  for (auto it = database.ListBegin(); it != database.ListEnd(); ++it) {
    if (it->first != listId) ++others;
  }
  const QString listNameTitle = lcc::Q(win::ResourceString(L"gfi", L"list_name"));
  const int listNameIndex = mCriteriaTypePopup->findText(listNameTitle);
  if (others > 0 && listNameIndex < 0) {
    mCriteriaTypePopup->insertItem(3, listNameTitle, int(gfi::CriteriaListName));
  } else if (others == 0 && listNameIndex >= 0) {
    mCriteriaTypePopup->removeItem(listNameIndex);
  }

  // 2. The date picker starts at today.
  mAbsoluteDatePicker->setDate(QDate::currentDate());

  // 3. The value pop-ups.
  initDataTypePopup();
  initListNamePopup();
  initComparisonPopup();
  initGeocacheSizePopup();
  initGeocacheAwesomenessTerrainAndDifficultyPopup();
  initGeocacheStatusPopup();
  initGeocacheTypePopup();
  initCategoryComparisonPopup();

  // 4. The rule, shown by the first set-up that knows its class.
  const bool shown = initAsAllRelDateCriteria() || initAsRelDateCriteria() || initAsDataTypeCriteria() ||
                     initAsGeoSizeCriteria() || initAsGeoTerrainCriteria() || initAsGeoDifficultyCriteria() ||
                     initAsGeoAwesomenessCriteria() || initAsGeoStatusCriteria() || initAsGeoTypeCriteria() ||
                     initAsWptSymbolCriteria() || initAsListNameCriteria() || initAsWptCategoryCriteria();
  if (!shown) updateFilterBox();
}

// ---- Pop-ups -------------------------------------------------------------------------------

void GFIListCriteriaController::initDataTypePopup() {
  lcc::Items_t items;
  for (const auto& [type, names] : gfi::UserDataTypeNames()) items.emplace_back(int(type), names.first);
  lcc::FillPopup(mDataTypePopup, items);
}

void GFIListCriteriaController::initListNamePopup() {
  gfi::Database_t& database = gfi::AppDatabase();
  lcc::Items_t items;
  for (auto it = database.ListBegin(); it != database.ListEnd(); ++it) {
    if (it->first == mController->listId() || it->second->Type() == gfi::List_t::UnlistedDataList) continue;
    items.emplace_back(it->first, it->second->Name().Str());
  }
  lcc::FillPopup(mListNamePopup, items);
}

void GFIListCriteriaController::initComparisonPopup() {
  const int tag = lcc::SelectedTag(mCriteriaTypePopup);
  const bool simple = tag == gfi::CriteriaGeoSize || tag == gfi::CriteriaWptSymbol || tag == gfi::CriteriaGeoStatus ||
                      tag == gfi::CriteriaGeoType;
  lcc::Items_t items;
  for (const auto& [comparison, name] : simple ? gfi::SimpleComparisonNames() : gfi::ComparisonNames()) {
    items.emplace_back(int(comparison), name);
  }
  lcc::FillPopup(mComparisonPopup, items);
}

void GFIListCriteriaController::initGeocacheSizePopup() {
  lcc::Items_t items;
  for (const auto& [size, name] : gdb::GeocacheSizeNames()) items.emplace_back(int(size), name);
  lcc::FillPopup(mGeocacheSizePopup, items);
}

void GFIListCriteriaController::initGeocacheAwesomenessTerrainAndDifficultyPopup() {
  lcc::Items_t items;
  for (int tag = 2; tag <= 10; ++tag) {
    const double value = tag / 2.0;
    const std::string title = base::number::FormatC(tag % 2 ? "%.1f" : "%.0f", value);
    items.emplace_back(tag, std::wstring(title.begin(), title.end()));
  }
  for (QComboBox* popup : {mGeocacheTerrainPopup, mGeocacheDifficultyPopup, mGeocacheAwesomenessPopup}) {
    lcc::FillPopup(popup, items);
  }
}

void GFIListCriteriaController::initGeocacheStatusPopup() {
  lcc::Items_t items;
  for (const auto& [status, name] : gfi::GeocacheStatusTypeNames()) items.emplace_back(int(status), name);
  lcc::FillPopup(mGeocacheStatusPopup, items);
}

void GFIListCriteriaController::initGeocacheTypePopup() {
  lcc::Items_t items;
  for (const auto& [type, name] : gdb::GeocacheTypeNames()) items.emplace_back(int(type), name);
  lcc::FillPopup(mGeocacheTypePopup, items);
}

void GFIListCriteriaController::initCategoryComparisonPopup() {
  lcc::Items_t items;
  for (const auto& [comparison, name] : gfi::WptCategoryComparisonNames()) items.emplace_back(int(comparison), name);
  lcc::FillPopup(mCategoryComparisonPopup, items);
}

// ---- Showing the value controls -----------------------------------------------------------

void GFIListCriteriaController::udpateCriteriaType(int tag) {
  lcc::SelectTag(mCriteriaTypePopup, tag);
  initComparisonPopup();
}

void GFIListCriteriaController::updateDateCriteriaType(int tag) { lcc::SelectTag(mTimeTypePopup, tag); }

void GFIListCriteriaController::showComparisonIn(QWidget* box) {
  if (mComparisonPopupView->parentWidget() != box) {
    mComparisonPopupView->setParent(box);
    box->layout()->addWidget(mComparisonPopupView);
  }
  mComparisonPopupView->show();
}

void GFIListCriteriaController::updateFilterBox() {
  switch (lcc::SelectedTag(mCriteriaTypePopup)) {
    case gfi::CriteriaDate:
    case gfi::CriteriaModifiedDate:
      setDateTypeView();
      break;
    case gfi::CriteriaDataType:
      mFilterBox->setCurrentWidget(mTypeFilterView);
      break;
    case gfi::CriteriaWptSymbol:
      makeSymbolPicker();
      updateWptSymbol();
      showComparisonIn(mWptSymbolComparisonBox);
      mFilterBox->setCurrentWidget(mWptSymbolView);
      break;
    case gfi::CriteriaListName:
      mFilterBox->setCurrentWidget(mListNameView);
      break;
    case gfi::CriteriaWptCategory:
      mFilterBox->setCurrentWidget(mWaypointCategoryView);
      break;
    case gfi::CriteriaGeoSize:
    case gfi::CriteriaGeoTerrain:
    case gfi::CriteriaGeoDifficulty:
    case gfi::CriteriaGeoStatus:
    case gfi::CriteriaGeoType:
    case gfi::CriteriaGeoAwesomeness:
      mFilterBox->setCurrentWidget(mGeoFilterView);
      showComparisonIn(mGeoComparisonBox);
      updateGeocachePopupBox();
      break;
    default:
      // The unlisted criterion is never edited here.
      BASE_THROW(base::except::OutOfRange_t, L"");
  }
}

void GFIListCriteriaController::updateGeocachePopupBox() {
  switch (lcc::SelectedTag(mCriteriaTypePopup)) {
    case gfi::CriteriaGeoSize: mGeoPopupBox->setCurrentWidget(mGeocacheSizeView); break;
    case gfi::CriteriaGeoTerrain: mGeoPopupBox->setCurrentWidget(mGeocacheTerrainView); break;
    case gfi::CriteriaGeoDifficulty: mGeoPopupBox->setCurrentWidget(mGeocacheDifficultyView); break;
    case gfi::CriteriaGeoAwesomeness: mGeoPopupBox->setCurrentWidget(mGeocacheAwesomenessView); break;
    case gfi::CriteriaGeoStatus: mGeoPopupBox->setCurrentWidget(mGeocacheStatusView); break;
    case gfi::CriteriaGeoType: mGeoPopupBox->setCurrentWidget(mGeocacheTypeView); break;
    default: break;
  }
}

void GFIListCriteriaController::setDateTypeView() {
  mFilterBox->setCurrentWidget(mTimeFilterView);
  const int test = lcc::SelectedTag(mTimeTypePopup);
  if (test == gfi::DateRelative) {
    mTimeFilterbox->setCurrentWidget(mRelativeDateView);
  } else if (test >= gfi::DateExactly && test <= gfi::DateAfter) {
    mTimeFilterbox->setCurrentWidget(mAbsoluteDateView);
  } else if (test >= gfi::DateToday && test <= gfi::DateThisYear) {
    // No value control for these tests.
    mTimeFilterbox->setCurrentWidget(mNoDateView);
  } else {
    BASE_THROW(base::except::OutOfRange_t, L"");
  }
}

void GFIListCriteriaController::makeSymbolPicker() {
  if (!mSymbolPicker) mSymbolPicker = std::make_unique<gdb::WaypointSymbolPicker_t>(this, mController->window());
}

void GFIListCriteriaController::updateWptSymbol() {
  const int symbol = mSymbolPicker->symbol();
  const gfi::ui::Image_t image = gfi::ui::WaypointSymbolImage(symbol);
  mWptSymbolImageView->setPixmap(image ? QPixmap::fromImage(*image) : QPixmap());
  mWptSymbolButton->setProperty("tag", symbol);
}

// ---- Showing a rule -------------------------------------------------------------------------

void GFIListCriteriaController::showRelativeSpan(glo::TimeSpan_t const& span,
                                                 gfi::ListCriteria_t::DateUnitsType_t units) {
  const int days = static_cast<int>(span.Seconds() / 60 / 60 / 24);
  int count = 0;
  switch (units) {
    case gfi::ListCriteria_t::UnitDays: count = days; break;
    case gfi::ListCriteria_t::UnitWeeks: count = days / 7; break;
    case gfi::ListCriteria_t::UnitMonths: count = days / 31; break;
    case gfi::ListCriteria_t::UnitYears: count = days / 365; break;
    default: BASE_THROW(base::except::OutOfRange_t, L"");
  }
  lcc::SelectTag(mRelativeTimeUnitsPopup, int(units));
  mRelativeTimeField->setText(QString::asprintf("%d", count));
}

bool GFIListCriteriaController::initAsAllRelDateCriteria() {
  const auto* rule = dynamic_cast<const gfi::ListDateCriteria_t*>(mCriteria.Get());
  if (!rule) return false;
  const gfi::ListDateCriteriaType_t test = rule->DateCriteriaType();
  if (test == gfi::DateRelative) {
    showRelativeSpan(rule->Span(), rule->Units());
  } else if (test >= gfi::DateExactly && test <= gfi::DateAfter) {
    const auto day = rule->Date();
    const QString text = QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", day.year, day.month, day.day, 0, 0, 0);
    mAbsoluteDatePicker->setDateTime(QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss")));
  }
  udpateCriteriaType(rule->CriteriaType());
  updateDateCriteriaType(test);
  updateFilterBox();
  return true;
}

bool GFIListCriteriaController::initAsRelDateCriteria() {
  const auto* rule = dynamic_cast<const gfi::ListRelDateCriteria_t*>(mCriteria.Get());
  if (!rule || dynamic_cast<const gfi::ListDateCriteria_t*>(rule)) return false;
  showRelativeSpan(rule->Span(), rule->Units());
  udpateCriteriaType(gfi::CriteriaDate);
  updateDateCriteriaType(gfi::DateRelative);
  updateFilterBox();
  return true;
}

bool GFIListCriteriaController::initAsDataTypeCriteria() {
  const auto* rule = dynamic_cast<const gfi::ListDataTypeCriteria_t*>(mCriteria.Get());
  if (!rule) return false;
  lcc::SelectTag(mDataTypePopup, int(rule->DataType()));
  udpateCriteriaType(gfi::CriteriaDataType);
  updateFilterBox();
  return true;
}

bool GFIListCriteriaController::initAsGeoSizeCriteria() {
  const auto* rule = dynamic_cast<const gfi::ListGeoSizeCriteria_t*>(mCriteria.Get());
  if (!rule) return false;
  lcc::SelectTag(mGeocacheSizePopup, int(rule->Size()));
  udpateCriteriaType(gfi::CriteriaGeoSize);
  lcc::SelectTag(mComparisonPopup, int(rule->Compare()));
  updateFilterBox();
  return true;
}

namespace gfi_list_criteria_controller {

// The pop-up tag of a rating: twice the value, truncated; a value outside 1 to 5 throws.
int RatingTag(float value) {
  if (!(value >= 1.0f && value <= 5.0f)) BASE_THROW(base::except::OutOfRange_t, L"");
  return static_cast<int>(value * 2);
}

}  // namespace gfi_list_criteria_controller

// A rule shown by one choice pop-up (rating, status, type): its tag in that pop-up, its kind
// and its comparison; false for a rule of another class.
template <class Rule_t, class TagOf_t>
bool GFIListCriteriaController::initAsChoiceCriteria(QComboBox* popup, int criteriaType, TagOf_t tagOf) {
  const auto* rule = dynamic_cast<const Rule_t*>(mCriteria.Get());
  if (!rule) return false;
  lcc::SelectTag(popup, tagOf(*rule));
  udpateCriteriaType(criteriaType);
  lcc::SelectTag(mComparisonPopup, int(rule->Compare()));
  updateFilterBox();
  return true;
}

namespace gfi_list_criteria_controller {
// The rating popup's tag of a rating rule.
auto const RatingOf = [](auto const& rule) { return RatingTag(rule.Value()); };
}  // namespace gfi_list_criteria_controller

bool GFIListCriteriaController::initAsGeoTerrainCriteria() {
  return initAsChoiceCriteria<gfi::ListGeoTerrainCriteria_t>(mGeocacheTerrainPopup, gfi::CriteriaGeoTerrain,
                                                             lcc::RatingOf);
}

bool GFIListCriteriaController::initAsGeoDifficultyCriteria() {
  return initAsChoiceCriteria<gfi::ListGeoDifficultyCriteria_t>(mGeocacheDifficultyPopup, gfi::CriteriaGeoDifficulty,
                                                                lcc::RatingOf);
}

bool GFIListCriteriaController::initAsGeoAwesomenessCriteria() {
  return initAsChoiceCriteria<gfi::ListGeoAwesomenessCriteria_t>(mGeocacheAwesomenessPopup,
                                                                 gfi::CriteriaGeoAwesomeness, lcc::RatingOf);
}

bool GFIListCriteriaController::initAsGeoStatusCriteria() {
  return initAsChoiceCriteria<gfi::ListGeoStatusCriteria_t>(mGeocacheStatusPopup, gfi::CriteriaGeoStatus,
                                                            [](auto const& rule) { return int(rule.Status()); });
}

bool GFIListCriteriaController::initAsGeoTypeCriteria() {
  return initAsChoiceCriteria<gfi::ListGeoTypeCriteria_t>(mGeocacheTypePopup, gfi::CriteriaGeoType,
                                                          [](auto const& rule) { return int(rule.Type()); });
}

bool GFIListCriteriaController::initAsWptSymbolCriteria() {
  const auto* rule = dynamic_cast<const gfi::ListWptSymbolCriteria_t*>(mCriteria.Get());
  if (!rule) return false;
  makeSymbolPicker();
  mSymbolPicker->setSymbol(int(rule->Symbol()));
  udpateCriteriaType(gfi::CriteriaWptSymbol);
  lcc::SelectTag(mComparisonPopup, int(rule->Compare()));
  updateFilterBox();
  updateWptSymbol();
  return true;
}

bool GFIListCriteriaController::initAsListNameCriteria() {
  const auto* rule = dynamic_cast<const gfi::ListNameCriteria_t*>(mCriteria.Get());
  if (!rule) return false;
  const int index = mListNamePopup->findText(lcc::Q(rule->ListName()));
  if (index >= 0) mListNamePopup->setCurrentIndex(index);
  udpateCriteriaType(gfi::CriteriaListName);
  updateFilterBox();
  return true;
}

bool GFIListCriteriaController::initAsWptCategoryCriteria() {
  const auto* rule = dynamic_cast<const gfi::ListWptCategoryCriteria_t*>(mCriteria.Get());
  if (!rule) return false;
  udpateCriteriaType(gfi::CriteriaWptCategory);
  mWaypointCategoryTextField->setText(lcc::Q(rule->CategoryName()));
  lcc::SelectTag(mCategoryComparisonPopup, int(rule->ComparisonType()));
  updateFilterBox();
  return true;
}

// ---- Actions --------------------------------------------------------------------------------

void GFIListCriteriaController::criteriaTypeClicked() {
  initComparisonPopup();
  updateFilterBox();
}

void GFIListCriteriaController::dateTypeClicked() { setDateTypeView(); }

void GFIListCriteriaController::addCriteriaClicked() { mController->addCriteriaCtrl(this); }

void GFIListCriteriaController::removeCriteriaClicked() { mController->removeCriteriaCtrl(this); }

void GFIListCriteriaController::wptSymbolButtonClicked() {
  makeSymbolPicker();
  mSymbolPicker->setSymbol(mWptSymbolButton->property("tag").toInt());
  mSymbolPicker->showWindow();
}

void GFIListCriteriaController::waypointSymbolSelected(QObject*) { updateWptSymbol(); }

void GFIListCriteriaController::waypointSymbolCancelled(QObject*) {}

// ---- The rule of the row --------------------------------------------------------------------

gfi::ListCriteriaPtr_t GFIListCriteriaController::listCriteria() const {
  if (!mView) return {};
  gfi::Database_t& database = gfi::AppDatabase();
  const int tag = lcc::SelectedTag(mCriteriaTypePopup);
  const auto criterion = gfi::ListCriteriaType_t(tag);
  switch (tag) {
    case gfi::CriteriaDate:
    case gfi::CriteriaModifiedDate: {
      const int test = lcc::SelectedTag(mTimeTypePopup);
      const auto dateTest = gfi::ListDateCriteriaType_t(test);
      using Units = gfi::ListCriteria_t::DateUnitsType_t;
      auto relative = [&](Units units, double seconds) {
        return gfi::CreateListCriteriaForRelativeDate(criterion, dateTest, database, units, glo::TimeSpan_t(seconds));
      };
      switch (test) {
        case gfi::DateRelative: {
          const long count = mRelativeTimeField->text().trimmed().toLong();
          long days = 0;
          Units units = gfi::ListCriteria_t::UnitDays;
          switch (lcc::SelectedTag(mRelativeTimeUnitsPopup)) {
            case 0: days = count; units = gfi::ListCriteria_t::UnitDays; break;
            case 1: days = count * 7; units = gfi::ListCriteria_t::UnitWeeks; break;
            case 2: days = count * 31; units = gfi::ListCriteria_t::UnitMonths; break;
            case 3: days = count * 365; units = gfi::ListCriteria_t::UnitYears; break;
            default: BASE_ASSERT(false);
          }
          return relative(units, double(days) * lcc::gcSecondsPerDay);
        }
        case gfi::DateToday: return relative(gfi::ListCriteria_t::UnitDays, 86400);
        case gfi::DateYesterday: return gfi::CreateListCriteriaForYesterday(criterion, dateTest, database);
        case gfi::DateThisWeek: return relative(gfi::ListCriteria_t::UnitWeeks, 604800);
        case gfi::DateThisMonth: return relative(gfi::ListCriteria_t::UnitMonths, 2678400);
        case gfi::DateThisYear: return relative(gfi::ListCriteria_t::UnitYears, 31536000);
        case gfi::DateExactly:
        case gfi::DateBefore:
        case gfi::DateAfter: {
          const QDate date = mAbsoluteDatePicker->date();
          gfi::ListCriteria_t::DateType_t day;
          day.year = static_cast<std::uint16_t>(date.year());
          day.month = static_cast<std::uint16_t>(date.month());
          day.day = static_cast<std::uint16_t>(date.day());
          return gfi::CreateListCriteriaForAbsoluteDate(criterion, dateTest, database, day);
        }
        default: BASE_THROW(base::except::OutOfRange_t, L"");
      }
    }
    case gfi::CriteriaDataType:
      return gfi::CreateListCriteriaForUserDataType(gfi::UserDataType_t(lcc::SelectedTag(mDataTypePopup)));
    case gfi::CriteriaWptSymbol:
    case gfi::CriteriaListName: {
      const int symbol = mSymbolPicker ? mSymbolPicker->symbol() : gdb::WaypointSymbolPicker_t::gcDefaultSymbol;
      const gdb::Name_t name(tag == gfi::CriteriaListName ? mListNamePopup->currentText().toStdWString()
                                                          : std::wstring());
      return gfi::CreateListCriteriaForWptSymbolsUnlistedAndListedNames(
          criterion, database, gfi::Comparison_t(lcc::SelectedTag(mComparisonPopup)), gdb::Symbol_t(symbol), name);
    }
    case gfi::CriteriaWptCategory:
      return gfi::CreateListCriteriaForWptCategoryAndComparison(
          mWaypointCategoryTextField->text().toStdWString(),
          gfi::WptCategoryComparison_t(lcc::SelectedTag(mCategoryComparisonPopup)));
    case gfi::CriteriaGeoSize:
    case gfi::CriteriaGeoTerrain:
    case gfi::CriteriaGeoDifficulty:
    case gfi::CriteriaGeoStatus:
    case gfi::CriteriaGeoType:
    case gfi::CriteriaGeoAwesomeness:
      return gfi::CreateListCriteriaForGeocache(
          criterion, database, gfi::StatusType_t(lcc::SelectedTag(mGeocacheStatusPopup)),
          gfi::Comparison_t(lcc::SelectedTag(mComparisonPopup)), gdb::GeocacheType_t(lcc::SelectedTag(mGeocacheTypePopup)),
          float(lcc::SelectedTag(mGeocacheTerrainPopup) * 0.5), gdb::GeocacheSize_t(lcc::SelectedTag(mGeocacheSizePopup)),
          float(lcc::SelectedTag(mGeocacheDifficultyPopup) * 0.5), float(lcc::SelectedTag(mGeocacheAwesomenessPopup) * 0.5));
    default:
      return {};
  }
}

std::wstring GFIListCriteriaController::nameString() const {
  const gfi::ListCriteriaPtr_t rule = listCriteria();
  return rule ? rule->ListName() : std::wstring();
}
