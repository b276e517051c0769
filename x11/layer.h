// State shared by the files of the Xlib layer; nothing outside x11/
// includes this header.
//
// The layer's resources are created once at start-up and kept for the whole
// run.  Each struct holds one concern and is owned by one file, named in its
// comment; the others only read it.
#pragma once

#include <X11/Xlib.h>

#include <array>

#include "x11/palette.h"
#include "x11/window.h"

namespace abacor::xlayer {

constexpr int FONT_COUNT = 3;

// The display connection and the default screen (connection.cpp).
struct Connection {
  Display* display;           // the one connection, never closed
  int screen;                 // its default screen number
  unsigned long black_pixel;  // that screen's black
  unsigned long white_pixel;  // that screen's white
  int depth;                  // that screen's default depth
};

// Colour index to pixel (connection.cpp).
struct Palette {
  // Where allocation failed: the nearest colour held, or 0 (connection.cpp).
  std::array<unsigned long, PALETTE_SIZE> pixels;
};

// The loaded fonts, by font selector (connection.cpp).
struct Fonts {
  std::array<Font, FONT_COUNT> loaded;  // each the requested font or "fixed"
};

// The windows and what draws into them (windows.cpp).
struct Windows {
  Window main_window;     // the calculator, 309 x 387
  Window regs_window;     // the memory registers, 309 x 200
  Atom wm_protocols;      // "WM_PROTOCOLS", compared by the event translation
  Atom wm_delete_window;  // "WM_DELETE_WINDOW", likewise
  GC gc;                  // the one drawing context of both windows
  Pixmap icon_pixmap;     // the main window's icon
  Cursor normal_cursor;   // the top-left arrow
  Cursor help_cursor;     // the question mark, 0 until first used
  bool main_mapped;       // map_main_window has run: drawing there can be seen
};

// The last mouse-button press, read by the menus to place themselves at it
// (events.cpp).
struct LastPress {
  int root_x;         // the pointer on the root window
  int root_y;
  unsigned button;    // the button pressed, whose release ends a menu
};

extern Connection connection;
extern Palette palette;
extern Fonts fonts;
extern Windows windows;
extern LastPress last_press;

// Sets colour_display and, for colour, allocates the palette; ends the
// process when fewer than two colours can be had.
void load_colours();

// The pixel that draws colour index colour.
unsigned long pixel_of(int colour);

// Makes help_cursor (windows.cpp).
void create_help_cursor();

// The window manager's close request for window (windows.cpp): on the
// register window it hides that window as MEM does; on the main window it
// ends the program at once.
void close_window(Window window);

// The X window of a window selector.
Window window_of(int window);

}  // namespace abacor::xlayer
