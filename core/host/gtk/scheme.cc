// The quarn:// scheme handler. Every request is answered exactly once, on the
// main thread: assets at once, bridge calls when their command answers (a
// worker command answers later, from the main loop), local files when GIO has
// opened them without blocking the loop.
//
//   GET  quarn://app/<asset path>        the embedded page, decompressed
//   POST quarn://app/__quarn/invoke      {"cmd","args"} in, the reply envelope out
//   GET  quarn://app/__quarn/reply/<id>  a big reply's envelope, shelved for the page
//   GET  quarn://app/fs/<encoded path>   a local file's bytes (image previews)

#include "core/host/gtk/scheme.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/app/assets.h"
#include "core/commands/reply.h"
#include "core/host/bridge_script.h"
#include "core/host/file_types.h"
#include "core/host/gtk/reply_stream.h"

namespace quarn::host::gtk {
namespace {

constexpr std::string_view kOriginPrefix = "quarn://app/";
constexpr std::string_view kOwnOrigin = "quarn://app";
constexpr std::string_view kFilePathPrefix = "/fs/";
constexpr char kTextType[] = "text/plain; charset=utf-8";

// Hands the bytes to WebKit without copying them again; GLib frees the text
// once WebKit has read it.
GBytes* bytes_of(std::string text) {
  auto* owned = new std::string(std::move(text));
  return g_bytes_new_with_free_func(
      owned->data(), owned->size(), [](gpointer data) { delete static_cast<std::string*>(data); }, owned);
}

// Local files carry the policy that keeps them from ever running as code.
enum class Served { kOurs, kLocalFile };

void finish(WebKitURISchemeRequest* request, GInputStream* body, gint64 length, int status, const char* content_type,
            Served served = Served::kOurs) {
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(body, length);
  webkit_uri_scheme_response_set_status(response, status, nullptr);
  webkit_uri_scheme_response_set_content_type(response, content_type);
  // Also as a header, or the page's fetch() would not see the type.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_replace(headers, "Content-Type", content_type);
  if (served == Served::kLocalFile) {
    for (const Header& header : kServedFileHeaders) soup_message_headers_replace(headers, header.name, header.value);
  }
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

// Answers with `parts` one after the other, without copying them.
void finish_parts(WebKitURISchemeRequest* request, int status, const char* content_type,
                  std::initializer_list<GBytes*> parts) {
  gint64 length = 0;
  for (GBytes* part : parts) length += static_cast<gint64>(g_bytes_get_size(part));
  GInputStream* body = reply_stream_new(parts);
  finish(request, body, length, status, content_type);
  g_object_unref(body);
}

void finish_bytes(WebKitURISchemeRequest* request, int status, const char* content_type, std::string text) {
  finish_parts(request, status, content_type, {bytes_of(std::move(text))});
}

// The page's request body is JSON text that WebKit already holds in memory,
// so reading it here does not wait on anything.
std::optional<std::string> read_body(WebKitURISchemeRequest* request) {
  GInputStream* body = webkit_uri_scheme_request_get_http_body(request);
  if (!body) return std::string();
  std::string text;
  char chunk[16384];
  GError* error = nullptr;
  gssize read = 0;
  while ((read = g_input_stream_read(body, chunk, sizeof chunk, nullptr, &error)) > 0) text.append(chunk, read);
  g_object_unref(body);
  if (error) {
    g_error_free(error);
    return std::nullopt;
  }
  return text;
}

// A value's envelope is three parts of one stream, so the reply's JSON text
// (16 MB for a wide listing) goes to WebKit as it is, never copied on the
// main thread.
void finish_reply(WebKitURISchemeRequest* request, Reply reply) {
  if (!reply.ok) {
    finish_bytes(request, 200, "application/json", envelope(reply));
    return;
  }
  finish_parts(
      request, 200, "application/json",
      {g_bytes_new_static(kValueEnvelopeHead.data(), kValueEnvelopeHead.size()), bytes_of(std::move(reply.text)),
       g_bytes_new_static(kValueEnvelopeTail.data(), kValueEnvelopeTail.size())});
}

// Holds a request until its one answer. Responders may run long after the
// handler returned (worker commands), always on the main thread.
using Pending = std::shared_ptr<WebKitURISchemeRequest*>;

template <typename Answer>
void answer_once(const Pending& pending, Answer answer) {
  WebKitURISchemeRequest* request = std::exchange(*pending, nullptr);
  if (!request) return;
  answer(request);
  g_object_unref(request);
}

// A POST from a document of another origin (a fetch from a page the view
// should never have shown) says so in its Origin.
bool from_own_page(WebKitURISchemeRequest* request, const Bridge* bridge) {
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  const char* origin = headers ? soup_message_headers_get_one(headers, "Origin") : nullptr;
  if (origin && std::string_view(origin) != kOwnOrigin) return false;
  return bridge && webkit_uri_scheme_request_get_web_view(request) == bridge->view && takes_requests(*bridge);
}

void answer_invoke(WebKitURISchemeRequest* request, const Bridge* bridge) {
  if (!from_own_page(request, bridge)) {
    finish_bytes(request, 403, kTextType, std::string(kForeignPage));
    return;
  }
  const Dispatcher& dispatcher = bridge->dispatcher;
  std::optional<std::string> body = read_body(request);
  if (!body) {
    finish_bytes(request, 400, kTextType, "The command request could not be read.");
    return;
  }
  auto pending = std::make_shared<WebKitURISchemeRequest*>(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request)));
  dispatcher.dispatch_text(*body, [pending](Reply reply) {
    answer_once(pending, [&](WebKitURISchemeRequest* r) { finish_reply(r, std::move(reply)); });
  });
}

void answer_shelved(WebKitURISchemeRequest* request, Bridge* bridge, std::string_view token) {
  std::optional<Reply> reply = bridge ? take_shelved(*bridge, token) : std::nullopt;
  if (!reply) {
    finish_bytes(request, 404, kTextType, "This reply was already fetched, or its page was loaded again.");
    return;
  }
  finish_reply(request, std::move(*reply));
}

void answer_asset(WebKitURISchemeRequest* request, std::string_view path) {
  const app::Asset* asset = app::find_asset(path);
  if (!asset) {
    finish_bytes(request, 404, kTextType, "Not found: " + std::string(path));
    return;
  }
  std::optional<std::string> bytes = app::decompress(*asset);
  if (!bytes) {
    finish_bytes(request, 500, kTextType, "The stored page file " + std::string(path) + " is damaged.");
    return;
  }
  finish_bytes(request, 200, std::string(asset->content_type).c_str(), std::move(*bytes));
}

// --- local files ------------------------------------------------------------

struct FileRequest {
  WebKitURISchemeRequest* request;
  GFile* file;
  std::string path;
  goffset size = 0;

