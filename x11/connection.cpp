// The display connection, the three fonts and the palette.
//
// init_window_system opens the connection, builds the resource database
// (resources.cpp), takes the geometry from the "Geometry" resource and asks
// the server at once everything start-up needs, answered in one round trip
// and read in start-up's order by load_fonts, load_colours and the atoms.
// Every failure here ends the process before any window exists.  Start
// reading at init_window_system.
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <strings.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "common.h"
#include "x11/layer.h"
#include "x11/palette.h"
#include "x11/scale.h"
#include "x11/scale_setup.h"
#include "x11/smooth_text.h"
#include "x11/window.h"

namespace abacor {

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
struct StartQuestions {
  std::array<bool, FONT_NAMES.size()> font_asked;                // by FONT_NAMES row
  std::array<Font, FONT_NAMES.size()> font_ids;                  // likewise
  std::array<xcb_void_cookie_t, FONT_NAMES.size()> font_opened;  // each OpenFont, checked
  std::array<xcb_list_fonts_with_info_cookie_t, FONT_NAMES.size()> font_sizes;  // each one's bounds
  bool colours_asked;                                          // the screen has colour
  std::array<xcb_alloc_color_cookie_t, PALETTE_SIZE> colours;  // by colour index
};

StartQuestions start_questions = {};

// A text's box when the font's metrics are not known: the whole window at
// any scale, so that a full repaint never takes a tile for unchanged that the
// text touched.
constexpr int LARGEST_WIDTH = MAIN_WIDTH * MAX_SCALE;
constexpr int LARGEST_HEIGHT = MAIN_HEIGHT * MAX_SCALE;
static_assert(MAX_STEPS == MAX_SCALE * STEPS);
constexpr FontBounds UNKNOWN_BOUNDS = {
    -LARGEST_WIDTH, LARGEST_WIDTH, LARGEST_WIDTH, LARGEST_HEIGHT, LARGEST_HEIGHT, 0, 0};

// The bounds in a ListFontsWithInfo or QueryFont answer, which share the
// fields; a font whose smallest width is negative has no usable bounds.
template <typename Answer>
FontBounds bounds_of(const Answer& info) {
  if (info.min_bounds.character_width < 0) {
    return UNKNOWN_BOUNDS;
  }
  return {info.min_bounds.left_side_bearing,
          info.max_bounds.right_side_bearing,
          info.max_bounds.character_width,
          std::max<int>(info.max_bounds.ascent, 0),
          std::max<int>(info.max_bounds.descent, 0),
          info.font_ascent,
          info.font_descent};
}

// A font's bounds are asked with ListFontsWithInfo rather than QueryFont: it
// answers with the same bounds but without the metrics of every character,
// which are most of QueryFont's answer and which nothing here reads.  The
// server answers a name it knows with its info and then with an empty
// answer that ends the list; both are read, so that none is left behind.
xcb_list_fonts_with_info_cookie_t ask_bounds(const char* name) {
  return xcb_list_fonts_with_info(xcb(), 1, static_cast<std::uint16_t>(std::strlen(name)), name);
}

FontBounds read_bounds(xcb_list_fonts_with_info_cookie_t question) {
  xcb_connection_t* c = xcb();
  xcb_list_fonts_with_info_reply_t* info = xcb_list_fonts_with_info_reply(c, question, nullptr);
  FontBounds b = UNKNOWN_BOUNDS;
  if (info != nullptr && info->name_len > 0) {
    // The end of the list.
    std::free(xcb_list_fonts_with_info_reply(c, question, nullptr));
    b = bounds_of(*info);
  }
  // The library allocated the answer; each font's is read once.
  std::free(info);
  return b;
}

// A scaled font's bounds are asked of the font itself, with QueryFont: for a
// scaled name ListFontsWithInfo makes the server scale the font a second
// time, which costs it more than the larger answer costs the connection.
FontBounds read_scaled_bounds(xcb_query_font_cookie_t question) {
  xcb_query_font_reply_t* info = xcb_query_font_reply(xcb(), question, nullptr);
  FontBounds b = UNKNOWN_BOUNDS;
  if (info != nullptr) {
    b = bounds_of(*info);
  }
  // The library allocated the answer; each font's is read once.
  std::free(info);
  return b;
}

void ask_scaled_bounds(FontSet& set, std::size_t selector) {
  set.answers[selector] = xcb_query_font(xcb(), static_cast<xcb_font_t>(set.loaded[selector]));
  set.unasked[selector] = false;
  set.pending[selector] = true;
}

// Opens a scaled font that the server has just listed, so without asking
// whether it opened, and asks for its bounds now or after the frame.
// Nothing waits for them at start-up: the first text is drawn once the
// window's exposure has come, and the server sent the answer before it.  A
// resize's exposure came before the fonts were opened, so its frame is drawn
// without their bounds (face.cpp), which are asked once the picture is sent.
void open_scaled_font(FontSet& set, std::size_t selector, const char* name, BoundsWhen when) {
  xcb_connection_t* c = xcb();
  const auto id = static_cast<xcb_font_t>(xcb_generate_id(c));
  xcb_open_font(c, id, static_cast<std::uint16_t>(std::strlen(name)), name);
  set.loaded[selector] = id;
  set.unasked[selector] = true;
  if (when == BOUNDS_NOW) {
    ask_scaled_bounds(set, selector);
  }
}

// Asks to open the fonts of FONT_NAMES, with their bounds, for the
// selectors that have no font yet.
void ask_font_names(const std::array<bool, FONT_COUNT>& chosen) {
  xcb_connection_t* c = xcb();
  // The identifiers come from XCB: Xlib's XAllocID must not be called twice
  // without a request of its own in between.
  for (std::size_t i = 0; i < FONT_NAMES.size(); ++i) {
    if (chosen[static_cast<std::size_t>(FONT_NAMES[i].selector)]) {
      continue;
    }
    const auto id = static_cast<xcb_font_t>(xcb_generate_id(c));
    start_questions.font_asked[i] = true;
    start_questions.font_ids[i] = id;
    start_questions.font_opened[i] = xcb_open_font_checked(
        c, id, static_cast<std::uint16_t>(std::strlen(FONT_NAMES[i].name)), FONT_NAMES[i].name);
    start_questions.font_sizes[i] = ask_bounds(FONT_NAMES[i].name);
  }
}

// The most colour cells take_nearest_colours looks at: all of a depth-8
// colormap, and far more than a 16-colour palette needs to find its like.
constexpr int MAX_QUERIED_CELLS = 4096;

// Each palette colour that could not be allocated (a full colormap), of the
// indices or of the theme, takes the pixel of the nearest colour the
// colormap already holds, by the least squared distance of the components,
// so that every face keeps its contrast with the captions.  This needs
// pixels that number the colormap's cells, as on the colour-map visuals;
// any other keeps pixel 0.
void take_nearest_colours(const std::array<bool, SLOT_COUNT>& missing) {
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
    unsigned short red = 0;
    unsigned short green = 0;
    unsigned short blue = 0;
    slot_colour(static_cast<int>(i), red, green, blue);
    long long best = std::numeric_limits<long long>::max();
    for (int c = 0; c < count; ++c) {
      const XColor& cell = cells[static_cast<std::size_t>(c)];
      // Both in 8-bit components, as the palette is given.
      const long long dr = (cell.red >> 8) - (red >> 8);
      const long long dg = (cell.green >> 8) - (green >> 8);
      const long long db = (cell.blue >> 8) - (blue >> 8);
      const long long distance = dr * dr + dg * dg + db * db;
      if (distance < best) {
        best = distance;
        palette.pixels[i] = cell.pixel;
      }
    }
  }
}

}  // namespace

