#include "core/host/gtk/file_manager1.h"

#include <iostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quarn::host::gtk {
namespace {

constexpr char kInterface[] = R"XML(<node>
  <interface name="org.freedesktop.FileManager1">
    <method name="ShowFolders">
      <arg type="as" name="URIs" direction="in"/>
      <arg type="s" name="StartupId" direction="in"/>
    </method>
    <method name="ShowItems">
      <arg type="as" name="URIs" direction="in"/>
      <arg type="s" name="StartupId" direction="in"/>
    </method>
    <method name="ShowItemProperties">
      <arg type="as" name="URIs" direction="in"/>
      <arg type="s" name="StartupId" direction="in"/>
    </method>
  </interface>
</node>)XML";

struct Service {
  std::function<void(const ShowRequest&)> show;
};

// ShowFolders names folders; the other two name items, whose folders are
// shown with them selected, a folder among them too.
std::vector<FolderToShow> requested(std::string_view method, GVariant* uris, std::vector<std::string>& refused) {
  std::vector<GFile*> locations;
  GVariantIter iter;
  g_variant_iter_init(&iter, uris);
  const gchar* uri = nullptr;
  while (g_variant_iter_next(&iter, "&s", &uri)) locations.push_back(g_file_new_for_uri(uri));
  const FolderAs folders_as = method == std::string_view("ShowFolders") ? FolderAs::kFolder : FolderAs::kItem;
  std::vector<FolderToShow> folders = folders_to_show(locations, folders_as, refused);
  for (GFile* location : locations) g_object_unref(location);
  return folders;
}

void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant* parameters,
             GDBusMethodInvocation* invocation, gpointer data) {
  auto& service = *static_cast<Service*>(data);
  GVariant* uris = g_variant_get_child_value(parameters, 0);
  std::vector<std::string> refused;
  ShowRequest request;
  request.folders = requested(method, uris, refused);
  g_variant_unref(uris);
  for (const std::string& sentence : refused) std::cerr << "Quarn: " << sentence << std::endl;
  // Answered at once: the caller does not wait for the window.
  g_dbus_method_invocation_return_value(invocation, nullptr);
  if (!request.folders.empty()) service.show(request);
}

const GDBusInterfaceVTable kVTable = {on_call, nullptr, nullptr, {}};

}  // namespace

void serve_file_manager(GDBusConnection* connection, std::function<void(const ShowRequest&)> show) {
  static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kInterface, nullptr);
  auto* service = new Service{std::move(show)};
  GError* error = nullptr;
  if (!g_dbus_connection_register_object(
          connection, kFileManagerPath, node->interfaces[0], &kVTable, service,
          [](gpointer data) { delete static_cast<Service*>(data); }, &error)) {
    std::cerr << "Quarn: cannot serve " << kFileManagerName << ": " << error->message << std::endl;
    g_error_free(error);
    return;
  }
  // Without G_BUS_NAME_OWNER_FLAGS_REPLACE: a file manager that owns the name
  // keeps it; Quarn waits in the queue and gets it only once that one lets
  // it go.
  g_bus_own_name_on_connection(connection, kFileManagerName, G_BUS_NAME_OWNER_FLAGS_NONE, nullptr, nullptr, nullptr,
                               nullptr);
}

}  // namespace quarn::host::gtk