  ~FileRequest() {
    g_object_unref(file);
    g_object_unref(request);
  }
};

void refuse_file(std::unique_ptr<FileRequest> pending, GError* error) {
  int status = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED) ? 403 : 404;
  finish_bytes(pending->request, status, kTextType, error->message);
  g_error_free(error);
}

void on_file_opened(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<FileRequest> pending(static_cast<FileRequest*>(data));
  GError* error = nullptr;
  GFileInputStream* stream = g_file_read_finish(G_FILE(source), result, &error);
  if (!stream) return refuse_file(std::move(pending), error);
  // WebKit reads the stream asynchronously, so a large picture never holds
  // up the main loop.
  finish(pending->request, G_INPUT_STREAM(stream), pending->size, 200, file_type_for(pending->path),
         Served::kLocalFile);
  g_object_unref(stream);
}

void on_file_info(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<FileRequest> pending(static_cast<FileRequest*>(data));
  GError* error = nullptr;
  GFileInfo* info = g_file_query_info_finish(G_FILE(source), result, &error);
  if (!info) return refuse_file(std::move(pending), error);
  const bool regular = g_file_info_get_file_type(info) == G_FILE_TYPE_REGULAR;
  pending->size = g_file_info_get_size(info);
  g_object_unref(info);
  // Opening a FIFO would wait for a writer forever; folders have no bytes.
  if (!regular) {
    finish_bytes(pending->request, 404, kTextType, "Not a regular file: " + pending->path);
    return;
  }
  GFile* file = pending->file;
  g_file_read_async(file, G_PRIORITY_DEFAULT, nullptr, on_file_opened, pending.release());
}

void answer_file(WebKitURISchemeRequest* request, std::string_view encoded) {
  char* decoded = g_uri_unescape_string(std::string(encoded).c_str(), nullptr);
  if (!decoded || decoded[0] != '/') {
    finish_bytes(request, 404, kTextType, "Not an absolute path: " + std::string(encoded));
    g_free(decoded);
    return;
  }
  auto* pending =
      new FileRequest{WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request)), g_file_new_for_path(decoded), decoded};
  g_free(decoded);
  g_file_query_info_async(pending->file, G_FILE_ATTRIBUTE_STANDARD_TYPE "," G_FILE_ATTRIBUTE_STANDARD_SIZE,
                          G_FILE_QUERY_INFO_NONE, G_PRIORITY_DEFAULT, nullptr, on_file_info, pending);
}

// --- routing ----------------------------------------------------------------

void handle(WebKitURISchemeRequest* request, gpointer) {
  // Every window's view shares the scheme; each has its own bridge.
  Bridge* bridge = bridge_of(webkit_uri_scheme_request_get_web_view(request));
  const char* method_text = webkit_uri_scheme_request_get_http_method(request);
  const std::string_view method = method_text ? method_text : "GET";
  const std::string_view uri = webkit_uri_scheme_request_get_uri(request);
  const char* path_text = webkit_uri_scheme_request_get_path(request);
  const std::string_view path = path_text ? path_text : "/";

  if (!uri.starts_with(kOriginPrefix)) {
    finish_bytes(request, 404, kTextType, "Not found: " + std::string(uri));
  } else if (path == kInvokePath) {
    if (method == "POST") {
      answer_invoke(request, bridge);
    } else {
      finish_bytes(request, 405, kTextType, "The command bridge takes POST requests only.");
    }
  } else if (method != "GET") {
    finish_bytes(request, 405, kTextType, "Only GET is served here.");
  } else if (path.starts_with(kShelfPath)) {
    answer_shelved(request, bridge, path.substr(kShelfPath.size()));
  } else if (path.starts_with(kFilePathPrefix)) {
    answer_file(request, path.substr(kFilePathPrefix.size()));
  } else {
    answer_asset(request, path);
  }
}

}  // namespace

void register_app_scheme(WebKitWebContext* context) {
  webkit_web_context_register_uri_scheme(context, kScheme, handle, nullptr, nullptr);
  // Secure, so the page counts as a secure context (clipboard writes need
  // one); CORS-enabled, so the module script's crossorigin load is allowed.
  // Never "local": that breaks module scripts.
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
}

}  // namespace quarn::host::gtk