void ask_startup_questions() {
  Display* d = connection.display;
  xcb_connection_t* c = xcb();
  // Above scale 1 the scale-1 fonts are asked for only for a face of which
  // the server lists no scaled font (load_fonts); loading them would cost the
  // server time for fonts that are not used.
  if (unscaled_drawing()) {
    ask_font_names({});
  }
  start_questions.colours_asked = DefaultVisual(d, connection.screen)->map_entries > 2;
  if (start_questions.colours_asked) {
    const auto colormap = static_cast<xcb_colormap_t>(DefaultColormap(d, connection.screen));
    for (std::size_t i = 0; i < PALETTE_RGB.size(); ++i) {
      // The 8-bit value becomes the high byte of the 16-bit component.
      start_questions.colours[i] =
          xcb_alloc_color(c, colormap, static_cast<std::uint16_t>(PALETTE_RGB[i].red * 256),
                          static_cast<std::uint16_t>(PALETTE_RGB[i].green * 256),
                          static_cast<std::uint16_t>(PALETTE_RGB[i].blue * 256));
    }
    ask_theme_colours();
  }
  ask_atoms();
  ask_scale_questions();
}

// The answers to the sixteen colours, all asked at start-up: through Xlib's
// XAllocColor each would wait for its own answer before the next is sent.
void load_colours() {
  colour_display = 0;
  if (!start_questions.colours_asked) {
    return;
  }
  colour_display = 1;
  int allocated = 0;
  std::array<bool, SLOT_COUNT> missing = {};
  for (std::size_t i = 0; i < start_questions.colours.size(); ++i) {
    xcb_generic_error_t* error = nullptr;
    xcb_alloc_color_reply_t* reply =
        xcb_alloc_color_reply(xcb(), start_questions.colours[i], &error);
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
  load_theme_colours(missing);
  if (std::find(missing.begin(), missing.end(), true) != missing.end()) {
    take_nearest_colours(missing);
  }
}

namespace {

FontSet& current_fonts() { return fonts.by_steps[static_cast<std::size_t>(scale.steps)]; }

}  // namespace

Font font_of(int font) { return current_fonts().loaded[static_cast<std::size_t>(font)]; }

const FontBounds& font_bounds(int font) {
  FontSet& set = current_fonts();
  const auto selector = static_cast<std::size_t>(font);
  if (set.borrowed[selector]) {
    return font_bounds(FONT_NORMAL);
  }
  // Wanted before the frame that asks for them has ended (a menu).
  if (set.unasked[selector]) {
    ask_scaled_bounds(set, selector);
  }
  if (set.pending[selector]) {
    set.pending[selector] = false;
    set.bounds[selector] = read_scaled_bounds(set.answers[selector]);
  }
  return set.bounds[selector];
}

bool font_bounds_asked(int font) {
  const FontSet& set = current_fonts();
  const auto selector =
      static_cast<std::size_t>(set.borrowed[static_cast<std::size_t>(font)] ? FONT_NORMAL : font);
  return !set.unasked[selector];
}

void ask_font_bounds() {
  FontSet& set = current_fonts();
  for (std::size_t selector = 0; selector < set.unasked.size(); ++selector) {
    if (set.unasked[selector]) {
      ask_scaled_bounds(set, selector);
    }
  }
}

int font_cell_width(int font) {
  return current_fonts().cell_widths[static_cast<std::size_t>(font)];
}

// The fonts' answers.  Only their identifiers are used for drawing; their
// bounds limit the pixels a text can touch (face.cpp) and space the menu's
// lines.  Above scale 1 a face's scaled font, one the server listed in
// answer to the scale's questions, is taken first; it is opened now, and its
// bounds are asked as when says and read when a text first needs them.  So
// a resize to a new factor waits at most once, for the lists, the first
// time a factor other than 1 is wanted.  A face with no scaled font
// asks for its scale-1 names only then, one more wait on such a server.
// Otherwise a selector keeps the first of its names that opened; a font the
// server knows by no name becomes "fixed".
void make_fonts(BoundsWhen when) {
  FontSet& set = current_fonts();
  if (set.made) {
    return;
  }
  set.made = true;
  std::array<bool, FONT_COUNT> chosen = {};
  if (!unscaled_drawing()) {
    pick_scaled_fonts();
    for (std::size_t selector = 0; selector < chosen.size(); ++selector) {
      const char* scaled_name = scaled_font_name(static_cast<int>(selector));
      if (scaled_name != nullptr) {
        open_scaled_font(set, selector, scaled_name, when);
        set.cell_widths[selector] = scaled_cell_width(static_cast<int>(selector));
        chosen[selector] = true;
      }
    }
  }
  // At scale 1 start-up asked for the names with its other questions.
  if (std::ranges::none_of(start_questions.font_asked, [](bool asked) { return asked; })) {
    ask_font_names(chosen);
  }
  for (std::size_t i = 0; i < FONT_NAMES.size(); ++i) {
    const auto selector = static_cast<std::size_t>(FONT_NAMES[i].selector);
    if (!start_questions.font_asked[i]) {
      continue;
    }
    start_questions.font_asked[i] = false;
    xcb_generic_error_t* error = xcb_request_check(xcb(), start_questions.font_opened[i]);
    const FontBounds bounds = read_bounds(start_questions.font_sizes[i]);
    if (error == nullptr && !chosen[selector]) {
      chosen[selector] = true;
      set.loaded[selector] = start_questions.font_ids[i];
      set.bounds[selector] = bounds;
      // The scale-1 fonts are "fixed" and "6x10", cells of 6; the big font
      // is not drawn by cells.
      set.cell_widths[selector] = unscaled_drawing() && selector != FONT_BIG ? char_width : 0;
    } else if (error == nullptr) {
      // A second name of a font already had.
      xcb_close_font(xcb(), static_cast<xcb_font_t>(start_questions.font_ids[i]));
    }
    // The library allocated the answer; this happens once a factor.
    std::free(error);
  }
  if (!chosen[FONT_NORMAL]) {
    std::perror("couldn't get the default font.");
    std::exit(1);
  }
  for (std::size_t selector = 0; selector < chosen.size(); ++selector) {
    if (!chosen[selector]) {
      set.loaded[selector] = set.loaded[FONT_NORMAL];
      set.borrowed[selector] = true;
      set.cell_widths[selector] = set.cell_widths[FONT_NORMAL];
    }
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
  xlayer::read_resources();
  // A geometry from the command line wins over the resource.
  if (geometry[0] == '\0') {
    const char* value = xlayer::program_resource("Geometry");
    if (value != nullptr) {
      copy_text(geometry, value);
    }
  }
  xlayer::read_scale();
  xlayer::read_theme();
  xlayer::ask_startup_questions();
  return 0;
}

// The fonts of the factor start-up chose (make_fonts).
void load_fonts() {
  using namespace xlayer;
  char_width = 6;
  read_scale_answers();
  use_kept_scale();
  make_fonts(BOUNDS_NOW);
  start_smooth_text();
}

}  // namespace abacor
