// Answers of the connected-services back end in the protocol-buffer text form of a
// TransactionResponse, as the session tests have the loopback server send them (encoded by
// protoc) and as the fuzz target's seeds start from.
#pragma once

namespace gcs::answers {

inline constexpr char kAuthorised[] =
    "service_response { auth_response { authorize_response { txn_key: \"KEY-1\" } } }";
inline constexpr char kAuthorisedWithoutKey[] = "service_response { auth_response { authorize_response { } } }";
inline constexpr char kDeviceNotFound[] =
    "service_response { auth_response { authorize_response { txn_key: \"K\" status_code: DEVICE_NOT_FOUND } } }";
// Only the first service response is read: this one opens no session.
inline constexpr char kKeyInSecondResponse[] =
    "service_response { } service_response { auth_response { authorize_response { txn_key: \"K\" } } }";
inline constexpr char kSearchOne[] =
    "service_response { adventures_response { search_response { metadata { unique_id: \"A\" "
    "mod_metadata { name: \"Lake\" } } } } }";
// A complete result and one without its required unique_id: the answer does not parse
// whole, yet both entries are read.
inline constexpr char kSearchWithIncompleteEntry[] =
    "service_response { adventures_response { search_response { "
    "metadata { unique_id: \"A\" web_preview_url: \"https://p/a\" baseurl: \"https://b/a\" rating: 4.5 "
    "  rating_count: 3 download_count: 9 create_timestamp: 1600000000 display_name: \"Ann\" "
    "  mod_metadata { owner: \"O\" name: \"Lake\" tags: \"a\" tags: \"b\" state: ARCHIVED difficulty: 3 "
    "    cover_art: \"C.JPG\" bounding_box { nec { lat: 10 lon: 10 } swc { lat: 0 lon: 0 } } "
    "    start_position { lat: 1 lon: 1 } } } "
    "metadata { mod_metadata { name: \"no id\" } } } } }";
// Token-service answers: credentials for "al\u00e9ce", and credentials only in a second
// service response (which gives none).
inline constexpr char kTokens[] =
    "service_response { request_credentials_response { username: \"TOKUSER\" password: \"tokpass1\" "
    "mytalvex_username: \"al\\303\\251ce\" } }";
// A credentials answer that does not name the account.
inline constexpr char kTokensWithoutAccountName[] =
    "service_response { request_credentials_response { username: \"TOKUSER\" password: \"tokpass1\" } }";
// Credentials answers that lack a required token field (protoc encodes them with a warning).
inline constexpr char kTokensWithoutPassword[] =
    "service_response { request_credentials_response { username: \"TOKUSER\" mytalvex_username: \"al\" } }";
inline constexpr char kTokensWithoutUserName[] =
    "service_response { request_credentials_response { password: \"tokpass1\" mytalvex_username: \"al\" } }";
inline constexpr char kTokensInSecondResponse[] =
    "service_response { } service_response { request_credentials_response { username: \"T\" password: \"P\" } }";
// Adventure service answers of the adventure client's tests.
inline constexpr char kCreated[] =
    "service_response { adventures_response { metadata_create_response { unique_id: \"SRV-1\" } } }";
inline constexpr char kCreateDuplicate[] =
    "service_response { adventures_response { metadata_create_response { error_code: DUPLICATE_ADVENTURE_EXCEPTION } } }";
inline constexpr char kUpdateInvalidId[] =
    "service_response { adventures_response { metadata_update_response { result: false "
    "error_code: INVALID_ADVENTURE_ID_EXCEPTION } } }";
inline constexpr char kUpdated[] = "service_response { adventures_response { metadata_update_response { result: true } } }";
inline constexpr char kDisplayName[] =
    "service_response { adventures_response { get_display_name_response { displayName: \"Ally\" } } }";
inline constexpr char kDisplayNameTaken[] =
    "service_response { adventures_response { set_display_name_response { result: DISPLAYNAME_ALREADY_TAKEN } } }";
inline constexpr char kReviewError[] =
    "service_response { adventures_response { metadata_review_response { result: false error_code: INVALID_REVIEW_ID } } }";
inline constexpr char kCommunityData[] =
    "service_response { adventures_response { metadata_retrieve_response { metadata { unique_id: \"SRV-1\" rating: 4.5 "
    "rating_count: 3 display_name: \"Ann\" attribution { url: \"https://brand\" } mod_metadata { owner: \"ANN\" "
    "state: ARCHIVED } reviews { reviewer: \"BOB\" timestamp_ms_epoch: 1600000000999 text_short: \"Great\" } } } } }";
inline constexpr char kDownloadCount[] =
    "service_response { adventures_response { download_count_response { unique_id: \"SRV-1\" download_count: 9 } } }";
inline constexpr char kUserRating[] =
    "service_response { adventures_response { retrieve_user_rating_response { rating: 4 } } }";
inline constexpr char kOkWithoutAdventureAnswer[] = "service_response { service_status: OK }";
inline constexpr char kServiceError[] = "service_response { service_status: DATA_UNAVAILABLE }";

}  // namespace gcs::answers
