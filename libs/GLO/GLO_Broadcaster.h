// glo::Broadcaster_t: a list of observers (not owned) that a derived broadcaster notifies in
// address order. Observers attached or detached while a notification runs are recorded
// and applied when it ends, so the walk never sees the set change under it. While the
// broadcaster is disabled, derived broadcasters drop their notifications (they are not
// queued); a bulk change disables it and announces one summary afterwards.
#pragma once

#include <set>
#include <utility>

#include "BASE_Exception.h"

namespace glo {

// An empty polymorphic base that observer interfaces may derive from.
class Observer_t {
 public:
  virtual ~Observer_t() = default;
};

template <class O>
class Broadcaster_t {
 public:
  using ObserverSet_t = std::set<O*>;

  // Starts a notification when built and ends it when destroyed, even by an exception.
  class NotificationInProgress_t {
   public:
    explicit NotificationInProgress_t(Broadcaster_t& broadcaster) : mBroadcaster(broadcaster) {
      mBroadcaster.StartNotification();
    }
    ~NotificationInProgress_t() { mBroadcaster.EndNotification(); }
    NotificationInProgress_t(const NotificationInProgress_t&) = delete;
    NotificationInProgress_t& operator=(const NotificationInProgress_t&) = delete;

   private:
    Broadcaster_t& mBroadcaster;
  };

  Broadcaster_t() = default;
  virtual ~Broadcaster_t() = default;

  std::pair<typename ObserverSet_t::iterator, bool> Attach(O* o) {
    if (!o) ::base::except::Assert_t("libs/GLO/GLO_Broadcaster", 155);
    return mNotifying ? mPendingAttach.insert(o) : mObservers.insert(o);
  }

  void Detach(O* o) {
    if (mNotifying) {
      mPendingDetach.insert(o);
    } else {
      mObservers.erase(o);
    }
  }

  void StartNotification() {
    if (mNotifying) ::base::except::Assert_t("libs/GLO/GLO_Broadcaster", 218);
    mNotifying = true;
    mPendingDetach.clear();
    mPendingAttach.clear();
  }

  // Attaches first, then detaches: attached and detached in one notification ends detached.
  void EndNotification() {
    mObservers.insert(mPendingAttach.begin(), mPendingAttach.end());
    for (O* o : mPendingDetach) mObservers.erase(o);
    mNotifying = false;
  }

  const ObserverSet_t& Observers() const { return mObservers; }
  bool NotificationRunning() const { return mNotifying; }

  // Enabled after construction.
  void Enable() { mEnabled = true; }
  void Disable() { mEnabled = false; }
  bool IsEnabled() const { return mEnabled; }

 protected:
  ObserverSet_t mObservers;
  ObserverSet_t mPendingDetach;
  ObserverSet_t mPendingAttach;
  bool mNotifying = false;
  bool mEnabled = true;
};

}  // namespace glo
