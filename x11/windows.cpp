// The four windows, everything the window manager is told about the main
// window, the icon, the drawing context and the cursors, OFF and QUIT, and
// the codes of the window manager's close requests.  create_windows runs
// once, in the order the window manager expects: colours, position,
// windows, properties, hints, the desktop's properties; then the face and
// the cursor.  The icons (some 42 kB) follow the first frame in the first
// idle moment (send_icons), and the register, bit and tape windows are
// described when first shown (show_companion), unless the window starts iconic.
#include <X11/Xatom.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "common.h"
#include "x11/images.h"
#include "x11/layer.h"
#include "x11/scale.h"
#include "x11/scale_setup.h"
#include "x11/window.h"

namespace abacor {

namespace xlayer {

Windows windows = {};

namespace {

constexpr int BORDER_WIDTH = 2;

// What the two windows ask for.  Structure events tell the program when
// another program destroys one of them, or unmaps the main window under a
// menu; focus and crossing events end a menu whose grab was lost; property
// events carry a paste that comes in pieces.
constexpr long MAIN_EVENTS = KeyPressMask | ButtonPressMask | ButtonReleaseMask | EnterWindowMask |
                             LeaveWindowMask | ExposureMask | StructureNotifyMask |
                             FocusChangeMask | PropertyChangeMask;
// Keys typed in the register and bit windows act as in the main window; the
// bit window's clicks flip bits.
constexpr long REGS_EVENTS = ExposureMask | StructureNotifyMask | KeyPressMask;
constexpr long BITS_EVENTS =
    ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask;
// Keys typed in the tape act as in the main window; its presses copy, enter
// and scroll, and it is told when the pointer comes and goes, so that new
// lines leave the lines under the pointer where they are.
constexpr long TAPE_EVENTS = ExposureMask | KeyPressMask | ButtonPressMask | StructureNotifyMask |
                             EnterWindowMask | LeaveWindowMask;

// The images in X bitmap order, for XCreatePixmapFromBitmapData.
constexpr auto MONO_ICON_BITS = x_bitmap(MONO_ICON);

// The colour icon's image, at the default visual's own bits per pixel: one
// byte a pixel at depth 8, four at depth 24.  Big enough for 32 bits a pixel
// at the largest scale.
alignas(8) char colour_icon_data[ICON_SIZE * ICON_SIZE * 4 * MAX_SCALE * MAX_SCALE];

Pixmap make_mono_icon() {
  Display* d = connection.display;
  const char* bits = whole_factor() == 1 ? MONO_ICON_BITS.data() : scaled_mono_icon_bits();
  const auto size = static_cast<unsigned>(ICON_SIZE * whole_factor());
  return XCreatePixmapFromBitmapData(d, RootWindow(d, connection.screen), const_cast<char*>(bits),
                                     size, size, connection.black_pixel, connection.white_pixel,
                                     static_cast<unsigned>(connection.depth));
}

// The image holds full pixel values written with XPutPixel, so the icon is
// right whatever the depth; one byte a pixel would only fit depth 8.  Each
// stored pixel becomes a block of N x N, N the whole part of the factor.
Pixmap make_colour_icon() {
  Display* d = connection.display;
  const int s = connection.screen;
  const int n = whole_factor();
  const int size = ICON_SIZE * n;
  const auto width = static_cast<unsigned>(COLOUR_ICON_WIDTH * n);
  // Only the icon's own columns: the stored rows are square.
  XImage* image =
      XCreateImage(d, DefaultVisual(d, s), static_cast<unsigned>(connection.depth), ZPixmap, 0,
                   colour_icon_data, width, static_cast<unsigned>(size), 32, 0);
  // No X depth stores more than 32 bits a pixel; should one, it gets the
  // monochrome icon rather than an overrun buffer.
  const bool fits = image != nullptr && static_cast<std::size_t>(image->bytes_per_line) *
                                                static_cast<std::size_t>(size) <=
                                            sizeof colour_icon_data;
  Pixmap pixmap = 0;
  if (fits) {
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < static_cast<int>(width); ++x) {
        const int icon_x = x / n;
        const unsigned word = COLOUR_ICON[static_cast<std::size_t>(y / n) * ICON_SIZE / 2 +
                                          static_cast<std::size_t>(icon_x / 2)];
        XPutPixel(image, x, y, palette.pixels[icon_x % 2 == 0 ? word >> 8 : word & 0xFFU]);
      }
    }
    pixmap = XCreatePixmap(d, RootWindow(d, s), width, static_cast<unsigned>(size),
                           static_cast<unsigned>(connection.depth));
    XPutImage(d, pixmap, DefaultGC(d, s), image, 0, 0, 0, 0, width, static_cast<unsigned>(size));
  }
  // The image was only the way into the pixmap.  Its pixels are the static
  // buffer, which XDestroyImage must not free.
  if (image != nullptr) {
    image->data = nullptr;
    XDestroyImage(image);
  }
  return fits ? pixmap : make_mono_icon();
}

// The X protocol carries a window's position in 16 bits: a position beyond
// that range stops at its end instead of wrapping round.
int protocol_position(long long position) {
  return static_cast<int>(std::clamp<long long>(position, std::numeric_limits<std::int16_t>::min(),
                                                std::numeric_limits<std::int16_t>::max()));
}

// One axis of the main window's position: the offset, counted from the far
// edge of the screen when it is negative, to the window's outer edge (its
// size in its pixels).
int axis_position(int offset, bool negative, int screen_size, int window_size) {
  long long position = offset;
  if (negative) {
    position += screen_size - window_size - 2 * scaled(BORDER_WIDTH);
  }
  return protocol_position(position);
}

// The main window's place and size from the geometry text.  A size is the
// window's (see geometry_size); the position is in the screen's pixels at
// every scale, and a negative offset counts the window's size.  The
// arithmetic is wide enough for any int that XParseGeometry gives.
void place_from_geometry(XSizeHints& hints) {
  if (geometry[0] == '\0') {
    return;
  }
  Display* d = connection.display;
  int x = 0;
  int y = 0;
  unsigned width = 0;
  unsigned height = 0;
  const int mask = XParseGeometry(geometry, &x, &y, &width, &height);
  if (geometry_size(hints.width, hints.height)) {
    hints.flags |= USSize;
  }
  // A negative offset counts from the right or bottom edge to the window's
  // outer edge, its border included, as Xlib's XWMGeometry counts it.  The
  // window gravity tells the window manager which corner the offsets hold:
  // it puts that corner of its frame where the window's border has it, so
  // the whole frame is on the screen.
  const bool right = (mask & XValue) != 0 && (mask & XNegative) != 0;
  const bool bottom = (mask & YValue) != 0 && (mask & YNegative) != 0;
  if (right || bottom) {
    hints.flags |= PWinGravity;
    hints.win_gravity = right && bottom ? SouthEastGravity
                        : right         ? NorthEastGravity
                                        : SouthWestGravity;
  }
  if ((mask & XValue) != 0) {
    hints.flags |= USPosition;
    hints.x =
        axis_position(x, (mask & XNegative) != 0, DisplayWidth(d, connection.screen), hints.width);
  }
  if ((mask & YValue) != 0) {
    hints.flags |= USPosition;
    hints.y = axis_position(y, (mask & YNegative) != 0, DisplayHeight(d, connection.screen),
                            hints.height);
  }
}

// The hints name the icon pixmap once it exists.
void set_wm_hints() {
  XWMHints hints = {};
  hints.flags = InputHint | (windows.icon_pixmap != 0 ? IconPixmapHint : 0);
  hints.input = True;
  hints.icon_pixmap = windows.icon_pixmap;
  hints.icon_x = icon_position.x;
  hints.icon_y = icon_position.y;
  // An icon position the user asked for with -WP is announced, so that a
  // window manager can honour it.
  if (icon_position_given) {
    hints.flags |= IconPositionHint;
  }
  if (start_iconic) {
    hints.flags |= StateHint;
    hints.initial_state = IconicState;
  }
  XSetWMHints(connection.display, windows.main_window, &hints);
}

// The protocols a window takes part in: the close request.
void set_protocols(Window w) {
  XChangeProperty(connection.display, w, atom(ATOM_WM_PROTOCOLS), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&atoms.interned[ATOM_WM_DELETE_WINDOW]), 1);
}

