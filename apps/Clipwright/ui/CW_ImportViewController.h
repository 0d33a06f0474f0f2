// The import page: lists the connected camera's clips that the clip library does not hold
// yet, newest first, with their thumbnails made off the main thread; lets the user import
// all of them or a chosen few against the free space of the library's volume; takes movie
// files and folders chosen by hand. The copying itself is the clip import run, which the
// page owns and whose views it provides. One page for the life of the program. Main
// thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "AK_Popover.h"
#include "CW_ApplicationTermination.h"
#include "CW_ClipImportRun.h"
#include "PROJECT_AppDelegate.h"

class Device;
class ImportMovieItem;
class RawMovieInfo;
class QWidget;

// What the page asks of the application delegate and its navigation.
class ImportPageHostIntf_t {
 public:
  virtual ~ImportPageHostIntf_t();
  virtual void setAppIsModal(bool modal) = 0;
  // The page closes: the video gallery as the new base view when the welcome page is the
  // base view, else the navigation's top view popped.
  virtual void closeImportPage() = 0;
};

// The camera pictures by the exact device name.
inline constexpr char cBriskoDeviceName[] = "KAVO Brisko";
inline constexpr char cVeltraDeviceName[] = "KAVO Veltra";
inline constexpr char cBriskoImageName[] = "KavoConnected_hardwaregraphic_brisko";
inline constexpr char cVeltraImageName[] = "KavoConnected_hardwaregraphic_veltra";
// Posted with no object when the scan has listed every new clip.
inline constexpr char cDeviceVideoPreprocessComplete[] = "DeviceVideoPreprocessComplete";

class ImportViewController : public ImportPageIntf_t,
                             public app::ImportControllerIntf_t,
                             public ak::PopoverDelegate_t {
 public:
  // The five states of the page, in the order of its tab view.
  enum class State_t { Connect = 0, Connected = 1, Select = 2, Progress = 3, Message = 4 };

  struct Settings_t {
    // The clip library page's records (its allRawMovieInfos).
    std::function<std::vector<std::shared_ptr<RawMovieInfo>>()> libraryRecords;
    // Free bytes of the library folder's volume; none: the file system's own figure.
    std::function<uint64_t()> freeSpace;
    // The run's settings (its quit delegate is the run itself).
    ClipImportRun::Settings_t run;
  };

  ImportViewController(ImportPageHostIntf_t& host, AppDelegateTermination& appDelegate, Settings_t settings);
  ~ImportViewController() override;
  ImportViewController(const ImportViewController&) = delete;
  ImportViewController& operator=(const ImportViewController&) = delete;

  QWidget* view() const;
  ClipImportRun& importRun() { return *mRun; }

  // ---- Called by the application delegate ----
  // Lists the camera's new clips; YES when the camera has a movie the library lacks, and
  // while a scan runs; NO for none (the page then shows its connect state).
  bool updateWithDevice(std::shared_ptr<Device> device);
  void resetView();
  void deviceDisconnected();
  bool applicationCanTerminate() { return true; }
  bool readyForApplicationTerminate();

  // ---- Actions ----
  void importAll();
  void importSelected();
  void startImportSelected();
  void cancelImportSelected();
  void selectAllCheckboxClicked();
  void cancelImport();
  void retryImport();
  void allowAccessClicked();
  void importManually();
  void removeFromDevice();

  // ---- Queries and updates ----
  std::vector<std::wstring> selectedMovieUrls() const;
  static uint64_t byteSizeOfFileUrls(const std::vector<std::wstring>& urls);
  void updateForSelectionChange() override;
  void updateSelectionInfoLabel();
  void updateDiskSpaceInfoLabel();
  void updateMessagePopoverContentSize();
  void updateImportCountField(uint64_t n, uint64_t total);
  void deviceVideoPreprocessCompleted();
  void diskSpaceTimerFired();
  bool isImporting() const { return mRun->isImporting(); }
  // A camera scan runs (its lock is held).
  bool isScanning() const { return mScanning; }
  const std::vector<std::wstring>& movieUrls() const { return mMovieUrls; }
  const std::vector<std::shared_ptr<ImportMovieItem>>& brandNewMovieCollection() const { return mNewMovieCollection; }
  State_t state() const;
  std::shared_ptr<Device> device() const { return mDevice; }
  // The name of the camera picture shown (empty: none yet).
  const std::string& deviceImageName() const { return mDeviceImageName; }
  bool isPopoverShown() const;

  // ---- ImportPageIntf_t, for the run ----
  void showMessageState(const std::wstring& text) override;
  void showProgressState() override;
  void setProgressBar(bool indeterminate, bool animating, double value) override;
  void setProgressStatusText(const std::wstring& text) override;
  void setProgressCountText(const std::wstring& text) override;
  void setRemoveButtonHidden(bool hidden) override;
  void setCancelButtonEnabled(bool enabled) override;
  void setCancelButtonTitle(const std::wstring& title) override;
  uint64_t byteSizeAvailableInLibrary() override;
  void didCancel() override;
  void setAppIsModal(bool modal) override;
  void beginSheet(const std::shared_ptr<ak::Alert_t>& alert, std::function<void(long)> handler) override;

  void popoverWillShow(ak::Popover_t& popover) override;

  struct Views_t;
  // The page's views, for the tests and the screenshots.
  Views_t& views() const { return *mViews; }

 private:
  void ShowState(State_t state);
  // While a run's start waits for the camera FIT transfer the main loop turns and may
  // deliver the page's actions; each is refused then (true, logged), so that none acts on
  // the page before the run has begun.
  bool RefusedWhileARunStarts(const wchar_t* action) const;
  void SetCountField(size_t count);
  void PrepareNext(size_t index);
  void ShowSpacePopover(const std::wstring& key, QWidget* button);

  ImportPageHostIntf_t& mHost;
  Settings_t mSettings;
  std::unique_ptr<Views_t> mViews;
  std::unique_ptr<ClipImportRun> mRun;
  std::unique_ptr<ak::Popover_t> mMessagePopover;
  // Held while a camera scan runs; taken without waiting.
  std::mutex mDeviceVideoLock;
  bool mScanning = false;
  std::vector<std::shared_ptr<ImportMovieItem>> mNewMovieCollection;
  std::vector<std::shared_ptr<RawMovieInfo>> mNewRecords;  // of the running scan, sorted
  std::shared_ptr<Device> mDevice;
  std::vector<std::wstring> mMovieUrls;
  std::string mDeviceImageName;
  bool mRunGoingOn = false;
  // Lives as long as the page: background work posted back checks it.
  std::shared_ptr<int> mAlive = std::make_shared<int>(0);
};
