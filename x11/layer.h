// State shared by the files of the Xlib layer; nothing outside x11/
// includes this header.
//
// The layer's resources are created once at start-up and kept for the whole
// run.  Each struct holds one concern and is owned by one file, named in its
// comment; the others only read it.
#pragma once

#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>

#include <array>

#include "common.h"
#include "x11/palette.h"
#include "x11/scale.h"
#include "x11/theme.h"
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

// Colour index, then palette entry, to pixel (connection.cpp, theme.cpp).
struct Palette {
  // Where allocation failed: the nearest colour held, or 0 (connection.cpp).
  std::array<unsigned long, SLOT_COUNT> pixels;
};

// What the glyphs of one font can cover, from the server's font metrics: a
// text of n characters drawn at x on baseline y lies inside
// x + left .. x + (n - 1) * advance + right across (right exclusive) and
// y - ascent .. y + descent down (descent exclusive).
// The font's own ascent and descent set the height of its lines (the
// menu's); both are 0 when the font's bounds are not known.
struct FontBounds {
  int left;          // the least left bearing
  int right;         // the greatest right bearing
  int advance;       // the greatest character width
  int ascent;        // the greatest ascent above the baseline
  int descent;       // the greatest descent below it
  int font_ascent;   // the font's ascent, for spacing lines
  int font_descent;  // its descent
};

// The fonts of one factor, by font selector (connection.cpp).  Each factor's
// are opened the first time the window is drawn at it and kept for the run,
// so that a resize back to a factor seen before asks the server nothing.
struct FontSet {
  bool made;                                  // opened (the bounds may still be on their way)
  std::array<Font, FONT_COUNT> loaded;        // the requested font (by one of its names) or "fixed"
  std::array<FontBounds, FONT_COUNT> bounds;  // the extent of each one's glyphs; see font_bounds
  std::array<int, FONT_COUNT> cell_widths;    // a character-cell font's advance; 0: not known
  std::array<bool, FONT_COUNT> unasked;       // opened, the bounds to be asked after the frame
  std::array<bool, FONT_COUNT> pending;       // bounds asked for, not read yet
  std::array<bool, FONT_COUNT> borrowed;      // the font is FONT_NORMAL's, and so are its bounds
  std::array<xcb_query_font_cookie_t, FONT_COUNT> answers;  // those questions
};
struct Fonts {
  std::array<FontSet, MAX_STEPS + 1> by_steps;  // by the factor in steps
};

// The current factor's font of a selector.
Font font_of(int font);
// The extent of a font selector's glyphs at the current factor.  A scaled
// font's bounds are read here on first use (connection.cpp); they were asked
// for when it was opened.
const FontBounds& font_bounds(int font);
// The advance of the current factor's font of a selector when it is a
// character-cell font; 0 when not known.
int font_cell_width(int font);
// Whether the bounds of a font selector at the current factor have been
// asked for: false from a resize to a new factor until the end of its first
// frame (see make_fonts), while that frame is drawn without them.
bool font_bounds_asked(int font);
// Asks for the bounds of the current factor's fonts that were opened without
// them; nothing when there are none.
void ask_font_bounds();
// When the bounds of a factor's new fonts are asked for.
enum BoundsWhen {
  BOUNDS_NOW,          // with the fonts: start-up reads them once the window is exposed
  BOUNDS_AFTER_FRAME,  // by close_frame, after the picture: a resize waits only for the lists
};
// Makes the current factor's fonts, when they are not made yet; the first
// factor other than 1 lists the server's fonts first, one round trip
// (connection.cpp).
void make_fonts(BoundsWhen when);

// The windows' names, as the window manager and task lists show them.
constexpr char MAIN_WINDOW_NAME[] = "abacor";
constexpr char REGISTER_WINDOW_NAME[] = "abacor registers";
constexpr char BITS_WINDOW_NAME[] = "abacor bits";
constexpr char TAPE_WINDOW_NAME[] = "abacor tape";
// The name of one of the program's windows (properties.cpp).
const char* window_name(Window window);

// A companion window's state as the server last told it: mapped or not,
// by MapNotify and UnmapNotify of a serial from since on; the program's own
// map and unmap set it at once (windows.cpp).
struct Mapping {
  bool mapped;
  unsigned long since;  // the program's last map or unmap request
};

// The windows and what draws into them (windows.cpp).  A key pressed in any
// window of the program acts as in the main window: a window that selects
// KeyPressMask takes keys, and the event translation needs nothing more.
struct Windows {
  Window main_window;    // the calculator, 309 x 387 at scale 1, or any larger size
  Window regs_window;    // the memory registers, 309 x 200
  Window bits_window;    // the bit window, 309 x 130
  Window tape_window;    // the paper tape, 309 x 387 (tape_window.cpp)
  Pixmap face;           // the main window's picture as of the last full repaint (face.cpp)
  Pixmap icon_pixmap;    // the main window's icon, 0 until send_icons
  Cursor normal_cursor;  // the top-left arrow
  Cursor help_cursor;    // the question mark, 0 until first used
  bool main_mapped;      // map_main_window has run: drawing there can be seen
  int main_x;            // where the main window was made, on the root
  int main_y;
  int main_width;  // the main window's size now, in its pixels
  int main_height;
  int origin_x;  // where the face is in it: centred
  int origin_y;
  int regs_x;  // where the register window is made, on the root
  int regs_y;
  int bits_y;            // and the bit window, below it (same x)
  int tape_x;            // and the tape, right of the register window (at regs_y)
  bool icons_sent;       // the main window has its icons
  bool regs_described;   // the register window has its properties (on its first map)
  bool bits_described;   // likewise the bit window
  bool tape_described;   // and the tape
  Mapping regs_mapping;  // whether each is on the screen
  Mapping bits_mapping;
  Mapping tape_mapping;
};