// Where a register, bit or tape window is made, and its size unscaled.
struct Place {
  int x;
  int y;
  int width;
  int height;
};

// A register, bit or tape window: a top-level window of its own, made at
// start-up, shown and hidden by its key, described to the window manager
// when it is first shown, and made again on its next showing after another
// program destroyed it.
struct Companion {
  Window& window;
  bool& described;  // it has its properties
  long events;      // what it asks for
  Place place;
  Mapping& mapping;
  int background;  // the palette entry that clears it
};

Companion companion(int selector) {
  switch (selector) {
    case WIN_BITS:
      return {windows.bits_window,  windows.bits_described,
              BITS_EVENTS,          {windows.regs_x, windows.bits_y, BITS_WIDTH, BITS_HEIGHT},
              windows.bits_mapping, ENTRY_BITS_BG};
    case WIN_TAPE:
      return {windows.tape_window,  windows.tape_described,
              TAPE_EVENTS,          {windows.tape_x, windows.regs_y, TAPE_WIDTH, TAPE_HEIGHT},
              windows.tape_mapping, ENTRY_TAPE_BG};
    default:
      return {windows.regs_window,  windows.regs_described,
              REGS_EVENTS,          {windows.regs_x, windows.regs_y, REGS_WIDTH, REGS_HEIGHT},
              windows.regs_mapping, ENTRY_REGS_BG};
  }
}

