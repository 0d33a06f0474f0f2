/*
 * Keeps at most one check thread in a member and joins it before the member is replaced or
 * destroyed, so the sender pointer posted with the completion notice still points to a live
 * controller.
 */
#include "UPD_AutoUpdateController.h"

#include <memory>

#include "NOTIFICATION_Center.h"
#include "WIN_SystemInfo.h"

UPDAutoUpdateController::UPDAutoUpdateController(void* parentWindow, bool automatic)
    : mParentWindow(parentWindow), mAutomatic(automatic) {}

UPDAutoUpdateController::~UPDAutoUpdateController() {
  if (mCheck.joinable()) mCheck.join();
}

void UPDAutoUpdateController::checkForUpdates() {
  // Assigning over a joinable std::thread ends the program, so even a check that has already
  // finished is joined first.
  if (mCheck.joinable()) mCheck.join();
  void* sender = this;
  const bool automatic = mAutomatic;
  mCheck = std::thread([sender, automatic] {
    win::Log(std::string("Update check (") + (automatic ? "automatic" : "asked by the user") +
             "): no update service is available in this build; no update is offered.");
    notification::DefaultCenter().PostNotification(cUpdateCheckComplete,
                                                   std::make_shared<notification::Info_t>(sender));
  });
}
