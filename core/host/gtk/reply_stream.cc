// A GInputStream over a list of GBytes that hands out at most a fixed number
// of bytes per read. It is pollable and always readable, so WebKit's
// asynchronous reads finish on the main loop without a helper thread.

#include "core/host/gtk/reply_stream.h"

#include <algorithm>
#include <cstring>

namespace {

struct QuarnReplyStream {
  GInputStream parent;
  GPtrArray* parts;  // of GBytes
  guint part;        // the one being read
  gsize offset;      // within it
  gsize piece;
};

struct QuarnReplyStreamClass {
  GInputStreamClass parent;
};

void quarn_reply_stream_pollable_init(GPollableInputStreamInterface* iface);

G_DEFINE_TYPE_WITH_CODE(QuarnReplyStream, quarn_reply_stream, G_TYPE_INPUT_STREAM,
                        G_IMPLEMENT_INTERFACE(G_TYPE_POLLABLE_INPUT_STREAM, quarn_reply_stream_pollable_init))

gssize read_piece(QuarnReplyStream* self, void* buffer, gsize count) {
  while (self->part < self->parts->len) {
    gsize size = 0;
    const auto* data =
        static_cast<const char*>(g_bytes_get_data(static_cast<GBytes*>(self->parts->pdata[self->part]), &size));
    if (self->offset == size) {
      ++self->part;
      self->offset = 0;
      continue;
    }
    const gsize n = std::min({count, self->piece, size - self->offset});
    std::memcpy(buffer, data + self->offset, n);
    self->offset += n;
    return static_cast<gssize>(n);
  }
  return 0;  // the end
}

gssize quarn_reply_stream_read(GInputStream* stream, void* buffer, gsize count, GCancellable*, GError**) {
  return read_piece(reinterpret_cast<QuarnReplyStream*>(stream), buffer, count);
}

gssize quarn_reply_stream_read_nonblocking(GPollableInputStream* stream, void* buffer, gsize count, GError**) {
  return read_piece(reinterpret_cast<QuarnReplyStream*>(stream), buffer, count);
}

gboolean quarn_reply_stream_is_readable(GPollableInputStream*) { return TRUE; }

// Never needed while the stream is always readable, but part of the interface.
GSource* quarn_reply_stream_create_source(GPollableInputStream* stream, GCancellable* cancellable) {
  GSource* now = g_timeout_source_new(0);
  GSource* source = g_pollable_source_new_full(stream, now, cancellable);
  g_source_unref(now);
  return source;
}

void quarn_reply_stream_pollable_init(GPollableInputStreamInterface* iface) {
  iface->is_readable = quarn_reply_stream_is_readable;
  iface->create_source = quarn_reply_stream_create_source;
  iface->read_nonblocking = quarn_reply_stream_read_nonblocking;
}

void quarn_reply_stream_finalize(GObject* object) {
  g_ptr_array_unref(reinterpret_cast<QuarnReplyStream*>(object)->parts);
  G_OBJECT_CLASS(quarn_reply_stream_parent_class)->finalize(object);
}

void quarn_reply_stream_class_init(QuarnReplyStreamClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = quarn_reply_stream_finalize;
  G_INPUT_STREAM_CLASS(klass)->read_fn = quarn_reply_stream_read;
}

void quarn_reply_stream_init(QuarnReplyStream* self) {
  self->parts = g_ptr_array_new_with_free_func(reinterpret_cast<GDestroyNotify>(g_bytes_unref));
}

}  // namespace

namespace quarn::host::gtk {

GInputStream* reply_stream_new(std::initializer_list<GBytes*> parts, gsize piece) {
  auto* stream = static_cast<QuarnReplyStream*>(g_object_new(quarn_reply_stream_get_type(), nullptr));
  for (GBytes* part : parts) g_ptr_array_add(stream->parts, part);
  stream->piece = piece;
  return G_INPUT_STREAM(stream);
}

}  // namespace quarn::host::gtk