constexpr std::array<int, 3> COMPANIONS = {WIN_REGS, WIN_BITS, WIN_TAPE};

// The window at its place, with the main window's border and colours; its
// properties wait for its first showing.
void make_companion(const Companion& c) {
  Display* d = connection.display;
  c.window = XCreateSimpleWindow(d, RootWindow(d, connection.screen), c.place.x, c.place.y,
                                 static_cast<unsigned>(scaled(c.place.width)),
                                 static_cast<unsigned>(scaled(c.place.height)),
                                 static_cast<unsigned>(scaled(BORDER_WIDTH)),
                                 connection.black_pixel, background_pixel(c.background));
  c.described = false;
  c.mapping = {};
}

void give_icons() {
  windows.icons_sent = true;
  windows.icon_pixmap = colour_display != 0 ? make_colour_icon() : make_mono_icon();
  set_wm_hints();
  set_desktop_icon(windows.main_window);
  // A window shown before the first frame (by its resource) gets its icon
  // now, with the main window's.
  for (const int selector : COMPANIONS) {
    const Companion c = companion(selector);
    if (c.window != 0 && c.described) {
      set_desktop_icon(c.window);
    }
  }
}

// A companion window is a window of its own to the window manager: a fixed
// size (the main window's factor), a name that tells it from the main window, and the main window
// as its owner and group, so that it stays and is iconified with it.  It may take the focus, and
// its keys act as the main window's; but showing it must not take the focus from the main window,
// which a user time of 0 asks of the window manager before the window is first mapped.
void set_companion_size(Window w, const Place& place) {
  XSizeHints size = {};
  size.flags = PPosition | PSize | PMinSize | PMaxSize;
  size.x = place.x;
  size.y = place.y;
  size.width = size.min_width = size.max_width = scaled(place.width);
  size.height = size.min_height = size.max_height = scaled(place.height);
  XSetWMNormalHints(connection.display, w, &size);
}

void set_companion_properties(Window w, const Place& place) {
  Display* d = connection.display;
  set_companion_size(w, place);
  XStoreName(d, w, window_name(w));
  XSetTransientForHint(d, w, windows.main_window);
  XWMHints hints = {};
  hints.flags = InputHint | WindowGroupHint;
  hints.input = True;
  hints.window_group = windows.main_window;
  XSetWMHints(d, w, &hints);
  const long never = 0;
  XChangeProperty(d, w, atom(ATOM_NET_WM_USER_TIME), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&never), 1);
}

// The main window's outer box on the root as it is now, read from the
// server: the window manager's frame around it when it has one (the frame's
// widths as the window manager announces them), else its border.
struct Outer {
  int left;
  int top;
  int right;  // exclusive
  int bottom;
  std::array<long, 4> frame;  // the frame's widths: left, right, top, bottom
};

