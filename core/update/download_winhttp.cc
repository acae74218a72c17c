// The download on WinHTTP (Windows). Redirects are followed here rather
// than by WinHTTP, so that each next address meets refused_redirect first;
// and each blocking call is given only the time left, so the time limit
// holds for the whole transfer however the server paces it.
#include "core/update/download.h"

#include <windows.h>
#include <shlwapi.h>
#include <winhttp.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include "core/text/number.h"
#include "core/text/utf16.h"
#include "core/update/address.h"

namespace quarn::update {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kMaxRedirects = 5;
constexpr DWORD kConnectMs = 15000;
constexpr DWORD kLongestUrl = 8192;

struct HandleClose {
  void operator()(HINTERNET handle) const { WinHttpCloseHandle(handle); }
};
using Handle = std::unique_ptr<void, HandleClose>;

// The system's text for a WinHTTP error (WinHTTP keeps its own table).
std::string reason(DWORD code) {
  wchar_t* text = nullptr;
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_FROM_SYSTEM |
                         FORMAT_MESSAGE_IGNORE_INSERTS,
                     GetModuleHandleW(L"winhttp.dll"), code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string said = length > 0 ? text::narrow(std::wstring_view(text, length)) : std::string();
  if (text) LocalFree(text);
  while (!said.empty() && (said.back() == '\n' || said.back() == '\r' || said.back() == ' ' || said.back() == '.')) {
    said.pop_back();
  }
  if (said.empty()) {
    // Wine's WinHTTP has no texts of its own.
    switch (code) {
      case ERROR_WINHTTP_TIMEOUT:
      case WSAETIMEDOUT: said = "The operation timed out"; break;
      case ERROR_WINHTTP_NAME_NOT_RESOLVED: said = "The server name could not be resolved"; break;
      case ERROR_WINHTTP_CANNOT_CONNECT: said = "A connection with the server could not be made"; break;
      case ERROR_WINHTTP_CONNECTION_ERROR: said = "The connection with the server was ended"; break;
      case ERROR_WINHTTP_SECURE_FAILURE: said = "A security error occurred"; break;
      case ERROR_WINHTTP_SECURE_CHANNEL_ERROR: said = "The secure channel could not be set up"; break;
      case ERROR_WINHTTP_SECURE_INVALID_CA: said = "The certificate's authority is not trusted"; break;
      case ERROR_WINHTTP_INVALID_SERVER_RESPONSE: said = "The server's answer could not be read"; break;
      default: said = "Unknown error";
    }
  }
  return said + " (os error " + std::to_string(code) + ")";
}

// One sentence for a failed WinHTTP call, by what the user can do about it.
Error failure(const std::string& host, DWORD code) {
  switch (code) {
    case ERROR_WINHTTP_NAME_NOT_RESOLVED:
    case ERROR_WINHTTP_CANNOT_CONNECT: return Error{"couldn't reach " + host + ": " + reason(code)};
    case ERROR_WINHTTP_TIMEOUT:
    case WSAETIMEDOUT:  // Wine's WinHTTP passes its socket's on
      return Error{host + " did not answer in time: " + reason(code)};
    case ERROR_WINHTTP_SECURE_FAILURE:
    case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID:
    case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
    case ERROR_WINHTTP_SECURE_INVALID_CA:
    case ERROR_WINHTTP_SECURE_CERT_REV_FAILED:
    case ERROR_WINHTTP_SECURE_CHANNEL_ERROR:
    case ERROR_WINHTTP_SECURE_INVALID_CERT:
    case ERROR_WINHTTP_SECURE_CERT_REVOKED:
    case ERROR_WINHTTP_SECURE_CERT_WRONG_USAGE:
      return Error{"the secure connection to " + host + " failed: " + reason(code)};
    default: return Error{"the download from " + host + " failed: " + reason(code)};
  }
}

// A header's text, or nothing when the answer has none.
std::optional<std::wstring> header(HINTERNET request, DWORD which) {
  DWORD size = 0;
  WinHttpQueryHeaders(request, which, WINHTTP_HEADER_NAME_BY_INDEX, nullptr, &size, WINHTTP_NO_HEADER_INDEX);
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return std::nullopt;
  std::wstring value(size / sizeof(wchar_t), L'\0');
  if (!WinHttpQueryHeaders(request, which, WINHTTP_HEADER_NAME_BY_INDEX, value.data(), &size,
                           WINHTTP_NO_HEADER_INDEX)) {
    return std::nullopt;
  }
  value.resize(size / sizeof(wchar_t));
  return value;
}

// An address as WinHTTP splits it, with the parts the rule and the
// connection need.
struct Address {
  std::string scheme;
  std::wstring host;
  INTERNET_PORT port = 0;
  std::wstring path;  // with the query
};

// Nothing when WinHTTP cannot read `url`; `unknown_scheme` tells why.
std::optional<Address> address_of(const std::string& url, bool& unknown_scheme) {
  const std::wstring wide = text::widen(url);
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  parts.dwHostNameLength = parts.dwUrlPathLength = parts.dwExtraInfoLength = parts.dwSchemeLength = DWORD(-1);
  unknown_scheme = false;
  if (!WinHttpCrackUrl(wide.c_str(), static_cast<DWORD>(wide.size()), 0, &parts)) {
    unknown_scheme = GetLastError() == ERROR_WINHTTP_UNRECOGNIZED_SCHEME;
    return std::nullopt;
  }
  if (parts.dwHostNameLength == 0) return std::nullopt;
  Address address;
  address.scheme = parts.nScheme == INTERNET_SCHEME_HTTPS  ? "https"
                   : parts.nScheme == INTERNET_SCHEME_HTTP ? "http"
                                                           : "other";
  address.host.assign(parts.lpszHostName, parts.dwHostNameLength);
  address.port = parts.nPort;
  address.path.assign(parts.lpszUrlPath, parts.dwUrlPathLength);
  if (parts.lpszExtraInfo) address.path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  // The fragment is the page's, never sent.
  address.path = address.path.substr(0, address.path.find(L'#'));
  if (address.path.empty()) address.path = L"/";
  return address;
}

// Where a redirect's Location leads from `base`: as it is when absolute,
// else resolved against `base`.
std::optional<std::string> resolved(const std::string& base, const std::wstring& location) {
  if (location.find(L"://") != std::wstring::npos) return text::narrow(location);
  wchar_t out[kLongestUrl];
  DWORD length = kLongestUrl;
  if (UrlCombineW(text::widen(base).c_str(), location.c_str(), out, &length, URL_DONT_SIMPLIFY) != S_OK) {
    return std::nullopt;
  }
  return text::narrow(std::wstring_view(out, length));
}

// The milliseconds left until `deadline`, at least one (zero would mean
// "wait forever" to WinHTTP).
DWORD left_ms(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return static_cast<DWORD>(std::clamp<long long>(left, 1, 0x7fffffff));
}

// The whole transfer of one address, or the next address when the answer
// is a redirect.
struct Answer {
  std::string body;
  std::optional<std::string> redirect;
};

class Transfer {
 public:
  Transfer(const FetchLimits& limits, Clock::time_point deadline) : limits_(limits), deadline_(deadline) {}

