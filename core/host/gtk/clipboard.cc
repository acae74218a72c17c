/*
 * Backs the desktop services with GTK's CLIPBOARD selection and its application chooser. put_files
 * builds an Offer with all three texts, and give serves whichever form a reader asks for until
 * release frees it. Reads start on a worker: take_files posts a request to the UI thread,
 * on_targets picks the richest form, and a content callback fulfils the Read's promise, which the
 * worker waits on for at most ten seconds. choose_application likewise posts a modal dialog and
 * blocks until it is answered.
 */
#include "core/host/gtk/clipboard.h"

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/host/file_uris.h"
#include "core/text/json.h"

namespace quarn::host::gtk {
namespace {

constexpr char kUriList[] = "text/uri-list";
constexpr char kCopiedFiles[] = "x-special/gnome-copied-files";

// An owner that never answers must not hold a worker for ever.
constexpr auto kReadTimeout = std::chrono::seconds(10);

enum Target : guint { uri_list_target = 1, copied_files_target = 2, text_target = 3 };

// What this program has on the clipboard, in every form it offers.
struct Offer {
  std::string uri_list;
  std::string copied_files;
  std::string text;
  bool cut = false;
};

// The offer this program owns, or null once another took the clipboard.
Offer* g_owned = nullptr;

GtkClipboard* clipboard() { return gtk_clipboard_get(GDK_SELECTION_CLIPBOARD); }

void give(GtkClipboard*, GtkSelectionData* data, guint info, gpointer owned) {
  const Offer& offer = *static_cast<Offer*>(owned);
  if (info == text_target) {
    gtk_selection_data_set_text(data, offer.text.c_str(), static_cast<gint>(offer.text.size()));
    return;
  }
  const std::string& bytes = info == uri_list_target ? offer.uri_list : offer.copied_files;
  gtk_selection_data_set(data, gtk_selection_data_get_target(data), 8, reinterpret_cast<const guchar*>(bytes.data()),
                         static_cast<gint>(bytes.size()));
}

void release(GtkClipboard*, gpointer owned) {
  auto* offer = static_cast<Offer*>(owned);
  // The check keeps g_owned from being cleared by the release of an offer that is no longer the
  // recorded one.
  if (g_owned == offer) g_owned = nullptr;
  delete offer;
}

Reply put_files(const std::vector<std::string>& paths, bool cut) {
  // The Offer is freed by release once GTK lets go of it, or below when taking the clipboard
  // fails.
  auto* offer = new Offer{uri_list(paths), copied_files(paths, cut), plain_paths(paths), cut};
  GtkTargetList* list = gtk_target_list_new(nullptr, 0);
  gtk_target_list_add(list, gdk_atom_intern_static_string(kCopiedFiles), 0, copied_files_target);
  gtk_target_list_add(list, gdk_atom_intern_static_string(kUriList), 0, uri_list_target);
  gtk_target_list_add_text_targets(list, text_target);
  gint count = 0;
  GtkTargetEntry* targets = gtk_target_table_new_from_list(list, &count);
  gtk_target_list_unref(list);
  const gboolean owned =
      gtk_clipboard_set_with_data(clipboard(), targets, static_cast<guint>(count), give, release, offer);
  gtk_target_table_free(targets, count);
  // Without ownership the offer is deleted here and nothing is recorded in g_owned.
  if (!owned) {
    delete offer;
    return Reply::error("Couldn't put the files on the clipboard.");
  }
  g_owned = offer;
  // The clipboard keeps its content after the window closes, where the
  // desktop has a clipboard manager.
  gtk_clipboard_set_can_store(clipboard(), nullptr, 0);
  return Reply::value("null");
}

using Taken = Expected<std::optional<ClipboardFiles>>;

// One read of the clipboard on the UI thread, answered through `done`.
struct Read {
  std::promise<Taken> done;
};

std::string bytes_of(GtkSelectionData* data) {
  // A null selection, or a length of -1 (the owner gave nothing) or 0, reads as empty text, which
  // the parsers turn into no files.
  const gint length = data ? gtk_selection_data_get_length(data) : -1;
  if (length <= 0) return {};
  return std::string(reinterpret_cast<const char*>(gtk_selection_data_get_data(data)),
                     static_cast<std::size_t>(length));
}

void on_text(GtkClipboard*, const gchar* text, gpointer data) {
  // Each callback takes ownership of the Read and frees it after setting the value, so exactly one
  // callback must finish each read.
  std::unique_ptr<Read> read(static_cast<Read*>(data));
  read->done.set_value(text ? Taken(files_of_plain_text(text)) : Taken(std::optional<ClipboardFiles>()));
}

void on_uri_list(GtkClipboard*, GtkSelectionData* selection, gpointer data) {
  std::unique_ptr<Read> read(static_cast<Read*>(data));
  read->done.set_value(files_of_uri_list(bytes_of(selection)));
}

void on_copied_files(GtkClipboard*, GtkSelectionData* selection, gpointer data) {
  std::unique_ptr<Read> read(static_cast<Read*>(data));
  read->done.set_value(files_of_copied_files(bytes_of(selection)));
}

bool offers(GdkAtom* atoms, gint count, const char* name) {
  const GdkAtom wanted = gdk_atom_intern_static_string(name);
  for (gint i = 0; i < count; ++i)
    if (atoms[i] == wanted) return true;
  return false;
}

// The richest form on offer: the copied-files list (it says cut or copy),
// the URI list, then text that is nothing but paths.
void on_targets(GtkClipboard* board, GdkAtom* atoms, gint count, gpointer data) {
  // atoms may be null when the owner lists no targets; offers then finds nothing and the text
  // check is skipped, so the last branch answers no files.
  if (offers(atoms, count, kCopiedFiles)) {
    gtk_clipboard_request_contents(board, gdk_atom_intern_static_string(kCopiedFiles), on_copied_files, data);
  } else if (offers(atoms, count, kUriList)) {
    gtk_clipboard_request_contents(board, gdk_atom_intern_static_string(kUriList), on_uri_list, data);
  } else if (atoms && gtk_targets_include_text(atoms, count)) {
    gtk_clipboard_request_text(board, on_text, data);
  } else {
    std::unique_ptr<Read> read(static_cast<Read*>(data));
    read->done.set_value(std::optional<ClipboardFiles>());
  }
}

Taken take_files(const PostToMain& post) {
  auto* read = new Read;
  std::future<Taken> answer = read->done.get_future();
  post([read] { gtk_clipboard_request_targets(clipboard(), on_targets, read); });
  // On timeout the worker gives up while the Read stays alive: a late callback still frees it, and
  // its value goes to a promise nobody waits on.
  if (answer.wait_for(kReadTimeout) != std::future_status::ready) {
    return Error{"The program that holds the clipboard did not answer."};
  }
  return answer.get();
}

void forget_cut() {
  // Clears the clipboard only while this program owns it with a cut, so a copy, or another
  // program's content, is left alone.
  if (g_owned && g_owned->cut) gtk_clipboard_clear(clipboard());
}

// --- the application chooser ---------------------------------------------------

struct Choice {
  std::string path;
  std::promise<Reply> done;
  // answered guards the promise: both the response and the destroy handlers answer, and a promise
  // may be set only once.
  bool answered = false;
};

void answer(Choice& choice, Reply reply) {
  if (choice.answered) return;
  choice.answered = true;
  choice.done.set_value(std::move(reply));
}

void on_chosen(GtkDialog* dialog, gint response, gpointer data) {
  auto* choice = static_cast<Choice*>(data);
  // Any response other than OK, such as cancel or closing, answers null, as does OK with no
  // application picked.
  GAppInfo* app = response == GTK_RESPONSE_OK ? gtk_app_chooser_get_app_info(GTK_APP_CHOOSER(dialog)) : nullptr;
  if (!app) {
    answer(*choice, Reply::value("null"));
  } else {
    GFile* file = g_file_new_for_path(choice->path.c_str());
    GList files = {file, nullptr, nullptr};
    GError* error = nullptr;
    if (g_app_info_launch(app, &files, nullptr, &error)) {
      answer(*choice, Reply::value(json_quote(g_app_info_get_name(app))));
    } else {
      answer(*choice, Reply::error(error ? error->message : "The application could not be started."));
      g_clear_error(&error);
    }
    g_object_unref(file);
    g_object_unref(app);
  }
  // Destroying the dialog fires on_chooser_gone, which frees the Choice; the answer it gives there
  // is ignored, since one was already given.
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

void on_chooser_gone(GtkWidget*, gpointer data) {
  std::unique_ptr<Choice> choice(static_cast<Choice*>(data));
  // This also answers when the dialog is destroyed without a response, for example together with
  // its parent window.
  answer(*choice, Reply::value("null"));
}

Reply choose_application(const std::string& path, const PostToMain& post, const std::function<GtkWindow*()>& window) {
  auto* choice = new Choice{path, {}, false};
  std::future<Reply> reply = choice->done.get_future();
  post([choice, window] {
    GFile* file = g_file_new_for_path(choice->path.c_str());
    GtkWidget* dialog = gtk_app_chooser_dialog_new(
        window(), static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), file);
    g_object_unref(file);
    gtk_app_chooser_widget_set_show_all(
        GTK_APP_CHOOSER_WIDGET(gtk_app_chooser_dialog_get_widget(GTK_APP_CHOOSER_DIALOG(dialog))), TRUE);
    g_signal_connect(dialog, "response", G_CALLBACK(on_chosen), choice);
    g_signal_connect(dialog, "destroy", G_CALLBACK(on_chooser_gone), choice);
    gtk_widget_show(dialog);
  });
  // Blocks the calling worker until the dialog is answered; unlike a clipboard read, there is no
  // timeout.
  return reply.get();
}

}  // namespace

void add_desktop_services(HostServices& services, PostToMain post, std::function<GtkWindow*()> window) {
  services.put_files = put_files;
  services.take_files = [post] { return take_files(post); };
  // forget_cut reads g_owned and calls GTK, so it is posted to the UI thread instead of running on
  // the caller's thread.
  services.forget_cut = [post] { post(forget_cut); };
  services.choose_application = [post, window](const std::string& path) {
    return choose_application(path, post, window);
  };
}

}  // namespace quarn::host::gtk
