// The server's side of the scale: the resources, the questions a factor
// above 1 adds to start-up's one batch (fonts, largest cursor, the arrow's
// glyphs), and the scaled fonts, cursors and icon made from the answers.
// The rules themselves (which font, which factor) are in scale.cpp.  Start
// reading at read_scale.
#include "x11/scale_setup.h"

#include <X11/Xlib-xcb.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common.h"
#include "x11/images.h"
#include "x11/layer.h"
#include "x11/scale.h"
#include "x11/window.h"

namespace abacor::xlayer {

namespace {

// The text roles and their fonts, by font selector: the family each is
// looked for in at another factor, the scale-1 font's pixel size and
// average width (tenths of a pixel), and the outline fonts that may stand
// in for it.  The scale-1 fonts are "6x10", "fixed" (a 6 x 13 cell) and
// "helvetica-bold-14".  The cell fonts take no outline font: the display
// value and the panel are laid out in cells of 6 x 13, which no stock
// outline font keeps (a Courier's cell is 0.6 of its size, and its digits
// are shorter than fixed's), so past their bitmaps the server enlarges the
// scale-1 font, in proportion both ways.
// clang-format off
constexpr std::array<FontFace, FONT_COUNT> FACES = {{
  // bitmap family                                         pixels width outline fonts
  {"-misc-fixed-medium-r-*-*-*-*-*-*-c-*-iso8859-1",       10,    60,   nullptr},  // FONT_SMALL: the panel
  {"-misc-fixed-medium-r-*-*-*-*-*-*-c-*-iso8859-1",       13,    60,   nullptr},  // FONT_NORMAL: display value, longer captions, menus, companions
  {"-*-helvetica-bold-r-normal-*-*-*-*-*-p-*-iso8859-1",   14,    82,             // FONT_BIG: one-character captions
   "-*-*-bold-r-normal--*-*-*-*-p-*-iso8859-1"},
}};
// clang-format on

// More names than any server lists for one of the patterns.
constexpr std::uint16_t MAX_LISTED_FONTS = 1000;

// The cursor font's arrow and the glyph after it, its mask.
constexpr std::uint8_t ARROW_GLYPH = XC_top_left_arrow;
constexpr std::uint8_t ARROW_MASK_GLYPH = XC_top_left_arrow + 1;

// The two glyphs are drawn into one bitmap, each in a square of its own with
// the glyph's origin GLYPH_ORIGIN from the square's top left; a glyph that
// does not fit its square is not enlarged.
constexpr int GLYPH_SQUARE = 48;
constexpr int GLYPH_ORIGIN = 16;

// At most one run of set pixels for every two pixels of a row of the
// largest cursor picture.
constexpr std::size_t MAX_RUNS = GLYPH_SQUARE * GLYPH_SQUARE / 2;

// The server's fonts for each face, listed once when a factor other than 1
// is first wanted and kept for the run: each new factor chooses from them.
struct Lists {
  bool asked;                                                       // the lists were asked for
  bool read;                                                        // and their answers read
  std::array<xcb_list_fonts_cookie_t, FONT_COUNT> bitmaps;          // by face
  std::array<xcb_list_fonts_cookie_t, FONT_COUNT> outlines;         // by face with outline fonts
  std::array<xcb_list_fonts_reply_t*, FONT_COUNT> bitmap_answers;   // kept
  std::array<xcb_list_fonts_reply_t*, FONT_COUNT> outline_answers;  // kept; null: none
};

// The requests of ask_scale_questions in flight, until read_scale_answers.
struct ScaleQuestions {
  bool asked;                                     // above scale 1
  xcb_query_best_size_cookie_t best_cursor;       // for the largest cursor wanted
  xcb_query_text_extents_cookie_t arrow_extents;  // of the arrow's mask glyph
  xcb_get_image_cookie_t arrow_image;             // both glyphs, side by side
};

// The arrow's picture as the cursor font has it: the mask glyph's box, as the
// server makes a glyph cursor.
struct ArrowPicture {
  bool read;  // the picture was taken
  int left;   // the box relative to the glyph origin
  int top;
  int width;
  int height;
  std::array<std::array<bool, GLYPH_SQUARE>, GLYPH_SQUARE> source;  // by row, then column
  std::array<std::array<bool, GLYPH_SQUARE>, GLYPH_SQUARE> mask;
};

// What the answers gave (filled once by read_scale_answers; the fonts by
// pick_scaled_fonts for each new factor).
struct ScaledSetup {
  std::array<char[FONT_NAME_SIZE], FONT_COUNT> font_names;  // empty: the scale-1 font
  std::array<int, FONT_COUNT> cell_widths;                  // of the chosen fonts; 0 when not known
  int best_cursor_width;                                    // the largest cursor the server shows
  int best_cursor_height;
  ArrowPicture arrow;
};

Lists lists = {};
ScaleQuestions scale_questions = {};
ScaledSetup setup = {};

// The monochrome icon enlarged, in X bitmap order, for its pixmap.
alignas(8) char mono_icon_bits[ICON_SIZE * MAX_SCALE / 8 * ICON_SIZE * MAX_SCALE];

// A cursor picture's runs of set pixels, each as a scaled rectangle.
std::array<xcb_rectangle_t, MAX_RUNS> runs;

xcb_window_t root_window() {
  return static_cast<xcb_window_t>(RootWindow(connection.display, connection.screen));
}

// The first face whose bitmap family is face f's: its list serves both.
std::size_t same_list(std::size_t f) {
  for (std::size_t g = 0; g < f; ++g) {
    if (std::strcmp(FACES[g].pattern, FACES[f].pattern) == 0) {
      return g;
    }
  }
  return f;
}

void ask_font_lists() {
  if (lists.asked) {
    return;
  }
  lists.asked = true;
  xcb_connection_t* c = xcb();
  const auto ask = [c](const char* pattern) {
    return xcb_list_fonts(c, MAX_LISTED_FONTS, static_cast<std::uint16_t>(std::strlen(pattern)),
                          pattern);
  };
  for (std::size_t f = 0; f < FACES.size(); ++f) {
    // Faces of one family share its list (see same_list).
    if (same_list(f) != f) {
      continue;
    }
    lists.bitmaps[f] = ask(FACES[f].pattern);
    if (FACES[f].outline_pattern != nullptr) {
      lists.outlines[f] = ask(FACES[f].outline_pattern);
    }
  }
}

// The answers are allocated by the library, once a run, and kept.
void read_font_lists() {
  ask_font_lists();
  if (lists.read) {
    return;
  }
  lists.read = true;
  for (std::size_t f = 0; f < FACES.size(); ++f) {
    if (same_list(f) != f) {
      continue;
    }
    lists.bitmap_answers[f] = xcb_list_fonts_reply(xcb(), lists.bitmaps[f], nullptr);
    if (FACES[f].outline_pattern != nullptr) {
      lists.outline_answers[f] = xcb_list_fonts_reply(xcb(), lists.outlines[f], nullptr);
    }
  }
}

template <typename Consider>
void each_name(const xcb_list_fonts_reply_t* reply, Consider consider) {
  if (reply == nullptr) {
    return;
  }
  for (xcb_str_iterator_t name = xcb_list_fonts_names_iterator(reply); name.rem > 0;
       xcb_str_next(&name)) {
    consider(std::string_view{xcb_str_name(name.data),
                              static_cast<std::size_t>(xcb_str_name_length(name.data))});
  }
}

// Draws the arrow's two glyphs into a bitmap and asks for its picture; the
// bitmap and its context are freed at once, the picture is in the answer.
xcb_get_image_cookie_t ask_arrow_image(xcb_font_t font) {
  xcb_connection_t* c = xcb();
  const xcb_pixmap_t bitmap = xcb_generate_id(c);
  xcb_create_pixmap(c, 1, bitmap, root_window(), 2 * GLYPH_SQUARE, GLYPH_SQUARE);
  const xcb_gcontext_t gc = xcb_generate_id(c);
  const std::uint32_t clear[] = {0, font};
  xcb_create_gc(c, gc, bitmap, XCB_GC_FOREGROUND | XCB_GC_FONT, clear);
  const xcb_rectangle_t all = {0, 0, 2 * GLYPH_SQUARE, GLYPH_SQUARE};
  xcb_poly_fill_rectangle(c, bitmap, gc, 1, &all);
  const std::uint32_t set[] = {1};
  xcb_change_gc(c, gc, XCB_GC_FOREGROUND, set);
  // A text item: its length, the x delta, the glyph.
  const std::uint8_t source_item[] = {1, 0, ARROW_GLYPH};
  const std::uint8_t mask_item[] = {1, 0, ARROW_MASK_GLYPH};
  xcb_poly_text_8(c, bitmap, gc, GLYPH_ORIGIN, GLYPH_ORIGIN, sizeof source_item, source_item);
  xcb_poly_text_8(c, bitmap, gc, GLYPH_SQUARE + GLYPH_ORIGIN, GLYPH_ORIGIN, sizeof mask_item,
                  mask_item);
  const xcb_get_image_cookie_t image =
      xcb_get_image(c, XCB_IMAGE_FORMAT_XY_PIXMAP, bitmap, 0, 0, 2 * GLYPH_SQUARE, GLYPH_SQUARE, 1);
  xcb_free_gc(c, gc);
  xcb_free_pixmap(c, bitmap);
  return image;
}

// The mask glyph's box around its origin, as the server makes a glyph
// cursor of it: from the origin or the glyph's left edge, whichever is
// further left, and likewise from its top.
bool read_arrow_box(const xcb_query_text_extents_reply_t& extents) {
  ArrowPicture& a = setup.arrow;
  a.left = std::min(0, static_cast<int>(extents.overall_left));
  a.top = std::min(0, -static_cast<int>(extents.overall_ascent));
  a.width = static_cast<int>(extents.overall_right) - a.left;
  a.height = static_cast<int>(extents.overall_descent) - a.top;
  return a.width > 0 && a.height > 0 && GLYPH_ORIGIN + a.left >= 0 &&
         GLYPH_ORIGIN + a.left + a.width <= GLYPH_SQUARE && GLYPH_ORIGIN + a.top >= 0 &&
         GLYPH_ORIGIN + a.top + a.height <= GLYPH_SQUARE;
}

void read_arrow() {
  xcb_connection_t* c = xcb();
  xcb_query_text_extents_reply_t* extents =
      xcb_query_text_extents_reply(c, scale_questions.arrow_extents, nullptr);
  xcb_get_image_reply_t* image = xcb_get_image_reply(c, scale_questions.arrow_image, nullptr);
  if (extents != nullptr && image != nullptr && read_arrow_box(*extents)) {
    // The answer is one plane in the server's bitmap layout, which Xlib's
    // image functions know from the connection.
    Display* d = connection.display;
    XImage* plane = XCreateImage(d, DefaultVisual(d, connection.screen), 1, XYPixmap, 0,
                                 reinterpret_cast<char*>(xcb_get_image_data(image)),
                                 2 * GLYPH_SQUARE, GLYPH_SQUARE, BitmapPad(d), 0);
    const bool whole = plane != nullptr &&
                       xcb_get_image_data_length(image) >= plane->bytes_per_line * GLYPH_SQUARE;
    if (whole) {
      ArrowPicture& a = setup.arrow;
      for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
          const int px = GLYPH_ORIGIN + a.left + x;
          const int py = GLYPH_ORIGIN + a.top + y;
          const auto row = static_cast<std::size_t>(y);
          const auto column = static_cast<std::size_t>(x);
          a.source[row][column] = XGetPixel(plane, px, py) != 0;
          a.mask[row][column] = XGetPixel(plane, GLYPH_SQUARE + px, py) != 0;
        }
      }
      a.read = true;
    }
    // The pixels belong to the answer, freed below.
    if (plane != nullptr) {
      plane->data = nullptr;
      XDestroyImage(plane);
    }
  }
  std::free(extents);
  std::free(image);
}