  Expected<Answer> get(HINTERNET session, const std::string& url, const Address& address) {
    const std::string host = text::narrow(address.host);
    Handle connection(WinHttpConnect(session, address.host.c_str(), address.port, 0));
    if (!connection) return failure(host, GetLastError());
    Handle request(WinHttpOpenRequest(connection.get(), L"GET", address.path.c_str(), nullptr, WINHTTP_NO_REFERER,
                                      WINHTTP_DEFAULT_ACCEPT_TYPES,
                                      address.scheme == "https" ? WINHTTP_FLAG_SECURE : 0));
    if (!request) return failure(host, GetLastError());
    DWORD no_redirects = WINHTTP_DISABLE_REDIRECTS;
    WinHttpSetOption(request.get(), WINHTTP_OPTION_DISABLE_FEATURE, &no_redirects, sizeof no_redirects);
    HINTERNET r = request.get();

    if (!give_time_left(r) ||
        !WinHttpSendRequest(r, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0) ||
        !give_time_left(r) || !WinHttpReceiveResponse(r, nullptr)) {
      return failed(host, GetLastError());
    }
    DWORD status = 0, size = sizeof status;
    if (!WinHttpQueryHeaders(r, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, WINHTTP_HEADER_NAME_BY_INDEX,
                             &status, &size, WINHTTP_NO_HEADER_INDEX)) {
      return failed(host, GetLastError());
    }
    if (status == 301 || status == 302 || status == 303 || status == 307 || status == 308) {
      auto location = header(r, WINHTTP_QUERY_LOCATION);
      auto next = location ? resolved(url, *location) : std::nullopt;
      if (!next) return Error{"the download from " + host + " failed: its redirect names no address"};
      return Answer{.redirect = std::move(*next)};
    }
    if (status < 200 || status > 299) return Error{host + " answered HTTP " + std::to_string(status) + " for " + url};

    // Refused as soon as the announced length says so.
    std::optional<std::uint64_t> announced;
    if (auto length = header(r, WINHTTP_QUERY_CONTENT_LENGTH)) {
      announced = text::parse_unsigned<std::uint64_t>(text::narrow(*length));
      if (announced && *announced > limits_.max_bytes) return Error{limits_.too_large};
    }
    Answer answer;
    char buffer[64 * 1024];
    for (;;) {
      // Only what has arrived is read: a read of more waits for all of it,
      // however slowly a server drips it.
      DWORD ready = 0, got = 0;
      if (!give_time_left(r) || !WinHttpQueryDataAvailable(r, &ready)) return failed(host, GetLastError());
      if (ready == 0) break;
      if (!WinHttpReadData(r, buffer, std::min<DWORD>(ready, sizeof buffer), &got)) {
        return failed(host, GetLastError());
      }
      if (got == 0) break;
      if (answer.body.size() + got > limits_.max_bytes) return Error{limits_.too_large};
      answer.body.append(buffer, got);
    }
    if (announced && answer.body.size() != *announced) {
      return Error{"the download from " + host + " failed: the connection ended after " +
                   std::to_string(answer.body.size()) + " of " + std::to_string(*announced) + " bytes"};
    }
    return answer;
  }

