// The GPS log selection panel's window: the sources list on the left (a picture and a name
// per source, the manual selection as a short row), and on the right the content view of
// the selected source (a loading indicator, the logs list with the map and the Add button,
// the no-devices message, the manual selection's browse button and drop box, or the empty
// device message). The panel's behaviour is SelectGpsLogViewController's; this is its
// window. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CW_SelectGpsLogViewController.h"

class QWidget;

// The navigation the panel slides into.
class SelectGpsLogHostIntf_t {
 public:
  virtual ~SelectGpsLogHostIntf_t();
  virtual void setTopView(QWidget* view, const std::wstring& title) = 0;
  // Pops the view when it is the navigation's current view; true when it was.
  virtual bool popViewIfCurrent(QWidget* view) = 0;
};

// The map beside the logs list as the panel holds it: a widget that shows tracks. The
// panel's window takes the widget into its layout and owns it from then on.
class SelectGpsLogMapViewIntf_t : public SelectGpsLogMapIntf_t {
 public:
  virtual QWidget* widget() = 0;
};

class SelectGpsLogView : public SelectGpsLogViewIntf_t {
 public:
  // The controller must outlive the view; the map (none: an empty map area) is the view's.
  SelectGpsLogView(SelectGpsLogViewController& controller, SelectGpsLogHostIntf_t& host,
                   std::unique_ptr<SelectGpsLogMapViewIntf_t> map);
  ~SelectGpsLogView() override;
  SelectGpsLogView(const SelectGpsLogView&) = delete;
  SelectGpsLogView& operator=(const SelectGpsLogView&) = delete;

  QWidget* view() const;
  // The content view shown now (SelectGpsLogViewController::ContentView_t).
  int shownContentView() const;
  // The drop box of the manual selection, for drops.
  QWidget* dropBox() const;
  QWidget* sourcesList() const;
  QWidget* gpsLogsList() const;

  void sourcesDidChange() override;
  void sourceSelectionDidChange() override;
  void showContentView(int contentView) override;
  void gpsLogsDidChange() override;
  void gpsLogSelectionDidChange() override;
  void showAlertWithMessageText(const std::wstring& text) override;
  bool isViewInWindow() const override;
  void showAlertSheet(const std::wstring& title, const std::wstring& message, const std::wstring& defaultButton,
                      const std::wstring& alternateButton, std::function<void(int response)> handler) override;
  void showOpenPanelSheet(const OpenPanelOptions_t& options,
                          std::function<void(int response, const std::vector<std::wstring>& paths)> handler) override;
  void showPanel(const std::wstring& title) override;
  bool popPanelIfCurrent() override;

 private:
  struct Widgets_t;
  std::unique_ptr<Widgets_t> mWidgets;
  SelectGpsLogViewController& mController;
  SelectGpsLogHostIntf_t& mHost;
  std::unique_ptr<SelectGpsLogMapViewIntf_t> mMap;
  bool mUpdatingLists = false;
};