bool cursor_fits(int width, int height) {
  return width * whole_factor() <= setup.best_cursor_width &&
         height * whole_factor() <= setup.best_cursor_height;
}

// A one-bit pixmap of a width x height picture enlarged by factor, drawn as
// the runs of set pixels of each row, each run one rectangle.  The pixmap is
// made and drawn through XCB: Xlib's bitmap and cursor calls would load the
// cursor-theme library, which asks the server about its extensions and
// waits for the answers.
template <typename IsSet>
xcb_pixmap_t enlarged_bitmap(int width, int height, int factor, IsSet is_set) {
  xcb_connection_t* c = xcb();
  const auto w = static_cast<std::uint16_t>(width * factor);
  const auto h = static_cast<std::uint16_t>(height * factor);
  const xcb_pixmap_t bitmap = xcb_generate_id(c);
  xcb_create_pixmap(c, 1, bitmap, root_window(), w, h);
  const xcb_gcontext_t gc = xcb_generate_id(c);
  const std::uint32_t clear[] = {0};
  xcb_create_gc(c, gc, bitmap, XCB_GC_FOREGROUND, clear);
  const xcb_rectangle_t all = {0, 0, w, h};
  xcb_poly_fill_rectangle(c, bitmap, gc, 1, &all);
  std::size_t count = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width && count < runs.size(); ++x) {
      if (!is_set(x, y) || (x > 0 && is_set(x - 1, y))) {
        continue;
      }
      int end = x + 1;
      while (end < width && is_set(end, y)) {
        ++end;
      }
      runs[count++] = {static_cast<std::int16_t>(x * factor), static_cast<std::int16_t>(y * factor),
                       static_cast<std::uint16_t>((end - x) * factor),
                       static_cast<std::uint16_t>(factor)};
    }
  }
  const std::uint32_t set[] = {1};
  xcb_change_gc(c, gc, XCB_GC_FOREGROUND, set);
  xcb_poly_fill_rectangle(c, bitmap, gc, static_cast<std::uint32_t>(count), runs.data());
  xcb_free_gc(c, gc);
  return bitmap;
}

