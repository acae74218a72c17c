// The stream WebKit reads every quarn:// answer from. It hands the bytes out
// in pieces small enough for WebKit to pass each one to the web process
// inline: an 8 KiB read (WebKit's buffer size) is sent through a shared
// memory file of its own, which made a 16 MB reply cost about a third more
// CPU and wall time on this machine.
#pragma once

#include <gio/gio.h>

#include <initializer_list>

namespace quarn::host::gtk {

// WebKit passes a message inline up to about 4 KiB, header included.
inline constexpr gsize kReplyPiece = 3840;

// A readable stream over `parts`, one after the other, that never returns
// more than `piece` bytes from one read. It takes over the references to the
// parts; their bytes are not copied.
GInputStream* reply_stream_new(std::initializer_list<GBytes*> parts, gsize piece = kReplyPiece);

}  // namespace quarn::host::gtk
