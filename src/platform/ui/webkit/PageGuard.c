/* The live web engine's page guard: an extension the engine loads into the
 * process that runs the pages. It does two things there.
 *
 * It sees every request a page makes (the page itself, its frames, scripts,
 * style sheets, pictures, XMLHttpRequest) and lets a file be read only when
 * the page may read it: a page of the bundle's pages folder reads that folder;
 * a page of the user's documents reads its own folder and below (a chapter of
 * an unpacked book, its book's folder); another page of the bundle or the
 * sandbox its own folder. No page reads the closed folders and files (the
 * sandbox's Library and tmp, the keychain), and a page that is not a file (a
 * site, a page given as text without a file address) reads no file. The page
 * is the document the main frame shows, whose trust its frames share; the
 * document the main frame goes to is read as itself, once, and only when it
 * keeps to the web storage of this process (storage_group, PageTrust.h; the
 * program names it when the process starts): the program shows a page of
 * another group in a process of that group's, so no page ever runs with
 * another group's storage. An address is mapped to its file without its query
 * and fragment. The folders come from the program: with the process's start,
 * and again whenever another app runs.
 *
 * It gives the main frame's documents, and no frame's, the function
 * `tovimarPost(text)` that carries a message to the program: what a frame
 * inside the page (an outside page in it) sends never reaches the program as
 * the page's.
 *
 * It stops a script of the process's pages (of the page or of any frame in
 * it) that runs longer than the program's script limit, as a device's web view
 * does: a frame whose script never ends shares the page's process, and would
 * otherwise hold the page and every script the program asks of it for good.
 * The pages go on; a frame whose script was stopped is taken out of its page
 * at once, before anything else it queued (timers that would each run to the
 * limit) runs, and the program is told.
 *
 * It tells the program which alerts, confirmations and prompts are the app's
 * own: the engine's word of a dialog does not say which frame showed it, and
 * an outside frame inside one of the app's pages must not spend what the
 * program keeps of the app's own texts. The dialog functions of every
 * document of a file (the app's own page and its own frames; no outside page
 * can load one) say to the program that their dialog comes, and that it is
 * over, around the engine's own; a dialog that comes between is the app's, any
 * other an outside page's. A frame of another origin cannot reach those
 * functions (they are the app's window's, and its own are the engine's), so
 * none of its dialogs passes for the app's.
 *
 * It tells the program which process each page comes into, so that the
 * program watches that process's memory from outside it (PageMemoryWatch.h).
 *
 * The page process is not built with the program's sanitizers, so neither is
 * this file (src/CMakeLists.txt). */

#include <JavaScriptCore/JSContextRef.h>
#include <string.h>
#include <unistd.h>
#include <webkit2/webkit-web-extension.h>
#include <webkitdom/webkitdom.h>

#include "platform/ui/webkit/PageTrust.h"

/* The message that carries what the main frame's document sent. */
#define PAGE_MESSAGE "page-message"
/* The message that tells the program the main frame's document keeps to
 * another storage group's web storage: it shows it elsewhere. */
#define OTHER_GROUP_DOCUMENT "other-group-document"
/* The message that tells the program a frame ran a script past the limit and
 * was taken out of its page (its address). */
#define FRAME_TAKEN_OUT "frame-taken-out"
/* The messages that tell the program a dialog of one of the app's own
 * documents comes now, and that it is over. */
#define OWN_DIALOG_COMES "own-dialog-comes"
#define OWN_DIALOG_OVER "own-dialog-over"
/* The key under which a page keeps the address of the document its main frame
 * goes to, until the request for it is seen. */
#define NEXT_DOCUMENT "tovimar-next-document"
/* The program's message that the page goes without its outside frames, or
 * has them again (a boolean: whether it goes without). */
#define OUTSIDE_FRAMES "without-outside-frames"
/* The key under which a page keeps that it goes without them. */
#define WITHOUT_OUTSIDE_FRAMES "tovimar-without-outside-frames"
/* The message that tells the program a frame of the page shows an outside
 * document, or asks for one, once for each document of the main frame (the
 * key under which the page keeps that it told): the engine does not say which
 * frame navigates, so the program then learns whose a navigation to another
 * app's address is from what the engine reports of it. */
#define OUTSIDE_FRAME "outside-frame"
#define OUTSIDE_FRAME_TOLD "tovimar-outside-frame-told"

static WebKitWebExtension* the_extension;

