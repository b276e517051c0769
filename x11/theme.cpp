// The palette entries: their table, the "Theme" and colour resources that
// change them, their allocation, and the choice of entry for each drawing.
//
// Start reading at ENTRIES.  read_theme runs before the first drawing and
// fills in each entry's colour; an entry that keeps its colour index's
// colour keeps that index's slot, so that the default start allocates and
// makes nothing more than it did before there were entries.
#include "x11/theme.h"

#include <X11/Xlib.h>
#include <strings.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "common.h"
#include "x11/layer.h"
#include "x11/window.h"

namespace abacor::xlayer {

namespace {

struct EntryDef {
  int entry;
  const char* name;   // the resource, under the program's instance or class
  const char* group;  // a resource that sets a whole group, or null
  int index;          // its colour index: the light look, and monochrome's
  Rgb dark;           // the dark theme's colour
};

// clang-format off
// entry                       name                          group                index  dark
constexpr std::array<EntryDef, ENTRY_COUNT> ENTRIES = {{
  {ENTRY_BACKGROUND,          "background",                 nullptr,              10, {0x1a, 0x1a, 0x1a}},
  {ENTRY_FOREGROUND,          "foreground",                 nullptr,              13, {0xf2, 0xf2, 0xf2}},
  {ENTRY_BORDER,              "borderColor",                nullptr,              13, {0xb4, 0xb4, 0xb4}},
  {ENTRY_RIM,                 "button.rimColor",            nullptr,               0, {0x2c, 0x2c, 0x2c}},
  {ENTRY_DISPLAY_BG,          "display.background",         nullptr,               0, {0x14, 0x14, 0x14}},
  {ENTRY_DISPLAY_FG,          "display.foreground",         nullptr,              13, {0xff, 0xff, 0xff}},
  {ENTRY_INDICATOR,           "indicator.foreground",       nullptr,              13, {0xc8, 0xc8, 0xc8}},
  {ENTRY_FACE_FIRST + 0,      "button.angle.background",    "button.background",   1, {0x9c, 0x2c, 0x10}},
  {ENTRY_FACE_FIRST + 1,      "button.function.background", "button.background",   2, {0x8a, 0x4a, 0x00}},
  {ENTRY_FACE_FIRST + 2,      "button.base.background",     "button.background",   3, {0x6b, 0x5c, 0x00}},
  {ENTRY_FACE_FIRST + 3,      "button.trig.background",     "button.background",   4, {0x2e, 0x6b, 0x2e}},
  {ENTRY_FACE_FIRST + 4,      "button.control.background",  "button.background",   5, {0x1f, 0x4e, 0x8c}},
  {ENTRY_FACE_FIRST + 5,      "button.memory.background",   "button.background",   6, {0x4a, 0x4a, 0x9c}},
  {ENTRY_FACE_FIRST + 6,      "button.logic.background",    "button.background",   7, {0x00, 0x61, 0x5f}},
  {ENTRY_FACE_FIRST + 7,      "button.hexDigit.background", "button.background",   8, {0x7a, 0x3d, 0x4f}},
  {ENTRY_FACE_FIRST + 8,      "button.digit.background",    "button.background",   9, {0x1d, 0x5a, 0x8a}},
  {ENTRY_FACE_FIRST + 9,      "button.invalid.background",  nullptr,              10, {0x3a, 0x3a, 0x3a}},
  {ENTRY_FACE_FIRST + 10,     "button.word.background",     "button.background",  11, {0x4d, 0x4d, 0x4d}},
  {ENTRY_FACE_FIRST + 11,     "button.arithmetic.background", "button.background", 12, {0x3d, 0x3d, 0x66}},
  {ENTRY_CAPTION_FIRST + 0,   "button.angle.foreground",    "button.foreground",  13, {0xf2, 0xf2, 0xf2}},
  {ENTRY_CAPTION_FIRST + 1,   "button.function.foreground", "button.foreground",  13, {0xf2, 0xf2, 0xf2}},
  {ENTRY_CAPTION_FIRST + 2,   "button.base.foreground",     "button.foreground",  13, {0xf2, 0xf2, 0xf2}},
  {ENTRY_CAPTION_FIRST + 3,   "button.trig.foreground",     "button.foreground",  13, {0xf2, 0xf2, 0xf2}},
  {ENTRY_CAPTION_FIRST + 4,   "button.control.foreground",  "button.foreground",  13, {0xf2, 0xf2, 0xf2}},
  {ENTRY_CAPTION_FIRST + 5,   "button.memory.foreground",   "button.foreground",  13, {0xf2, 0xf2, 0xf2}},
  {ENTRY_CAPTION_FIRST + 6,   "button.logic.foreground",    "button.foreground",  13, {0xf2, 0xf2, 0xf2}},
  {ENTRY_CAPTION_FIRST + 7,   "button.hexDigit.foreground", "button.foreground",  13, {0xf2, 0xf2, 0xf2}},
  {ENTRY_CAPTION_FIRST + 8,   "button.digit.foreground",    "button.foreground",  13, {0xf2, 0xf2, 0xf2}},
  {ENTRY_CAPTION_FIRST + 9,   "button.invalid.foreground",  "button.foreground",  13, {0xf2, 0xf2, 0xf2}},
  {ENTRY_CAPTION_FIRST + 10,  "button.word.foreground",     "button.foreground",  13, {0xf2, 0xf2, 0xf2}},
  {ENTRY_CAPTION_FIRST + 11,  "button.arithmetic.foreground", "button.foreground", 13, {0xf2, 0xf2, 0xf2}},
  {ENTRY_REGS_BG,             "registers.background",       nullptr,               0, {0x1b, 0x1b, 0x1b}},
  {ENTRY_REGS_FG,             "registers.foreground",       nullptr,              13, {0xe6, 0xe6, 0xe6}},
  {ENTRY_TAPE_BG,             "tape.background",            nullptr,               0, {0x1b, 0x1b, 0x1b}},
  {ENTRY_TAPE_FG,             "tape.foreground",            nullptr,              13, {0xe6, 0xe6, 0xe6}},
  {ENTRY_BITS_BG,             "bits.background",            nullptr,               0, {0x1b, 0x1b, 0x1b}},
  {ENTRY_BITS_FG,             "bits.foreground",            nullptr,              13, {0xe6, 0xe6, 0xe6}},
  {ENTRY_BITS_SET,            "bits.setColor",              nullptr,               9, {0x1d, 0x5a, 0x8a}},
  {ENTRY_MENU_BG,             "menu.background",            nullptr,               0, {0x26, 0x26, 0x26}},
  {ENTRY_MENU_FG,             "menu.foreground",            nullptr,              13, {0xe6, 0xe6, 0xe6}},
  {ENTRY_MENU_TITLE,          "menu.titleColor",            nullptr,              10, {0x9a, 0x9a, 0x9a}},
}};
// clang-format on

// An entry's colour, 16 bits a component as the server takes it.
struct Colour16 {
  std::uint16_t red;
  std::uint16_t green;
  std::uint16_t blue;
};

struct Theme {
  std::array<Colour16, ENTRY_COUNT> colour;  // what read_theme chose
  std::array<bool, ENTRY_COUNT> own;         // differs from its index's colour: a slot of its own
  std::array<bool, ENTRY_COUNT> given;       // set by a colour resource (named when it fails)
  std::array<xcb_alloc_color_cookie_t, ENTRY_COUNT> asked;  // by entry, when own
  int last_face;      // colour index of the main window's last fill
  bool last_cleared;  // that fill was a clear of the whole window
  int panel_ground;   // colour index of the last fill in the panel strip
};

Theme theme = {};

// The panel strip's height: a fill above it is the panel's ground, or the
// box of the copy's feedback on it.
constexpr int PANEL_BOTTOM = 30;

// The 8-bit value becomes the high byte, as for the colour indices.
Colour16 widen(const Rgb& c) {
  return {static_cast<std::uint16_t>(c.red * 256), static_cast<std::uint16_t>(c.green * 256),
          static_cast<std::uint16_t>(c.blue * 256)};
}

bool same(const Colour16& a, const Colour16& b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// A colour resource of an entry: its own name first, then its group's.
const char* entry_resource(const EntryDef& e) {
  const char* value = program_named_resource(e.name);
  if (value == nullptr && e.group != nullptr) {
    value = program_named_resource(e.group);
  }
  return value;
}

}  // namespace

void read_theme() {
  const char* chosen = program_resource("Theme");
  bool dark = false;
  if (chosen != nullptr && strcasecmp(chosen, "dark") == 0) {
    dark = true;
  } else if (chosen != nullptr && strcasecmp(chosen, "light") != 0) {
    std::fprintf(stderr, "%s: unknown theme \"%s\", using light\n", program_name, chosen);
  }
  Display* d = connection.display;
  const Colormap colormap = DefaultColormap(d, connection.screen);
  for (const EntryDef& e : ENTRIES) {
    const auto i = static_cast<std::size_t>(e.entry);
    const Colour16 base = widen(PALETTE_RGB[static_cast<std::size_t>(e.index)]);
    theme.colour[i] = dark ? widen(e.dark) : base;
    const char* value = entry_resource(e);
    XColor parsed = {};
    if (value != nullptr && XParseColor(d, colormap, value, &parsed) != 0) {
      theme.colour[i] = {parsed.red, parsed.green, parsed.blue};
      theme.given[i] = true;
    } else if (value != nullptr) {
      std::fprintf(stderr, "%s: unknown colour \"%s\" for %s\n", program_name, value, e.name);
    }
    theme.own[i] = !same(theme.colour[i], base);
  }
}

void ask_theme_colours() {
  Display* d = connection.display;
  const auto colormap = static_cast<xcb_colormap_t>(DefaultColormap(d, connection.screen));
  for (std::size_t i = 0; i < ENTRIES.size(); ++i) {
    if (theme.own[i]) {
      const Colour16& c = theme.colour[i];
      theme.asked[i] = xcb_alloc_color(xcb(), colormap, c.red, c.green, c.blue);
    }
  }
}

void load_theme_colours(std::array<bool, SLOT_COUNT>& missing) {
  for (std::size_t i = 0; i < ENTRIES.size(); ++i) {
    if (!theme.own[i]) {
      continue;
    }
    xcb_generic_error_t* error = nullptr;
    xcb_alloc_color_reply_t* reply = xcb_alloc_color_reply(xcb(), theme.asked[i], &error);
    if (reply != nullptr) {
      palette.pixels[PALETTE_SIZE + i] = reply->pixel;
    } else if (theme.given[i]) {
      theme.own[i] = false;
      std::fprintf(stderr, "%s: cannot allocate the colour for %s\n", program_name,
                   ENTRIES[i].name);
    } else {
      missing[PALETTE_SIZE + i] = true;
    }
    // Answers are allocated by the library; these are read once at start-up.
    std::free(reply);
    std::free(error);
  }
}

bool slot_in_use(int slot) {
  return slot < PALETTE_SIZE ||
         (colour_display != 0 && theme.own[static_cast<std::size_t>(slot - PALETTE_SIZE)]);
}

void slot_colour(int slot, unsigned short& red, unsigned short& green, unsigned short& blue) {
  Colour16 c = {};
  if (colour_display == 0) {
    const std::uint16_t v = slot == COLOUR_WHITE ? 0xFFFF : 0;
    c = {v, v, v};
  } else if (slot < PALETTE_SIZE) {
    c = widen(PALETTE_RGB[static_cast<std::size_t>(slot)]);
  } else {
    c = theme.colour[static_cast<std::size_t>(slot - PALETTE_SIZE)];
  }
  red = c.red;
  green = c.green;
  blue = c.blue;
}

int slot_of(int entry) {
  const auto i = static_cast<std::size_t>(entry);
  if (colour_display != 0 && theme.own[i]) {
    return PALETTE_SIZE + entry;
  }
  return ENTRIES[i].index;
}

unsigned long background_pixel(int entry) {
  const int slot = slot_of(entry);
  return slot >= PALETTE_SIZE ? pixel_of(slot) : connection.white_pixel;
}

int main_fill_slot(int colour, int top, bool clear) {
  // A monochrome screen draws the indices as ever, black and white.
  theme.last_face = colour;
  theme.last_cleared = clear;
  if (top < PANEL_BOTTOM) {
    theme.panel_ground = colour;
  }
  if (colour_display == 0) {
    return colour;
  }
  if (top < PANEL_BOTTOM && !clear && (colour == COLOUR_WHITE || colour == COLOUR_BLACK)) {
    return slot_of(colour == COLOUR_WHITE ? ENTRY_DISPLAY_BG : ENTRY_DISPLAY_FG);
  }
  switch (colour) {
    case COLOUR_WHITE:
      return slot_of(ENTRY_RIM);
    case COLOUR_BLACK:
      return slot_of(ENTRY_BORDER);
    case COLOUR_GREY:
      return slot_of(clear ? ENTRY_BACKGROUND
                           : static_cast<int>(ENTRY_FACE_FIRST) + COLOUR_GREY - 1);
    default:
      return colour >= 1 && colour <= 12 ? slot_of(ENTRY_FACE_FIRST + colour - 1) : colour;
  }
}

int main_text_slot(int colour, int font, bool display_value) {
  if (colour_display == 0) {
    return colour;
  }
  if (display_value || font == FONT_SMALL) {
    const int ink = display_value ? ENTRY_DISPLAY_FG : ENTRY_INDICATOR;
    return slot_of(colour == COLOUR_WHITE ? ENTRY_DISPLAY_BG : ink);
  }
  // A caption or a help text is drawn on the face filled just before it.
  const int face = theme.last_face;
  if (colour == COLOUR_BLACK && face >= 1 && face <= 12) {
    return slot_of(ENTRY_CAPTION_FIRST + face - 1);
  }
  return slot_of(colour == COLOUR_WHITE ? ENTRY_RIM : ENTRY_FOREGROUND);
}

bool text_on_key() { return !theme.last_cleared; }

bool panel_erase(int colour) {
  return colour == COLOUR_WHITE && theme.panel_ground != COLOUR_BLACK;
}

int window_slot(int window, int colour, bool text) {
  if (colour_display == 0) {
    return colour;
  }
  const bool light = colour == COLOUR_WHITE;
  switch (window) {
    case WIN_REGS:
      return slot_of(light ? ENTRY_REGS_BG : ENTRY_REGS_FG);
    case WIN_TAPE:
      return slot_of(light ? ENTRY_TAPE_BG : ENTRY_TAPE_FG);
    case WIN_BITS:
      if (!text && !light && colour != COLOUR_BLACK) {
        return slot_of(ENTRY_BITS_SET);
      }
      return slot_of(light ? ENTRY_BITS_BG : ENTRY_BITS_FG);
    default:
      return colour;
  }
}

int menu_slot(int colour) {
  if (colour_display == 0) {
    return colour;
  }
  switch (colour) {
    case COLOUR_WHITE:
      return slot_of(ENTRY_MENU_BG);
    case COLOUR_GREY:
      return slot_of(ENTRY_MENU_TITLE);
    default:
      return slot_of(ENTRY_MENU_FG);
  }
}

}  // namespace abacor::xlayer
