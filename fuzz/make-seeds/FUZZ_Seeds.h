// The seed makers of the fuzz targets: each returns small valid inputs of one target,
// made with the libraries' own writers from the same sample values the libraries' tests
// use. Every maker may use the scratch folder for files it needs on the way.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace tlx::fuzz {

using SeedBytes_t = std::vector<uint8_t>;
// (file name, bytes)
using Seeds_t = std::vector<std::pair<std::string, SeedBytes_t>>;

inline SeedBytes_t BytesOf(std::string const& text) { return SeedBytes_t(text.begin(), text.end()); }

// The leading bytes, then the payload (sized at once: growing a buffer of known size draws
// false bounds reports from GCC 12).
template <class Payload>
SeedBytes_t Prefixed(std::initializer_list<uint8_t> head, Payload const& payload) {
  SeedBytes_t bytes(head.size() + payload.size());
  std::copy(head.begin(), head.end(), bytes.begin());
  std::copy(payload.begin(), payload.end(), bytes.begin() + static_cast<std::ptrdiff_t>(head.size()));
  return bytes;
}

// One byte of options before a payload, as the targets that take options read it.
inline SeedBytes_t WithOptions(uint8_t options, SeedBytes_t const& payload) { return Prefixed({options}, payload); }

Seeds_t GdbTrackSeeds();
Seeds_t GfiOutlineItemSeeds();
Seeds_t GdxDeviceFileSeeds();
Seeds_t CardCacheFileSeeds();
Seeds_t IolFramesSeeds();
Seeds_t MtpDatasetsSeeds();
Seeds_t MtpResponsesSeeds();
Seeds_t IoaProductDataSeeds();
Seeds_t IoaAnswersSeeds();
Seeds_t IogRecordsSeeds();
Seeds_t GdxDeviceTextsSeeds();
Seeds_t AdvMetadataFileSeeds();
Seeds_t GcsTransactionAnswerSeeds();
Seeds_t GcsTokenAnswerSeeds();
Seeds_t GcsStoredSecretSeeds();
Seeds_t ProProfileStoreSeeds();
Seeds_t GcsAdventureAnswerSeeds();
Seeds_t UpdAnswerSeeds();
Seeds_t ErrCrashReportSeeds();
Seeds_t OAuthTokenAnswerSeeds();
Seeds_t GdbTrackpointSeeds();
Seeds_t GdbSideFileSeeds();
Seeds_t GdbExtensionsSeeds();
Seeds_t GdbItemsSeeds();
Seeds_t GdbThumbnailSeeds();
Seeds_t GdbCustomSymbolsSeeds();
Seeds_t GdbRoutePrefsSeeds();
Seeds_t GdbJnxOverlaySeeds();
Seeds_t JnxFileSeeds();
Seeds_t GdbKmlOverlaySeeds();
Seeds_t GdbWaypointSeeds();
Seeds_t GdbRouteSeeds();
Seeds_t GdbRecordFileSeeds();
Seeds_t GfiCollectionFileSeeds();
Seeds_t GdbOldItemsSeeds();
Seeds_t GdbOldRecordFileSeeds();
Seeds_t XmlReaderSeeds();
Seeds_t XmlSniffSeeds();
Seeds_t ZipUnzipSeeds();
Seeds_t GzipFileSeeds();
Seeds_t GzipMemorySeeds();
Seeds_t PlistSeeds();
Seeds_t GloBase64Seeds();
Seeds_t GloUriSeeds();
Seeds_t NetUriParamSeeds();
Seeds_t SqlOpenSeeds();
Seeds_t GpxReadSeeds();
Seeds_t GpxImportSeeds();
Seeds_t GpxScanSeeds();
Seeds_t YouTubeAnswersSeeds();
Seeds_t GeoStreamSeeds();
Seeds_t MdbOpenTileSeeds();
// The RGN sub-files of the builder's area sample tiles, each after the byte that picks its tile.
Seeds_t MdbAreasSeeds();
Seeds_t MdbLabelsSeeds();
Seeds_t MdbPointsLinesSeeds();
Seeds_t MdbPointTypeIndexSeeds();
Seeds_t MdrFeatureFindSeeds();
Seeds_t MdbSrtFileSeeds();
Seeds_t MdbTypSeeds();
Seeds_t MdbTrfSeeds();
Seeds_t RteTransitSeeds();
Seeds_t TrfFileSeeds();
// The search index writer's sample files, whole and cut.
Seeds_t MdrIndexSeeds();
Seeds_t Md2BuildSeeds();
Seeds_t MdrTrimV2Seeds();
Seeds_t MdrTrimV1Seeds();
// The place searches' index products, whole and cut.
Seeds_t MdrPlaceSearchSeeds();
Seeds_t MdbSqlTrailsSeeds();
Seeds_t MdbPntInPolygonSeeds();
Seeds_t MdbTrk2rteTrackSeeds();
// The builder's sample DEM sub-files, whole and cut.
Seeds_t MdbDemSeeds();
Seeds_t RteNodFileSeeds();
Seeds_t RteRestrictionsSeeds();
Seeds_t RteManeuversSeeds();
Seeds_t MdbTileCscSeeds();
// The builder's marine sample: RGN pieces and the LBL text table, whole and cut.
Seeds_t MdbMarineSeeds();
Seeds_t MdbPointInfoSeeds();
Seeds_t RteDtmListSeeds();
Seeds_t RteNetFileSeeds();
Seeds_t MdbIntersectionSearchSeeds();
// The route-end roads tile's network and routing graph, whole and cut.
Seeds_t MdbNearestNodesSeeds();
// The sign junction tile's network and routing graph, whole and cut.
Seeds_t MdbNextRoadSignSeeds();
// The builder's sample address networks and address point tables, whole and cut.
Seeds_t MdbAddressDataSeeds();
Seeds_t MdbAddrPointTableSeeds();
Seeds_t RteSignRecordsSeeds();
Seeds_t RteLandmarksSeeds();
// The builder's road tile network sub-file and auxiliary geometry streams.
Seeds_t RteLinkGeometrySeeds();
// The first-format sample tile's link data and the road tile's network sub-file.
Seeds_t RteLinkAttributesSeeds();
Seeds_t RteLblExitsSeeds();
Seeds_t RteMarFileSeeds();
// The hand-packed first-format graph's variants and a road product's graphs with edge tables.
Seeds_t RteNodeAccessSeeds();
Seeds_t RteExpandSeeds();
Seeds_t RteRouteSeeds();
Seeds_t ArtRouteRecordSeeds();
Seeds_t MplItemsStreamSeeds();
Seeds_t TzZoneTableSeeds();
Seeds_t MplBestTileSeeds();
Seeds_t TzmTzifSeeds();
Seeds_t MplAreaStreamSeeds();
Seeds_t MplSidFileSeeds();
// Index files written by the map index and by the builder's table.
Seeds_t MplMapIndexSeeds();
Seeds_t MplMapDirectorySeeds();
Seeds_t MicFamilyMapIndexSeeds();
// The builder's junction-view files, whole and cut.
Seeds_t MplJunctionViewSeeds();
Seeds_t CgImageSeeds();
Seeds_t GdiImageStreamSeeds();
Seeds_t GdiImageFileSeeds();
Seeds_t XifImageSeeds();
Seeds_t HudGaugeJsonSeeds();
Seeds_t AvProbeSeeds();
Seeds_t AvRenderSeeds();
Seeds_t AvExportSeeds();
Seeds_t MusicImportSeeds();
Seeds_t HudComponentJsonSeeds();
Seeds_t HudTemplateSeeds();
Seeds_t ClipRecordSeeds();
Seeds_t ProjectDocumentSeeds();
Seeds_t AppRecordsSeeds();
Seeds_t KavVideoInfoSeeds();
Seeds_t KavDeviceDescriptionSeeds();
Seeds_t KavFitIndexSeeds();
Seeds_t KavBaiduReplySeeds();
Seeds_t DevMountTableSeeds();
Seeds_t IomMountinfoSeeds();
Seeds_t GdxCardIdSeeds();
Seeds_t GdxInvalidDescriptionSeeds();
Seeds_t HudTitlesSeeds();
Seeds_t HudShareAnswerSeeds();
Seeds_t NetworkDownloadSeeds();
Seeds_t VimeoRepliesSeeds();
Seeds_t FacebookRepliesSeeds();
Seeds_t PasteboardGaugeItemSeeds();
Seeds_t VidVideoLinkSeeds();
Seeds_t MapBridgeSeeds();
Seeds_t YoukuBridgeSeeds();
Seeds_t DialwrightOpenSeeds();
Seeds_t DialwrightMimeAppsSeeds();
Seeds_t DesktopEntrySeeds();
Seeds_t TessaryBookmarksSeeds();
// Link point list group records of the builder's writer, behind their subtype byte.
Seeds_t MdbLinkPoisSeeds();
// Small fee databases written through the engine's SQL layer.
Seeds_t RteTollFeesSeeds();
// The test map builder's named-trail files, whole and cut.
Seeds_t MplNamedTrailsSeeds();
// Junction-view files of the builder's writer, whole and cut.
Seeds_t RteJcvFileSeeds();
// An SQLite database file made by running the script's statements one by one through the
// engine's SQL layer in the scratch folder.
SeedBytes_t SqlScriptDb(std::string const& script);
Seeds_t MdbG2sSeeds();
Seeds_t MdbPpdSeeds();

}  // namespace tlx::fuzz