static struct {
    gchar* bundle;
    gchar* pages;
    gchar* home;
    gchar* documents;
    gchar** closed;
} folders;

/* The web storage group of this process's pages (storage_group). */
static gchar* own_group;

/* JavaScriptCore's watchdog of a context group (all the pages and frames of a
 * process run in one): a script that runs longer than `limit` seconds since
 * the engine entered it is stopped with an exception that nothing catches, as
 * the callback answers when it is null. Exported by the engine's library
 * beside its public interface. */
typedef bool (*ShouldStopScript)(JSContextRef context, void* data);
extern void JSContextGroupSetExecutionTimeLimit(JSContextGroupRef group, double limit, ShouldStopScript callback,
                                                void* data);

/* The program's script limit in seconds (0: none), and the context group of
 * this process's pages once the first document has one. */
static double script_limit;
static JSContextGroupRef pages_group;

/* A frame (not a main frame) of this process's pages, with its page's id. */
typedef struct {
    WebKitFrame* frame; /* NULL once the frame is gone */
    guint64 page;
} FrameEntry;

static void forget_frame_entry(gpointer data) {
    FrameEntry* entry = data;
    if (entry->frame) g_object_remove_weak_pointer(G_OBJECT(entry->frame), (gpointer*)&entry->frame);
    g_free(entry);
}

static FrameEntry* frame_entry(WebKitFrame* frame, guint64 page) {
    FrameEntry* entry = g_new0(FrameEntry, 1);
    entry->frame = frame;
    entry->page = page;
    g_object_add_weak_pointer(G_OBJECT(frame), (gpointer*)&entry->frame);
    return entry;
}

/* The frames by the global context of their documents in the page's own
 * world (frame and page id; no reference): one entry per frame, for the
 * document it shows. A frame's entry goes when its next document comes; the
 * entry of a frame that is gone names no frame, and goes when any frame's
 * next document comes. So a context made later at the address of an old
 * document's (a main frame's, another world's) is never taken for a frame. */
static GHashTable* frames_by_context;

/* The key under which a frame keeps the global context of its entry. */
#define FRAME_CONTEXT "tovimar-frame-context"

static gboolean frame_gone(gpointer global, gpointer entry, gpointer data) {
    return ((FrameEntry*)entry)->frame == NULL;
}

static void remember_frame(JSGlobalContextRef global, WebKitFrame* frame, guint64 page) {
    if (!frames_by_context) frames_by_context = g_hash_table_new_full(NULL, NULL, NULL, forget_frame_entry);
    g_hash_table_foreach_remove(frames_by_context, frame_gone, NULL);
    gpointer previous = g_object_get_data(G_OBJECT(frame), FRAME_CONTEXT);
    FrameEntry* entry = previous ? g_hash_table_lookup(frames_by_context, previous) : NULL;
    if (entry && entry->frame == frame) g_hash_table_remove(frames_by_context, previous);
    g_hash_table_replace(frames_by_context, (gpointer)global, frame_entry(frame, page));
    g_object_set_data(G_OBJECT(frame), FRAME_CONTEXT, (gpointer)global);
}

/* The frames whose script the limit stopped, to take out of their pages. */
static GSList* runaway_frames;
static guint take_out_source;

/* The world the program reads a frame's document in: the pages' scripts
 * cannot reach it, so a page that replaces `document` cannot hide a frame.
 * Made with the first take-out. */
static WebKitScriptWorld* take_out_world;

/* The element that holds `frame` in its parent's document, as the engine
 * knows it (a new reference; NULL for a main frame or a frame already gone):
 * wherever it is, inside a shadow root (open or closed) or inside another
 * frame, with no walk of any document the page could hide it from. */
static WebKitDOMElement* frame_element(WebKitFrame* frame) {
    if (!take_out_world) take_out_world = webkit_script_world_new();
    JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, take_out_world);
    if (!context) return NULL;
    JSCValue* document = jsc_context_get_value(context, "document");
    WebKitDOMElement* element = NULL;
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    WebKitDOMNode* node = document ? webkit_dom_node_for_js_value(document) : NULL;
    if (node && WEBKIT_DOM_IS_DOCUMENT(node)) {
        WebKitDOMDOMWindow* window = webkit_dom_document_get_default_view(WEBKIT_DOM_DOCUMENT(node));
        if (window) {
            element = webkit_dom_dom_window_get_frame_element(window);
            if (element) g_object_ref(element);
            g_object_unref(window);
        }
    }
    G_GNUC_END_IGNORE_DEPRECATIONS
    if (document) g_object_unref(document);
    g_object_unref(context);
    return element;
}

