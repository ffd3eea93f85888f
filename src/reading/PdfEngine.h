#pragma once
// The PDF engine: poppler, in a module of its own (libtovimar_pdf.so) that the
// PDF book opens the first time it opens a document, so that poppler and the
// twenty libraries it brings stay out of every start. Its functions are plain C,
// so that the book finds them by name; documents are opaque handles.

extern "C" {

// Receives the debug messages of the engine (damaged files and the like).
typedef void (*TovimarPdfLog)(const char* message);
// Receives a drawn page: ARGB32 pixels (0xAARRGGBB in native order), row by
// row from the top, `rowBytes` apart. Valid only during the call.
typedef void (*TovimarPdfSink)(void* user, int width, int height, int rowBytes, const unsigned char* pixels);

// The document at `path`, or null when it cannot be read, is not a PDF or is
// locked. `log` gets the engine's messages from then on.
void* tovimar_pdf_open(const char* path, TovimarPdfLog log);
void tovimar_pdf_close(void* document);
int tovimar_pdf_pages(void* document);
// The media box of page `index` (from 0) as x, y, width, height; 0 when there
// is no such page.
int tovimar_pdf_media_box(void* document, int index, double box[4]);
// Page `index` drawn on white at `dpi` (anti-aliased), handed to `sink`; 0 when
// it cannot be drawn.
int tovimar_pdf_render(void* document, int index, double dpi, TovimarPdfSink sink, void* user);

}  // extern "C"