 private:
  // The next blocking call may take only the time left (the connection no
  // more than kConnectMs of it); false once none is left.
  bool give_time_left(HINTERNET request) {
    if (Clock::now() >= deadline_) {
      SetLastError(ERROR_WINHTTP_TIMEOUT);
      return false;
    }
    DWORD left = left_ms(deadline_);
    // The wait for the answer's headers has a timeout of its own.
    return WinHttpSetTimeouts(request, static_cast<int>(left), static_cast<int>(std::min(left, kConnectMs)),
                              static_cast<int>(left), static_cast<int>(left)) &&
           WinHttpSetOption(request, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &left, sizeof left);
  }

  // A timeout past the deadline is the whole transfer's, whichever call saw it.
  Error failed(const std::string& host, DWORD code) {
    if ((code == ERROR_WINHTTP_TIMEOUT || code == WSAETIMEDOUT) && Clock::now() >= deadline_) {
      return Error{host + " did not answer in time: the transfer took longer than " + std::to_string(limits_.seconds) +
                   " s"};
    }
    return failure(host, code);
  }

  const FetchLimits& limits_;
  const Clock::time_point deadline_;
};

}  // namespace

Expected<std::string> fetch(const std::string& url, const FetchLimits& limits) {
  bool unknown_scheme = false;
  auto address = address_of(url, unknown_scheme);
  // Another scheme is refused by the rule; no scheme at all is no address.
  if (!address && unknown_scheme && url.find("://") != std::string::npos) return Error{*refused_address(url, "", "")};
  if (!address) return Error{"\"" + url + "\" is not a valid address"};
  if (auto refused = refused_address(url, address->scheme, text::narrow(address->host))) return Error{*refused};

  Handle session(WinHttpOpen(L"Quarn-updater", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                             WINHTTP_NO_PROXY_BYPASS, 0));
  if (!session) return Error{"the download could not start: " + reason(GetLastError())};
  Transfer transfer(limits, Clock::now() + std::chrono::seconds(limits.seconds));
  std::string current = url;
  for (int redirects = 0;; ++redirects) {
    auto answer = transfer.get(session.get(), current, *address);
    if (!answer) return answer.error();
    if (!answer->redirect) return std::move(answer->body);
    const std::string host = text::narrow(address->host);
    if (redirects == kMaxRedirects) {
      return Error{"the download from " + host + " failed: more than " + std::to_string(kMaxRedirects) + " redirects"};
    }
    current = *answer->redirect;
    address = address_of(current, unknown_scheme);
    if (auto refused = refused_redirect(current, address ? address->scheme : "")) {
      return Error{"the download from " + host + " failed: " + *refused};
    }
    if (!address) return Error{"the download from " + host + " failed: it was sent on to \"" + current + "\""};
  }
}

}  // namespace quarn::update