/* Takes `frame` out of its page (its element leaves the document that holds
 * it, and with it the frame's document, its timers and what it queued);
 * whether it was there to take out. */
static gboolean remove_frame(WebKitFrame* frame) {
    WebKitDOMElement* element = frame_element(frame);
    if (!element) return FALSE;
    GError* error = NULL;
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    webkit_dom_element_remove(element, &error);
    G_GNUC_END_IGNORE_DEPRECATIONS
    g_object_unref(element);
    if (!error) return TRUE;
    g_error_free(error);
    return FALSE;
}

static void take_out(WebKitFrame* frame, guint64 page_id) {
    WebKitWebPage* page = webkit_web_extension_get_page(the_extension, page_id);
    if (!page) return;
    gchar* uri = g_strdup(webkit_frame_get_uri(frame));
    if (remove_frame(frame))
        webkit_web_page_send_message_to_view(
            page, webkit_user_message_new(FRAME_TAKEN_OUT, g_variant_new_string(uri ? uri : "")), NULL, NULL, NULL);
    g_free(uri);
}

static gboolean take_out_runaway_frames(gpointer data) {
    take_out_source = 0;
    GSList* list = g_slist_reverse(runaway_frames);
    runaway_frames = NULL;
    for (GSList* l = list; l; l = l->next) {
        FrameEntry* entry = l->data;
        if (entry->frame) take_out(entry->frame, entry->page);
        forget_frame_entry(entry);
    }
    g_slist_free(list);
    return G_SOURCE_REMOVE;
}

/* The watchdog stops the script that ran past the limit (it always does);
 * when it is a frame's, the frame is taken out of its page as soon as the
 * stopped script has unwound, before any other work of the process (the
 * frame's other timers) runs. */
static bool stop_script(JSContextRef context, void* data) {
    FrameEntry* entry =
        frames_by_context ? g_hash_table_lookup(frames_by_context, JSContextGetGlobalContext(context)) : NULL;
    if (entry && entry->frame) {
        runaway_frames = g_slist_prepend(runaway_frames, frame_entry(entry->frame, entry->page));
        if (!take_out_source) take_out_source = g_idle_add_full(G_PRIORITY_HIGH, take_out_runaway_frames, NULL, NULL);
    }
    return true;
}

static void apply_script_limit(void) {
    if (pages_group && script_limit > 0)
        JSContextGroupSetExecutionTimeLimit(pages_group, script_limit, stop_script, NULL);
}

static gboolean closed(const gchar* path) {
    for (gchar** c = folders.closed; c && *c; ++c)
        if (inside(path, *c)) return TRUE;
    return FALSE;
}

/* The folder a page file reads: NULL when it reads none. A chapter of a book
 * unpacked into the documents reads the whole book (its pictures and style
 * sheets often lie beside the chapters' folder). */
static gchar* reading_folder(const gchar* page) {
    if (!page || closed(page)) return NULL;
    if (inside(page, folders.pages)) return g_strdup(folders.pages);
    if (!inside(page, folders.bundle) && !inside(page, folders.home)) return NULL;
    gchar* own = own_folder(page);
    gchar* book = book_of(own, folders.documents);
    if (!book) return own;
    g_free(own);
    return book;
}

/* The address of the document the main frame shows now (not the one it is
 * going to while that one loads). */
static gchar* shown_document(WebKitWebPage* page) {
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    WebKitDOMDocument* document = webkit_web_page_get_dom_document(page);
    gchar* uri = document ? webkit_dom_document_get_url(document) : NULL;
    G_GNUC_END_IGNORE_DEPRECATIONS
    return uri;
}

static gboolean outside_frame(const gchar* uri);
static void tell_outside_frame(WebKitWebPage* page);

/* Whether `request` is a frame's navigation (of a frame, never the main
 * frame's): the engine marks each request as the fetch standard says, and a
 * frame's document (its first request, and where it is redirected) is one of
 * mode "navigate" for another destination than the main frame's "document". */
static gboolean frame_navigation(WebKitURIRequest* request) {
    SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(request);
    const char* mode = headers ? soup_message_headers_get_one(headers, "Sec-Fetch-Mode") : NULL;
    const char* destination = headers ? soup_message_headers_get_one(headers, "Sec-Fetch-Dest") : NULL;
    return g_strcmp0(mode, "navigate") == 0 && destination && g_strcmp0(destination, "document") != 0;
}

