#pragma once
// cairo, opened the first time something is drawn: with the X11 and xcb
// libraries it brings, it is about ten of the libraries every start would
// otherwise load, and few runs draw anything. Only the sources that draw
// include this header; they alone see cairo's headers.

#include <vector>

#include <cairo.h>

#include "platform/core/OnDemandLibrary.h"

#define TOVIMAR_CAIRO_FUNCTIONS(X)          \
    X(cairo_arc)                            \
    X(cairo_clip)                           \
    X(cairo_close_path)                     \
    X(cairo_create)                         \
    X(cairo_debug_reset_static_data)        \
    X(cairo_destroy)                        \
    X(cairo_fill)                           \
    X(cairo_fill_preserve)                  \
    X(cairo_font_extents)                   \
    X(cairo_image_surface_create)           \
    X(cairo_image_surface_get_data)         \
    X(cairo_image_surface_get_height)       \
    X(cairo_image_surface_get_stride)       \
    X(cairo_image_surface_get_width)        \
    X(cairo_line_to)                        \
    X(cairo_mask_surface)                   \
    X(cairo_move_to)                        \
    X(cairo_new_path)                       \
    X(cairo_new_sub_path)                   \
    X(cairo_paint_with_alpha)               \
    X(cairo_pattern_add_color_stop_rgba)    \
    X(cairo_pattern_create_linear)          \
    X(cairo_pattern_destroy)                \
    X(cairo_pop_group_to_source)            \
    X(cairo_push_group)                     \
    X(cairo_rectangle)                      \
    X(cairo_restore)                        \
    X(cairo_save)                           \
    X(cairo_scale)                          \
    X(cairo_select_font_face)               \
    X(cairo_set_font_size)                  \
    X(cairo_set_line_width)                 \
    X(cairo_set_source)                     \
    X(cairo_set_source_rgba)                \
    X(cairo_set_source_surface)             \
    X(cairo_show_text)                      \
    X(cairo_status_to_string)               \
    X(cairo_stroke)                         \
    X(cairo_surface_destroy)                \
    X(cairo_surface_flush)                  \
    X(cairo_surface_mark_dirty)             \
    X(cairo_surface_status)                 \
    X(cairo_surface_write_to_png_stream)    \
    X(cairo_text_extents)                   \
    X(cairo_transform)                      \
    X(cairo_translate)

namespace platform::ui {

TOVIMAR_FUNCTIONS_TABLE(CairoFunctions, TOVIMAR_CAIRO_FUNCTIONS)

// The functions, from the library opened on first use (thread-safe).
const CairoFunctions& cairo();

// The pixels of an ARGB image surface (premultiplied, as cairo keeps them) as
// RGBA with straight alpha, rows top first.
std::vector<unsigned char> rgbaOfSurface(cairo_surface_t* surface);

// Frees what drawing text left in cairo's and fontconfig's process-wide caches
// (the next text loads them again). Called when a picture is done and none is
// being drawn, so that a run ends with nothing left allocated.
void releaseTextCaches();

}  // namespace platform::ui
