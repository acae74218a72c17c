// Fetching the manifest and the program over HTTPS, trusting the system's
// certificate store, with the system's HTTP library (libcurl on Linux,
// WinHTTP on Windows; the build picks the file). Plain HTTP is taken only
// from the loopback address, where the tests serve their releases;
// redirects go to HTTPS only (address.h).
#pragma once

#include <cstddef>
#include <string>

#include "core/base/result.h"

namespace quarn::update {

struct FetchLimits {
  std::size_t max_bytes = 0;
  std::string too_large;  // the message when the body would exceed max_bytes
  long seconds = 60;      // for the whole transfer
};

// The body of a 2xx answer, or one sentence saying what went wrong: the
// address could not be reached, the secure connection failed, the server
// answered with an error status, the time ran out, or the body was too
// large (refused as soon as its announced or received length says so).
Expected<std::string> fetch(const std::string& url, const FetchLimits& limits);

}  // namespace quarn::update