// The last mouse-button press, read by the menus to place themselves at it
// (events.cpp).
struct LastPress {
  int root_x;  // the pointer on the root window
  int root_y;
  unsigned button;  // the button pressed, whose release ends a menu
  bool synthetic;   // sent by another program (XSendEvent): it opens no menu
};

// The atoms of the window manager's protocols, the selections and the
// desktop properties, by AtomId (properties.cpp), interned together in one
// round trip.
enum AtomId : int {
  ATOM_WM_PROTOCOLS,       // the protocols a window takes part in
  ATOM_WM_DELETE_WINDOW,   // the close request, compared by the event translation
  ATOM_WM_CHANGE_STATE,    // the type of OFF's request
  ATOM_CLIPBOARD,          // the CLIPBOARD selection
  ATOM_TARGETS,            // the list of targets an owner converts to
  ATOM_UTF8_STRING,        // UTF-8 text
  ATOM_TEXT,               // text in an encoding the owner chooses
  ATOM_TIMESTAMP,          // the time ownership was taken
  ATOM_PASTE_PROPERTY,     // the main window's property a paste arrives in
  ATOM_INCR,               // the type of an offer sent in pieces
  ATOM_NET_WM_NAME,        // the window's name in UTF-8
  ATOM_NET_WM_ICON,        // the icon as ARGB images
  ATOM_NET_WM_PID,         // the process
  ATOM_NET_WM_USER_TIME,   // the last user action in a window; 0: do not focus it when mapped
  ATOM_NET_FRAME_EXTENTS,  // the widths of the window manager's frame around a window
  ATOM_COUNT,
};
struct Atoms {
  std::array<Atom, ATOM_COUNT> interned;  // by AtomId
};

extern Connection connection;
extern Palette palette;
extern Fonts fonts;
extern Windows windows;
extern LastPress last_press;
extern Atoms atoms;

inline Atom atom(int id) { return atoms.interned[static_cast<std::size_t>(id)]; }

// The XCB connection under the display connection, through which requests
// are pipelined and their answers read later.
inline xcb_connection_t* xcb() { return XGetXCBConnection(connection.display); }

// The program's class, in WM_CLASS and in every resource's class.
constexpr char CLASS_NAME[] = "Abacor";

// Builds the resource database once, from the server's resources and the
// user's files as Xlib merges them, and reads the resources the layer keeps
// (resources.cpp); init_window_system calls it first.
void read_resources();
// The value of the program's resource name ("Scale", "Geometry"), looked
// up as INSTANCE.name and Abacor.name; null when it is not set.  Any file
// that adds a resource reads it here, or through resource_on (window.h).
const char* program_resource(const char* name);
// Likewise, from only the entries that begin with the program's instance or
// class: a colour that "*background" sets for every program is not taken.
const char* program_named_resource(const char* name);
// Whether a resource's value (null when not set) says on: on, true, yes or
// 1, in any case.
bool value_on(const char* value);
// A resource of another program by its full name and class, such as
// "Xft.dpi" and "Xft.Dpi"; null when it is not set.
const char* shared_resource(const char* name, const char* class_name);
// The program's instance name, as Xlib's XSetWMProperties chooses it: the
// RESOURCE_NAME environment variable, else the base name of the program
// name.
void instance_name(char (&name)[TEXT_SIZE]);

// Sends every question start-up has for the server at once; the answers
// come back in one round trip and are read where they are needed: by
// load_fonts, load_colours and intern_atoms (connection.cpp).
void ask_startup_questions();

// Sets colour_display and, for colour, reads the palette's allocations;
// ends the process when fewer than two colours can be had.
void load_colours();

// The pixel that draws a slot: a colour index, or an entry's (theme.h).
unsigned long pixel_of(int colour);

// The event code of a mouse-button press on the tape window (tape_window.cpp).
int tape_button_code(unsigned button);

// Makes help_cursor (windows.cpp).
void create_help_cursor();

// The window manager's close request for window (windows.cpp): the code
// that hides the register, bit or tape window; on the main window it ends
// the program at once.
int close_window(Window window);