/* TRUE stops the request. */
static gboolean on_send_request(WebKitWebPage* page, WebKitURIRequest* request, WebKitURIResponse* redirected,
                                gpointer data) {
    const gchar* uri = webkit_uri_request_get_uri(request);
    /* A frame asks for an outside document: the program knows the frame from
     * its first request, before anything of it (the redirect that ends that
     * very request, say) navigates, whether a document of it ever shows or not. */
    if (uri && outside_frame(uri) && frame_navigation(request)) tell_outside_frame(page);
    if (!uri || g_ascii_strncasecmp(uri, "file:", 5) != 0) return FALSE;
    gchar* file = file_of(uri);
    gboolean allowed = FALSE;
    const gchar* next = g_object_get_data(G_OBJECT(page), NEXT_DOCUMENT);
    if (!file || closed(file)) {
        allowed = FALSE;
    } else if (next && strcmp(next, uri) == 0) {
        /* The document the main frame goes to (the program decided that
         * navigation): read as itself, once, when its storage is this
         * process's, a file of the app's folders or of this process's own (the
         * program's folder of the app's own pages); the program shows one of
         * another group elsewhere. */
        gchar* group = storage_group(file, folders.bundle, folders.home, folders.documents);
        gboolean app = inside(file, folders.bundle) || inside(file, folders.home);
        gboolean own = g_strcmp0(group, own_group) == 0;
        allowed = own && (app || inside(file, own_group));
        if (app && !own)
            webkit_web_page_send_message_to_view(
                page, webkit_user_message_new(OTHER_GROUP_DOCUMENT, g_variant_new_string(uri)), NULL, NULL, NULL);
        g_free(group);
        g_object_set_data(G_OBJECT(page), NEXT_DOCUMENT, NULL);
    } else {
        gchar* shown = shown_document(page);
        gchar* shown_file = file_of(shown);
        gchar* folder = reading_folder(shown_file);
        allowed = inside(file, folder);
        g_free(folder);
        g_free(shown_file);
        g_free(shown);
    }
    g_free(file);
    return !allowed;
}

/* The main frame goes to another document: the request for it comes next. */
static void on_page_uri(WebKitWebPage* page, GParamSpec* spec, gpointer data) {
    g_object_set_data_full(G_OBJECT(page), NEXT_DOCUMENT, g_strdup(webkit_web_page_get_uri(page)), g_free);
}

