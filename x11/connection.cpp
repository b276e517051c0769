// The display connection, the three fonts and the palette, and the one
// exchange of questions that start-up has for the server.
//
// init_window_system opens the one connection, fills in the geometry from
// the "Geometry" resource and asks, at once, everything start-up needs an
// answer for: the fonts and their metrics, the palette's colours, the atoms
// and, above scale 1, what the scaled fonts and cursors need.  The answers
// arrive in one round trip and are read where they are needed, in the order
// of start-up: load_fonts (the scale's answers first), then load_colours
// (called first by create_windows), then the atoms.  Every failure here ends
// the process before any window exists.
#include <X11/Xlib.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xutil.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "startup/startup.h"
#include "x11/layer.h"
#include "x11/palette.h"
#include "x11/scale.h"
#include "x11/scale_setup.h"
#include "x11/window.h"

namespace abacor {

int colour_display = 0;
int char_width = 6;

namespace xlayer {

Connection connection = {};
Palette palette = {};
Fonts fonts = {};

namespace {

// The fonts start-up opens, in the order each selector prefers them.  A
// selector takes the first of its fonts that the server has; "fixed", the
// normal font, stands in for any other that it lacks.  The big font's second
// name is the full pattern of the same font, which any server with the
// common 75-dpi fonts knows even without an alias for the short name.
struct FontName {
  int selector;
  const char* name;
};
constexpr std::array<FontName, 4> FONT_NAMES = {{
    {FONT_BIG, "helvetica-bold-14"},
    {FONT_BIG, "-*-helvetica-bold-r-normal--14-*-*-*-p-*-iso8859-1"},
    {FONT_NORMAL, "fixed"},
    {FONT_SMALL, "6x10"},
}};

// Start-up's questions, asked together by ask_startup_questions; each answer
// is read once, by the step that needs it.  A new question is one more
// field here, asked there and read by its step.  The atoms' questions are
// properties.cpp's, and the scale's scale_setup.cpp's, asked from here.
struct Questions {
  std::array<Font, FONT_NAMES.size()> font_ids;                       // by FONT_NAMES row
  std::array<xcb_void_cookie_t, FONT_NAMES.size()> font_opened;       // each OpenFont, checked
  std::array<xcb_query_font_cookie_t, FONT_NAMES.size()> font_sizes;  // each QueryFont
  bool colours_asked;                                                 // the screen has colour
  std::array<xcb_alloc_color_cookie_t, PALETTE_SIZE> colours;         // by colour index
};

Questions questions = {};

xcb_connection_t* xcb() { return XGetXCBConnection(connection.display); }

// A text's box when the font's metrics are not known: the whole window at
// any scale, so that a full repaint never takes a tile for unchanged that the
// text touched.
constexpr int LARGEST_WIDTH = MAIN_WIDTH * MAX_SCALE;
constexpr int LARGEST_HEIGHT = MAIN_HEIGHT * MAX_SCALE;
constexpr FontBounds UNKNOWN_BOUNDS = {-LARGEST_WIDTH, LARGEST_WIDTH, LARGEST_WIDTH,
                                       LARGEST_HEIGHT, LARGEST_HEIGHT};

// The box of a font's glyphs from the least and greatest of their metrics.
FontBounds bounds_of(const xcb_charinfo_t& min, const xcb_charinfo_t& max) {
  if (min.character_width < 0) {
    return UNKNOWN_BOUNDS;
  }
  return {min.left_side_bearing, max.right_side_bearing, max.character_width,
          std::max<int>(max.ascent, 0), std::max<int>(max.descent, 0)};
}

FontBounds bounds_of(const xcb_query_font_reply_t* reply) {
  if (reply == nullptr) {
    return UNKNOWN_BOUNDS;
  }
  return bounds_of(reply->min_bounds, reply->max_bounds);
}

// Opens a scaled font that the server has just listed, so without asking
// whether it opened.  Its metrics came with the list, except for a size the
// server makes from a scalable font: those it is asked for, the one wait
// start-up has beyond its batch, and only on a server without such bitmaps.
void open_scaled_font(int selector, const ScaledFont& scaled) {
  xcb_connection_t* c = xcb();
  const auto id = static_cast<xcb_font_t>(xcb_generate_id(c));
  xcb_open_font(c, id, static_cast<std::uint16_t>(std::strlen(scaled.name)), scaled.name);
  const auto at = static_cast<std::size_t>(selector);
  fonts.loaded[at] = id;
  if (scaled.measured) {
    fonts.bounds[at] = bounds_of(scaled.min_bounds, scaled.max_bounds);
    return;
  }
  xcb_query_font_reply_t* sizes = xcb_query_font_reply(c, xcb_query_font(c, id), nullptr);
  fonts.bounds[at] = bounds_of(sizes);
  // The library allocated the answer; this happens once at start-up.
  std::free(sizes);
}

}  // namespace

void ask_startup_questions() {
  Display* d = connection.display;
  xcb_connection_t* c = xcb();
  // The identifiers come from XCB: Xlib's XAllocID must not be called twice
  // without a request of its own in between.
  for (std::size_t i = 0; i < FONT_NAMES.size(); ++i) {
    const auto id = static_cast<xcb_font_t>(xcb_generate_id(c));
    questions.font_ids[i] = id;
    questions.font_opened[i] = xcb_open_font_checked(
        c, id, static_cast<std::uint16_t>(std::strlen(FONT_NAMES[i].name)), FONT_NAMES[i].name);
    questions.font_sizes[i] = xcb_query_font(c, id);
  }
  questions.colours_asked = DefaultVisual(d, connection.screen)->map_entries > 2;
  if (questions.colours_asked) {
    const auto colormap = static_cast<xcb_colormap_t>(DefaultColormap(d, connection.screen));
    for (std::size_t i = 0; i < PALETTE_RGB.size(); ++i) {
      // The 8-bit value becomes the high byte of the 16-bit component.
      questions.colours[i] =
          xcb_alloc_color(c, colormap, static_cast<std::uint16_t>(PALETTE_RGB[i].red * 256),
                          static_cast<std::uint16_t>(PALETTE_RGB[i].green * 256),
                          static_cast<std::uint16_t>(PALETTE_RGB[i].blue * 256));
    }
  }
  ask_atoms();
  ask_scale_questions();
}

// The answers to the sixteen colours, all asked at start-up: through Xlib's
// XAllocColor each would wait for its own answer before the next is sent.
void load_colours() {
  colour_display = 0;
  if (!questions.colours_asked) {
    return;
  }
  colour_display = 1;
  int allocated = 0;
  for (std::size_t i = 0; i < questions.colours.size(); ++i) {
    xcb_generic_error_t* error = nullptr;
    xcb_alloc_color_reply_t* reply = xcb_alloc_color_reply(xcb(), questions.colours[i], &error);
    if (reply != nullptr) {
      palette.pixels[i] = reply->pixel;
      ++allocated;
    }
    // Answers are allocated by the library; these are read once at start-up.
    std::free(reply);
    std::free(error);
  }
  if (allocated <= 1) {
    die("%s: cannot allocate colors.\n", program_name);
  }
}

unsigned long pixel_of(int colour) {
  if (colour_display != 0) {
    return palette.pixels[static_cast<std::size_t>(colour)];
  }
  return colour == 0 ? connection.white_pixel : connection.black_pixel;
}

}  // namespace xlayer

int init_window_system() {
  using xlayer::connection;
  connection.display = XOpenDisplay(display_name);
  if (connection.display == nullptr) {
    // The name Xlib tried: the option's, else the environment's.
    const char* tried = display_name;
    if (tried[0] == '\0') {
      const char* env = std::getenv("DISPLAY");
      tried = env != nullptr ? env : "";
    }
    die("%s: Couldn't open display %s\n", program_name, tried);
  }
  Display* d = connection.display;
  connection.screen = DefaultScreen(d);
  connection.black_pixel = BlackPixel(d, connection.screen);
  connection.white_pixel = WhitePixel(d, connection.screen);
  connection.depth = DefaultDepth(d, connection.screen);
  // A geometry from the command line wins over the resource.
  if (geometry[0] == '\0') {
    const char* value = XGetDefault(d, program_name, "Geometry");
    if (value != nullptr) {
      copy_text(geometry, value);
    }
  }
  xlayer::read_scale();
  xlayer::ask_startup_questions();
  return 0;
}

// The fonts' answers.  Only their identifiers are used for drawing; their
// metrics bound the pixels a text can touch (face.cpp).  Above scale 1 a
// face's scaled font, one the server listed in answer to the scale's
// questions, is taken first.  Otherwise a selector keeps the first of its
// names that opened; a font the server knows by no name becomes "fixed".
void load_fonts() {
  using namespace xlayer;
  char_width = 6;
  read_scale_answers();
  std::array<bool, FONT_COUNT> chosen = {};
  for (std::size_t selector = 0; selector < chosen.size(); ++selector) {
    const ScaledFont* scaled = scaled_font(static_cast<int>(selector));
    if (scaled != nullptr) {
      open_scaled_font(static_cast<int>(selector), *scaled);
      chosen[selector] = true;
    }
  }
  for (std::size_t i = 0; i < FONT_NAMES.size(); ++i) {
    const auto selector = static_cast<std::size_t>(FONT_NAMES[i].selector);
    xcb_generic_error_t* error = xcb_request_check(xcb(), questions.font_opened[i]);
    xcb_generic_error_t* size_error = nullptr;
    xcb_query_font_reply_t* sizes =
        xcb_query_font_reply(xcb(), questions.font_sizes[i], &size_error);
    if (error == nullptr && !chosen[selector]) {
      chosen[selector] = true;
      fonts.loaded[selector] = questions.font_ids[i];
      fonts.bounds[selector] = bounds_of(sizes);
    } else if (error == nullptr) {
      // A second name of a font already had.
      xcb_close_font(xcb(), static_cast<xcb_font_t>(questions.font_ids[i]));
    }
    // The library allocated the answers; this happens once at start-up.
    std::free(error);
    std::free(size_error);
    std::free(sizes);
  }
  if (!chosen[FONT_NORMAL]) {
    std::perror("couldn't get the default font.");
    std::exit(1);
  }
  for (std::size_t selector = 0; selector < chosen.size(); ++selector) {
    if (!chosen[selector]) {
      fonts.loaded[selector] = fonts.loaded[FONT_NORMAL];
      fonts.bounds[selector] = fonts.bounds[FONT_NORMAL];
    }
  }
}

}  // namespace abacor
