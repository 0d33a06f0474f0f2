// Seeds of the connected-services answer target: the session tests' answers, plain, gzip
// and marked for the authorise state.
#include <google/protobuf/text_format.h>

#include <tuple>

#include "FUZZ_Seeds.h"
#include "GCS_AnswerTexts.h"
#include "ZIP_Gzip.h"
#include "transaction.pb.h"

namespace tlx::fuzz {

// Turns answers kept as protobuf text into the binary form a server would send, and puts an
// options byte in front that tells the target how to treat the payload. The transaction, token and
// adventure functions share this path but give the byte different meanings, so a value cannot be
// carried from one to another. Hand-made payloads cover failures that no well-formed answer can
// show. The stored secret seeds stand apart: they are plain texts without an options byte.
Seeds_t GcsTransactionAnswerSeeds() {
  const std::pair<const char*, const char*> answers[] = {
      {"authorised", gcs::answers::kAuthorised},
      {"authorised-without-key", gcs::answers::kAuthorisedWithoutKey},
      {"device-not-found", gcs::answers::kDeviceNotFound},
      {"key-in-second", gcs::answers::kKeyInSecondResponse},
      {"search-one", gcs::answers::kSearchOne},
      {"search-incomplete", gcs::answers::kSearchWithIncompleteEntry},
      {"service-error", gcs::answers::kServiceError},
  };
  Seeds_t seeds;
  for (const auto& [name, text] : answers) {
    CSM::Proto::TransactionResponse response;
    google::protobuf::TextFormat::Parser parser;
    // Partial messages are allowed here and in the serialising call below, so an answer that lacks
    // required fields still becomes a seed.
    parser.AllowPartialMessage(true);
    parser.ParseFromString(text, &response);
    const std::string bytes = response.SerializePartialAsString();
    const SeedBytes_t payload(bytes.begin(), bytes.end());
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // For search-one it finds 0 and the state is 0; for service-error it finds nothing and the
    // state is 8.
    const bool authorise = std::string(name).rfind("search", 0) != 0;
    const uint8_t state = authorise ? 8 : 0;
    seeds.emplace_back(std::string(name) + ".bin", WithOptions(state, payload));
    std::vector<unsigned char> packed;
    zip::CompressedString(bytes, packed);
    // The lowest bit marks a gzip payload and leaves the state bit alone: 8 becomes 9, and 0
    // becomes 1.
    seeds.emplace_back(std::string(name) + "-gzip.bin", WithOptions(state | 1, SeedBytes_t(packed.begin(), packed.end())));
  }
  seeds.emplace_back("failed-status.bin", WithOptions(4, BytesOf("body of a 500")));
  // The payload opens with the two gzip signature bytes but goes on as plain text.
  seeds.emplace_back("upper-case-gzip.bin", WithOptions(2, BytesOf("\x1f\x8b not unpacked")));
  return seeds;
}

// The authentication tests' token answers, plain and gzip, for a fetch and a validation,
// and the failure and cancel paths.
Seeds_t GcsTokenAnswerSeeds() {
  const std::pair<const char*, const char*> answers[] = {
      {"tokens", gcs::answers::kTokens},
      {"tokens-in-second", gcs::answers::kTokensInSecondResponse},
      {"tokens-without-password", gcs::answers::kTokensWithoutPassword},
      {"tokens-without-account-name", gcs::answers::kTokensWithoutAccountName},
      {"service-error", gcs::answers::kServiceError},
  };
  Seeds_t seeds;
  for (const auto& [name, text] : answers) {
    CSM::Proto::TransactionResponse response;
    google::protobuf::TextFormat::Parser parser;
    parser.AllowPartialMessage(true);
    parser.ParseFromString(text, &response);
    const std::string bytes = response.SerializePartialAsString();
    std::vector<unsigned char> packed;
    zip::CompressedString(bytes, packed);
    const SeedBytes_t plain(bytes.begin(), bytes.end());
    const SeedBytes_t gzip(packed.begin(), packed.end());
    seeds.emplace_back(std::string(name) + ".bin", WithOptions(0, plain));
    seeds.emplace_back(std::string(name) + "-gzip.bin", WithOptions(1, gzip));
    // The validation variant reuses the plain bytes; only the options byte differs.
    seeds.emplace_back(std::string(name) + "-validation.bin", WithOptions(4, plain));
  }
  // A failed status is 2 here, while the transaction seeds above use 4, which in this function
  // means validation.
  seeds.emplace_back("failed-status.bin", WithOptions(2, BytesOf("refused")));
  seeds.emplace_back("bad-gzip.bin", WithOptions(1, BytesOf("\x1f\x8b not gzip")));
  // An empty body leaves the options byte as the whole input, as it does for the cancelled seed.
  seeds.emplace_back("connection-failed.bin", WithOptions(8, BytesOf("")));
  seeds.emplace_back("cancelled.bin", WithOptions(16, BytesOf("")));
  return seeds;
}

// The storer tests' item texts: whole, with a character outside the basic plane, and cut.
Seeds_t GcsStoredSecretSeeds() {
  // Each entry is a two-digit length followed by its text: 08 and pa55word, 07 and TOKUSER, 08 and
  // tokpass1. In the wide seed 03 fits the letter p plus a surrogate pair, so it matches UTF-16
  // units and not the five UTF-8 bytes. Its literal is split after \x80 because the hex escape
  // would otherwise swallow the digits that follow. The cut seed announces 9 characters and holds
  // 4.
  return {
      {"alice.bin", BytesOf("08pa55word07TOKUSER08tokpass1")},
      {"empty-entries.bin", BytesOf("000000")},
      {"wide.bin", BytesOf("03p\xF0\x9F\x98\x80" "00" "99" + std::string(99, 'x'))},
      {"cut.bin", BytesOf("09pa55")},
      {"not-utf8.bin", BytesOf("\xff\xfe")},
  };
}

// The adventure client tests' answers, each for the request kind it answers (the first
// byte: the kind), and a failed transfer of each kind.
Seeds_t GcsAdventureAnswerSeeds() {
  // The same answer may serve several kinds: the community data stands under 2, 4 and 5, so one
  // payload reaches different handling.
  const std::tuple<const char*, uint8_t, const char*> answers[] = {
      {"created", 0, gcs::answers::kCreated},
      {"duplicate", 0, gcs::answers::kCreateDuplicate},
      {"update-invalid-id", 1, gcs::answers::kUpdateInvalidId},
      {"updated", 1, gcs::answers::kUpdated},
      {"refresh", 2, gcs::answers::kCommunityData},
      {"search", 3, gcs::answers::kSearchWithIncompleteEntry},
      {"featured", 4, gcs::answers::kCommunityData},
      {"community", 5, gcs::answers::kCommunityData},
      {"review-error", 6, gcs::answers::kReviewError},
      {"server-state", 7, gcs::answers::kUpdated},
      {"download-count", 8, gcs::answers::kDownloadCount},
      {"user-rating", 9, gcs::answers::kUserRating},
      {"name-taken", 10, gcs::answers::kDisplayNameTaken},
      {"display-name", 11, gcs::answers::kDisplayName},
      {"ok-without-answer", 0, gcs::answers::kOkWithoutAdventureAnswer},
      {"service-error", 11, gcs::answers::kServiceError},
  };
  Seeds_t seeds;
  for (const auto& [name, kind, text] : answers) {
    CSM::Proto::TransactionResponse response;
    google::protobuf::TextFormat::Parser parser;
    parser.AllowPartialMessage(true);
    parser.ParseFromString(text, &response);
    const std::string bytes = response.SerializePartialAsString();
    seeds.emplace_back(std::string(name) + ".bin", WithOptions(kind, SeedBytes_t(bytes.begin(), bytes.end())));
  }
  // The bound covers kinds 0 to 11 of the table above and must grow with it. Adding 16 by a
  // bitwise or keeps the kind readable, as in 5 | 16 = 21, only while kinds stay below 16.
  for (uint8_t kind = 0; kind < 12; ++kind) {
    seeds.emplace_back("failed-" + std::to_string(kind) + ".bin", WithOptions(kind | 16, BytesOf("")));
  }
  return seeds;
}

}  // namespace tlx::fuzz
