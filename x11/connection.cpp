// The display connection, the three fonts and the palette.
//
// init_window_system opens the one connection and fills in the geometry from
// the "Geometry" resource; load_fonts and load_colours (called first by
// create_windows) then set up the tables that turn the selectors and colour
// indices of x11/window.h into server resources.  Every failure here ends the
// process before any window exists.
#include <X11/Xlib.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xutil.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "startup/startup.h"
#include "x11/layer.h"
#include "x11/palette.h"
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

// Asks the server to open a font under a new identifier; the answer is read
// by font_opened.  (The identifiers come from XCB: Xlib's XAllocID must not
// be called twice without a request of its own in between.)
xcb_void_cookie_t open_font(Font& id, const char* name) {
  xcb_connection_t* c = XGetXCBConnection(connection.display);
  id = xcb_generate_id(c);
  return xcb_open_font_checked(c, static_cast<xcb_font_t>(id),
                               static_cast<std::uint16_t>(std::strlen(name)), name);
}

// The same for a font the server has listed, whose answer is not read.
void open_listed_font(Font& id, const char* name) {
  xcb_connection_t* c = XGetXCBConnection(connection.display);
  id = xcb_generate_id(c);
  xcb_open_font(c, static_cast<xcb_font_t>(id), static_cast<std::uint16_t>(std::strlen(name)),
                name);
}

bool font_opened(xcb_void_cookie_t request) {
  xcb_generic_error_t* error = xcb_request_check(XGetXCBConnection(connection.display), request);
  const bool opened = error == nullptr;
  // The library allocated the answer; this happens once at start-up.
  std::free(error);
  return opened;
}

// The most colour cells take_nearest_colours looks at: all of a depth-8
// colormap, and far more than a 16-colour palette needs to find its like.
constexpr int MAX_QUERIED_CELLS = 4096;

// Each palette colour that could not be allocated (a full colormap) takes
// the pixel of the nearest colour the colormap already holds, by the least
// squared distance of the components, so that every face keeps its contrast
// with the captions.  This needs pixels that number the colormap's cells,
// as on the colour-map visuals; any other keeps pixel 0.
void take_nearest_colours(const std::array<bool, PALETTE_SIZE>& missing) {
  Display* d = connection.display;
  const Visual* visual = DefaultVisual(d, connection.screen);
  if (visual->c_class != PseudoColor && visual->c_class != StaticColor &&
      visual->c_class != GrayScale && visual->c_class != StaticGray) {
    return;
  }
  static std::array<XColor, MAX_QUERIED_CELLS> cells;
  const int count = std::min(visual->map_entries, MAX_QUERIED_CELLS);
  for (int i = 0; i < count; ++i) {
    cells[static_cast<std::size_t>(i)].pixel = static_cast<unsigned long>(i);
  }
  XQueryColors(d, DefaultColormap(d, connection.screen), cells.data(), count);
  for (std::size_t i = 0; i < missing.size(); ++i) {
    if (!missing[i]) {
      continue;
    }
    long long best = std::numeric_limits<long long>::max();
    for (int c = 0; c < count; ++c) {
      const XColor& cell = cells[static_cast<std::size_t>(c)];
      // Both in 8-bit components, as the palette is given.
      const long long dr = (cell.red >> 8) - PALETTE_RGB[i].red;
      const long long dg = (cell.green >> 8) - PALETTE_RGB[i].green;
      const long long db = (cell.blue >> 8) - PALETTE_RGB[i].blue;
      const long long distance = dr * dr + dg * dg + db * db;
      if (distance < best) {
        best = distance;
        palette.pixels[i] = cell.pixel;
      }
    }
  }
}

}  // namespace

