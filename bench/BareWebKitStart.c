// A bare WebKitGTK program that shows one page in an off-screen view and ends
// once it has loaded: the least a live start of the host can cost (the toolkit,
// the engine's processes, the page), which the web engine benchmark times
// beside the host's own start. Usage: bare_webkit_start URL (exit 1 when the
// page did not load).

#include <stdio.h>
#include <unistd.h>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

static void onLoadChanged(WebKitWebView* web, WebKitLoadEvent event, gpointer data) {
    (void)web;
    (void)data;
    if (event == WEBKIT_LOAD_FINISHED) gtk_main_quit();
}

static gboolean onLoadFailed(WebKitWebView* web, WebKitLoadEvent event, gchar* uri, GError* error, gpointer data) {
    (void)web;
    (void)event;
    (void)uri;
    (void)error;
    *(int*)data = 1;
    return FALSE;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s URL\n", argv[0]);
        return 2;
    }
    if (!gtk_init_check(NULL, NULL)) return 2;
    WebKitWebsiteDataManager* data = webkit_website_data_manager_new_ephemeral();
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
    GtkWidget* window = gtk_offscreen_window_new();
    GtkWidget* web = webkit_web_view_new_with_context(context);
    gtk_widget_set_size_request(web, 375, 667);
    gtk_container_add(GTK_CONTAINER(window), web);
    gtk_widget_show_all(window);
    int failed = 0;
    g_signal_connect(web, "load-changed", G_CALLBACK(onLoadChanged), NULL);
    g_signal_connect(web, "load-failed", G_CALLBACK(onLoadFailed), &failed);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(web), argv[1]);
    gtk_main();
    // As the host ends: at once, without taking the engine down.
    fflush(NULL);
    _exit(failed);
}
