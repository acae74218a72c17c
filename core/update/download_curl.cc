// The download on libcurl (Linux).
#include "core/update/download.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "core/update/address.h"

namespace quarn::update {
namespace {

// Collects the body for on_data up to `max` bytes, and `too_large` records that the write
// callback, not the network, ended the transfer.
struct Body {
  std::string bytes;
  std::size_t max = 0;
  bool too_large = false;
};

std::size_t on_data(char* data, std::size_t size, std::size_t count, void* user) {
  auto* body = static_cast<Body*>(user);
  const std::size_t n = size * count;
  // This is checked before appending, so the body never exceeds max; with a max of 0, any nonempty
  // body is refused.
  if (body->bytes.size() + n > body->max) {
    body->too_large = true;
    return 0;  // ends the transfer
  }
  body->bytes.append(data, n);
  return n;
}

struct UrlParts {
  std::string scheme, host;
};

// If libcurl cannot give any one part, the whole parse fails. The host of an IPv6 address comes
// back in brackets, a form loopback accepts.
std::optional<UrlParts> parts_of(const std::string& url) {
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> handle(curl_url(), curl_url_cleanup);
  if (!handle || curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return std::nullopt;
  UrlParts parts;
  for (auto [part, out] : {std::pair{CURLUPART_SCHEME, &parts.scheme}, std::pair{CURLUPART_HOST, &parts.host}}) {
    char* text = nullptr;
    if (curl_url_get(handle.get(), part, &text, 0) != CURLUE_OK) return std::nullopt;
    *out = text;
    curl_free(text);
  }
  return parts;
}

bool tls_failure(CURLcode code) {
  switch (code) {
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_USE_SSL_FAILED: return true;
    default: return false;
  }
}

}  // namespace

Expected<std::string> fetch(const std::string& url, const FetchLimits& limits) {
  // curl_global_init is not thread-safe, so it runs once before the first easy handle, whichever
  // thread fetches first.
  static std::once_flag curl_ready;
  std::call_once(curl_ready, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

  auto parts = parts_of(url);
  if (!parts) return Error{"\"" + url + "\" is not a valid address"};
  if (auto refused = refused_address(url, parts->scheme, parts->host)) return Error{*refused};

  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) return Error{"the download could not start"};
  Body body{.max = limits.max_bytes};
  // The buffer starts empty, so if it is still empty after the transfer, libcurl wrote no detail
  // and curl_easy_strerror's text is used instead.
  char reason[CURL_ERROR_SIZE] = "";
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https,http");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");  // as refused_redirect says
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);  // worker threads: no SIGALRM for name lookups
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 15L);
  curl_easy_setopt(c, CURLOPT_TIMEOUT, limits.seconds);
  // libcurl refuses the body as soon as an announced length exceeds this limit, and on_data covers
  // answers that announce none. libcurl reads a limit of 0 as no limit at all.
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.max_bytes));
  curl_easy_setopt(c, CURLOPT_USERAGENT, "Quarn-updater");
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, reason);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_data);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &body);

  const CURLcode code = curl_easy_perform(c);
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  const std::string why = reason[0] ? reason : curl_easy_strerror(code);
  const std::string& host = parts->host;

  // This is tested before the switch because on_data's early return makes libcurl report a write
  // error, which would otherwise read as a generic download failure.
  if (body.too_large || code == CURLE_FILESIZE_EXCEEDED) return Error{limits.too_large};
  switch (code) {
    case CURLE_OK: break;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT: return Error{"couldn't reach " + host + ": " + why};
    case CURLE_OPERATION_TIMEDOUT: return Error{host + " did not answer in time: " + why};
    // Exceeding five redirects, or a redirect to plain HTTP barred by the protocol options above,
    // also lands here as a generic failure.
    default:
      if (tls_failure(code)) return Error{"the secure connection to " + host + " failed: " + why};
      return Error{"the download from " + host + " failed: " + why};
  }
  // libcurl reports CURLE_OK for a 404 as well, since no fail-on-error option is set, so the
  // status code decides here.
  if (status < 200 || status > 299) {
    return Error{host + " answered HTTP " + std::to_string(status) + " for " + url};
  }
  return std::move(body.bytes);
}

}  // namespace quarn::update
