/* Where a page of a file belongs, for the live web engine's two sides: the
 * page guard in the process that runs the pages (which files a page may read,
 * and which documents that process may show) and the module in the program
 * (which web storage a view's page keeps to). Both judge by these functions,
 * so they never disagree. Paths are resolved and absolute; a folder that is
 * NULL or empty holds nothing. Plain C with GLib, for both. */

#ifndef TOVIMAR_PAGE_TRUST_H
#define TOVIMAR_PAGE_TRUST_H

#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include <glib.h>

/* `path` with its links resolved as far as its parts exist, the rest taken
 * as written; NULL when a part that does not exist is "." or "..". */
static inline gchar* resolved_path(const gchar* path) {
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

/* Whether the resolved `path` is `folder` or lies below it. */
static inline gboolean inside(const gchar* path, const gchar* folder) {
    if (!path || !folder || !*folder) return FALSE;
    size_t n = strlen(folder);
    return strncmp(path, folder, n) == 0 && (path[n] == '\0' || path[n] == '/');
}

/* The resolved file a file address names, without its query and fragment;
 * NULL for another scheme, a file of another host, or an address that names
 * no file. */
static inline gchar* file_of(const gchar* uri) {
    if (!uri || g_ascii_strncasecmp(uri, "file:", 5) != 0) return NULL;
    gchar* address = g_strndup(uri, strcspn(uri, "?#"));
    gchar* host = NULL;
    gchar* path = g_filename_from_uri(address, &host, NULL);
    gchar* out = NULL;
    /* A file of another host is not a file of this device. */
    if (path && (!host || !*host || strcmp(host, "localhost") == 0)) out = resolved_path(path);
    g_free(address);
    g_free(host);
    g_free(path);
    return out;
}

/* The folder of a page file: the page itself when it names a folder. */
static inline gchar* own_folder(const gchar* page) {
    return g_file_test(page, G_FILE_TEST_IS_DIR) ? g_strdup(page) : g_path_get_dirname(page);
}

/* The book that holds `folder`, when it lies in the user's documents below a
 * book unpacked there (a folder with META-INF/container.xml): that book's
 * folder; NULL otherwise. */
static inline gchar* book_of(const gchar* folder, const gchar* documents) {
    if (!inside(folder, documents)) return NULL;
    gchar* up = g_strdup(folder);
    while (strcmp(up, documents) != 0) {
        gchar* container = g_build_filename(up, "META-INF", "container.xml", NULL);
        gboolean book = g_file_test(container, G_FILE_TEST_IS_REGULAR);
        g_free(container);
        if (book) return up;
        gchar* parent = g_path_get_dirname(up);
        g_free(up);
        up = parent;
    }
    g_free(up);
    return NULL;
}

/* The web storage (local and session storage, IndexedDB, cookies) that a
 * page of the resolved file `page` keeps to, named: "" for the app's bundle
 * (its pages); a book's folder for a chapter of a book the user keeps; the
 * home for the rest of the user's files (pages downloaded into Documents); the
 * page's own folder for a file anywhere else (a page the program gave as text
 * under an empty folder of its own). Every file page shares one origin in the
 * engine, so pages of two groups must never run with the same storage. */
static inline gchar* storage_group(const gchar* page, const gchar* bundle, const gchar* home, const gchar* documents) {
    if (inside(page, bundle)) return g_strdup("");
    gchar* own = own_folder(page);
    if (!inside(own, home)) return own;
    gchar* book = book_of(own, documents);
    g_free(own);
    return book ? book : g_strdup(home);
}

#endif