// The sixteen colours are asked for all at once and their answers read
// afterwards, one round trip in all: through Xlib's XAllocColor each would
// wait for its own answer before the next is sent.
void load_colours() {
  colour_display = 0;
  Display* d = connection.display;
  if (DefaultVisual(d, connection.screen)->map_entries <= 2) {
    return;
  }
  colour_display = 1;
  xcb_connection_t* c = XGetXCBConnection(d);
  const auto colormap = static_cast<xcb_colormap_t>(DefaultColormap(d, connection.screen));
  std::array<xcb_alloc_color_cookie_t, PALETTE_SIZE> requests = {};
  for (std::size_t i = 0; i < PALETTE_RGB.size(); ++i) {
    // The 8-bit value becomes the high byte of the 16-bit component.
    requests[i] = xcb_alloc_color(c, colormap, static_cast<std::uint16_t>(PALETTE_RGB[i].red * 256),
                                  static_cast<std::uint16_t>(PALETTE_RGB[i].green * 256),
                                  static_cast<std::uint16_t>(PALETTE_RGB[i].blue * 256));
  }
  int allocated = 0;
  std::array<bool, PALETTE_SIZE> missing = {};
  for (std::size_t i = 0; i < requests.size(); ++i) {
    xcb_generic_error_t* error = nullptr;
    xcb_alloc_color_reply_t* reply = xcb_alloc_color_reply(c, requests[i], &error);
    if (reply != nullptr) {
      palette.pixels[i] = reply->pixel;
      ++allocated;
    }
    missing[i] = reply == nullptr;
    // Answers are allocated by the library; these are read once at start-up.
    std::free(reply);
    std::free(error);
  }
  if (allocated <= 1) {
    die("%s: cannot allocate colors.\n", program_name);
  }
  if (allocated < PALETTE_SIZE) {
    take_nearest_colours(missing);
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
  return 0;
}

// The fonts are opened together and their answers read afterwards, one
// round trip in all; only their identifiers are used, so no metrics are
// asked for.  The big font has a second name, the full pattern of the same
// font, which any server with the common 75-dpi fonts knows even without an
// alias for the short name; both are asked for at once, and the first that
// opened is kept.  A font the server knows by no name becomes "fixed".
// Above scale 1 a face's scaled font, one the server has just listed in
// answer to the scale's questions, takes the place of its names and is not
// waited for.
void load_fonts() {
  using namespace xlayer;
  struct Request {
    int selector;
    const char* name;
  };
  constexpr std::array<Request, 4> requests = {{
      {FONT_BIG, "helvetica-bold-14"},
      {FONT_BIG, "-*-helvetica-bold-r-normal--14-*-*-*-p-*-iso8859-1"},
      {FONT_NORMAL, "fixed"},
      {FONT_SMALL, "6x10"},
  }};
  ask_scale_questions();
  std::array<bool, FONT_COUNT> loaded = {};
  for (std::size_t selector = 0; selector < loaded.size(); ++selector) {
    const char* scaled_name = scaled_font_name(static_cast<int>(selector));
    if (scaled_name != nullptr) {
      open_listed_font(fonts.loaded[selector], scaled_name);
      loaded[selector] = true;
    }
  }
  std::array<Font, requests.size()> ids = {};
  std::array<xcb_void_cookie_t, requests.size()> answers = {};
  std::array<bool, requests.size()> asked = {};
  for (std::size_t i = 0; i < requests.size(); ++i) {
    if (!loaded[static_cast<std::size_t>(requests[i].selector)]) {
      asked[i] = true;
      answers[i] = open_font(ids[i], requests[i].name);
    }
  }
  char_width = 6;
  xcb_connection_t* c = XGetXCBConnection(connection.display);
  for (std::size_t i = 0; i < requests.size(); ++i) {
    const auto selector = static_cast<std::size_t>(requests[i].selector);
    if (!asked[i] || !font_opened(answers[i])) {
      continue;
    }
    if (loaded[selector]) {
      // A second name of a font already had.
      xcb_close_font(c, static_cast<xcb_font_t>(ids[i]));
      continue;
    }
    fonts.loaded[selector] = ids[i];
    loaded[selector] = true;
  }
  for (std::size_t selector = 0; selector < loaded.size(); ++selector) {
    if (!loaded[selector] && !font_opened(open_font(fonts.loaded[selector], "fixed"))) {
      std::perror("couldn't get the default font.");
      std::exit(1);
    }
  }
}

}  // namespace abacor
