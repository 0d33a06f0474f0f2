// An in-process notification centre: observers register functions under a name, and a
// post calls every function registered under that name with a shared payload that names
// the sender. Registrations, removals and posts requested while a post is being
// delivered are queued and carried out in the order requested once that delivery ends.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace notification {

// The payload of a notification.
class InfoIntf_t {
 public:
  virtual ~InfoIntf_t();
  virtual void* Sender() const = 0;
};

// A payload that carries only its sender.
class Info_t : public InfoIntf_t {
 public:
  explicit Info_t(void* sender);
  void* Sender() const override;

 private:
  void* mSender;
};

class Center_t {
 public:
  using InfoPtr_t = std::shared_ptr<InfoIntf_t>;
  using Callback_t = std::function<void(const InfoPtr_t&)>;

  // One registration. The observer is only the identity used for removal; it is never
  // called.
  struct Observer_t {
    bool removed = false;
    void* observer = nullptr;
    Callback_t callback;
  };

  // A request deferred while a delivery runs.
  class Action_t {
   public:
    virtual ~Action_t();
    virtual void Run(Center_t& center) = 0;
  };

  class AddObserverAction_t : public Action_t {
   public:
    explicit AddObserverAction_t(std::pair<std::string, Observer_t> registration);
    void Run(Center_t& center) override;

   private:
    std::pair<std::string, Observer_t> mRegistration;
  };

  class RemoveObserverAction_t : public Action_t {
   public:
    explicit RemoveObserverAction_t(std::pair<void*, std::string> removal);
    void Run(Center_t& center) override;

   private:
    std::pair<void*, std::string> mRemoval;
  };

  class NotifyAction_t : public Action_t {
   public:
    explicit NotifyAction_t(std::pair<std::string, InfoPtr_t> notification);
    void Run(Center_t& center) override;

   private:
    std::pair<std::string, InfoPtr_t> mNotification;
  };

  Center_t();
  ~Center_t();
  Center_t(const Center_t&) = delete;
  Center_t& operator=(const Center_t&) = delete;

  // Registers the callback under the name, after the registrations already there.
  void AddObserver(const std::string& name, void* observer, Callback_t callback);
  // Removes every registration of the observer, under any name.
  void RemoveObserver(void* observer);
  // With a non-empty name: removes every registration under that name, whichever
  // observer made it. With an empty name: RemoveObserver(observer).
  void RemoveObserver(void* observer, const std::string& name);
  // Delivers the payload to the registrations under the name, then runs whatever the
  // callbacks queued. A post made from a callback is delivered after the running one.
  void PostNotification(const std::string& name, InfoPtr_t info);

  // The steps the queued actions run; they act at once and do not queue.
  void AddObserver(const std::pair<std::string, Observer_t>& registration);
  void RemoveObserver(const std::pair<void*, std::string>& removal);
  void PostNotification(const std::pair<std::string, InfoPtr_t>& notification);

 private:
  // Registrations by name (compared by bytes); one name keeps the order of adding.
  std::multimap<std::string, Observer_t> mObservers;
  std::recursive_mutex mMutex;
  bool mDelivering = false;
  std::deque<std::unique_ptr<Action_t>> mPending;
};

// The process-wide centre, made on first use and destroyed when the process ends.
Center_t& DefaultCenter();

}  // namespace notification
