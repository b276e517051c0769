// The main window's face: a pixmap that keeps the last full repaint, so that
// the next one sends only the tiles that changed.  A full repaint is a frame,
// from the window's clear (open_frame) to the loop's next request for an
// event (close_frame).  In between, shapes are stored and hashed into the
// tiles they touch; close_frame redraws into the face only the tiles whose
// hash differs, grouped by colour, and copies the face to the window.
// Drawing outside a frame goes straight to the window.  All sizes here are
// the window's own pixels (draw.cpp has scaled them).  Start at close_frame.
#include <X11/Xlib.h>

#include <algorithm>
#include <cstdint>

#include "x11/layer.h"
#include "x11/scale.h"
#include "x11/smooth_text.h"
#include "x11/window.h"

namespace abacor::xlayer {

namespace {

// The tiles are 16 pixels square at scale 1, the last row and column cut at
// the edge.  At any factor a tile runs between the converted edges of its
// scale-1 square, so the grid has the same rows and columns at every scale
// and a tile covers the same part of the calculator.
constexpr int TILE = 16;
constexpr int TILE_COLUMNS = (MAIN_WIDTH + TILE - 1) / TILE;
constexpr int TILE_ROWS = (MAIN_HEIGHT + TILE - 1) / TILE;
constexpr int TILE_COUNT = TILE_COLUMNS * TILE_ROWS;

// The face's size, in the window's pixels.
int face_width() { return scaled(MAIN_WIDTH); }
int face_height() { return scaled(MAIN_HEIGHT); }
// The tile column or row of a pixel of the face, and a column's or row's
// first pixel.
int tile_of(int pixel) { return unscaled(pixel) / TILE; }
int tile_start(int tile) { return scaled(tile * TILE); }

// A full repaint of the calculator keeps about 520 shapes and 1,500 bytes of
// text.  A frame that would hold more is closed early and the rest drawn at
// once, which is slower but draws the same.
constexpr int FRAME_SHAPES = 2048;
constexpr int FRAME_TEXT = 16384;

constexpr std::uint64_t FNV_BASIS = 14695981039346656037ULL;
constexpr std::uint64_t FNV_PRIME = 1099511628211ULL;

// Pixels left..right-1 across and top..bottom-1 down, inside the window.
struct Box {
  int left;
  int top;
  int right;
  int bottom;
};

// The index of the tile at row, column in the signatures and the changed
// flags, computed in std::size_t so that no product can overflow an int.
std::size_t tile_index(int row, int column) {
  return static_cast<std::size_t>(row) * TILE_COLUMNS + static_cast<std::size_t>(column);
}

bool empty(const Box& b) { return b.left >= b.right || b.top >= b.bottom; }

bool overlap(const Box& a, const Box& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// A shape kept in the frame; its text is in the frame's text store.
struct Kept {
  std::uint8_t kind;
  std::uint8_t colour;
  std::uint8_t font;
  std::uint8_t role;
  int x;
  int y;
  int width;
  int height;
  int x_end;
  int y_end;
  int end;
  bool erase;
  std::uint16_t text_at;  // offset into Frame::text
  std::uint16_t length;
  Box box;  // what it can touch
};

// The full repaint being recorded (open_frame to close_frame).
struct Frame {
  bool open;                                        // a frame is being recorded
  int colour;                                       // the clear's, for the margins
  int kept_count;                                   // shapes kept so far
  int text_used;                                    // bytes of text kept so far
  std::array<Kept, FRAME_SHAPES> kept;              // in the order drawn
  std::array<char, FRAME_TEXT> text;                // the texts of the kept shapes
  std::array<std::uint64_t, TILE_COUNT> signature;  // each tile's, so far
};

// What the face pixmap holds.
struct FaceState {
  bool shown;                                       // it holds a frame (after the first)
  std::array<std::uint64_t, TILE_COUNT> signature;  // that frame's, by tile
};

// The drawing contexts by colour and font (context_for).
struct Contexts {
  std::array<std::array<GC, FONT_COUNT>, SLOT_COUNT> gc;  // by slot; all made with the face
};

// The working space of one redraw of the face (redraw_face).
struct Redraw {
  std::array<bool, TILE_COUNT> changed;           // the tiles to draw again
  std::array<std::uint16_t, FRAME_SHAPES> order;  // kept shapes to draw, in drawing order
  std::array<std::uint16_t, FRAME_SHAPES> level;  // by kept index: the round it is drawn in
  std::array<XRectangle, TILE_COUNT> clip;        // the changed tiles, as runs along each row
  std::array<std::array<bool, FONT_COUNT>, SLOT_COUNT> clipped;  // contexts given the clip
};

Frame frame = {};
FaceState face = {};
Contexts contexts = {};
Redraw redraw = {};

Box box_of(const Shape& s) {
  Box b = {};
  switch (s.kind) {
    case SHAPE_FILL:
      b = {s.x, s.y, s.x + s.width, s.y + s.height};
      break;
    case SHAPE_LINE: {
      // A thin line sets both of its end points; a wide one (above scale 1)
      // reaches less than its width beyond them.
      const int reach = unscaled_drawing() ? 0 : scaled(1);
      b = {std::min(s.x, s.x_end) - reach, std::min(s.y, s.y_end) - reach,
           std::max(s.x, s.x_end) + 1 + reach, std::max(s.y, s.y_end) + 1 + reach};
      break;
    }
    default: {
      if (s.length <= 0) {
        return {0, 0, 0, 0};
      }
      if (smooth_text_on()) {
        smooth_text_box(s, b.left, b.top, b.right, b.bottom);
        break;
      }
      const FontBounds& f = font_bounds(s.font);
      b = {s.x + f.left, s.y - f.ascent, s.x + (s.length - 1) * f.advance + f.right,
           s.y + f.descent};
      break;
    }
  }
  return {std::max(b.left, 0), std::max(b.top, 0), std::min(b.right, face_width()),
          std::min(b.bottom, face_height())};
}

std::uint64_t mix(std::uint64_t hash, long value) {
  // Eight bytes of the value, low byte first.
  auto v = static_cast<unsigned long>(value);
  for (int i = 0; i < 8; ++i) {
    hash = (hash ^ (v & 0xFFU)) * FNV_PRIME;
    v >>= 8;
  }
  return hash;
}

std::uint64_t hash_of(const Shape& s) {
  std::uint64_t h = FNV_BASIS;
  for (const int v : {s.kind, s.colour, s.font, s.x, s.y, s.width, s.height, s.x_end, s.y_end,
                      s.length, s.role, s.end, static_cast<int>(s.erase)}) {
    h = mix(h, v);
  }
  for (int i = 0; i < s.length; ++i) {
    h = (h ^ static_cast<unsigned char>(s.text[i])) * FNV_PRIME;
  }
  return h;
}

// Folds the shape into the signature of every tile its box touches.  A fill
// that covers a whole tile hides everything drawn there before it, so the
// tile's signature starts again from the fill.
void sign_tiles(const Shape& s, const Box& b) {
  const std::uint64_t h = hash_of(s);
  for (int row = tile_of(b.top); row <= tile_of(b.bottom - 1); ++row) {
    for (int column = tile_of(b.left); column <= tile_of(b.right - 1); ++column) {
      const Box tile = {tile_start(column), tile_start(row),
                        std::min(tile_start(column + 1), face_width()),
                        std::min(tile_start(row + 1), face_height())};
      const bool covered = s.kind == SHAPE_FILL && b.left <= tile.left && b.top <= tile.top &&
                           b.right >= tile.right && b.bottom >= tile.bottom;
      std::uint64_t& signature = frame.signature[tile_index(row, column)];
      signature = covered ? h : mix(signature, static_cast<long>(h));
    }
  }
}

// Keeps the shape in the frame; false when the frame has no room for it.
bool store_shape(const Shape& s) {
  const Box b = box_of(s);
  if (empty(b)) {
    return true;  // it draws nothing in the window
  }
  if (frame.kept_count >= FRAME_SHAPES || s.length > FRAME_TEXT - frame.text_used) {
    return false;
  }
  Kept& k = frame.kept[static_cast<std::size_t>(frame.kept_count++)];
  k.kind = static_cast<std::uint8_t>(s.kind);
  k.colour = static_cast<std::uint8_t>(s.colour);
  k.font = static_cast<std::uint8_t>(s.font);
  k.role = static_cast<std::uint8_t>(s.role);
  k.end = s.end;
  k.erase = s.erase;
  k.x = s.x;
  k.y = s.y;
  k.width = s.width;
  k.height = s.height;
  k.x_end = s.x_end;
  k.y_end = s.y_end;
  k.text_at = static_cast<std::uint16_t>(frame.text_used);
  k.length = static_cast<std::uint16_t>(s.length);
  k.box = b;
  std::copy_n(s.text, s.length, frame.text.begin() + frame.text_used);
  frame.text_used += s.length;
  sign_tiles(s, b);
  return true;
}

Shape shape_of(const Kept& k) {
  return {.kind = k.kind,
          .colour = k.colour,
          .font = k.font,
          .x = k.x,
          .y = k.y,
          .width = k.width,
          .height = k.height,
          .x_end = k.x_end,
          .y_end = k.y_end,
          .text = frame.text.data() + k.text_at,
          .length = k.length,
          .role = k.role,
          .end = k.end,
          .erase = k.erase};
}

bool touches_changed(const Box& b) {
  for (int row = tile_of(b.top); row <= tile_of(b.bottom - 1); ++row) {
    for (int column = tile_of(b.left); column <= tile_of(b.right - 1); ++column) {
      if (redraw.changed[tile_index(row, column)]) {
        return true;
      }
    }
  }
  return false;
}

// The changed tiles as rectangles, each a run of neighbours along a row,
// rows from top to bottom: the banded order the server's clip takes.
int changed_runs() {
  int runs = 0;
  for (int row = 0; row < TILE_ROWS; ++row) {
    for (int column = 0; column < TILE_COLUMNS;) {
      if (!redraw.changed[tile_index(row, column)]) {
        ++column;
        continue;
      }
      const int first = column;
      while (column < TILE_COLUMNS && redraw.changed[tile_index(row, column)]) {
        ++column;
      }
      const int top = tile_start(row);
      const int left = tile_start(first);
      redraw.clip[static_cast<std::size_t>(runs++)] = {
          static_cast<short>(left), static_cast<short>(top),
          static_cast<unsigned short>(std::min(tile_start(column), face_width()) - left),
          static_cast<unsigned short>(std::min(tile_start(row + 1), face_height()) - top)};
    }
  }
  return runs;
}

// Puts the kept shapes that touch a changed tile into redraw.order, in the
// order drawn, and returns how many.
int collect_changed_shapes() {
  int count = 0;
  for (int i = 0; i < frame.kept_count; ++i) {
    if (touches_changed(frame.kept[static_cast<std::size_t>(i)].box)) {
      redraw.order[static_cast<std::size_t>(count++)] = static_cast<std::uint16_t>(i);
    }
  }
  return count;
}

// A shape is drawn in the round after the last earlier shape of another
// colour that it overlaps; shapes of one colour may meet in any order.
void assign_rounds(int count) {
  for (int a = 0; a < count; ++a) {
    const Kept& k = frame.kept[redraw.order[static_cast<std::size_t>(a)]];
    std::uint16_t round = 0;
    for (int b = 0; b < a; ++b) {
      const std::uint16_t j = redraw.order[static_cast<std::size_t>(b)];
      const Kept& earlier = frame.kept[j];
      if (earlier.colour != k.colour && overlap(earlier.box, k.box)) {
        round = std::max(round, static_cast<std::uint16_t>(redraw.level[j] + 1));
      }
    }
    redraw.level[redraw.order[static_cast<std::size_t>(a)]] = round;
  }
}

// The redraw's order of kept shapes i and j: by round, then colour, kind
// and font, so that one context's requests follow each other.
bool drawn_before(std::uint16_t i, std::uint16_t j) {
  const Kept& a = frame.kept[i];
  const Kept& b = frame.kept[j];
  if (redraw.level[i] != redraw.level[j]) {
    return redraw.level[i] < redraw.level[j];
  }
  if (a.colour != b.colour) {
    return a.colour < b.colour;
  }
  if (a.kind != b.kind) {
    return a.kind < b.kind;
  }
  if (a.font != b.font) {
    return a.font < b.font;
  }
  return i < j;
}

// Draws again, into the face, the kept shapes that touch a changed tile;
// clipped to the changed tiles unless every tile changed.
void redraw_face(bool everything) {
  Display* d = connection.display;
  const int count = collect_changed_shapes();
  assign_rounds(count);
  std::sort(redraw.order.begin(), redraw.order.begin() + count, drawn_before);

  const int runs = everything ? 0 : changed_runs();
  redraw.clipped = {};
  if (!everything && smooth_text_on()) {
    clip_smooth_text(windows.face, redraw.clip.data(), runs);
  }
  for (int a = 0; a < count; ++a) {
    const Kept& k = frame.kept[redraw.order[static_cast<std::size_t>(a)]];
    const GC gc = context_for(k.colour, k.font);
    bool& clipped = redraw.clipped[k.colour][k.font];
    if (!everything && !clipped) {
      XSetClipRectangles(d, gc, 0, 0, redraw.clip.data(), runs, YXBanded);
      clipped = true;
    }
    draw_shape(windows.face, shape_of(k));
  }
  for (int colour = 0; colour < SLOT_COUNT; ++colour) {
    for (int font = 0; font < FONT_COUNT; ++font) {
      if (redraw.clipped[static_cast<std::size_t>(colour)][static_cast<std::size_t>(font)]) {
        XSetClipMask(d, context_for(colour, font), None);
      }
    }
  }
  if (!everything && smooth_text_on()) {
    clip_smooth_text(windows.face, nullptr, 0);
  }
}

// A window larger than the face shows the clear's colour around it: the
// bands above, below, left and right of the face, each filled when it is
// not empty.
void fill_margins(int colour) {
  const int right = windows.origin_x + face_width();
  const int bottom = windows.origin_y + face_height();
  const std::array<Box, 4> bands = {{
      {0, 0, windows.main_width, windows.origin_y},
      {0, bottom, windows.main_width, windows.main_height},
      {0, windows.origin_y, windows.origin_x, bottom},
      {right, windows.origin_y, windows.main_width, bottom},
  }};
  for (const Box& b : bands) {
    if (!empty(b)) {
      XFillRectangle(connection.display, windows.main_window, context_for(colour, FONT_NORMAL),
                     b.left, b.top, static_cast<unsigned>(b.right - b.left),
                     static_cast<unsigned>(b.bottom - b.top));
    }
  }
}

}  // namespace

GC context_for(int colour, int font) {
  GC& gc = contexts.gc[static_cast<std::size_t>(colour)][static_cast<std::size_t>(font)];
  if (gc == nullptr) {
    Display* d = connection.display;
    XGCValues values = {};
    values.function = GXcopy;
    values.foreground = pixel_of(colour);
    values.background = connection.white_pixel;
    values.font = font_of(font);
    // A copy from the face never lacks pixels, so it needs no exposures.
    values.graphics_exposures = False;
    unsigned long set = GCFunction | GCForeground | GCBackground | GCFont | GCGraphicsExposures;
    // Above scale 1 the only lines drawn as lines are slanted ones (draw.cpp
    // fills the others), a pixel wide and reaching over their end points'
    // pixels.
    if (!unscaled_drawing()) {
      values.line_width = scaled(1);
      values.cap_style = CapProjecting;
      set |= GCLineWidth | GCCapStyle;
    }
    gc = XCreateGC(d, RootWindow(d, connection.screen), set, &values);
  }
  return gc;
}

// The main window shows the face at its origin; every other drawable from
// its corner.
void draw_shape(Window window, const Shape& s) {
  Display* d = connection.display;
  const GC gc = context_for(s.colour, s.font);
  const bool main = window == windows.main_window;
  const int dx = main ? windows.origin_x : 0;
  const int dy = main ? windows.origin_y : 0;
  switch (s.kind) {
    case SHAPE_FILL:
      XFillRectangle(d, window, gc, s.x + dx, s.y + dy, static_cast<unsigned>(s.width),
                     static_cast<unsigned>(s.height));
      break;
    case SHAPE_LINE:
      XDrawLine(d, window, gc, s.x + dx, s.y + dy, s.x_end + dx, s.y_end + dy);
      break;
    default:
      if (smooth_text_on()) {
        draw_smooth_text(window, s, dx, dy);
      } else {
        XDrawString(d, window, gc, s.x + dx, s.y + dy, s.text, s.length);
      }
      break;
  }
}

bool face_shown() { return face.shown; }

void create_face() {
  Display* d = connection.display;
  if (windows.face != 0) {
    XFreePixmap(d, windows.face);
  }
  face.shown = false;
  windows.face =
      XCreatePixmap(d, windows.main_window, static_cast<unsigned>(face_width()),
                    static_cast<unsigned>(face_height()), static_cast<unsigned>(connection.depth));
  // Every context is made now, with the windows: a context first needed in
  // the middle of the run would be a new server resource and an allocation
  // inside Xlib while an event is handled.  They cost requests, not waits.
  for (int colour = 0; colour < SLOT_COUNT; ++colour) {
    for (int font = 0; font < FONT_COUNT && slot_in_use(colour); ++font) {
      context_for(colour, font);
    }
  }
}

void refont_contexts() {
  Display* d = connection.display;
  for (int colour = 0; colour < PALETTE_SIZE; ++colour) {
    for (int font = 0; font < FONT_COUNT; ++font) {
      GC gc = contexts.gc[static_cast<std::size_t>(colour)][static_cast<std::size_t>(font)];
      if (gc == nullptr) {
        continue;
      }
      XGCValues values = {};
      values.font = font_of(font);
      values.line_width = unscaled_drawing() ? 0 : scaled(1);
      values.cap_style = unscaled_drawing() ? CapButt : CapProjecting;
      XChangeGC(d, gc, GCFont | GCLineWidth | GCCapStyle, &values);
    }
  }
}

void open_frame(int colour) {
  // A second clear within one frame hides all that came before it.
  frame.open = true;
  frame.colour = colour;
  frame.kept_count = 0;
  frame.text_used = 0;
  frame.signature.fill(FNV_BASIS);
  store_shape(
      {.kind = SHAPE_FILL, .colour = colour, .width = face_width(), .height = face_height()});
}

void draw_on_main(const Shape& s) {
  if (frame.open && store_shape(s)) {
    return;
  }
  if (frame.open) {
    close_frame();
  }
  draw_shape(windows.main_window, s);
}

void close_frame() {
  if (!frame.open) {
    return;
  }
  frame.open = false;
  int changed = 0;
  for (std::size_t t = 0; t < redraw.changed.size(); ++t) {
    redraw.changed[t] = !face.shown || frame.signature[t] != face.signature[t];
    changed += redraw.changed[t] ? 1 : 0;
  }
  if (changed > 0) {
    redraw_face(changed == TILE_COUNT);
  }
  fill_margins(frame.colour);
  XCopyArea(connection.display, windows.face, windows.main_window,
            context_for(COLOUR_WHITE, FONT_NORMAL), 0, 0, static_cast<unsigned>(face_width()),
            static_cast<unsigned>(face_height()), windows.origin_x, windows.origin_y);
  face.signature = frame.signature;
  face.shown = true;
}

}  // namespace abacor::xlayer
