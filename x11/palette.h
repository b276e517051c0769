// The calculator's 16-colour palette: what each colour index of the window
// layer's interface means, as 8-bit red, green and blue.
//
// The layer allocates these colours on the screen; the icon exporter paints
// the desktop icon with them.  No X type appears here.
#pragma once

#include <array>

namespace abacor::xlayer {

struct Rgb {
  int red;  // 8-bit components
  int green;
  int blue;
};

constexpr int PALETTE_SIZE = 16;

// clang-format off
constexpr std::array<Rgb, PALETTE_SIZE> PALETTE_RGB = {{
  {255, 255, 255},  //  0 white: backgrounds, erasing text
  {255,  50,   0},  //  1 DEG, RAD, GRAD
  {255, 128,   0},  //  2 functions
  {255, 255,   0},  //  3 bases
  {128, 255, 128},  //  4 SIN, COS, TAN
  { 50, 128, 255},  //  5 controls
  {128, 128, 255},  //  6 EXCH, STO, RCL
  {  0, 158, 158},  //  7 logical operations
  {255, 192, 192},  //  8 digits a to f while valid
  { 50, 178, 255},  //  9 digits 0 to 9 while valid
  {128, 128, 128},  // 10 grey: invalid digits, the window background
  {200, 200, 200},  // 11 masks, shifts, number portions, CHS
  {225, 225, 255},  // 12 arithmetic
  {  0,   0,   0},  // 13 black: text, lines, outlines
  {  0,   0,   0},  // 14 black, unused
  {  0,   0,   0},  // 15 black, unused
}};
// clang-format on

}  // namespace abacor::xlayer
