/*
 * Builds the rules dialog on demand, fills it with one row controller per stored rule, and writes
 * the rows back to the application's store when saved. The vector of row controllers gives the
 * order: box size, slot positions and the joined list name are worked out from it, so it is
 * changed before any of them. Rows are placed by hand in the criteria box, while the dialog's
 * layout keeps the window wrapped round that box. Both buttons end in finish(), which closes the
 * dialog with the code runModal returns.
 */
#include "GFI_SmartListPropertiesController.h"

#include <QComboBox>
#include <QDialog>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "BASE_Exception.h"
#include "GFI_AppDatabase.h"
#include "GFI_Items.h"
#include "GFI_ListCriteriaController.h"
#include "JNL_Superjournal.h"
#include "WIN_ResourceString.h"

namespace gfi_smart_list_properties_controller {

QString Q(const std::wstring& text) { return QString::fromStdWString(text); }
std::wstring Text(const wchar_t* key) { return win::ResourceString(L"gfi", key); }

}  // namespace gfi_smart_list_properties_controller

namespace slpc = gfi_smart_list_properties_controller;

GFISmartListListener::~GFISmartListListener() = default;

GFISmartListPropertiesController::GFISmartListPropertiesController(int listId, GFISmartListListener* listener)
    : mListener(listener), mListId(listId) {}

GFISmartListPropertiesController::~GFISmartListPropertiesController() {
  // The rows delete their views before the window would delete them as its children.
  for (GFIListCriteriaController* row : mCriteriaControllers) delete row;
  mCriteriaControllers.clear();
  delete mWindow;
}

// Setting the control's index raises currentIndexChanged, which calls this method again. The mode
// is stored before that, so the inner call sees no change: going from 0 to 1 in code makes two
// passes here but one round of observers.
void GFISmartListPropertiesController::setRuleMatchingMode(int mode) {
  const bool changed = mode != mRuleMatchingMode;
  mRuleMatchingMode = mode;
  if (mMatchingModePopup && mMatchingModePopup->currentIndex() != mode) mMatchingModePopup->setCurrentIndex(mode);
  if (changed) {
    for (const auto& observer : mModeObservers) observer(mode);
  }
}

void GFISmartListPropertiesController::onRuleMatchingModeChanged(std::function<void(int)> observer) {
  mModeObservers.push_back(std::move(observer));
}

QDialog* GFISmartListPropertiesController::window() {
  if (!mWindow) {
    loadWindow();
    awakeFromNib();
  }
  return mWindow;
}

int GFISmartListPropertiesController::runModal() { return window()->exec(); }