/* The program's word to the page: whether it goes without its outside frames. */
static gboolean on_page_message(WebKitWebPage* page, WebKitUserMessage* message, gpointer data) {
    if (g_strcmp0(webkit_user_message_get_name(message), OUTSIDE_FRAMES) != 0) return FALSE;
    GVariant* without = webkit_user_message_get_parameters(message);
    gboolean value = without && g_variant_is_of_type(without, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(without);
    g_object_set_data(G_OBJECT(page), WITHOUT_OUTSIDE_FRAMES, GINT_TO_POINTER(value));
    return TRUE;
}

static void on_page_created(WebKitWebExtension* extension, WebKitWebPage* page, gpointer data) {
    g_signal_connect(page, "send-request", G_CALLBACK(on_send_request), NULL);
    g_signal_connect(page, "notify::uri", G_CALLBACK(on_page_uri), NULL);
    g_signal_connect(page, "user-message-received", G_CALLBACK(on_page_message), NULL);
}

/* The message that tells the program that a page came into this process (the
 * process's id, in decimal): the program watches the process's memory from
 * outside it, where no page that keeps this process busy can put the watch off. */
#define PAGE_PROCESS "page-process"

static void tell_page_process(WebKitWebExtension* extension, WebKitWebPage* page, gpointer data) {
    gchar* pid = g_strdup_printf("%ld", (long)getpid());
    webkit_web_page_send_message_to_view(page, webkit_user_message_new(PAGE_PROCESS, g_variant_new_string(pid)), NULL,
                                         NULL, NULL);
    g_free(pid);
}

/* Whether a frame at `uri` is an outside one: neither a file of the app's nor a blank page. */
static gboolean outside_frame(const gchar* uri) {
    if (!uri || !*uri) return FALSE;
    return g_ascii_strncasecmp(uri, "file:", 5) != 0 && g_ascii_strncasecmp(uri, "about:", 6) != 0;
}

/* The program hears that the page has an outside frame, once for each document of the main frame. */
static void tell_outside_frame(WebKitWebPage* page) {
    if (g_object_get_data(G_OBJECT(page), OUTSIDE_FRAME_TOLD)) return;
    g_object_set_data(G_OBJECT(page), OUTSIDE_FRAME_TOLD, GINT_TO_POINTER(1));
    webkit_web_page_send_message_to_view(page, webkit_user_message_new(OUTSIDE_FRAME, g_variant_new_string("")), NULL,
                                         NULL, NULL);
}

/* `tovimarPost(text)` of a main frame's document: `data` is its page's id. */
static void post_to_program(const char* text, gpointer data) {
    WebKitWebPage* page = webkit_web_extension_get_page(the_extension, GPOINTER_TO_SIZE(data));
    if (!page || !text) return;
    webkit_web_page_send_message_to_view(page, webkit_user_message_new(PAGE_MESSAGE, g_variant_new_string(text)), NULL,
                                         NULL, NULL);
}

/* The app's document says its dialog comes, or is over: `data` is its page's id. */
static void tell_own_dialog(const char* name, gpointer data) {
    WebKitWebPage* page = webkit_web_extension_get_page(the_extension, GPOINTER_TO_SIZE(data));
    if (page)
        webkit_web_page_send_message_to_view(page, webkit_user_message_new(name, g_variant_new_string("")), NULL, NULL,
                                             NULL);
}
static void own_dialog_comes(gpointer data) { tell_own_dialog(OWN_DIALOG_COMES, data); }
static void own_dialog_over(gpointer data) { tell_own_dialog(OWN_DIALOG_OVER, data); }

/* The dialog functions of a document of the app's, as they are before any
 * script of it runs: each calls the engine's own between the word that its
 * dialog comes and the word that it is over. The engine's dialog is
 * synchronous, so nothing else of the process runs between the two; the words
 * go to the program ahead of the dialog, on the same connection. */
static const char* const OWN_DIALOGS =
    "(function (comes, over) {"
    "  var apply = Reflect.apply, describe = Object.getOwnPropertyDescriptor, define = Object.defineProperty;"
    "  ['alert', 'confirm', 'prompt'].forEach(function (name) {"
    "    var own = describe(window, name), shown = own ? own.value : window[name];"
    "    if (typeof shown !== 'function') return;"
    "    var said = {[name]: function () {"
    "      comes();"
    "      try { return apply(shown, this, arguments); } finally { over(); }"
    "    }}[name];"
    "    define(window, name, {value: said, writable: true, enumerable: own ? own.enumerable : true,"
    "                          configurable: true});"
    "  });"
    "})";

static void mark_own_dialogs(JSCContext* context, WebKitWebPage* page) {
    gpointer id = GSIZE_TO_POINTER((gsize)webkit_web_page_get_id(page));
    JSCValue* comes = jsc_value_new_function(context, NULL, G_CALLBACK(own_dialog_comes), id, NULL, G_TYPE_NONE, 0);
    JSCValue* over = jsc_value_new_function(context, NULL, G_CALLBACK(own_dialog_over), id, NULL, G_TYPE_NONE, 0);
    JSCValue* mark = jsc_context_evaluate(context, OWN_DIALOGS, -1);
    JSCValue* done = jsc_value_function_call(mark, JSC_TYPE_VALUE, comes, JSC_TYPE_VALUE, over, G_TYPE_NONE);
    g_clear_object(&done);
    g_object_unref(mark);
    g_object_unref(over);
    g_object_unref(comes);
    jsc_context_clear_exception(context);
}

/* Whether a frame's document is a file: one of the app's, since no outside
 * page can load a file into a frame (the engine refuses a site a local
 * document, and the requests above every file the page may not read). */
static gboolean file_document(WebKitFrame* frame) {
    const gchar* uri = webkit_frame_get_uri(frame);
    return uri && g_ascii_strncasecmp(uri, "file:", 5) == 0;
}

static void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer data) {
    if (!pages_group) {
        /* Before the first document's scripts run: every script of the process is held to the limit. */
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        JSGlobalContextRef global = webkit_frame_get_javascript_context_for_script_world(frame, world);
        G_GNUC_END_IGNORE_DEPRECATIONS
        if (global) {
            pages_group = JSContextGroupRetain(JSContextGetGroup(global));
            apply_script_limit();
        }
    }
    if (!webkit_frame_is_main_frame(frame)) {
        if (world != webkit_script_world_get_default()) return;
        /* A page that goes without its outside frames: one that its script in
         * a world of its own did not take out as it came (a frame inside a
         * shadow root, a frame inside a frame) is taken out here, as the
         * engine knows it, before any script of its document runs. */
        if (g_object_get_data(G_OBJECT(page), WITHOUT_OUTSIDE_FRAMES) && outside_frame(webkit_frame_get_uri(frame)) &&
            remove_frame(frame))
            return;
        /* (before any script of the frame's document runs, and so before any
         * navigation it starts; a document that came without a frame's request
         * of the engine's, data: say) */
        if (outside_frame(webkit_frame_get_uri(frame))) tell_outside_frame(page);
        /* A frame's document: known by its global context, should the limit stop a script of it. */
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        JSGlobalContextRef global = webkit_frame_get_javascript_context_for_script_world(frame, world);
        G_GNUC_END_IGNORE_DEPRECATIONS
        if (!global) return;
        remember_frame(global, frame, webkit_web_page_get_id(page));
        if (file_document(frame)) {
            JSCContext* context = webkit_frame_get_js_context(frame);
            mark_own_dialogs(context, page);
            g_object_unref(context);
        }
        return;
    }
    /* The main frame's next document: its outside frames are still to be told of. */
    if (world == webkit_script_world_get_default()) g_object_set_data(G_OBJECT(page), OUTSIDE_FRAME_TOLD, NULL);
    JSCContext* context = webkit_frame_get_js_context(frame);
    if (file_document(frame)) mark_own_dialogs(context, page);
    JSCValue* post = jsc_value_new_function(context, "tovimarPost", G_CALLBACK(post_to_program),
                                            GSIZE_TO_POINTER((gsize)webkit_web_page_get_id(page)), NULL, G_TYPE_NONE, 1,
                                            G_TYPE_STRING);
    jsc_context_set_value(context, "tovimarPost", post);
    g_object_unref(post);
    g_object_unref(context);
}

