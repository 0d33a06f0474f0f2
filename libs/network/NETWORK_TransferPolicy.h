// The settings every transfer of the program gets, whichever part of the program makes
// it: http and https only, at most 7 redirects, TLS peers and host names always verified,
// a redirect from https never to plain http. Callers of the transfer library outside this
// library (the asynchronous requests) set up their handles through this one function, so
// there is one TLS policy in the program.
#pragma once

#include <string>

#include "NETWORK_Http.h"  // TlsOptions_t

namespace network {

// Sets up the transfer library for the process (once; later calls do nothing).
void InitTransferLibrary();

// Frees what the TLS library keeps for the calling thread (its random generators, its error
// queue). The library frees that itself only when the thread ends, which for a detached
// thread may come after the process's exit has cleaned the library up, losing it and racing
// the cleanup: such a thread calls this once its transfers are done, while the exit still
// waits for it. A later transfer on the thread sets the state up again.
void ReleaseThreadTlsState();

// Applies the policy to a transfer-library handle (a CURL*) for `address`; `errorBuffer`
// (CURL_ERROR_SIZE bytes) receives the library's error texts.
void ApplyTransferPolicy(void* handle, const std::string& address, const TlsOptions_t& tls, char* errorBuffer);

// True for an address that parses as an http or https URL.
bool IsHttpAddress(const std::string& address);

}  // namespace network
