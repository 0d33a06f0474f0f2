/*
 * Runs a notification centre in which each named post becomes a queued action. The public calls
 * take the lock and look at mDelivering: outside a delivery a registration or removal acts at
 * once, inside one it is put in mPending. A post is queued in either case, and the outermost one
 * drains the queue, with each action calling back into the overload that takes a pair. The mutex
 * is recursive and stays held while callbacks run, so a callback can call the centre again on its
 * own thread while other threads wait until the queue is empty.
 */
#include "NOTIFICATION_Center.h"

#include <vector>

namespace notification {

InfoIntf_t::~InfoIntf_t() = default;

Info_t::Info_t(void* sender) : mSender(sender) {}

void* Info_t::Sender() const { return mSender; }

Center_t::Action_t::~Action_t() = default;

Center_t::AddObserverAction_t::AddObserverAction_t(std::pair<std::string, Observer_t> registration)
    : mRegistration(std::move(registration)) {}

void Center_t::AddObserverAction_t::Run(Center_t& center) { center.AddObserver(mRegistration); }

Center_t::RemoveObserverAction_t::RemoveObserverAction_t(std::pair<void*, std::string> removal)
    : mRemoval(std::move(removal)) {}

void Center_t::RemoveObserverAction_t::Run(Center_t& center) { center.RemoveObserver(mRemoval); }

Center_t::NotifyAction_t::NotifyAction_t(std::pair<std::string, InfoPtr_t> notification)
    : mNotification(std::move(notification)) {}

void Center_t::NotifyAction_t::Run(Center_t& center) { center.PostNotification(mNotification); }

Center_t::Center_t() = default;

Center_t::~Center_t() = default;

void Center_t::AddObserver(const std::string& name, void* observer, Callback_t callback) {
  std::lock_guard<std::recursive_mutex> lock(mMutex);
  Observer_t registration;
  registration.observer = observer;
  registration.callback = std::move(callback);
  if (mDelivering) {
    mPending.push_back(std::make_unique<AddObserverAction_t>(std::make_pair(name, std::move(registration))));
  } else {
    AddObserver(std::make_pair(name, std::move(registration)));
  }
}

void Center_t::RemoveObserver(void* observer) { RemoveObserver(observer, std::string()); }

// An empty name selects by observer; otherwise the name alone decides and the observer is ignored,
// both when marking and when erasing.
void Center_t::RemoveObserver(void* observer, const std::string& name) {
  std::lock_guard<std::recursive_mutex> lock(mMutex);
  if (mDelivering) {
    // The delivery in progress must not see the map change under it: mark the selected
    // registrations so they are not called again, and erase them once it has ended.
    if (!name.empty()) {
      auto range = mObservers.equal_range(name);
      for (auto it = range.first; it != range.second; ++it) it->second.removed = true;
    } else {
      for (auto& entry : mObservers) {
        if (entry.second.observer == observer) entry.second.removed = true;
      }
    }
    // The queue keeps the order of requests, so this also erases a matching registration that was
    // queued earlier in the same delivery and could not be marked yet.
    mPending.push_back(std::make_unique<RemoveObserverAction_t>(std::make_pair(observer, name)));
  } else {
    RemoveObserver(std::make_pair(observer, name));
  }
}

void Center_t::PostNotification(const std::string& name, InfoPtr_t info) {
  std::lock_guard<std::recursive_mutex> lock(mMutex);
  // An idle centre queues the post too, so first posts and posts from callbacks take the same
  // path.
  mPending.push_back(std::make_unique<NotifyAction_t>(std::make_pair(name, std::move(info))));
  if (mDelivering) return;  // the post that is delivering runs it after the current one
  while (!mPending.empty() && !mDelivering) {
    // The action leaves the queue before it runs, so this local pointer is what keeps it and its
    // payload alive through the callbacks.
    std::unique_ptr<Action_t> action = std::move(mPending.front());
    mPending.pop_front();
    action->Run(*this);
  }
}

void Center_t::AddObserver(const std::pair<std::string, Observer_t>& registration) {
  std::lock_guard<std::recursive_mutex> lock(mMutex);
  // A multimap inserts after the existing entries of an equal key.
  mObservers.insert(registration);
}

void Center_t::RemoveObserver(const std::pair<void*, std::string>& removal) {
  std::lock_guard<std::recursive_mutex> lock(mMutex);
  const std::string& name = removal.second;
  if (!name.empty()) {
    mObservers.erase(name);
    return;
  }
  for (auto it = mObservers.begin(); it != mObservers.end();) {
    if (it->second.observer == removal.first) {
      // Erasing invalidates the iterator, so the walk goes on from the one erase returns.
      it = mObservers.erase(it);
    } else {
      ++it;
    }
  }
}

void Center_t::PostNotification(const std::pair<std::string, InfoPtr_t>& notification) {
  std::lock_guard<std::recursive_mutex> lock(mMutex);
  // The earlier value is put back at the end, so a delivery nested in another does not clear the
  // flag too soon.
  const bool wasDelivering = mDelivering;
  mDelivering = true;
  try {
    // The range stays valid throughout, because additions and removals asked for by callbacks are
    // queued while mDelivering is set.
    auto range = mObservers.equal_range(notification.first);
    for (auto it = range.first; it != range.second; ++it) {
      const Observer_t& registration = it->second;
      // The mark is read at each step, so a removal made by one callback already holds for the
      // next. Calling an empty std::function would throw and end the delivery.
      if (registration.removed || !registration.callback) continue;
      registration.callback(notification.second);
    }
  } catch (...) {
    // A failing observer ends this delivery; the error goes no further, so the poster
    // and the queued actions are not disturbed.
  }
  mDelivering = wasDelivering;
}

Center_t& DefaultCenter() {
  static Center_t center;
  return center;
}

}  // namespace notification