// A cursor from a source and mask enlarged by factor, black on white, made
// with the core request itself for the same reason.
Cursor make_cursor(xcb_pixmap_t source, xcb_pixmap_t mask, int hot_x, int hot_y, int factor) {
  xcb_connection_t* c = xcb();
  const xcb_cursor_t cursor = xcb_generate_id(c);
  xcb_create_cursor(c, cursor, source, mask, 0, 0, 0, 0xffff, 0xffff, 0xffff,
                    static_cast<std::uint16_t>(hot_x * factor),
                    static_cast<std::uint16_t>(hot_y * factor));
  xcb_free_pixmap(c, source);
  if (mask != source) {
    xcb_free_pixmap(c, mask);
  }
  return cursor;
}

}  // namespace

bool geometry_size(int& width, int& height) {
  int x = 0;
  int y = 0;
  unsigned w = 0;
  unsigned h = 0;
  const int mask = XParseGeometry(geometry, &x, &y, &w, &h);
  if ((mask & (WidthValue | HeightValue)) == 0) {
    return false;
  }
  // A side not given keeps the calculator's shape; the arithmetic is wide
  // enough for any size XParseGeometry gives.
  const long long given_w = (mask & WidthValue) != 0 ? w : 0;
  const long long given_h = (mask & HeightValue) != 0 ? h : 0;
  long long ww = given_w != 0 ? given_w : given_h * MAIN_WIDTH / MAIN_HEIGHT;
  long long hh = given_h != 0 ? given_h : given_w * MAIN_HEIGHT / MAIN_WIDTH;
  if (ww < MAIN_WIDTH || hh < MAIN_HEIGHT) {
    ww = MAIN_WIDTH;
    hh = MAIN_HEIGHT;
  }
  constexpr long long LARGEST = 32767;
  width = static_cast<int>(std::min(ww, LARGEST));
  height = static_cast<int>(std::min(hh, LARGEST));
  return true;
}

