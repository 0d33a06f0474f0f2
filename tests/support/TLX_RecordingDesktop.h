// A desktop for tests that records the web addresses handed to the desktop's URL handler
// (win::OpenLink) instead of opening them; installed for the life of the object.
#pragma once

#include <string>
#include <vector>

#include "WIN_Desktop.h"

namespace tlx::test {

class RecordingDesktop_t : public win::DesktopIntf_t {
 public:
  RecordingDesktop_t() { win::SetDesktop(this); }
  ~RecordingDesktop_t() override { win::SetDesktop(nullptr); }
  RecordingDesktop_t(const RecordingDesktop_t&) = delete;
  RecordingDesktop_t& operator=(const RecordingDesktop_t&) = delete;

  win::WINMainWindowProtocol* MainWindowDelegate() override { return nullptr; }
  win::WindowHandle_t ApplicationMainWindow() override { return nullptr; }
  bool HasAttachedSheet(win::WindowHandle_t) override { return false; }
  bool HasModalWindow() override { return false; }
  bool KeyWindowIsModalPanel() override { return false; }
  float MainScreenBackingScaleFactor() override { return 1.0f; }
  bool LaunchApplication(const std::wstring&) override { return false; }
  bool OpenFile(const std::wstring&, const std::wstring&, bool) override { return false; }
  bool OpenUrl(const std::string& url) override {
    urls.push_back(url);
    return true;
  }

  std::vector<std::string> urls;
};

}  // namespace tlx::test
