// The web map beside the picture: shows the track of the playing project or clip on a map
// page (Bing, Google or Baidu) in a web view, with a marker that follows the video, and
// moves the video (or, while the trim panel realigns a log, the alignment) when the user
// drags the marker. The page is driven by calling its window functions with JSON
// arguments; it calls back through the bridge object "console", which offers exactly the
// eight callbacks of CW_MapBridge.h. When there is nothing to show a no-track view with an
// add-GPS button replaces the map; without an internet connection a no-internet view with
// a retry button does. For Baidu every position is first converted by the China-map
// converter, which may answer later through its listener.
//
// Pages: from the page-address setting over https, or the program's own pages in the
// bundle's "maps" folder; any other address (plain http among them) is not loaded, and
// only such pages reach the bridge. Links the page opens in a new window go to the
// system's handler when they are http or https, and are ignored otherwise.
//
// Main thread only.
#pragma once

#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>

#include "CW_MapBridge.h"
#include "CW_PlaybackInterfaces.h"
#include "KAV_BaiduGeoConverter.h"
#include "KAV_TrackJson.h"

class MovieInfo;
class PlaybackViewController;
class QWidget;
class TrackInfoViewController;
namespace gdb {
class Track_t;
}
namespace geo {
class Position_t;
}
namespace wk {
class WebView_t;
}

namespace kav {
class MapViewBaiduConverterListener;
}

class MapViewController : public cw::MapViewIntf_t, private cw::MapBridgeTargetIntf_t {
 public:
  // The China-map converter as the map uses it (kav::BaiduGeoConverter_t): empty answers
  // mean "under way, the listener will be told".
  class BaiduConverterIntf_t {
   public:
    virtual ~BaiduConverterIntf_t();
    virtual std::list<kav::LatsLonsJson_t> JsonFromTrack(const gdb::Track_t& track) = 0;
    virtual kav::LatsLonsJson_t JsonFromTrackSegment(const gdb::Track_t& track, unsigned segment) = 0;
    virtual void TransformGPS2Baidu(const geo::Position_t& position, double& latitude, double& longitude) = 0;
  };
  // Makes the converter that reports to the listener (held for the converter's life).
  using BaiduConverterMaker_t =
      std::function<std::shared_ptr<BaiduConverterIntf_t>(std::shared_ptr<kav::MapViewBaiduConverterListener>)>;
  // Installs the maker of the converter of maps made from now on; an empty maker restores
  // the program's own converter (kav::BaiduGeoConverter_t over the provider's service).
  static void SetBaiduConverterMaker(BaiduConverterMaker_t maker);

  // The page's address for a map provider ("Map": 1 Google, 2 Baidu, else Bing).
  using PageAddress_t = std::function<std::string(int provider)>;
  // Installs where pages come from (empty: the settings and the bundle, see pageAddress).
  static void SetPageAddressProvider(PageAddress_t provider);
  // The folder whose local pages may be loaded and reach the bridge (empty: the bundle's
  // "maps" folder).
  static void SetLocalPagesFolder(const std::string& folder);
  // Opens a clicked link outside the program (default: the system's handler).
  static void SetLinkOpener(std::function<void(const std::string& url)> opener);
  // Forgets that the drag usage events were recorded in this run (for tests).
  static void ForgetRecordedUsage();

  // The address of the preferred provider's page: "https://<MapContentHost>/..." when the
  // setting "MapContentHost" names a host, else the program's own page
  // maps/<bing|google|baidu>/index.html in the local pages folder, given the provider's key
  // from the setting "BingMapsKey", "GoogleMapsKey" or "BaiduMapsKey" (none is built in).
  static std::string pageAddress(int provider);
  // Whether a page at the address may be loaded and use the bridge: https, or a file in
  // the local pages folder.
  static bool isAllowedPageAddress(const std::string& url);

  // `playbackController` may be none (the clip information dialog and the log chooser);
  // `displayTrackInfo` puts the track information panel under the map.
  explicit MapViewController(PlaybackViewController* playbackController = nullptr, bool displayTrackInfo = false);
  ~MapViewController() override;
  MapViewController(const MapViewController&) = delete;
  MapViewController& operator=(const MapViewController&) = delete;

  // ---- cw::MapViewIntf_t ----
  QWidget* view() override;
  void updateForMovieInfo(MovieInfo* info) override;
  void updateForTrack(const gdb::Track_t* track) override;
  void updateTrackPosition(const geo::Position_t& position) override;
  void hideMarker() override;
  void displayTrackSegment(const gdb::Track_t* track) override;
  void zoomToFitTrack() override;
  const void* mapWebView() const override;

