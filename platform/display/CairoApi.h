#pragma once
#include <cairo.h>

#include "platform/core/LazyLibrary.h"

namespace velunta {

// The vector library's functions that shapes draw and hit-test with. The library (and the
// picture and font libraries under it) is opened by the start-up's helper thread while the window
// opens, or by the first shape drawn, whichever comes first.
#define VELUNTA_CAIRO_FUNCTIONS(X) \
    X(cairo_, arc) X(cairo_, close_path) X(cairo_, create) X(cairo_, destroy) X(cairo_, fill) \
    X(cairo_, format_stride_for_width) X(cairo_, image_surface_create) \
    X(cairo_, image_surface_create_for_data) X(cairo_, image_surface_get_data) \
    X(cairo_, image_surface_get_stride) X(cairo_, in_fill) X(cairo_, in_stroke) X(cairo_, line_to) \
    X(cairo_, move_to) X(cairo_, new_path) X(cairo_, new_sub_path) \
    X(cairo_, pattern_add_color_stop_rgba) X(cairo_, pattern_create_linear) \
    X(cairo_, pattern_create_radial) X(cairo_, pattern_destroy) X(cairo_, pattern_set_extend) \
    X(cairo_, rectangle) X(cairo_, restore) X(cairo_, save) X(cairo_, scale) X(cairo_, set_antialias) \
    X(cairo_, set_fill_rule) X(cairo_, set_line_cap) X(cairo_, set_line_join) X(cairo_, set_line_width) \
    X(cairo_, set_source) X(cairo_, set_source_rgba) X(cairo_, status_to_string) X(cairo_, stroke) \
    X(cairo_, surface_destroy) X(cairo_, surface_flush) X(cairo_, surface_status) X(cairo_, translate)

struct CairoApi {
    VELUNTA_CAIRO_FUNCTIONS(VELUNTA_LAZY_FIELD)

    // The table, the library opened the first time (any thread, once); null when it cannot be
    // used (why is traced once).
    static const CairoApi* get();
};

} // namespace velunta
