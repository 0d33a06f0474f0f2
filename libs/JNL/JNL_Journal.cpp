#include "JNL_Journal.h"

#include "BASE_Exception.h"

namespace journal {

JournalPlaybackListener_t::~JournalPlaybackListener_t() = default;
void JournalPlaybackListener_t::StopListening() {}

Journal_t::Journal_t() = default;

Journal_t::~Journal_t() {
  while (!mActions.empty()) mActions.pop_back();
}

void Journal_t::push(const Action_t& action) {
  mActions.push_back(action.Clone());
  if (HasCompleteTransaction()) NotifyPlaybackTransaction();
}

void Journal_t::move(Journal_t& other) {
  if (&other == this) return;
  std::vector<std::unique_ptr<Action_t>> taken;
  taken.swap(other.mActions);
  for (auto& action : taken) {
    mActions.push_back(std::move(action));
    if (HasCompleteTransaction()) NotifyPlaybackTransaction();
  }
}

void Journal_t::copy(const Journal_t& other) {
  // By index and with the count taken first, so that copying a journal onto itself
  // appends its actions once.
  const std::size_t count = other.mActions.size();
  for (std::size_t i = 0; i < count; ++i) push(*other.mActions[i]);
}

void Journal_t::clear() {
  while (!mActions.empty()) {
    std::unique_ptr<Action_t> action = std::move(mActions.back());
    mActions.pop_back();
    action->Cleanup();
  }
  NotifyClear();
}

void Journal_t::playback() {
  while (!mActions.empty()) {
    // The action leaves the journal before it is undone: its inverse may be recorded
    // into a journal while it runs, and it is deleted even when Undo() fails.
    std::unique_ptr<Action_t> action = std::move(mActions.back());
    mActions.pop_back();
    action->Undo();
    if (action->StopPlayback()) break;
  }
}

void Journal_t::compress() {
  if (mActions.empty()) return;
  BASE_ASSERT(mActions.front()->StopPlayback());
  std::vector<std::unique_ptr<Action_t>> kept;
  kept.reserve(mActions.size());
  kept.push_back(std::move(mActions.front()));
  for (std::size_t i = 1; i < mActions.size(); ++i) {
    if (!mActions[i]->StopPlayback()) kept.push_back(std::move(mActions[i]));
  }
  mActions.swap(kept);  // the dropped opening markers go with `kept`
}

bool Journal_t::HasCompleteTransaction() const {
  if (mActions.empty() || !mActions.back()->StartPlayback()) return false;
  for (std::size_t i = mActions.size() - 1; i-- > 0;) {
    if (mActions[i]->StartPlayback()) return false;
    if (mActions[i]->StopPlayback()) return true;
  }
  return false;
}

void Journal_t::NotifyPlaybackTransaction() {
  // Over a copy, so a listener may leave (or others join) during the notification; one
  // that has left before its turn is not called.
  const std::set<JournalPlaybackListener_t*> listeners = mListeners;
  for (JournalPlaybackListener_t* listener : listeners) {
    if (mListeners.count(listener) != 0) listener->PlaybackTransactionRecorded();
  }
}

void Journal_t::NotifyClear() {
  const std::set<JournalPlaybackListener_t*> listeners = mListeners;
  for (JournalPlaybackListener_t* listener : listeners) {
    if (mListeners.count(listener) != 0) listener->JournalCleared(this);
  }
}

void Journal_t::AddPlaybackListener(JournalPlaybackListener_t* listener) {
  if (listener != nullptr) mListeners.insert(listener);
}

void Journal_t::RemovePlaybackListener(JournalPlaybackListener_t* listener) { mListeners.erase(listener); }

const Action_t& Journal_t::back() const {
  BASE_ASSERT(!mActions.empty());
  return *mActions.back();
}

}  // namespace journal
