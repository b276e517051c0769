// The colours the layer draws with: one table of named palette entries, each
// a resource, with a light default (the 16 colour indices' look), a dark one
// and the colour index that stands for it on a monochrome screen.
//
// The layers above still speak in colour indices 0..15.  The layer turns an
// index into an entry by where it is drawn (which window, a fill or a text,
// on which face) and the entry into a slot of Palette::pixels: the index's
// own slot while the entry keeps the index's colour, else a slot of its own.
// No X type appears here; theme.cpp reads the resources and allocates.
#pragma once

#include <array>

#include "x11/palette.h"

namespace abacor::xlayer {

enum PaletteEntry : int {
  ENTRY_BACKGROUND,  // the main window between the keys
  ENTRY_FOREGROUND,  // other text of the main window: help, a pressed lower caption
  ENTRY_BORDER,      // lines and key outlines; a pressed upper face
  ENTRY_RIM,         // the rim inside each key; a pressed lower face; the help screen
  ENTRY_DISPLAY_BG,  // the panel strip behind the value and the indicators
  ENTRY_DISPLAY_FG,  // the display value
  ENTRY_INDICATOR,   // base, angle, FIX/SCI, HYP, INV, operator
  ENTRY_FACE_FIRST,  // the faces of colour indices 1..12, in index order
  ENTRY_CAPTION_FIRST = ENTRY_FACE_FIRST + 12,  // their captions, likewise
  ENTRY_REGS_BG = ENTRY_CAPTION_FIRST + 12,     // the register window
  ENTRY_REGS_FG,
  ENTRY_TAPE_BG,  // the paper tape
  ENTRY_TAPE_FG,
  ENTRY_BITS_BG,   // the bit window and its clear cells
  ENTRY_BITS_FG,   // its labels, outlines and digits
  ENTRY_BITS_SET,  // its set cells
  ENTRY_MENU_BG,   // the register-choice menus
  ENTRY_MENU_FG,
  ENTRY_MENU_TITLE,  // a menu's title band
  ENTRY_COUNT,
};

// Palette::pixels: the 16 colour indices, then one slot per entry.
constexpr int SLOT_COUNT = PALETTE_SIZE + ENTRY_COUNT;

// Reads "Theme" and every entry's resource (after read_resources); a value
// that is no colour keeps the entry's default and is named on standard error.
void read_theme();
// Start-up's questions for the entries whose colour is not their index's,
// and their answers (connection.cpp asks and reads them with the palette's).
void ask_theme_colours();
// An entry that a resource set and the screen cannot give keeps its index's
// slot; one the theme set is marked in missing, for the nearest colour.
void load_theme_colours(std::array<bool, SLOT_COUNT>& missing);
// Whether a slot has a pixel: the indices' always, an entry's when it has
// a colour of its own.
bool slot_in_use(int slot);
// The colour a slot was asked for, 16 bits a component.
void slot_colour(int slot, unsigned short& red, unsigned short& green, unsigned short& blue);
// The slot of an entry; its colour index's in monochrome.
int slot_of(int entry);
// The pixel a window's background starts with: white unless the entry that
// clears it has a colour of its own.
unsigned long background_pixel(int entry);

// The slot that draws colour index colour, by where it is drawn.  In the
// main window a fill or clear at window row top (scale 1), or a text on the
// last face filled; display_value is the display panel's value.
int main_fill_slot(int colour, int top, bool clear);
int main_text_slot(int colour, int font, bool display_value);
// Whether a text drawn now in the main window lies on a key: the last fill
// there was not the clear of a help screen.
bool text_on_key();
// Whether a panel text in colour is drawn to erase what it covers: white on
// the panel's own ground, not on the copy's black feedback box.
bool panel_erase(int colour);
// In the register, bit and tape windows, and the menus.
int window_slot(int window, int colour, bool text);
int menu_slot(int colour);

}  // namespace abacor::xlayer
