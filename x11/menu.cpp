// The register-choice menus, shown only when the resource "Menus" is on: one
// override-redirect window shared by the eight, shown at the pointer while
// the button that asked is held, with texts that come from above through
// set_menu_text.  show_menu grabs the pointer and runs a small loop of its
// own until a choice, a release elsewhere or Escape, leaving every other
// event queued in order.  A menu never outlives its grab: when the server or
// another program ends it, the menu closes as if dismissed; a press another
// program sent opens none.  Start reading at show_menu.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "common.h"
#include "x11/layer.h"
#include "x11/scale.h"
#include "x11/window.h"

namespace abacor {

namespace xlayer {

namespace {

constexpr int BORDER_WIDTH = 2;
// Blank pixels between the window's sides and its texts.
constexpr int TEXT_PAD = 4;
// The window's inside is at least this wide, and at most this wide where
// the screen allows; longer texts are cut at the edge.
constexpr int MIN_WIDTH = 100;
constexpr int MAX_WIDTH = 480;
// The pointer lands this far inside the title, so that a release that does
// not move chooses nothing.
constexpr int POINTER_INSET = 8;
constexpr int NO_LINE = -1;
// Keys typed while a menu is up that it does not use wait here; once it is
// full, further keys stay in Xlib's queue, unread by the menu.
constexpr std::size_t HELD_KEYS = 32;
constexpr int TEXT_LINES = MENU_CHOICES + 1;

using Text = char[TEXT_SIZE];

struct Menu {
  bool resource_read;                  // create_menu has looked at "Menus"
  bool wanted;                         // "Menus" is on
  Window window;                       // the menu, 0 while menus are off or it was destroyed
  int ascent;                          // FONT_NORMAL's ascent, 0 until first shown
  int advance;                         // its character width
  int line_height;                     // a line of text and a pixel above and below
  std::array<Text, TEXT_LINES> texts;  // MENU_TITLE, then the choices 1..10
  int x;                               // the window's place on the root, border included
  int y;                               // likewise
  int width;                           // the window's inside
  int height;                          // likewise
  int highlighted;                     // the choice line (0..9) highlighted, or NO_LINE
  unsigned long grab_serial;           // the request that grabbed the pointer
  XEvent event;                        // the menu loop's event record
  std::array<XEvent, HELD_KEYS> held;  // keys typed meanwhile that it did not use
  std::size_t held_count;              // how many of them
};

Menu menu = {};

// The window is made once menus are known to be wanted, and again when
// another program has destroyed it, without asking the server anything; its
// size is set each time it is shown.
void make_window() {
  Display* d = connection.display;
  XSetWindowAttributes attributes = {};
  attributes.override_redirect = True;
  attributes.background_pixel = pixel_of(menu_slot(COLOUR_WHITE));
  attributes.border_pixel = connection.black_pixel;
  attributes.event_mask = ExposureMask | KeyPressMask | StructureNotifyMask;
  menu.window = XCreateWindow(
      d, RootWindow(d, connection.screen), 0, 0, static_cast<unsigned>(scaled(MIN_WIDTH)),
      static_cast<unsigned>(scaled(MIN_WIDTH)), static_cast<unsigned>(scaled(BORDER_WIDTH)),
      CopyFromParent, InputOutput, CopyFromParent,
      CWOverrideRedirect | CWBackPixel | CWBorderPixel | CWEventMask, &attributes);
}

// The font's metrics from the bounds start-up read (a scaled font's were
// asked when it was opened, and have long arrived), so that neither start-up
// nor a menu waits for them; false when they are not known, and then there is
// no menu.  The texts are measured by the font's character width: the
// normal font has cells of one width, and a font without them gets the
// greatest width, which only cuts a long text sooner.
// They are read again for every menu: the factor may have changed since.
bool read_metrics() {
  const FontBounds& f = font_bounds(FONT_NORMAL);
  if (f.font_ascent <= 0 || f.advance <= 0) {
    return false;
  }
  menu.ascent = f.font_ascent;
  menu.advance = f.advance;
  menu.line_height = f.font_ascent + std::max(f.font_descent, 0) + scaled(2);
  return true;
}

int text_width(std::size_t length) { return static_cast<int>(length) * menu.advance; }

// The size from the texts and the place from the press, inside the screen.
void place_menu() {
  Display* d = connection.display;
  const int screen_width = DisplayWidth(d, connection.screen);
  const int screen_height = DisplayHeight(d, connection.screen);
  int widest = 0;
  for (const char* text : menu.texts) {
    widest = std::max(widest, text_width(std::strlen(text)));
  }
  const int largest =
      std::max(1, std::min(scaled(MAX_WIDTH), screen_width - 2 * scaled(BORDER_WIDTH)));
  menu.width =
      std::clamp(widest + 2 * scaled(TEXT_PAD), std::min(scaled(MIN_WIDTH), largest), largest);
  menu.height = menu.line_height * TEXT_LINES + scaled(TEXT_PAD) / 2;
  const int outer_width = menu.width + 2 * scaled(BORDER_WIDTH);
  const int outer_height = menu.height + 2 * scaled(BORDER_WIDTH);
  menu.x =
      std::max(0, std::min(last_press.root_x - scaled(POINTER_INSET), screen_width - outer_width));
  menu.y = std::max(0, std::min(last_press.root_y - scaled(BORDER_WIDTH) - menu.line_height / 2,
                                screen_height - outer_height));
}

// The choice line (0..9) at a point of the root, or NO_LINE: the title and
// everything outside the lines choose nothing.
int line_at(int root_x, int root_y) {
  const int x = root_x - menu.x - scaled(BORDER_WIDTH);
  const int y = root_y - menu.y - scaled(BORDER_WIDTH);
  if (x < 0 || x >= menu.width || y < menu.line_height) {
    return NO_LINE;
  }
  const int line = y / menu.line_height - 1;
  return line < MENU_CHOICES ? line : NO_LINE;
}

// One text in a band of the window, cut where it would run into the pad at
// the right edge.
void draw_band(int top, int background, int colour, const char* text) {
  Display* d = connection.display;
  XFillRectangle(d, menu.window, context_for(menu_slot(background), FONT_NORMAL), 0, top,
                 static_cast<unsigned>(menu.width), static_cast<unsigned>(menu.line_height));
  std::size_t length = std::strlen(text);
  const int room = menu.width - 2 * scaled(TEXT_PAD);
  while (length > 0 && text_width(length) > room) {
    --length;
  }
  draw_shape(menu.window, {.kind = SHAPE_TEXT,
                           .colour = menu_slot(colour),
                           .font = FONT_NORMAL,
                           .x = scaled(TEXT_PAD),
                           .y = top + scaled(1) + menu.ascent,
                           .text = text,
                           .length = static_cast<int>(length)});
}

void draw_choice(int line) {
  const bool lit = line == menu.highlighted;
  draw_band(menu.line_height * (line + 1), lit ? COLOUR_BLACK : COLOUR_WHITE,
            lit ? COLOUR_WHITE : COLOUR_BLACK, menu.texts[static_cast<std::size_t>(line) + 1]);
}

void draw_menu() {
  draw_band(0, COLOUR_GREY, COLOUR_WHITE, menu.texts[MENU_TITLE]);
  for (int line = 0; line < MENU_CHOICES; ++line) {
    draw_choice(line);
  }
}

void highlight(int line) {
  if (line == menu.highlighted) {
    return;
  }
  const int before = menu.highlighted;
  menu.highlighted = line;
  if (before != NO_LINE) {
    draw_choice(before);
  }
  if (line != NO_LINE) {
    draw_choice(line);
  }
}

// Whether an event of the main window happened since the grab; what the
// server reported before it belongs to the time before the menu.
bool since_grab(const XEvent* event) {
  return static_cast<long>(event->xany.serial - menu.grab_serial) >= 0;
}

// The ends of the grab that are no release: the main window unmapped, a
// crossing as the server ends the grab, the focus leaving the main window.
// A focus that follows the pointer (detail NotifyPointer) is not left.
bool ends_grab(const XEvent* event) {
  const Window main = windows.main_window;
  switch (event->type) {
    case UnmapNotify:
      return event->xunmap.window == main && since_grab(event);
    case EnterNotify:
    case LeaveNotify:
      return event->xcrossing.window == main && event->xcrossing.mode == NotifyUngrab &&
             since_grab(event);
    case FocusOut:
      return event->xfocus.window == main && event->xfocus.detail != NotifyPointer &&
             event->xfocus.detail != NotifyInferior && since_grab(event);
    default:
      return false;
  }
}

// What the menu loop takes from the queue: its window's exposures and
// destruction, the pointer's events (all reported to the grab, or queued
// before it), the ends of the grab, keys while there is room to keep those
// it does not use, and other programs' requests for the selections, which
// must not wait for the menu.  Everything else stays queued, in order, for
// the main loop.  A predicate may not call Xlib.
Bool is_menu_event(Display* /*display*/, XEvent* event, XPointer /*argument*/) {
  switch (event->type) {
    case Expose:
      return event->xexpose.window == menu.window ? True : False;
    case DestroyNotify:
      return event->xdestroywindow.window == menu.window ? True : False;
    case UnmapNotify:
    case EnterNotify:
    case LeaveNotify:
    case FocusOut:
      return ends_grab(event) ? True : False;
    case MotionNotify:
    case ButtonPress:
    case ButtonRelease:
    case SelectionRequest:
    case SelectionClear:
      return True;
    case KeyPress:
      return menu.held_count < menu.held.size() ? True : False;
    default:
      return False;
  }
}

// Digits choose, Up and Down move the highlight, Return chooses it and
// Escape closes; 0 keeps the menu up.  Other keys are kept for afterwards.
int menu_key(XEvent& e) {
  char text[1] = {0};
  KeySym sym = NoSymbol;
  XLookupString(&e.xkey, text, sizeof text, &sym, nullptr);
  if (text[0] >= '0' && text[0] <= '9') {
    return text[0] - '0' + 1;
  }
  switch (sym) {
    case XK_Down:
    case XK_KP_Down:
      highlight(menu.highlighted == NO_LINE ? 0 : (menu.highlighted + 1) % MENU_CHOICES);
      return 0;
    case XK_Up:
    case XK_KP_Up:
      highlight(menu.highlighted == NO_LINE ? MENU_CHOICES - 1
                                            : (menu.highlighted + MENU_CHOICES - 1) % MENU_CHOICES);
      return 0;
    case XK_Return:
    case XK_KP_Enter:
      return menu.highlighted == NO_LINE ? MENU_DISMISSED : menu.highlighted + 1;
    case XK_Escape:
      return MENU_DISMISSED;
    default:
      menu.held[menu.held_count++] = e;
      return 0;
  }
}

// Blocks until the menu is done; a choice 1..10 or MENU_DISMISSED.
int run_menu() {
  for (;;) {
    XIfEvent(connection.display, &menu.event, is_menu_event, nullptr);
    XEvent& e = menu.event;
    switch (e.type) {
      case Expose:
        if (e.xexpose.count == 0) {
          draw_menu();
        }
        break;
      case MotionNotify:
        highlight(line_at(e.xmotion.x_root, e.xmotion.y_root));
        break;
      case ButtonRelease:
        // The release of the button that opened the menu ends it, wherever
        // it was reported: root coordinates are right either way.
        if (e.xbutton.button == last_press.button) {
          const int line = line_at(e.xbutton.x_root, e.xbutton.y_root);
          return line == NO_LINE ? MENU_DISMISSED : line + 1;
        }
        break;
      case KeyPress: {
        const int result = menu_key(e);
        if (result != 0) {
          return result;
        }
        break;
      }
      case SelectionRequest:
      case SelectionClear:
        handle_selection_event(e);
        break;
      case DestroyNotify:
        forget_menu_window(e.xdestroywindow.window);
        window_forgotten(e.xdestroywindow.window);
        return MENU_DISMISSED;
      case UnmapNotify:
      case EnterNotify:
      case LeaveNotify:
      case FocusOut:
        return MENU_DISMISSED;
      default:
        break;  // presses of other buttons
    }
  }
}

// The one way out of a shown menu.  The kept keys go back to the front of
// the queue last first, so that the main loop reads them in the order they
// were typed; exposures, which it takes first anyway, stay where they are.
void close_menu() {
  Display* d = connection.display;
  if (menu.window != 0) {
    XUnmapWindow(d, menu.window);
  }
  XUngrabPointer(d, CurrentTime);
  while (menu.held_count > 0) {
    XPutBackEvent(d, &menu.held[--menu.held_count]);
  }
  // The main loop may now find its events queued and not wait, which is
  // when Xlib would send the ungrab.
  XFlush(d);
}

}  // namespace

void forget_menu_window(Window window) {
  if (window != 0 && window == menu.window) {
    menu.window = 0;
  }
}

}  // namespace xlayer

void create_menu(int /*menu*/) {
  using namespace xlayer;
  if (menu.resource_read) {
    return;
  }
  menu.resource_read = true;
  if (!resource_on("Menus")) {
    return;
  }
  menu.wanted = true;
  make_window();
}

void set_menu_text(int line, const char* text) {
  using namespace xlayer;
  if (menu.wanted && line >= 0 && line < TEXT_LINES) {
    copy_text(menu.texts[static_cast<std::size_t>(line)], text);
  }
}

int show_menu(int /*menu*/) {
  using namespace xlayer;
  // Another program's press is not the user's: it could hold the pointer
  // until the next real right click.
  // Without the font's metrics there is no menu; right presses stay clicks.
  if (!menu.wanted || last_press.synthetic || window_gone(windows.main_window) || !read_metrics()) {
    return MENU_NOT_SHOWN;
  }
  if (menu.window == 0) {
    make_window();
  }
  Display* d = connection.display;
  // The grab goes to the main window, which is viewable already, so a grab
  // that fails leaves nothing on the screen.  Pointer events are then
  // reported to it, crossings not at all; positions are read on the root.
  // It takes the server's time, not the press's: presses made since, which
  // are queued behind this one, would make a grab of the press's time fail.
  menu.grab_serial = NextRequest(d);
  const int grabbed = XGrabPointer(
      d, windows.main_window, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
      GrabModeAsync, GrabModeAsync, None, windows.normal_cursor, CurrentTime);
  // A grab of a window destroyed meanwhile fails with an error, which Xlib
  // reports as a success; the news of the destruction came before it.
  if (grabbed != GrabSuccess || window_gone(windows.main_window)) {
    return MENU_NOT_SHOWN;
  }
  place_menu();
  menu.highlighted = line_at(last_press.root_x, last_press.root_y);
  XWindowChanges place = {};
  place.x = menu.x;
  place.y = menu.y;
  place.width = menu.width;
  place.height = menu.height;
  place.border_width = scaled(BORDER_WIDTH);
  XConfigureWindow(d, menu.window, CWX | CWY | CWWidth | CWHeight | CWBorderWidth, &place);
  XMapRaised(d, menu.window);
  const int result = run_menu();
  close_menu();
  return result;
}

}  // namespace abacor
