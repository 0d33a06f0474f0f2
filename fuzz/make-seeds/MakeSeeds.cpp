// make-seeds OUTPUT [TARGET...]: writes the generated seeds of every named target (all
// when none is named) to OUTPUT/<target>/<name>, replacing what a previous run wrote.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "FUZZ_Seeds.h"
#include "TLX_ProgramArguments.h"

namespace make_seeds {

// Runs the seed makers of the chosen fuzz targets and stores each seed they return as a file. The
// kMakers table ties a target's name to its maker function. main checks the names on the command
// line against it with Known, lets FindSourceTree settle TLX_SOURCE_DIR, then walks the table in
// its own order and skips the rows Wanted turns down. Names are checked before anything is
// written, and the variable is settled before the first maker runs, because makers may depend on
// it. The first exception ends the whole run.
struct Maker_t {
  char const* target;
  tlx::fuzz::Seeds_t (*make)();
};

// The target string is both the name accepted on the command line and the name of the folder under
// OUTPUT, so renaming one moves its seeds. Declaring a maker in FUZZ_Seeds.h is not enough: it
// runs only through a row here. Targets may share a maker, as mdb_tile_csc and mdb_tile_japanese
// do; it then runs once per row and fills a separate folder each time. A target needs a single
// row, since a second one would clear the folder the first had filled.
constexpr Maker_t kMakers[] = {
    {"gdb_track", &tlx::fuzz::GdbTrackSeeds},
    {"gdb_trackpoint", &tlx::fuzz::GdbTrackpointSeeds},
    {"gdb_side_file", &tlx::fuzz::GdbSideFileSeeds},
    {"gdb_extensions", &tlx::fuzz::GdbExtensionsSeeds},
    {"gdb_items", &tlx::fuzz::GdbItemsSeeds},
    {"gdb_thumbnail", &tlx::fuzz::GdbThumbnailSeeds},
    {"gdb_custom_symbols", &tlx::fuzz::GdbCustomSymbolsSeeds},
    {"gdb_route_prefs", &tlx::fuzz::GdbRoutePrefsSeeds},
    {"gdb_jnx_overlay", &tlx::fuzz::GdbJnxOverlaySeeds},
    {"jnx_file", &tlx::fuzz::JnxFileSeeds},
    {"gdb_kml_overlay", &tlx::fuzz::GdbKmlOverlaySeeds},
    {"gdb_waypoint", &tlx::fuzz::GdbWaypointSeeds},
    {"gdb_route", &tlx::fuzz::GdbRouteSeeds},
    {"gdb_record_file", &tlx::fuzz::GdbRecordFileSeeds},
    {"gfi_collection_file", &tlx::fuzz::GfiCollectionFileSeeds},
    {"gfi_outline_item", &tlx::fuzz::GfiOutlineItemSeeds},
    {"gdb_old_items", &tlx::fuzz::GdbOldItemsSeeds},
    {"gdb_old_record_file", &tlx::fuzz::GdbOldRecordFileSeeds},
    {"xml_reader", &tlx::fuzz::XmlReaderSeeds},
    {"xml_sniff", &tlx::fuzz::XmlSniffSeeds},
    {"zip_unzip", &tlx::fuzz::ZipUnzipSeeds},
    {"gzip_file", &tlx::fuzz::GzipFileSeeds},
    {"gzip_memory", &tlx::fuzz::GzipMemorySeeds},
    {"plist", &tlx::fuzz::PlistSeeds},
    {"glo_base64", &tlx::fuzz::GloBase64Seeds},
    {"glo_uri", &tlx::fuzz::GloUriSeeds},
    {"net_uri_param", &tlx::fuzz::NetUriParamSeeds},
    {"sql_open", &tlx::fuzz::SqlOpenSeeds},
    {"geo_stream", &tlx::fuzz::GeoStreamSeeds},
    {"mdb_open_tile", &tlx::fuzz::MdbOpenTileSeeds},
    {"mdb_areas", &tlx::fuzz::MdbAreasSeeds},
    {"mdb_labels", &tlx::fuzz::MdbLabelsSeeds},
    {"mdb_points_lines", &tlx::fuzz::MdbPointsLinesSeeds},
    {"mdb_srt_file", &tlx::fuzz::MdbSrtFileSeeds},
    {"mdb_typ", &tlx::fuzz::MdbTypSeeds},
    {"mdb_trf", &tlx::fuzz::MdbTrfSeeds},
    {"rte_transit_file", &tlx::fuzz::RteTransitSeeds},
    {"trf_file", &tlx::fuzz::TrfFileSeeds},
    {"mdr_index", &tlx::fuzz::MdrIndexSeeds},
    {"md2_build", &tlx::fuzz::Md2BuildSeeds},
    {"mdr_trim_v2", &tlx::fuzz::MdrTrimV2Seeds},
    {"mdr_trim_v1", &tlx::fuzz::MdrTrimV1Seeds},
    {"mdr_place_search", &tlx::fuzz::MdrPlaceSearchSeeds},
    {"mdr_feature_find", &tlx::fuzz::MdrFeatureFindSeeds},
    {"mdb_sql_trails", &tlx::fuzz::MdbSqlTrailsSeeds},
    {"mdb_pnt_in_polygon", &tlx::fuzz::MdbPntInPolygonSeeds},
    {"mdb_trk2rte_track", &tlx::fuzz::MdbTrk2rteTrackSeeds},
    {"mdb_dem", &tlx::fuzz::MdbDemSeeds},
    {"mdb_marine", &tlx::fuzz::MdbMarineSeeds},
    {"mdb_point_info", &tlx::fuzz::MdbPointInfoSeeds},
    {"rte_nod_file", &tlx::fuzz::RteNodFileSeeds},
    {"rte_restrictions", &tlx::fuzz::RteRestrictionsSeeds},
    {"rte_dtm_list", &tlx::fuzz::RteDtmListSeeds},
    {"rte_net_file", &tlx::fuzz::RteNetFileSeeds},
    {"mdb_intersection_search", &tlx::fuzz::MdbIntersectionSearchSeeds},
    {"mdb_nearest_nodes", &tlx::fuzz::MdbNearestNodesSeeds},
    {"mdb_next_road_sign", &tlx::fuzz::MdbNextRoadSignSeeds},
    {"mdb_address_data", &tlx::fuzz::MdbAddressDataSeeds},
    {"mdb_addr_point_table", &tlx::fuzz::MdbAddrPointTableSeeds},
    {"rte_sign_records", &tlx::fuzz::RteSignRecordsSeeds},
    {"rte_landmarks", &tlx::fuzz::RteLandmarksSeeds},
    {"rte_link_geometry", &tlx::fuzz::RteLinkGeometrySeeds},
    {"rte_link_attributes", &tlx::fuzz::RteLinkAttributesSeeds},
    {"rte_lbl_exits", &tlx::fuzz::RteLblExitsSeeds},
    {"rte_mar_file", &tlx::fuzz::RteMarFileSeeds},
    {"rte_node_access", &tlx::fuzz::RteNodeAccessSeeds},
    {"rte_expand", &tlx::fuzz::RteExpandSeeds},
    {"rte_route", &tlx::fuzz::RteRouteSeeds},
    {"art_route_record", &tlx::fuzz::ArtRouteRecordSeeds},
    {"mdb_tile_csc", &tlx::fuzz::MdbTileCscSeeds},
    {"mdb_tile_japanese", &tlx::fuzz::MdbTileCscSeeds},
    {"mdb_point_type_index", &tlx::fuzz::MdbPointTypeIndexSeeds},
    {"mpl_items_stream", &tlx::fuzz::MplItemsStreamSeeds},
    {"tz_zone_table", &tlx::fuzz::TzZoneTableSeeds},
    {"mpl_best_tile", &tlx::fuzz::MplBestTileSeeds},
    {"tzm_tzif", &tlx::fuzz::TzmTzifSeeds},
    {"mpl_area_stream", &tlx::fuzz::MplAreaStreamSeeds},
    {"mpl_sid_file", &tlx::fuzz::MplSidFileSeeds},
    {"mpl_map_index", &tlx::fuzz::MplMapIndexSeeds},
    {"mpl_map_directory", &tlx::fuzz::MplMapDirectorySeeds},
    {"mic_family_map_index", &tlx::fuzz::MicFamilyMapIndexSeeds},
    {"mpl_junction_view", &tlx::fuzz::MplJunctionViewSeeds},
    {"mpl_custom_types", &tlx::fuzz::MdbTypSeeds},
    {"cg_image", &tlx::fuzz::CgImageSeeds},
    {"gdi_image_stream", &tlx::fuzz::GdiImageStreamSeeds},
    {"gdi_image_file", &tlx::fuzz::GdiImageFileSeeds},
    {"xif_image", &tlx::fuzz::XifImageSeeds},
    {"hud_gauge_json", &tlx::fuzz::HudGaugeJsonSeeds},
    {"av_probe", &tlx::fuzz::AvProbeSeeds},
    {"av_render", &tlx::fuzz::AvRenderSeeds},
    {"av_export", &tlx::fuzz::AvExportSeeds},
    {"music_import", &tlx::fuzz::MusicImportSeeds},
    {"av_player", &tlx::fuzz::AvProbeSeeds},
    {"hud_component_json", &tlx::fuzz::HudComponentJsonSeeds},
    {"hud_template", &tlx::fuzz::HudTemplateSeeds},
    {"gpx_read", &tlx::fuzz::GpxReadSeeds},
    {"gpx_import", &tlx::fuzz::GpxImportSeeds},
    {"gpx_scan", &tlx::fuzz::GpxScanSeeds},
    {"youtube_answers", &tlx::fuzz::YouTubeAnswersSeeds},
    {"clip_record", &tlx::fuzz::ClipRecordSeeds},
    {"project_document", &tlx::fuzz::ProjectDocumentSeeds},
    {"app_records", &tlx::fuzz::AppRecordsSeeds},
    {"kav_video_info", &tlx::fuzz::KavVideoInfoSeeds},
    {"kav_device_description", &tlx::fuzz::KavDeviceDescriptionSeeds},
    {"kav_fit_index", &tlx::fuzz::KavFitIndexSeeds},
    {"kav_baidu_reply", &tlx::fuzz::KavBaiduReplySeeds},
    {"upd_answer", &tlx::fuzz::UpdAnswerSeeds},
    {"err_crash_report", &tlx::fuzz::ErrCrashReportSeeds},
    {"dev_mount_table", &tlx::fuzz::DevMountTableSeeds},
    {"iom_mountinfo", &tlx::fuzz::IomMountinfoSeeds},
    {"gdx_card_id", &tlx::fuzz::GdxCardIdSeeds},
    {"gdx_invalid_description", &tlx::fuzz::GdxInvalidDescriptionSeeds},
    {"gdx_device_file", &tlx::fuzz::GdxDeviceFileSeeds},
    {"card_cache_file", &tlx::fuzz::CardCacheFileSeeds},
    {"iol_frames", &tlx::fuzz::IolFramesSeeds},
    {"mtp_datasets", &tlx::fuzz::MtpDatasetsSeeds},
    {"mtp_responses", &tlx::fuzz::MtpResponsesSeeds},
    {"ioa_product_data", &tlx::fuzz::IoaProductDataSeeds},
    {"ioa_answers", &tlx::fuzz::IoaAnswersSeeds},
    {"iog_records", &tlx::fuzz::IogRecordsSeeds},
    {"gdx_device_texts", &tlx::fuzz::GdxDeviceTextsSeeds},
    {"adv_metadata_file", &tlx::fuzz::AdvMetadataFileSeeds},
    {"gcs_transaction_answer", &tlx::fuzz::GcsTransactionAnswerSeeds},
    {"gcs_token_answer", &tlx::fuzz::GcsTokenAnswerSeeds},
    {"gcs_stored_secret", &tlx::fuzz::GcsStoredSecretSeeds},
    {"pro_profile_store", &tlx::fuzz::ProProfileStoreSeeds},
    {"gcs_adventure_answer", &tlx::fuzz::GcsAdventureAnswerSeeds},
    {"hud_titles", &tlx::fuzz::HudTitlesSeeds},
    {"hud_share_answer", &tlx::fuzz::HudShareAnswerSeeds},
    {"network_download", &tlx::fuzz::NetworkDownloadSeeds},
    {"vimeo_replies", &tlx::fuzz::VimeoRepliesSeeds},
    {"facebook_replies", &tlx::fuzz::FacebookRepliesSeeds},
    {"pasteboard_gauge_item", &tlx::fuzz::PasteboardGaugeItemSeeds},
    {"vid_video_link", &tlx::fuzz::VidVideoLinkSeeds},
    {"map_bridge", &tlx::fuzz::MapBridgeSeeds},
    {"youku_bridge", &tlx::fuzz::YoukuBridgeSeeds},
    {"oauth_token_answer", &tlx::fuzz::OAuthTokenAnswerSeeds},
    {"dialwright_open", &tlx::fuzz::DialwrightOpenSeeds},
    {"dialwright_mimeapps", &tlx::fuzz::DialwrightMimeAppsSeeds},
    {"desktop_entry", &tlx::fuzz::DesktopEntrySeeds},
    {"tessary_bookmarks", &tlx::fuzz::TessaryBookmarksSeeds},
    {"mdb_link_pois", &tlx::fuzz::MdbLinkPoisSeeds},
    {"rte_toll_fees", &tlx::fuzz::RteTollFeesSeeds},
    {"mpl_named_trails", &tlx::fuzz::MplNamedTrailsSeeds},
    {"mdb_g2s_file", &tlx::fuzz::MdbG2sSeeds},
    {"mdb_ppd_file", &tlx::fuzz::MdbPpdSeeds},
    {"rte_jcv_file", &tlx::fuzz::RteJcvFileSeeds},
    {"rte_maneuvers", &tlx::fuzz::RteManeuversSeeds},
};

// An empty list selects every target. Otherwise the search compares std::string elements with the
// C string by content, not by pointer, and the match must be exact: "gdb" does not select
// "gdb_track".
bool Wanted(char const* target, const std::vector<std::string>& named) {
  return named.empty() || std::find(named.begin(), named.end(), target) != named.end();
}

// Run by hand from the build tree, without the test environment: the source tree (whose test
// data some makers read) is the one the bundle link beside the program points into.
void FindSourceTree() {
  const char* set = std::getenv("TLX_SOURCE_DIR");
  // A value already in the environment wins, so a caller can point the makers at another tree. A
  // variable that is set but empty counts as unset and is worked out below.
  if (set && *set) return;
  std::error_code error;
  // The error_code overloads keep a failed lookup from throwing. Each early return leaves
  // TLX_SOURCE_DIR as it was, and makers that need no source tree can still run.
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return;
  const std::filesystem::path link = exe.parent_path() / "resources";
  // Only a symbolic link tells where the source tree is. A real folder of that name, or none at
  // all, ends the search here, as its parent would just be the program's own folder.
  if (!std::filesystem::is_symlink(link, error)) return;
  // Resolving the link fully matters because its target may be relative or pass through further
  // links, while the parent taken next must be a real absolute folder. For example, a program
  // /b/bin/make-seeds whose link resources leads to /src/app/resources gives TLX_SOURCE_DIR the
  // value /src/app.
  const std::filesystem::path resources = std::filesystem::canonical(link, error);
  if (error) return;
  ::setenv("TLX_SOURCE_DIR", resources.parent_path().c_str(), 1);
}

// Walks the same table that main runs, so a name accepted here is sure to have a maker. The
// comparison is by content and case-sensitive.
bool Known(const std::string& target) {
  for (Maker_t const& maker : kMakers) {
    if (target == maker.target) return true;
  }
  return false;
}

}  // namespace make_seeds