// The window's layout ("SmartFolderProperties"): the rules label (one text for a single
// rule, the match-mode control for several), the box of rule rows, Cancel and OK.
void GFISmartListPropertiesController::loadWindow() {
  mWindow = new QDialog();
  mWindow->setObjectName(QStringLiteral("SmartListProperties"));
  mWindow->setModal(true);
  auto* layout = new QVBoxLayout(mWindow);
  // Ties the window to its content's size hint, so adding or removing a row only has to change the
  // box's fixed size.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  layout->setContentsMargins(14, 14, 14, 14);
  layout->setSpacing(10);

  mRulesBox = new QStackedWidget(mWindow);
  mSingleRuleLabel = new QLabel(slpc::Q(slpc::Text(L"smart_list_single_rule")));
  mMultipleRulesLabel = new QWidget();
  auto* multiple = new QHBoxLayout(mMultipleRulesLabel);
  multiple->setContentsMargins(0, 0, 0, 0);
  multiple->addWidget(new QLabel(slpc::Q(slpc::Text(L"smart_list_match"))));
  mMatchingModePopup = new QComboBox();
  // An entry's position is its mode, because the handler below passes the index straight on: "all"
  // must stay at 0 and "any" at 1.
  mMatchingModePopup->addItem(slpc::Q(slpc::Text(L"smart_list_match_all")), 0);
  mMatchingModePopup->addItem(slpc::Q(slpc::Text(L"smart_list_match_any")), 1);
  multiple->addWidget(mMatchingModePopup);
  multiple->addWidget(new QLabel(slpc::Q(slpc::Text(L"smart_list_of_the_following_rules"))));
  multiple->addStretch(1);
  mRulesBox->addWidget(mSingleRuleLabel);
  mRulesBox->addWidget(mMultipleRulesLabel);
  layout->addWidget(mRulesBox);
  // The binding of the match-mode control to ruleMatchingMode.
  QObject::connect(mMatchingModePopup, QOverload<int>::of(&QComboBox::currentIndexChanged), mWindow,
                   [this](int index) {
                     if (index >= 0) setRuleMatchingMode(index);
                   });

  mCriteriaBox = new QWidget(mWindow);
  mCriteriaBox->setObjectName(QStringLiteral("criteriaBox"));
  mCriteriaBox->setAutoFillBackground(true);
  layout->addWidget(mCriteriaBox);

  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  mCancelButton = new QPushButton(slpc::Q(win::ResourceString(L"crl", L"IDS_CRL_CANCEL")));
  mOkButton = new QPushButton(slpc::Q(win::ResourceString(L"crl", L"IDS_CRL_OK")));
  mOkButton->setDefault(true);
  buttons->addWidget(mCancelButton);
  buttons->addWidget(mOkButton);
  layout->addLayout(buttons);
  QObject::connect(mOkButton, &QPushButton::clicked, mWindow, [this] { okClicked(); });
  QObject::connect(mCancelButton, &QPushButton::clicked, mWindow, [this] { cancelClicked(); });
  // Escape and the window's close box cancel.
  QObject::connect(mWindow, &QDialog::rejected, mWindow, [this] {
    // done(0) emits rejected too, so Cancel on a new list comes back here after finish(0), and
    // mFinished prevents a second undo. After Escape the flag is still false; for an existing
    // list, cancelClicked then replaces the result 0 with 1.
    if (mWindow->result() == QDialog::Rejected && !mFinished) cancelClicked();
  });
}

void GFISmartListPropertiesController::awakeFromNib() {
  gfi::Database_t& database = gfi::AppDatabase();
  mRulesBox->setCurrentWidget(mSingleRuleLabel);
  updateWindowTitle();
  if (mListener) mListener->refreshListData();

  BASE_ASSERT(database.GetList(mListId).Type() == gfi::List_t::UserSmartList);
  setRuleMatchingMode(database.GetUserSmartListMatchAllCriteria(mListId) ? 0 : 1);

  const auto& rules = database.GetListCriterias(mListId);
  if (rules.empty()) {
    // A list without rules still opens with one row, and removeCriteriaCtrl refuses to take the
    // last one, so there is a row left to measure.
    mCriteriaControllers.push_back(new GFIListCriteriaController(this));
    addCriteriaViewForController(mCriteriaControllers.back(), false);
  } else {
    for (const auto& rule : rules) {
      auto* row = new GFIListCriteriaController(this);
      row->setCriteria(rule);
      // The row must be in the vector before its view is added, since its slot is found by looking
      // it up there.
      mCriteriaControllers.push_back(row);
      addCriteriaViewForController(row, false);
    }
  }
  updateRulesLabelForCount(mCriteriaControllers.size());
}

// ---- Rows -----------------------------------------------------------------------------------

int GFISmartListPropertiesController::rowHeight() const {
  if (mCriteriaControllers.empty()) return 0;
  GFIListCriteriaController* last = mCriteriaControllers.back();
  return last->viewLoaded() ? last->view()->height() : 0;
}

int GFISmartListPropertiesController::subviewLocationForIndex(std::size_t index) const {
  const int count = static_cast<int>(mCriteriaControllers.size());
  // With three rows of 30, the indexes 0, 1 and 2 give 60, 30 and 0.
  return (count - static_cast<int>(index) - 1) * rowHeight();
}

int GFISmartListPropertiesController::rowOrigin(const QWidget* rowView) const {
  // The toolkit counts y downward from the box's top.
  return mCriteriaBox->height() - (rowView->y() + rowView->height());
}

void GFISmartListPropertiesController::resizeCriteriaBox() {
  int width = 0;
  for (GFIListCriteriaController* row : mCriteriaControllers) {
    if (row->viewLoaded()) width = std::max(width, row->view()->width());
  }
  mCriteriaBox->setFixedSize(width, static_cast<int>(mCriteriaControllers.size()) * rowHeight());
  // The window follows the box at once (its layout keeps it at its content's size).
  mWindow->layout()->activate();
}