void read_scale() {
  const ScaleSource source =
      scale_from_resources(program_resource("Scale"), shared_resource("Xft.dpi", "Xft.Dpi"));
  if (source.scale_refused) {
    std::fprintf(stderr, "%s: Scale should be in the range 1-%d\n", program_name, MAX_SCALE);
  }
  if (source.dpi_refused) {
    std::fprintf(stderr, "%s: Xft.dpi should be a positive number\n", program_name);
  }
  scale.steps = source.steps;
  // A size asked for gives the factor that fits it.
  int room_width = 0;
  int room_height = 0;
  if (geometry_size(room_width, room_height)) {
    scale.steps = fitting_steps(MAIN_WIDTH, MAIN_HEIGHT, room_width, room_height);
  }
  window_scale = scale.steps;
}

void use_kept_scale() {
  int width = 0;
  int height = 0;
  if (kept_window_scale >= ONE && kept_window_scale <= MAX_STEPS && !geometry_size(width, height)) {
    scale.steps = kept_window_scale;
    window_scale = scale.steps;
  }
}

void ask_scale_questions() {
  if (unscaled_drawing()) {
    return;
  }
  xcb_connection_t* c = xcb();
  scale_questions.asked = true;
  ask_font_lists();
  // The server answers with the largest cursor it shows up to the size asked
  // for, which is the largest either picture can be.
  constexpr int LARGEST = std::max(GLYPH_SQUARE, CURSOR_SIZE);
  scale_questions.best_cursor =
      xcb_query_best_size(c, XCB_QUERY_SHAPE_OF_LARGEST_CURSOR, root_window(),
                          static_cast<std::uint16_t>(LARGEST * whole_factor()),
                          static_cast<std::uint16_t>(LARGEST * whole_factor()));
  const xcb_font_t cursor_font = xcb_generate_id(c);
  xcb_open_font(c, cursor_font, 6, "cursor");
  const xcb_char2b_t mask_glyph = {0, ARROW_MASK_GLYPH};
  scale_questions.arrow_extents = xcb_query_text_extents(c, cursor_font, 1, &mask_glyph);
  scale_questions.arrow_image = ask_arrow_image(cursor_font);
  xcb_close_font(c, cursor_font);
}

