// A GTK 3 program that drags a file out, for the desktop tests: after a drag from the Shelf, a file
// manager must still take a drop from another toolkit's program. A small window without a frame at a
// given place; pressing in it starts a copy-only drag of the file URL.
//
//   veltrip-test-gtk-drag-source READY_FILE X Y PATH
//
// Once the window can take the pointer it writes "X Y WIDTH HEIGHT" (its frame on the screen) to
// READY_FILE, through a temporary name, so a reader never sees half of it.
#include <gtk/gtk.h>

#include <cstdio>
#include <string>

namespace {

struct Source {
    std::string readyFile;
    std::string uri;
    GtkWidget* window = nullptr;
};

void writeWhole(const std::string& path, const std::string& text) {
    const std::string part = path + ".part";
    if (!g_file_set_contents(part.c_str(), text.data(), static_cast<gssize>(text.size()), nullptr))
        return;
    std::rename(part.c_str(), path.c_str());
}

gboolean announce(gpointer data) {
    auto* source = static_cast<Source*>(data);
    GdkWindow* window = gtk_widget_get_window(source->window);
    if (window == nullptr || !gtk_widget_get_mapped(source->window) || !gdk_window_is_viewable(window))
        return G_SOURCE_CONTINUE;
    int x = 0, y = 0;
    gdk_window_get_origin(window, &x, &y);
    writeWhole(source->readyFile, std::to_string(x) + " " + std::to_string(y) + " " +
                                      std::to_string(gdk_window_get_width(window)) + " " +
                                      std::to_string(gdk_window_get_height(window)) + "\n");
    return G_SOURCE_REMOVE;
}

void dataGet(GtkWidget*, GdkDragContext*, GtkSelectionData* selection, guint, guint, gpointer data) {
    auto* source = static_cast<Source*>(data);
    gchar* uris[] = {source->uri.data(), nullptr};
    gtk_selection_data_set_uris(selection, uris);
}

} // namespace

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    if (argc != 5) {
        std::fprintf(stderr, "usage: veltrip-test-gtk-drag-source READY_FILE X Y PATH\n");
        return 2;
    }
    Source source;
    source.readyFile = argv[1];
    gchar* uri = g_filename_to_uri(argv[4], nullptr, nullptr);
    if (uri == nullptr)
        return 2;
    source.uri = uri;
    g_free(uri);

    source.window = gtk_window_new(GTK_WINDOW_POPUP);
    gtk_window_move(GTK_WINDOW(source.window), std::stoi(argv[2]), std::stoi(argv[3]));
    gtk_window_set_default_size(GTK_WINDOW(source.window), 120, 120);
    GtkWidget* area = gtk_event_box_new();
    gtk_container_add(GTK_CONTAINER(source.window), area);
    GtkTargetEntry uriList{const_cast<gchar*>("text/uri-list"), 0, 0};
    gtk_drag_source_set(area, GDK_BUTTON1_MASK, &uriList, 1, GDK_ACTION_COPY);
    g_signal_connect(area, "drag-data-get", G_CALLBACK(dataGet), &source);
    g_signal_connect(source.window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_widget_show_all(source.window);
    g_timeout_add(20, announce, &source);
    gtk_main();
    return 0;
}