static gchar* folder_field(GVariant* tuple, gsize index) {
    GVariant* value = g_variant_get_child_value(tuple, index);
    gchar* text = g_variant_dup_string(value, NULL);
    g_variant_unref(value);
    return text;
}

static void take_folders(GVariant* tuple) {
    if (!tuple || !g_variant_is_of_type(tuple, G_VARIANT_TYPE("(ssssas)"))) return;
    g_free(folders.bundle);
    g_free(folders.pages);
    g_free(folders.home);
    g_free(folders.documents);
    g_strfreev(folders.closed);
    folders.bundle = folder_field(tuple, 0);
    folders.pages = folder_field(tuple, 1);
    folders.home = folder_field(tuple, 2);
    folders.documents = folder_field(tuple, 3);
    GVariant* list = g_variant_get_child_value(tuple, 4);
    folders.closed = g_variant_dup_strv(list, NULL);
    g_variant_unref(list);
}

static void take_script_limit(GVariant* seconds) {
    if (!seconds || !g_variant_is_of_type(seconds, G_VARIANT_TYPE_DOUBLE)) return;
    script_limit = g_variant_get_double(seconds);
    apply_script_limit();
}

static gboolean on_message(WebKitWebExtension* extension, WebKitUserMessage* message, gpointer data) {
    const gchar* name = webkit_user_message_get_name(message);
    if (g_strcmp0(name, "app-folders") == 0)
        take_folders(webkit_user_message_get_parameters(message));
    else if (g_strcmp0(name, "script-limit") == 0)
        take_script_limit(webkit_user_message_get_parameters(message));
    else
        return FALSE;
    return TRUE;
}

G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(WebKitWebExtension* extension,
                                                                     const GVariant* data) {
    the_extension = extension;
    /* The app's folders, this process's storage group and the script limit. */
    GVariant* start = (GVariant*)data;
    if (start && g_variant_is_of_type(start, G_VARIANT_TYPE("((ssssas)sd)"))) {
        GVariant* app = g_variant_get_child_value(start, 0);
        take_folders(app);
        g_variant_unref(app);
        own_group = folder_field(start, 1);
        GVariant* limit = g_variant_get_child_value(start, 2);
        take_script_limit(limit);
        g_variant_unref(limit);
    }
    g_signal_connect(extension, "page-created", G_CALLBACK(on_page_created), NULL);
    g_signal_connect(extension, "page-created", G_CALLBACK(tell_page_process), NULL);
    g_signal_connect(extension, "user-message-received", G_CALLBACK(on_message), NULL);
    g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(on_window_object_cleared),
                     NULL);
}