  // ---- Operations ----
  void updateWebView();
  void displayTrack(const gdb::Track_t* track);
  void displayBackgroundTrack(const gdb::Track_t* track);
  void displayTrackSegmentLatsLons(const kav::LatsLonsJson_t& latsLons);
  void displayTrackSegmentLatsLonsList(const std::list<kav::LatsLonsJson_t>& list);
  void setMarkerPositionLat(double latitude, double longitude);
  void setMapType(const std::string& type);
  void updateMapControlTitles(const std::wstring& map, const std::wstring& road, const std::wstring& satellite);
  // Actions of the views.
  void retryMapLoadClicked();
  void addGpsClicked();
  // "MapPreferenceChanged": the page is emptied; the next update loads the new provider's.
  void mapPreferenceDidChange();
  // A link the page opens in a new window: to the system's handler when it is http or
  // https, else ignored with a log line.
  void openLink(const std::string& url);

  // ---- State ----
  enum class Content_t { kNoTrack, kMap, kNoInternet };
  Content_t shownContent() const;
  bool webViewUrlWasLoaded() const { return mWebViewUrlWasLoaded; }
  wk::WebView_t& webView() { return *mMapWebView; }
  TrackInfoViewController* trackInfoViewCtlr() const { return mTrackInfoViewCtlr.get(); }
  bool displayTrackInfo() const { return mDisplayTrackInfo; }
  QWidget* noTrackView() const;
  QWidget* noInternetView() const;
  QWidget* addGpsButton() const;
  QWidget* retryLoadMapButton() const;

 private:
  friend class kav::MapViewBaiduConverterListener;

  // cw::MapBridgeTargetIntf_t: the page's callbacks.
  void writeToLog(const std::string& value) override;
  void dragStarted() override {}
  void dragEnded() override {}
  std::optional<std::pair<double, double>> positionChangedToLat(double latitude, double longitude) override;
  void markerPositionChangedToLat(double, double) override {}
  void mapDidInitialize() override;
  void setMarkerDraggable(bool draggable) override;
  void mapTypeChanged(const std::string& type) override;

  void send(const std::string& function, const std::vector<cw::MapCommandArgument_t>& arguments = {});
  void showContent(Content_t content);
  void pageDidFinishLoad(bool ok);
  std::list<kav::LatsLonsJson_t> latsLonsList(const gdb::Track_t& track);
  bool isBaidu() const;

  struct Views_t;
  std::unique_ptr<Views_t> mViews;
  std::unique_ptr<wk::WebView_t> mMapWebView;
  PlaybackViewController* mPlaybackViewController = nullptr;
  MovieInfo* mSelectedMovieInfo = nullptr;  // kept alive by whoever hands it over
  std::unique_ptr<gdb::Track_t> mTrack;
  bool mWebViewUrlWasLoaded = false;
  bool mLastLoadFailed = false;
  // The requested page has answered "MapDidInitialize" (its map is ready).
  bool mPageDidInitialize = false;
  std::shared_ptr<kav::MapViewBaiduConverterListener> mBaiduConverterListener;
  std::shared_ptr<BaiduConverterIntf_t> mBaiduConverter;
  bool mDisplayTrackInfo = false;
  std::unique_ptr<TrackInfoViewController> mTrackInfoViewCtlr;
  // Cleared by the destructor: the listener's late results find no controller.
  std::shared_ptr<MapViewController*> mSelf;
};

class SelectGpsLogMapViewIntf_t;
// The GPS log chooser's map: a web map without a player, with the track information panel.
std::unique_ptr<SelectGpsLogMapViewIntf_t> MakeSelectGpsLogMap();

namespace kav {

// Receives the China-map converter's results for one map. It refers to its map weakly:
// results that come after the map is gone are dropped, and every result reaches the map on
// the main thread, whatever thread the converter reports on.
class MapViewBaiduConverterListener : public BaiduGeoConverterListener_t {
 public:
  explicit MapViewBaiduConverterListener(std::weak_ptr<MapViewController*> controller);
  ~MapViewBaiduConverterListener() override;
  void TrackSegmentReady(LatsLonsJson_t& latsLons) override;
  void TrackReady(std::list<LatsLonsJson_t>& list) override;
  void LatLonReady(double const& latitude, double const& longitude) override;

 private:
  void deliver(std::function<void(MapViewController&)> call);
  std::weak_ptr<MapViewController*> mController;
};

}  // namespace kav
