// The overlay-sharing client: finds gauges, graphs and templates published on the
// sharing service and fetches one into a folder. Every operation queues one task and
// returns at once; the tasks run one at a time, and every result reaches the caller on
// the main thread (apart from the upload placeholders, see below).
#pragma once

#include <functional>
#include <list>
#include <memory>
#include <string>

#include "BASE_ChkPtr.h"
#include "HUD_ShareMetadata.h"
#include "HUD_ShareRequests.h"
#include "HUD_ShareTask.h"

namespace network {
class FactoryIntf_t;
}
namespace zip {
class FactoryIntf_t;
}

namespace hud::share {

class Manager_t {
 public:
  enum class GaugeType_t : int32_t {
    Gauge = 0,  // gauges without a graph
    Graph = 1,  // gauges with a graph
  };
  using ServerResult_t = share::ServerResult_t;
  using TaskHandle_t = std::shared_ptr<Task_t const>;
  using StateCallback_t = std::function<void(Task_t::State_t)>;
  using GaugesCallback_t = std::function<void(std::list<GaugeBundleMetadata_t>, ServerResult_t)>;
  using TemplatesCallback_t = std::function<void(std::list<TemplateBundleMetadata_t>, ServerResult_t)>;

  // The factories are not owned and must outlive the client.
  Manager_t(network::FactoryIntf_t const& network, zip::FactoryIntf_t const& zip);
  // Releases the queued tasks without callbacks; a task still running then reports to
  // nothing.
  ~Manager_t();
  Manager_t(Manager_t const&) = delete;
  Manager_t& operator=(Manager_t const&) = delete;

  void FindGauges(TaskHandle_t& task, GaugeType_t type, GaugesCallback_t const& result, StateCallback_t state);
  void FindTemplates(TaskHandle_t& task, TemplatesCallback_t const& result, StateCallback_t state);
  // Uploading is not carried out: these tasks report false (on a pool thread) and fail.
  void UploadGauge(TaskHandle_t& task, GaugeBundleMetadata_t const& metadata, std::wstring const& bundlePath,
                   std::function<void(bool)> const& completion, StateCallback_t state,
                   std::function<void(float)> progress);
  void UploadTemplate(TaskHandle_t& task, TemplateBundleMetadata_t const& metadata, std::wstring const& bundlePath,
                      std::function<void(bool)> const& completion, StateCallback_t state,
                      std::function<void(float)> progress);
  // Fetches the bundle and unpacks it into the folder; the completion gets true on success.
  void DownloadGauge(TaskHandle_t& task, GaugeBundleMetadata_t const& metadata, std::wstring const& destination,
                     std::function<void(bool)> const& completion, StateCallback_t state,
                     std::function<void(float)> progress);
  void DownloadTemplate(TaskHandle_t& task, TemplateBundleMetadata_t const& metadata,
                        std::wstring const& destination, std::function<void(bool)> const& completion,
                        StateCallback_t state, std::function<void(float)> progress);
  void CancelTask(TaskHandle_t const& task);
  void Shutdown(std::function<void()>&& handler);

 private:
  void Queue(TaskHandle_t& handle, base::memory::chk_shared_ptr<Task_t> const& task);
  void Download(TaskHandle_t& task, std::wstring const& guid, std::wstring const& destination,
                std::function<void(bool)> const& completion);
  void Upload(TaskHandle_t& task, std::function<void(bool)> const& completion, StateCallback_t state);

  base::memory::chk_unique_ptr<TaskManager_t> mTaskManager;
  network::FactoryIntf_t const& mNetwork;
  zip::FactoryIntf_t const& mZip;
};

}  // namespace hud::share