Outer main_outer() {
  Display* d = connection.display;
  Outer o = {};
  // Before the first frame the window is where it was made: a companion
  // shown at start-up asks the server nothing.
  if (!face_shown()) {
    const int border = scaled(BORDER_WIDTH);
    o.frame = {border, border, border, border};
    o.left = windows.main_x;
    o.top = windows.main_y;
    o.right = o.left + windows.main_width + 2 * border;
    o.bottom = o.top + windows.main_height + 2 * border;
    return o;
  }
  // The window's outer corner on the root, its border included: the corner
  // itself is inside the protocol's range, where its inside may not be.
  Window root = 0;
  int x = 0;
  int y = 0;
  unsigned width = 0;
  unsigned height = 0;
  unsigned border = 0;
  unsigned depth = 0;
  XGetGeometry(d, windows.main_window, &root, &x, &y, &width, &height, &border, &depth);
  Window child = 0;
  const int b = static_cast<int>(border);
  XTranslateCoordinates(d, windows.main_window, root, -b, -b, &x, &y, &child);
  o.frame = {0, 0, 0, 0};
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, windows.main_window, atom(ATOM_NET_FRAME_EXTENTS), 0, 4, False,
                         XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
      type == XA_CARDINAL && format == 32 && count == 4) {
    const auto* widths = reinterpret_cast<const long*>(data);
    std::copy_n(widths, 4, o.frame.begin());
  }
  if (data != nullptr) {
    XFree(data);
  }
  // A companion's own frame is taken to be as wide as this one, its border
  // as wide as the main window's.
  o.left = x - static_cast<int>(o.frame[0]);
  o.top = y - static_cast<int>(o.frame[2]);
  o.right = x + static_cast<int>(width) + 2 * b + static_cast<int>(o.frame[1]);
  o.bottom = y + static_cast<int>(height) + 2 * b + static_cast<int>(o.frame[3]);
  o.frame[0] += b;
  o.frame[1] += b;
  return o;
}

// The room left between the main window's frame and a companion's, as at
// scale 1 (the register window's offset less the main window's width and
// borders).
constexpr int COMPANION_GAP = REGS_X_OFFSET - MAIN_WIDTH - 2 * BORDER_WIDTH;

// Where a companion goes beside the main window as it is now: in the first
// column beside it (the tape in the second, beyond the register window) on
// the right when the screen has room there, else on the left; where neither
// side has room, on the right.  The bit window goes below the register
// window.  The place is the companion's outer corner, which the window
// manager's frame takes.
Place place_beside(int selector, int width, int height) {
  Display* d = connection.display;
  const Outer o = main_outer();
  const int screen_width = DisplayWidth(d, connection.screen);
  const int gap = scaled(COMPANION_GAP);
  const int outer_width = scaled(width) + static_cast<int>(o.frame[0] + o.frame[1]);
  const auto fits = [&](int x) { return x >= 0 && x + outer_width <= screen_width; };
  const auto right_of = [&](int column) { return o.right + gap + column * (outer_width + gap); };
  const auto left_of = [&](int column) { return o.left - (column + 1) * (outer_width + gap); };
  const int column = selector == WIN_TAPE ? 1 : 0;
  int x = right_of(column);
  if (!fits(x)) {
    if (fits(left_of(column))) {
      x = left_of(column);
    } else if (column == 1 && fits(left_of(0))) {
      x = left_of(0);
    }
  }
  int y = o.top;
  if (selector == WIN_BITS) {
    y += scaled(BITS_Y_OFFSET);
  }
  return {protocol_position(x), protocol_position(y), width, height};
}

// Gives a made companion its size and border at the factor, and its place
// too when position has CWX | CWY.
void fit_companion(const Companion& c, unsigned position) {
  XWindowChanges change = {};
  change.x = c.place.x;
  change.y = c.place.y;
  change.width = scaled(c.place.width);
  change.height = scaled(c.place.height);
  change.border_width = scaled(BORDER_WIDTH);
  XConfigureWindow(connection.display, c.window, position | CWWidth | CWHeight | CWBorderWidth,
                   &change);
}

// Shows or hides a companion window.  Before its first showing it is given
// its protocols (it can be closed too, which only hides it), the main
// window's desktop properties and icon, and its own description.  Each
// showing puts it beside the main window where that is now.
void show_companion(int selector, bool shown) {
  Display* d = connection.display;
  Companion c = companion(selector);
  // What the server said before this request is out of date.
  c.mapping = {.mapped = shown && c.window != 0, .since = NextRequest(d)};
  if (!shown) {
    if (c.window != 0) {
      XUnmapWindow(d, c.window);
    }
    return;
  }
  c.place = place_beside(selector, c.place.width, c.place.height);
  if (c.window == 0) {
    make_companion(c);
    XSelectInput(d, c.window, c.events);
  } else {
    fit_companion(c, CWX | CWY);
  }
  if (c.described) {
    set_companion_size(c.window, c.place);
  } else {
    c.described = true;
    set_protocols(c.window);
    set_desktop_properties(c.window);
    // Before the first frame the icon waits for the main window's.
    if (windows.icons_sent) {
      set_desktop_icon(c.window);
    }
    set_companion_properties(c.window, c.place);
  }
  c.mapping.mapped = true;
  XMapWindow(d, c.window);
}

