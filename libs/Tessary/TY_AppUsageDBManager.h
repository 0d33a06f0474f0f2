// The usage database's writer, as the pages use it: device rows.
//
// The usage database belongs to the usage subsystem, which is not part of this tree yet.
// Until it is, usage collection counts as not allowed: the built-in manager stores nothing
// (as when the user has not allowed usage collection). The usage subsystem, and tests,
// install their own manager.
#pragma once

namespace usg {
class DevicesInfoData_t;
}

class TYAppUsageDBManager {
 public:
  virtual ~TYAppUsageDBManager();

  // The manager in use.
  static TYAppUsageDBManager& sharedInstance();
  // Installs a manager (nullptr puts the built-in one back); it must outlive its
  // installation. Thread-safe.
  static void setSharedInstance(TYAppUsageDBManager* manager);

  // Stores a device row in the usage database through its query queue. The built-in
  // manager stores nothing.
  virtual void saveDeviceInfoData(const usg::DevicesInfoData_t& row);
  // Shuts the database down at quit, waiting up to 3 seconds for pending writes. The
  // built-in manager has nothing pending.
  virtual void shutDown();

 protected:
  TYAppUsageDBManager() = default;
};
