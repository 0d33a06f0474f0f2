#include "TY_AnalyticsReporter.h"

#include <memory>

#include "FND_RunLoop.h"
#include "NOTIFICATION_Center.h"
#include "WIN_SystemInfo.h"

const char* const cUsageAnalyticsReady = "UsageAnalyticsReady";

TYAnalyticsReporter& TYAnalyticsReporter::sharedInstance() {
  static TYAnalyticsReporter reporter;
  return reporter;
}

void TYAnalyticsReporter::markReady() {
  auto post = [this] {
    mReady = true;
    notification::DefaultCenter().PostNotification(cUsageAnalyticsReady,
                                                   std::make_shared<notification::Info_t>(this));
  };
  fnd::RunLoop_t& main = fnd::RunLoop_t::Main();
  if (main.IsCurrent()) {
    post();
  } else {
    main.Post(post);
  }
}

void TYAnalyticsReporter::onAppStartup() { markReady(); }

void TYAnalyticsReporter::onAppTerminate() {
  win::Log(std::string("Usage report at quit: no report service in this build; nothing sent") +
           (hasCrashed() ? " (the previous run had crashed)." : "."));
}

void TYAnalyticsReporter::sendUsageReportOptoutWithWait(bool wait) {
  win::Log(std::string("Usage opt-out report: no report service in this build; nothing sent") +
           (wait ? " (the caller waited)." : "."));
}