// Another program may destroy the program's windows.  From watch_windows
// on, each destruction is noted as Xlib reads it, and the errors of the
// requests that were already on their way to that window (BadWindow,
// BadDrawable naming it) are dropped; every other error reaches Xlib's
// handler as before (events.cpp).  map_main_window calls it first.
void watch_windows();
// Whether the server has said that window was destroyed.
bool window_gone(Window window);
// The program will send nothing more to the destroyed window: the errors
// of the requests sent so far are still dropped, later ones not.
void window_forgotten(Window window);
// A MapNotify (mapped) or UnmapNotify that the server sent for window, with
// its serial; the companion windows follow it (windows.cpp).  Called from
// inside Xlib, so it calls no Xlib function.
void note_companion_mapping(Window window, bool mapped, unsigned long serial);
// The code for the destruction of window: EV_WINDOW_GONE for the main
// window, the code that hides a companion window; the companion and menu
// windows are forgotten, to be made again on their next use (windows.cpp).
int window_destroyed(Window window);
// Forgets the menu window when it is window (menu.cpp).
void forget_menu_window(Window window);

// The X window of a window selector.
Window window_of(int window);

// Asks for the atoms of Windows and of Atoms, as one of start-up's
// questions; intern_atoms reads the answers (properties.cpp).
void ask_atoms();
void intern_atoms();
// Sets on a window what desktops match it by: the class hint, the client
// machine and process and the UTF-8 name (properties.cpp).
void set_desktop_properties(Window w);
// Sets on a window the icon as ARGB images, 31 kB (properties.cpp).
void set_desktop_icon(Window w);
// Gives the main window its icons, the icon pixmap and the ARGB images,
// once its first frame is shown; true when it has just done so, false
// before and after (windows.cpp).  The event loop calls it when idle.
bool send_icons();

// A key press looked up twice: in the keyboard's current group and in its
// first one (the same when that is the current one).  The texts are the
// characters XLookupString gave, 0 for none.
struct KeyLook {
  unsigned long symbol = 0;
  char text = 0;
  unsigned long first_symbol = 0;
  char first_text = 0;
};
// The event code of a looked-up key press with its modifier state; sets
// event_char and event_first_char for EV_KEY (keys.cpp).
int translate_key(const KeyLook& look, unsigned state);

// Keeps the time of a key or button event, for the selections it may take
// or ask for (selection.cpp).
void note_input_time(const XEvent& event);
// Answers SelectionRequest, SelectionClear and SelectionNotify events, and
// the PropertyNotify events of a paste that comes in pieces; returns
// EV_PASTE when a paste is complete, else EV_IGNORE (selection.cpp).
int handle_selection_event(const XEvent& event);

// One drawing primitive, in the window's pixels (face.cpp).  A fill covers
// width x height pixels from x, y; a line runs from x, y to x_end, y_end and
// sets both ends; a text is length characters on the baseline y from x.
// The fields a kind does not use stay 0.
// What a text is, for the smooth text's own placing: a caption is centred
// on its key, the display value ends where the core font's would.
enum TextRole : int {
  TEXT_PLAIN = 0,
  TEXT_CAPTION = 1,
  TEXT_VALUE = 2,
};
enum ShapeKind : int {
  SHAPE_FILL = 0,
  SHAPE_LINE = 1,
  SHAPE_TEXT = 2,
};
struct Shape {
  int kind = SHAPE_FILL;       // a ShapeKind
  int colour = COLOUR_BLACK;   // palette index
  int font = FONT_NORMAL;      // font selector of a text; FONT_NORMAL otherwise
  int x = 0;                   // a fill's corner, a line's first end, a text's origin
  int y = 0;                   // likewise
  int width = 0;               // a fill's size
  int height = 0;              // likewise
  int x_end = 0;               // a line's second end
  int y_end = 0;               // likewise
  const char* text = nullptr;  // a text's characters, not terminated
  int length = 0;              // how many
  int role = TEXT_PLAIN;       // a TextRole: how smooth text places it (smooth_text.cpp)
  int end = 0;                 // the display value's right end, where smooth text ends it
  bool erase = false;          // a panel text drawn again in the ground's colour to erase it
};

// The drawing context for a colour and a font: one each, all made by
// create_face, so that drawing never changes a context (face.cpp).
GC context_for(int colour, int font);
// Draws shape into window at once.
void draw_shape(Window window, const Shape& shape);
// A full repaint of the main window begins: the window's whole area in
// colour, then everything drawn into it until close_frame.
void open_frame(int colour);
// Draws shape into the main window: kept in the open frame, else at once.
void draw_on_main(const Shape& shape);
// Ends the open frame, if any: brings the face up to date and copies it into
// the main window.  get_next_event calls it before it takes an event.
void close_frame();
// From now on the exposures of the two windows are folded as Xlib reads them
// instead of queued (events.cpp); map_main_window calls it first.
void fold_exposures();

// Whether a full repaint of the main window has been shown.
bool face_shown();
// Gives every drawing context the current factor's font and line width.
void refont_contexts();
// The main window has a new size (windows.cpp): the factor becomes the
// largest at which the calculator fits, the face is centred in it, and the
// companion windows follow the factor.  True when the factor changed.
bool resize_main(int room_width, int room_height);
// Makes the face pixmap (windows.cpp calls it when the main window exists).
void create_face();

}  // namespace abacor::xlayer
