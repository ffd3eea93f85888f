/* The live web engine's page guard: an extension the engine loads into the
 * process that runs the pages, where it sees every request a page makes (the
 * page itself, its frames, scripts, style sheets, pictures, XMLHttpRequest).
 * A file a page asks for is read only when it lies inside the app's folders
 * (the bundle and the sandbox, links resolved), as with the recording engine;
 * every other file request is stopped. The folders come from the program:
 * with the process's start, and again whenever another app runs.
 *
 * The page process is not built with the program's sanitizers, so neither is
 * this file (src/CMakeLists.txt). */

#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include <webkit2/webkit-web-extension.h>

static gchar** app_folders;

/* `path` with its links resolved as far as its parts exist, the rest taken
 * as written; NULL when a part that does not exist is "." or "..". */
static gchar* resolved_path(const gchar* path) {
    gchar* existing = g_strdup(path);
    GString* rest = g_string_new("");
    gchar* out = NULL;
    for (;;) {
        char real[PATH_MAX];
        if (realpath(existing, real)) {
            out = g_strconcat(real, rest->str, NULL);
            break;
        }
        if (errno != ENOENT && errno != ENOTDIR) break;
        gchar* slash = strrchr(existing, '/');
        if (!slash || slash == existing) break;
        const gchar* part = slash + 1;
        if (strcmp(part, ".") == 0 || strcmp(part, "..") == 0) break;
        g_string_prepend(rest, slash);
        *slash = '\0';
    }
    g_free(existing);
    g_string_free(rest, TRUE);
    return out;
}

static gboolean inside_app_folders(const gchar* path) {
    gchar* full = resolved_path(path);
    gboolean inside = FALSE;
    for (gchar** folder = app_folders; full && folder && *folder && !inside; ++folder) {
        size_t n = strlen(*folder);
        inside = strncmp(full, *folder, n) == 0 && (full[n] == '\0' || full[n] == '/');
    }
    g_free(full);
    return inside;
}

/* TRUE stops the request. */
static gboolean on_send_request(WebKitWebPage* page, WebKitURIRequest* request, WebKitURIResponse* redirected,
                                gpointer data) {
    const gchar* uri = webkit_uri_request_get_uri(request);
    if (!uri || g_ascii_strncasecmp(uri, "file:", 5) != 0) return FALSE;
    gchar* host = NULL;
    gchar* path = g_filename_from_uri(uri, &host, NULL);
    /* A file of another host is not a file of this device. */
    gboolean allowed = path && (!host || !*host || strcmp(host, "localhost") == 0) && inside_app_folders(path);
    g_free(host);
    g_free(path);
    return !allowed;
}

static void on_page_created(WebKitWebExtension* extension, WebKitWebPage* page, gpointer data) {
    g_signal_connect(page, "send-request", G_CALLBACK(on_send_request), NULL);
}

static void take_folders(GVariant* folders) {
    if (!folders || !g_variant_is_of_type(folders, G_VARIANT_TYPE("as"))) return;
    g_strfreev(app_folders);
    app_folders = g_variant_dup_strv(folders, NULL);
}

static gboolean on_message(WebKitWebExtension* extension, WebKitUserMessage* message, gpointer data) {
    if (g_strcmp0(webkit_user_message_get_name(message), "app-folders") != 0) return FALSE;
    take_folders(webkit_user_message_get_parameters(message));
    return TRUE;
}

G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(WebKitWebExtension* extension,
                                                                     const GVariant* data) {
    take_folders((GVariant*)data);
    g_signal_connect(extension, "page-created", G_CALLBACK(on_page_created), NULL);
    g_signal_connect(extension, "user-message-received", G_CALLBACK(on_message), NULL);
}