void read_scale_answers() {
  if (!scale_questions.asked) {
    return;
  }
  scale_questions.asked = false;
  xcb_query_best_size_reply_t* best =
      xcb_query_best_size_reply(xcb(), scale_questions.best_cursor, nullptr);
  if (best != nullptr) {
    setup.best_cursor_width = best->width;
    setup.best_cursor_height = best->height;
  }
  std::free(best);
  read_arrow();
}

void pick_scaled_fonts() {
  read_font_lists();
  for (std::size_t f = 0; f < FACES.size(); ++f) {
    FontPick pick = start_font_pick(FACES[f], scale.steps);
    each_name(lists.bitmap_answers[same_list(f)],
              [&pick](std::string_view name) { consider_font(pick, name); });
    each_name(lists.outline_answers[f],
              [&pick](std::string_view name) { consider_outline(pick, name); });
    if (!picked_font(pick, setup.font_names[f])) {
      setup.font_names[f][0] = '\0';
    }
    setup.cell_widths[f] = picked_cell_width(pick);
  }
  // Without a Helvetica the captions are drawn in the scaled "fixed", as at
  // scale 1 they fall back to "fixed".
  if (setup.font_names[FONT_BIG][0] == '\0' && setup.font_names[FONT_NORMAL][0] != '\0') {
    std::memcpy(setup.font_names[FONT_BIG], setup.font_names[FONT_NORMAL], FONT_NAME_SIZE);
    setup.cell_widths[FONT_BIG] = setup.cell_widths[FONT_NORMAL];
  }
}

const char* scaled_font_name(int font) {
  const char* name = setup.font_names[static_cast<std::size_t>(font)];
  return !unscaled_drawing() && name[0] != '\0' ? name : nullptr;
}

int scaled_cell_width(int font) { return setup.cell_widths[static_cast<std::size_t>(font)]; }

int display_text_x(int x, int font, int length) {
  if (unscaled_drawing()) {
    return x;
  }
  return right_aligned_x(x, length, char_width, scale.steps, font_cell_width(font));
}

Cursor make_scaled_arrow_cursor() {
  const ArrowPicture& a = setup.arrow;
  if (whole_factor() == 1 || !a.read || !cursor_fits(a.width, a.height)) {
    return 0;
  }
  const auto pixel = [](const auto& rows) {
    return [&rows](int x, int y) {
      return rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
    };
  };
  const int f = whole_factor();
  return make_cursor(enlarged_bitmap(a.width, a.height, f, pixel(a.source)),
                     enlarged_bitmap(a.width, a.height, f, pixel(a.mask)), -a.left, -a.top, f);
}

Cursor make_help_cursor() {
  // The stored size where the server shows no larger cursor.
  const int f = cursor_fits(CURSOR_SIZE, CURSOR_SIZE) ? whole_factor() : 1;
  // The question mark is its own mask: drawn black, transparent elsewhere.
  const auto pixel = [](int x, int y) {
    return word_bitmap_pixel(HELP_CURSOR.data(), CURSOR_SIZE, x, y);
  };
  const xcb_pixmap_t bitmap = enlarged_bitmap(CURSOR_SIZE, CURSOR_SIZE, f, pixel);
  return make_cursor(bitmap, bitmap, 0, 0, f);
}

const char* scaled_mono_icon_bits() {
  const auto pixel = [](int x, int y) {
    return word_bitmap_pixel(MONO_ICON.data(), ICON_SIZE, x, y);
  };
  enlarged_x_bitmap(ICON_SIZE, ICON_SIZE, whole_factor(), pixel, mono_icon_bits,
                    sizeof mono_icon_bits);
  return mono_icon_bits;
}

}  // namespace abacor::xlayer