// The arrow is made with the core request itself.  Xlib's cursor calls
// first load the cursor-theme library at run time, which reads theme files
// and queries two extensions, several milliseconds before the first frame,
// only to swap the core arrow for a themed picture.
void create_normal_cursor() {
  windows.normal_cursor = make_scaled_arrow_cursor();
  if (windows.normal_cursor != 0) {
    return;
  }
  Display* d = connection.display;
  xcb_connection_t* c = xcb();
  const auto font = static_cast<xcb_font_t>(XLoadFont(d, "cursor"));
  const xcb_cursor_t cursor = xcb_generate_id(c);
  // The cursor font keeps each shape's mask in the glyph after it; the
  // arrow is black on white.
  xcb_create_glyph_cursor(c, cursor, font, font, XC_top_left_arrow, XC_top_left_arrow + 1, 0, 0, 0,
                          0xffff, 0xffff, 0xffff);
  windows.normal_cursor = cursor;
}

}  // namespace

// Made on first use: the help pointer is wanted only when ? is pressed.
void create_help_cursor() { windows.help_cursor = make_help_cursor(); }

bool resize_main(int room_width, int room_height) {
  windows.main_width = room_width;
  windows.main_height = room_height;
  const int steps = fitting_steps(MAIN_WIDTH, MAIN_HEIGHT, room_width, room_height);
  const bool changed = steps != scale.steps;
  if (changed) {
    scale.steps = steps;
    window_scale = steps;
    make_fonts(BOUNDS_AFTER_FRAME);
    refont_contexts();
    create_face();
    XSetWindowBorderWidth(connection.display, windows.main_window,
                          static_cast<unsigned>(scaled(BORDER_WIDTH)));
    // The companions follow; a shown one is exposed whole by its new size.
    for (const int selector : COMPANIONS) {
      const Companion c = companion(selector);
      if (c.window == 0) {
        continue;
      }
      if (c.described) {
        set_companion_size(c.window, c.place);
      }
      fit_companion(c, 0);
    }
  }
  windows.origin_x = std::max(0, (room_width - scaled(MAIN_WIDTH)) / 2);
  windows.origin_y = std::max(0, (room_height - scaled(MAIN_HEIGHT)) / 2);
  return changed;
}

void note_companion_mapping(Window window, bool mapped, unsigned long serial) {
  for (const int selector : COMPANIONS) {
    const Companion c = companion(selector);
    if (window != 0 && window == c.window && serial >= c.mapping.since) {
      c.mapping.mapped = mapped;
    }
  }
}

bool send_icons() {
  if (windows.icons_sent || !face_shown()) {
    return false;
  }
  give_icons();
  return true;
}

}  // namespace xlayer

void create_windows(int argc, char** argv) {
  using namespace xlayer;
  load_colours();

  // Any size from scale 1's up, of the calculator's shape, so that a window
  // manager keeps the shape while the user resizes it.
  XSizeHints hints = {};
  hints.flags = PPosition | PSize | PMinSize | PAspect | PBaseSize;
  hints.width = scaled(MAIN_WIDTH);
  hints.height = scaled(MAIN_HEIGHT);
  hints.min_width = hints.base_width = MAIN_WIDTH;
  hints.min_height = hints.base_height = MAIN_HEIGHT;
  hints.min_aspect.x = hints.max_aspect.x = MAIN_WIDTH;
  hints.min_aspect.y = hints.max_aspect.y = MAIN_HEIGHT;
  place_from_geometry(hints);

  Display* d = connection.display;
  const Window root = RootWindow(d, connection.screen);
  const auto border = static_cast<unsigned>(scaled(BORDER_WIDTH));
  windows.main_window =
      XCreateSimpleWindow(d, root, hints.x, hints.y, static_cast<unsigned>(hints.width),
                          static_cast<unsigned>(hints.height), border, connection.black_pixel,
                          background_pixel(ENTRY_BACKGROUND));
  windows.main_x = hints.x;
  windows.main_y = hints.y;
  windows.main_width = hints.width;
  windows.main_height = hints.height;
  windows.origin_x = (hints.width - scaled(MAIN_WIDTH)) / 2;
  windows.origin_y = (hints.height - scaled(MAIN_HEIGHT)) / 2;
  // Beside the main window, as far as the protocol's range allows.
  windows.regs_x = protocol_position(static_cast<long long>(hints.x) + scaled(REGS_X_OFFSET));
  windows.regs_y = hints.y;
  // The bit window goes below the register window, the tape right of it.
  windows.bits_y = protocol_position(static_cast<long long>(hints.y) + scaled(BITS_Y_OFFSET));
  windows.tape_x = protocol_position(static_cast<long long>(hints.x) + scaled(TAPE_X_OFFSET));

  // The atoms were asked with the other start-up questions.  The protocols
  // property is written directly: XSetWMProtocols would ask the server for
  // the atom once more and wait, since Xlib did not intern it itself.
  intern_atoms();
  XSetStandardProperties(d, windows.main_window, MAIN_WINDOW_NAME, nullptr, None, argv, argc,
                         nullptr);
  // XSetStandardProperties writes the size hints of the oldest conventions,
  // which have no window gravity, aspect or base size.
  XSetWMNormalHints(d, windows.main_window, &hints);
  set_protocols(windows.main_window);
  if (start_iconic) {
    give_icons();
  } else {
    set_wm_hints();
  }
  set_desktop_properties(windows.main_window);
  for (const int selector : COMPANIONS) {
    make_companion(companion(selector));
  }

  create_face();
  create_normal_cursor();
}