void GFISmartListPropertiesController::addCriteriaViewForController(GFIListCriteriaController* row, bool animate) {
  const auto at = std::find(mCriteriaControllers.begin(), mCriteriaControllers.end(), row);
  const auto index = static_cast<std::size_t>(at - mCriteriaControllers.begin());
  // Asked for before any measuring: rowHeight gives 0 while the last row's view is not loaded, and
  // resizeCriteriaBox would then flatten the box.
  QWidget* view = row->view();
  if (index == 0) {
    view->setParent(mCriteriaBox);
    resizeCriteriaBox();
    view->move(0, mCriteriaBox->height() - subviewLocationForIndex(0) - view->height());
    view->show();
    return;
  }
  // The window grows by one row; the rows below the new one move down to their slots.
  resizeCriteriaBox();
  // The new row's slot, and under the row before it in the drawing order.
  view->setParent(mCriteriaBox);
  // Inserting at index 1 among two rows of 30 makes the box 90 high and gives y = 90 - 30 - 30 =
  // 30; the old second row, also at 30, then moves to 60.
  view->move(0, mCriteriaBox->height() - subviewLocationForIndex(index) - view->height());
  view->stackUnder(mCriteriaControllers[index - 1]->view());
  repositionSubviews(animate);
  view->show();
  if (animate) {
    auto* effect = new QGraphicsOpacityEffect(view);
    effect->setOpacity(0.0);
    view->setGraphicsEffect(effect);
    // The view owns the animation and is the context of its finished handler, so removing the row
    // in mid-fade ends both. Taking the effect off afterwards also deletes it.
    auto* fade = new QPropertyAnimation(effect, "opacity", view);
    fade->setDuration(gcFadeMilliseconds);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    QObject::connect(fade, &QPropertyAnimation::finished, view, [view] { view->setGraphicsEffect(nullptr); });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
  }
}

void GFISmartListPropertiesController::repositionSubviews(bool animate) {
  if (!animate) return;  // rows placed while the window opens are in their slots already
  auto* group = new QParallelAnimationGroup(mCriteriaBox);
  for (std::size_t i = 0; i < mCriteriaControllers.size(); ++i) {
    QWidget* view = mCriteriaControllers[i]->view();
    if (view->parentWidget() != mCriteriaBox) continue;
    const int slotY = mCriteriaBox->height() - subviewLocationForIndex(i) - view->height();
    if (view->y() == slotY) continue;
    auto* move = new QPropertyAnimation(view, "pos", group);
    move->setDuration(gcMoveMilliseconds);
    // Starts from where the row is now, which may lie between two slots.
    move->setStartValue(view->pos());
    move->setEndValue(QPoint(0, slotY));
    group->addAnimation(move);
  }
  if (group->animationCount() == 0) {
    delete group;
    return;
  }
  group->start(QAbstractAnimation::DeleteWhenStopped);
}

// The new row goes straight below the given one, or to the end when that one is not in the vector.
void GFISmartListPropertiesController::addCriteriaCtrl(GFIListCriteriaController* row) {
  if (gfi::AppDatabase().GetList(mListId).Type() != gfi::List_t::UserSmartList) return;
  auto* added = new GFIListCriteriaController(this);
  auto at = std::find(mCriteriaControllers.begin(), mCriteriaControllers.end(), row);
  if (at == mCriteriaControllers.end()) {
    mCriteriaControllers.push_back(added);
  } else {
    mCriteriaControllers.insert(at + 1, added);
  }
  updateRulesLabelForCount(mCriteriaControllers.size());
  addCriteriaViewForController(added, true);
}

