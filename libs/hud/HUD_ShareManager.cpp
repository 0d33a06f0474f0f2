/*
 * Wraps each sharing request in a task object and queues it, so the public calls return before any
 * network work starts. Searches become a BasicTask_t whose work fetches and parses one answer on
 * the pool thread and then posts the list to the main thread. Downloads become an
 * OverlayDownloadTask_t that needs just the bundle's GUID and a destination. Queue is the one
 * place where a task meets the task manager, and the handle it fills is what the caller later
 * passes to CancelTask.
 */
#include "HUD_ShareManager.h"

#include "BASE_MainThread.h"
#include "BASE_Utf.h"
#include "HUD_ShareBasicTask.h"
#include "HUD_ShareDownloadTask.h"
#include "NETWORK_Http.h"

namespace hud::share {

namespace hud_sharemanager {

// The work of a search: one request, its answer read into a list that is handed to the
// result callback on the main thread. An item that cannot be read ends the work with the
// reader's error, which fails the task without a result callback.
template <class Metadata_t>
BasicTask_t::Work_t SearchWork(network::FactoryIntf_t const& network, SearchType type,
                               std::function<void(std::list<Metadata_t>, ServerResult_t)> const& callback,
                               ServerResult_t (*read)(network::HttpResponseIntf_t const*, std::list<Metadata_t>&)) {
  // The closure refers to the factory itself, not to the manager's member, so a running search
  // depends on the factory's lifetime and not on the manager's. The callback is copied because the
  // work runs after the caller's own object may be gone.
  return [&network, type, callback, read](std::atomic<bool>&) {
    const std::string address = base::string::ToUtf8(SearchUrl(type, std::nullopt));
    auto request = network.CreateHttpRequest(address, network::HttpMethod_t::Get, std::string());
    // When no request could be made the response is null, and the reader is still called, so every
    // reader must accept a null response and turn it into a result.
    const auto response = request ? request->SendSynchronously(10) : nullptr;
    std::list<Metadata_t> list;
    const ServerResult_t result = read(response.get(), list);
    if (callback) {
      // The list and result are captured by copy, because these locals belong to the pool thread's
      // call and must not be needed once the closure runs.
      base::thread::RunOnMainThread([callback, list, result] { callback(list, result); });
    }
    // True means that an answer was handled, not that the service agreed: a server error still
    // ends the task as successful, and the caller learns of it from the ServerResult_t.
    return true;
  };
}

}  // namespace hud_sharemanager

Manager_t::Manager_t(network::FactoryIntf_t const& network, zip::FactoryIntf_t const& zip)
    : mTaskManager(new TaskManager_t()), mNetwork(network), mZip(zip) {}

Manager_t::~Manager_t() = default;

// The handle is filled before the task is queued, so it is already valid when the task starts and
// its callbacks arrive. Overwriting a handle does not cancel the task it named before.
void Manager_t::Queue(TaskHandle_t& handle, base::memory::chk_shared_ptr<Task_t> const& task) {
  handle = task.shared();
  mTaskManager->AddToTaskQueue(task);
}

// Both kinds share one reader and one metadata type; the type only selects which search is asked.
// Any value other than Graph falls to the plain gauge search.
void Manager_t::FindGauges(TaskHandle_t& task, GaugeType_t type, GaugesCallback_t const& result,
                           StateCallback_t state) {
  const SearchType search = type == GaugeType_t::Graph ? SearchType::GraphSearch : SearchType::GaugeSearch;
  ServerResult_t (*read)(network::HttpResponseIntf_t const*, std::list<GaugeBundleMetadata_t>&) =
      &ReadGaugeSearchAnswer;
  Queue(task, base::memory::chk_shared_ptr<Task_t>(new BasicTask_t(
                  state, hud_sharemanager::SearchWork<GaugeBundleMetadata_t>(mNetwork, search, result, read))));
}

void Manager_t::FindTemplates(TaskHandle_t& task, TemplatesCallback_t const& result, StateCallback_t state) {
  ServerResult_t (*read)(network::HttpResponseIntf_t const*, std::list<TemplateBundleMetadata_t>&) =
      &ReadTemplateSearchAnswer;
  Queue(task, base::memory::chk_shared_ptr<Task_t>(new BasicTask_t(
                  state, hud_sharemanager::SearchWork<TemplateBundleMetadata_t>(
                             mNetwork, SearchType::TemplateSearch, result, read))));
}

void Manager_t::Upload(TaskHandle_t& task, std::function<void(bool)> const& completion, StateCallback_t state) {
  // The completion is called inside the work, so it has returned before the false result ends the
  // task. It is captured by copy, as the caller's reference need not live that long.
  Queue(task, base::memory::chk_shared_ptr<Task_t>(new BasicTask_t(state, [completion](std::atomic<bool>&) {
          if (completion) completion(false);
          return false;
        })));
}

void Manager_t::UploadGauge(TaskHandle_t& task, GaugeBundleMetadata_t const&, std::wstring const&,
                            std::function<void(bool)> const& completion, StateCallback_t state,
                            std::function<void(float)>) {
  Upload(task, completion, std::move(state));
}

void Manager_t::UploadTemplate(TaskHandle_t& task, TemplateBundleMetadata_t const&, std::wstring const&,
                               std::function<void(bool)> const& completion, StateCallback_t state,
                               std::function<void(float)>) {
  Upload(task, completion, std::move(state));
}

// Shared by gauges and templates, which differ in nothing that the download needs. The BundleUrl
// of the metadata is not used here, since the task asks the service for the archive's address by
// GUID.
void Manager_t::Download(TaskHandle_t& task, std::wstring const& guid, std::wstring const& destination,
                         std::function<void(bool)> const& completion) {
  Queue(task, base::memory::chk_shared_ptr<Task_t>(
                  new OverlayDownloadTask_t(guid, destination, mNetwork, mZip, completion, nullptr)));
}

void Manager_t::DownloadGauge(TaskHandle_t& task, GaugeBundleMetadata_t const& metadata,
                              std::wstring const& destination, std::function<void(bool)> const& completion,
                              StateCallback_t, std::function<void(float)>) {
  Download(task, metadata.Guid(), destination, completion);
}

void Manager_t::DownloadTemplate(TaskHandle_t& task, TemplateBundleMetadata_t const& metadata,
                                 std::wstring const& destination, std::function<void(bool)> const& completion,
                                 StateCallback_t, std::function<void(float)>) {
  Download(task, metadata.Guid(), destination, completion);
}

void Manager_t::CancelTask(TaskHandle_t const& task) { mTaskManager->CancelTask(task); }

void Manager_t::Shutdown(std::function<void()>&& handler) { mTaskManager->Shutdown(handler); }

}  // namespace hud::share