void map_main_window() {
  using namespace xlayer;
  Display* d = connection.display;
  fold_exposures();
  watch_windows();
  XSelectInput(d, windows.main_window, MAIN_EVENTS);
  XMapWindow(d, windows.main_window);
  windows.main_mapped = true;
  for (const int selector : COMPANIONS) {
    const Companion c = companion(selector);
    XSelectInput(d, c.window, c.events);
  }
}

void show_window(int window, int shown) {
  using namespace xlayer;
  if (window == WIN_REGS || window == WIN_BITS || window == WIN_TAPE) {
    show_companion(window, shown != 0);
  }
}

bool window_viewable(int window) {
  using namespace xlayer;
  for (const int selector : COMPANIONS) {
    const Companion c = companion(selector);
    if (selector == window) {
      return c.window != 0 && c.mapping.mapped;
    }
  }
  return window == WIN_MAIN;
}

namespace {

// The code that hides the companion window, or EV_IGNORE for another.
int hide_code(Window window) {
  using namespace xlayer;
  if (window == 0) {
    return EV_IGNORE;
  }
  if (window == windows.regs_window) {
    return EV_HIDE_REGS;
  }
  if (window == windows.bits_window) {
    return EV_HIDE_BITS;
  }
  if (window == windows.tape_window) {
    return EV_HIDE_TAPE;
  }
  return EV_IGNORE;
}

}  // namespace

// A request naming any other window, such as a register window destroyed
// since, does nothing.
int xlayer::close_window(Window window) {
  if (window != 0 && window == windows.main_window) {
    std::exit(0);
  }
  return hide_code(window);
}

int xlayer::window_destroyed(Window window) {
  if (window == windows.main_window) {
    return EV_WINDOW_GONE;
  }
  // A companion destroyed is hidden for good; MEM, Ctrl+B or Ctrl+P makes a
  // new one (the tape with its lines).
  const int code = hide_code(window);
  if (window == windows.regs_window) {
    windows.regs_window = 0;
  }
  if (window == windows.bits_window) {
    windows.bits_window = 0;
  }
  if (window == windows.tape_window) {
    windows.tape_window = 0;
  }
  forget_menu_window(window);
  window_forgotten(window);
  return code;
}

void iconify_main_window() {
  using namespace xlayer;
  Display* d = connection.display;
  XEvent event = {};
  event.xclient.type = ClientMessage;
  event.xclient.window = windows.main_window;
  event.xclient.message_type = atom(ATOM_WM_CHANGE_STATE);
  event.xclient.format = 32;
  event.xclient.data.l[0] = IconicState;
  XSendEvent(d, RootWindow(d, connection.screen), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XFlush(d);
}

void quit_program() {
  using namespace xlayer;
  XDestroyWindow(connection.display, windows.main_window);
  for (const Window w : {windows.regs_window, windows.bits_window, windows.tape_window}) {
    if (w != 0) {
      XDestroyWindow(connection.display, w);
    }
  }
  // The requests would otherwise die in the output buffer with the process.
  XFlush(connection.display);
  std::exit(0);
}

}  // namespace abacor