// The order matters: the height is read while the view still exists, the row leaves the vector
// before it is deleted so that no slot is computed for it, and the moves start once the box has
// its new height.
void GFISmartListPropertiesController::removeCriteriaCtrl(GFIListCriteriaController* row) {
  if (mCriteriaControllers.size() < 2) return;
  auto at = std::find(mCriteriaControllers.begin(), mCriteriaControllers.end(), row);
  if (at == mCriteriaControllers.end()) return;
  updateRulesLabelForCount(mCriteriaControllers.size() - 1);
  QWidget* view = row->view();
  view->hide();
  mCriteriaControllers.erase(at);
  // The row goes with its view; the window shrinks by one row and the rest move up.
  const int height = view->height();
  delete row;
  // Only the height changes, so the box keeps its width even if the widest row went. Removing the
  // middle of three rows of 30 leaves a box of 60, and the last row moves from y 60 to 60 - 0 - 30
  // = 30.
  mCriteriaBox->setFixedHeight(static_cast<int>(mCriteriaControllers.size()) * height);
  mWindow->layout()->activate();
  repositionSubviews(true);
}

void GFISmartListPropertiesController::updateRulesLabelForCount(std::size_t count) {
  mRulesBox->setCurrentWidget(count > 1 ? mMultipleRulesLabel : mSingleRuleLabel);
}

void GFISmartListPropertiesController::updateWindowTitle() {
  mWindow->setWindowTitle(slpc::Q(gfi::AppDatabase().GetList(mListId).Name().Str()));
}

// ---- Saving, OK and Cancel -------------------------------------------------------------------

void GFISmartListPropertiesController::autorenameList() {
  gfi::Database_t& database = gfi::AppDatabase();
  std::wstring name;
  if (!mCriteriaControllers.empty()) {
    name = mCriteriaControllers.front()->nameString();
    for (std::size_t i = 1; i < mCriteriaControllers.size(); ++i) {
      const std::wstring next = mCriteriaControllers[i]->nameString();
      // In mode 1 nothing is put between the names here, so the or_param text has to bring its own
      // separator. In mode 0 the names A, B and C become "A, B, C".
      name += mRuleMatchingMode == 1 ? win::ResourceString(L"gfi", L"or_param", __FILE__, __LINE__, next)
                                     : L", " + next;
    }
  }
  // Compared before the name is made unique, so a list that already bears exactly this text is not
  // renamed.
  if (name != database.GetList(mListId).Name().Str()) {
    database.UniqueListName(name);
    database.RenameList(mListId, name);
  }
  updateWindowTitle();
}

// Needs a built window, because autorenameList sets its title. The listener is called last so that
// the host reads the finished state. The transaction stays open here; okClicked and cancelClicked
// close it.
void GFISmartListPropertiesController::save() {
  gfi::Database_t& database = gfi::AppDatabase();
  autorenameList();
  gfi::UserSmartList_t::Criteria_t rules;
  for (GFIListCriteriaController* row : mCriteriaControllers) {
    gfi::ListCriteriaPtr_t rule = row->listCriteria();
    if (rule) rules.push_back(rule);
  }
  database.UpdateListCriterias(mListId, rules, mRuleMatchingMode == 0);
  database.RefreshUserSmartList(mListId);
  database.MarkUserSmartListClean(mListId);
  mChangesMade = true;
  if (mListener) mListener->notifyListDataChange();
}

void GFISmartListPropertiesController::finish(int response) {
  mFinished = true;
  window()->done(response);
}

void GFISmartListPropertiesController::okClicked() {
  save();
  // Closed after the save, so that the rename and the new rules both fall within the transaction.
  gfi::AppDatabase().TransactionComplete();
  journal::Superjournal().ClearRedoJournal();
  finish(1);
}

void GFISmartListPropertiesController::cancelClicked() {
  gfi::Database_t& database = gfi::AppDatabase();
  // A new list is undone even if nothing was saved, because its creation is part of the
  // transaction. Closing the transaction first lets Undo take it back, and clearing the redo
  // journal keeps the list from being brought back. The caller learns of it from the 0, not
  // through the listener.
  if (mIsNewList) {
    database.TransactionComplete();
    journal::Superjournal().Undo();
    journal::Superjournal().ClearRedoJournal();
    finish(0);
    return;
  }
  // Without a save the edits exist in the rows alone and go with them; Undo would then take back
  // some earlier, unrelated action.
  if (mChangesMade) {
    database.TransactionComplete();
    journal::Superjournal().Undo();
    journal::Superjournal().ClearRedoJournal();
    if (mListener) mListener->notifyListDataChange();
  }
  finish(1);
}