int main(int argc, char** argv) {
  // The first operand is read below without a size check, so this code counts on getting at least
  // one back; the two numbers at the end of the call are the bounds on how many are accepted.
  std::vector<std::string> operands = tlx::program::Operands(
      argc, argv, "make-seeds",
      "usage: make-seeds OUTPUT [TARGET...]\n"
      "Writes the generated seeds of each named fuzz target (of every target when none is named)\n"
      "into OUTPUT/<target>/, replacing what a previous run wrote there. The targets are those of\n"
      "fuzz/targets/ (gdb_track, xml_reader, ...).\n",
      1, SIZE_MAX);
  const std::filesystem::path output(operands[0]);
  const std::vector<std::string> named(operands.begin() + 1, operands.end());
  // All names are checked before any maker runs, so one misspelt target ends the run with status 2
  // and leaves every output folder untouched. Failures while making or writing seeds return 1
  // instead, which lets a script tell the two apart.
  for (const std::string& target : named) {
    if (!make_seeds::Known(target)) {
      std::fprintf(stderr, "make-seeds: no seeds for a target named %s\n", target.c_str());
      return 2;
    }
  }
  make_seeds::FindSourceTree();
  int written = 0;
  // The loop goes over the table and not over the named targets, so naming a target twice still
  // makes its seeds once, and the order on the command line has no effect.
  for (make_seeds::Maker_t const& maker : make_seeds::kMakers) {
    if (!make_seeds::Wanted(maker.target, named)) continue;
    const std::filesystem::path folder = output / maker.target;
    try {
      // The maker finishes before the old folder is removed: if it throws, the seeds of the
      // previous run are still there. Clearing the folder afterwards gets rid of files whose seed
      // names no longer exist, which overwriting alone would leave behind.
      const tlx::fuzz::Seeds_t seeds = maker.make();
      std::filesystem::remove_all(folder);
      std::filesystem::create_directories(folder);
      for (auto const& [name, bytes] : seeds) {
        // The stream lives for one pass of the loop, so each file is closed before the next is
        // opened. Seed names must differ within a target, because a repeated name would truncate
        // the earlier file while still being counted.
        std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<char const*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // A failed open already puts the stream in its fail state and the write does not clear it,
        // so this one test covers both steps. The exception is caught below, where the target's
        // name is added to the message.
        if (!out) throw std::runtime_error("cannot write " + (folder / name).string());
        ++written;
      }
      std::printf("%-16s %zu seeds\n", maker.target, seeds.size());
    } catch (std::exception const& e) {
      // One failing target stops the run: targets earlier in the table keep their new seeds, later
      // ones are not touched. If the failure came during writing, this target's folder holds only
      // the files written so far.
      std::fprintf(stderr, "make-seeds: %s: %s\n", maker.target, e.what());
      return 1;
    }
  }
  // Every name was checked against the table, so at least one maker has run by now, and zero means
  // that all the chosen makers returned empty lists. A single empty maker among others is no
  // error: it prints 0 seeds and leaves an empty folder.
  if (written == 0) {
    std::fprintf(stderr, "make-seeds: no seeds written\n");
    return 1;
  }
  return 0;
}
