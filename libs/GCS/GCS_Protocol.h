// The connected-services messages as this library's headers name them: forward
// declarations of the classes generated from the schemas in proto/ (only the library's
// sources and its tests include the generated headers), and the two status values that
// accompany a transaction's result.
#pragma once

#include <cstdint>

namespace CSM::Proto {
class TransactionRequest;
class TransactionResponse;
namespace Adventures {
class Metadata;
class MMetadata;
}  // namespace Adventures
}  // namespace CSM::Proto

namespace gcs {

// Handed to a session's client with each result: 0 and 0 when the answer parsed as a
// complete TransactionResponse, 3 and 2 when it did not. They are not the protocol's own
// transaction status.
using TransactionStatus_t = std::uint32_t;
using ActivityStatus_t = std::uint32_t;

inline constexpr TransactionStatus_t gcTransactionParsed = 0;
inline constexpr ActivityStatus_t gcActivityParsed = 0;
inline constexpr TransactionStatus_t gcTransactionNotParsed = 3;
inline constexpr ActivityStatus_t gcActivityNotParsed = 2;

// The client type every request names.
inline constexpr std::uint32_t gcClientTypeId = 65;

}  // namespace gcs
