#include "HUD_ShareBasicTask.h"

#include <exception>

#include "BASE_Exception.h"
#include "BASE_System.h"
#include "BASE_TaskPool.h"
#include "BASE_Utf.h"

namespace hud::share {

BasicTask_t::BasicTask_t(std::function<void(State_t)> const& stateCallback, Work_t const& work)
    : Task_t(stateCallback), mWork(work) {}

void BasicTask_t::Process() {
  // The task lives until its result has been delivered.
  auto self = std::static_pointer_cast<BasicTask_t>(shared_from_this());
  auto async = base::thread::AsyncTask_t<bool>::NewInstance();
  async->Run([self] { return self->mWork ? self->mWork(self->mCancel) : false; });
  async->SetCompletionHandler([self](base::thread::AsyncTask_t<bool>& finished) {
    bool result = false;
    if (!self->mCancel.load()) {
      // An error of the work is the result false, reported here rather than raised on the
      // main thread, where nothing could handle it.
      try {
        result = finished.GetResult();
      } catch (base::except::Exception_t const& error) {
        base::system::Log(0, "Sharing task failed: " + base::string::ToUtf8(error.Message()));
      } catch (std::exception const& error) {
        base::system::Log(0, std::string("Sharing task failed: ") + error.what());
      } catch (...) {
        base::system::Log(0, "Sharing task failed.");
      }
    }
    self->PostProcess(result);
  });
  async->Start();
}

void BasicTask_t::CancelProcess() { mCancel.exchange(true); }

}  // namespace hud::share
