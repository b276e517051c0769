// Smooth text: the faces, their placing and their drawing through libXft,
// which is opened with dlopen so that a start without the font resources
// maps neither it nor fontconfig.
//
// Start reading at start_smooth_text.  A face is opened per font selector at
// the selector's pixel size (faceSize in points sets the normal one, the
// others keep their proportion), and one for the display value.  place() is
// the one layout of a text, shared by its box and its drawing: a caption is
// centred on its key, the display value ends where the core font's does, and
// either is drawn from a smaller face of the same family when it does not fit.
#include "x11/smooth_text.h"

#include <X11/Xft/Xft.h>
#include <dlfcn.h>
#include <strings.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common.h"
#include "x11/layer.h"
#include "x11/scale.h"
#include "x11/theme.h"
#include "x11/window.h"

namespace abacor::xlayer {

namespace {

constexpr char XFT_LIBRARY[] = "libXft.so.2";
constexpr char DEFAULT_FAMILY[] = "monospace";

// The faces: one per font selector, then the display value's.
constexpr int FACE_VALUE = FONT_COUNT;
constexpr int FACE_COUNT = FONT_COUNT + 1;

// The pixel sizes of the core fonts at scale 1, which the faces take unless
// faceSize or displayFaceSize say otherwise; the big font is bold.
struct FaceRole {
  int pixel_size;
  bool bold;
};
// clang-format off
constexpr std::array<FaceRole, FACE_COUNT> ROLES = {{
  // size  bold
  {10,     false},  // FONT_SMALL: the indicators
  {13,     false},  // FONT_NORMAL: long captions, registers, tape, help, menus
  {14,     true},   // FONT_BIG: one-character captions
  {13,     false},  // the display value
}};
// clang-format on

// Within a key of the grid: a caption is centred on its key across, and
// down in its face, inside the face less a margin.  The face is the area a
// press repaints, so that no ink of the caption is left outside it.
constexpr int KEY_MIDDLE = 22;
constexpr int LOWER_BASELINES = 26;  // a baseline this far below the key's top is a lower button's
struct Band {
  int left;  // from the key's corner
  int top;
  int right;  // exclusive
  int bottom;
};
constexpr Band UPPER_BAND = {6, 5, 38, 24};
constexpr Band LOWER_BAND = {7, 28, 37, 45};
constexpr int CAPTION_MARGIN = 2;
// The display value may run left to here, and rise to a pixel under the top.
constexpr int VALUE_LEFT = 4;

// The calls taken from the library.
struct XftCalls {
  decltype(&XftFontOpenName) font_open_name;
  decltype(&XftDrawCreate) draw_create;
  decltype(&XftDrawChange) draw_change;
  decltype(&XftDrawString8) draw_string;
  decltype(&XftTextExtents8) text_extents;
  decltype(&XftDrawSetClipRectangles) set_clip_rectangles;
  decltype(&XftDrawSetClip) set_clip;
};

// A face opened at one size: each face at each factor it was drawn at, and
// the smaller ones that texts which did not fit asked for, kept for the run.
struct Opened {
  int face;       // FACE_* index
  int tenths;     // pixel size in tenths
  XftFont* font;  // null: the slot is free
};
constexpr int OPENED_SIZE = 64;

// One drawing surface per drawable drawn into: the windows and the face.
struct Surface {
  Drawable drawable;
  XftDraw* draw;
};
constexpr int SURFACE_COUNT = 8;

struct Smooth {
  bool on;                                         // texts are drawn here
  XftCalls xft;                                    // from the library
  std::array<char[TEXT_SIZE], FACE_COUNT> family;  // each face's fontconfig family
  std::array<double, FACE_COUNT> pixels;           // each face's size at scale 1, in pixels
  std::array<Opened, OPENED_SIZE> opened;          // the faces by size, on first need
  XftFont* last_resort;                            // the normal face at start-up's factor
  std::array<Surface, SURFACE_COUNT> surfaces;     // by drawable, first come
  int next_surface;                                // the one to reuse when all are taken
};

Smooth smooth = {};

// The program's own resource (not a shared "*faceName").
const char* font_resource(const char* name) { return program_named_resource(name); }

// A size in points from a resource, or 0 when not set or not a size.
double points_of(const char* name) {
  const char* value = font_resource(name);
  if (value == nullptr) {
    return 0;
  }
  char* end = nullptr;
  const double points = std::strtod(value, &end);
  if (end == value || *end != '\0' || !(points > 0 && points <= 200)) {
    std::fprintf(stderr, "%s: %s \"%s\" is no size in points\n", program_name, name, value);
    return 0;
  }
  return points;
}

// A family from a resource, without xterm's "xft:" prefix.
void family_of(char (&family)[TEXT_SIZE], const char* value) {
  if (value != nullptr && strncasecmp(value, "xft:", 4) == 0) {
    value += 4;
  }
  copy_text(family, value != nullptr && value[0] != '\0' ? value : DEFAULT_FAMILY);
}

template <typename F>
bool take(void* library, const char* name, F& call) {
  call = reinterpret_cast<F>(dlsym(library, name));
  return call != nullptr;
}

bool load_library() {
  void* library = dlopen(XFT_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    std::fprintf(stderr, "%s: no smooth text, %s cannot be loaded: %s\n", program_name, XFT_LIBRARY,
                 dlerror());
    return false;
  }
  XftCalls& x = smooth.xft;
  return take(library, "XftFontOpenName", x.font_open_name) &&
         take(library, "XftDrawCreate", x.draw_create) &&
         take(library, "XftDrawChange", x.draw_change) &&
         take(library, "XftDrawString8", x.draw_string) &&
         take(library, "XftTextExtents8", x.text_extents) &&
         take(library, "XftDrawSetClipRectangles", x.set_clip_rectangles) &&
         take(library, "XftDrawSetClip", x.set_clip);
}

XftFont* open_face(int face, double pixels) {
  char name[TEXT_SIZE * 2];
  std::snprintf(name, sizeof name, "%s:pixelsize=%.1f%s",
                smooth.family[static_cast<std::size_t>(face)], pixels,
                ROLES[static_cast<std::size_t>(face)].bold ? ":bold" : "");
  return smooth.xft.font_open_name(connection.display, connection.screen, name);
}

// A face at a size in the window's pixels, opened on its first need and
// kept; when the table is full, the face's nearest size in it.
XftFont* face_at(int face, double pixels) {
  const int tenths = std::max(10, static_cast<int>(std::floor(pixels * 10)));
  XftFont* nearest = nullptr;
  int distance = 0;
  for (Opened& o : smooth.opened) {
    if (o.font == nullptr) {
      o = {face, tenths, open_face(face, tenths / 10.0)};
      if (o.font != nullptr) {
        return o.font;
      }
      break;
    }
    if (o.face == face && o.tenths == tenths) {
      return o.font;
    }
    if (o.face == face && (nearest == nullptr || std::abs(o.tenths - tenths) < distance)) {
      nearest = o.font;
      distance = std::abs(o.tenths - tenths);
    }
  }
  return nearest != nullptr ? nearest : smooth.last_resort;
}

// A face at the scale's factor.
double factor() { return static_cast<double>(scale.steps) / STEPS; }
double face_pixels(int face) { return smooth.pixels[static_cast<std::size_t>(face)] * factor(); }
XftFont* face_now(int face) { return face_at(face, face_pixels(face)); }

// A text as drawn: its font, its origin and its characters.
struct Placed {
  XftFont* font;
  int x;
  int y;
  const char* text;
  int length;
};

XGlyphInfo ink_of(XftFont* font, const char* text, int length) {
  XGlyphInfo info = {};
  smooth.xft.text_extents(connection.display, font, reinterpret_cast<const FcChar8*>(text), length,
                          &info);
  return info;
}

// The face, shrunk in proportion when the text's ink is wider than width or
// taller than height.
XftFont* fitting(int face, const char* text, int length, int width, int height, XGlyphInfo& ink) {
  XftFont* font = face_now(face);
  ink = ink_of(font, text, length);
  double shrink = 1;
  if (ink.width > width && ink.width > 0) {
    shrink = static_cast<double>(width) / ink.width;
  }
  if (ink.height > height && ink.height > 0) {
    shrink = std::min(shrink, static_cast<double>(height) / ink.height);
  }
  if (shrink < 1) {
    font = face_at(face, face_pixels(face) * shrink);
    ink = ink_of(font, text, length);
  }
  return font;
}

// The baseline that keeps the ink inside top..bottom (exclusive), nearest
// to baseline.
int kept_inside(int baseline, const XGlyphInfo& ink, int top, int bottom) {
  baseline = std::min(baseline, bottom - (ink.height - ink.y));
  return std::max(baseline, top + ink.y);
}

Placed place(const Shape& s) {
  Placed p = {face_now(s.font), s.x, s.y, s.text, s.length};
  XGlyphInfo ink = {};
  if (s.role == TEXT_CAPTION) {
    // The core captions carry blanks that roughly centre them; here the
    // visible characters are centred on the key.
    while (p.length > 0 && p.text[0] == ' ') {
      ++p.text;
      --p.length;
    }
    while (p.length > 0 && p.text[p.length - 1] == ' ') {
      --p.length;
    }
    const int column = std::max(0, (unscaled(s.x) - GRID_LEFT) / KEY_PITCH_X);
    const int row = std::max(0, (unscaled(s.y) - GRID_TOP) / KEY_PITCH_Y);
    const int key_top = GRID_TOP + KEY_PITCH_Y * row;
    const Band band = unscaled(s.y) - key_top > LOWER_BASELINES ? LOWER_BAND : UPPER_BAND;
    const int top = scaled(key_top + band.top + 1);
    const int bottom = scaled(key_top + band.bottom - 1);
    const int room = scaled(band.right - band.left - 2 * CAPTION_MARGIN);
    p.font = fitting(s.font, p.text, p.length, room, bottom - top, ink);
    p.x = scaled(GRID_LEFT + KEY_PITCH_X * column + KEY_MIDDLE) - ink.width / 2 + ink.x;
    // Centred down the band by the font's own ascent and descent, so that
    // the captions of a row share a baseline, then kept inside it.
    const int middle = (top + bottom) / 2;
    p.y = kept_inside(middle + (p.font->ascent - p.font->descent) / 2, ink, top, bottom);
  } else if (s.role == TEXT_VALUE) {
    p.font =
        fitting(FACE_VALUE, p.text, p.length, s.end - scaled(VALUE_LEFT), s.y + scaled(2), ink);
    p.x = s.end - ink.xOff;
    p.y = kept_inside(s.y, ink, scaled(1), s.y + scaled(3));
  }
  return p;
}

XftDraw* surface_for(Drawable drawable) {
  for (const Surface& surface : smooth.surfaces) {
    if (surface.drawable == drawable) {
      return surface.draw;
    }
  }
  Display* d = connection.display;
  Surface& reused = smooth.surfaces[static_cast<std::size_t>(smooth.next_surface)];
  smooth.next_surface = (smooth.next_surface + 1) % SURFACE_COUNT;
  if (reused.draw != nullptr) {
    // A window that was destroyed and made again, or a new menu window.
    smooth.xft.draw_change(reused.draw, drawable);
  } else {
    reused.draw = smooth.xft.draw_create(d, drawable, DefaultVisual(d, connection.screen),
                                         DefaultColormap(d, connection.screen));
  }
  reused.drawable = drawable;
  return reused.draw;
}

}  // namespace

void start_smooth_text() {
  const char* face_name = font_resource("faceName");
  const char* display_face = font_resource("displayFaceName");
  const char* render = font_resource("renderFont");
  const bool render_on = xlayer::value_on(render);
  const bool asked = face_name != nullptr || display_face != nullptr || render_on;
  if (!asked || !load_library()) {
    return;
  }
  family_of(smooth.family[0], face_name);
  for (std::size_t f = 1; f < FONT_COUNT; ++f) {
    copy_text(smooth.family[f], smooth.family[0]);
  }
  family_of(smooth.family[FACE_VALUE], display_face != nullptr ? display_face : face_name);
  // Points at the desktop's 96 dots per inch, then the scale's factor.
  const double face_points = points_of("faceSize");
  const double value_points = points_of("displayFaceSize");
  const double normal = ROLES[FONT_NORMAL].pixel_size;
  const double ratio = face_points > 0 ? face_points * BASE_DPI / 72 / normal : 1;
  for (std::size_t f = 0; f < FACE_COUNT; ++f) {
    smooth.pixels[f] = ROLES[f].pixel_size * ratio;
  }
  if (value_points > 0) {
    smooth.pixels[FACE_VALUE] = value_points * BASE_DPI / 72;
  }
  // The faces at start-up's factor, opened now so that a face that cannot
  // be had leaves the core fonts in place.
  for (int f = 0; f < FACE_COUNT; ++f) {
    XftFont* font = face_at(f, face_pixels(f));
    if (font == nullptr) {
      std::fprintf(stderr, "%s: no smooth text, the face \"%s\" cannot be opened\n", program_name,
                   smooth.family[static_cast<std::size_t>(f)]);
      return;
    }
    if (f == FONT_NORMAL) {
      smooth.last_resort = font;
    }
  }
  smooth.on = true;
}

bool smooth_text_on() { return smooth.on; }

void draw_smooth_text(Drawable window, const Shape& s, int dx, int dy) {
  const Placed p = place(s);
  if (s.erase) {
    // Antialiased glyphs drawn again in the ground's colour would leave
    // their blended edges behind; the ink's box is filled instead.
    const XGlyphInfo ink = ink_of(p.font, p.text, p.length);
    XFillRectangle(connection.display, window, context_for(s.colour, s.font), p.x - ink.x + dx,
                   p.y - ink.y + dy, ink.width, ink.height);
    return;
  }
  XftColor colour = {};
  colour.pixel = pixel_of(s.colour);
  slot_colour(s.colour, colour.color.red, colour.color.green, colour.color.blue);
  colour.color.alpha = 0xFFFF;
  smooth.xft.draw_string(surface_for(window), &colour, p.font, p.x + dx, p.y + dy,
                         reinterpret_cast<const FcChar8*>(p.text), p.length);
}

void smooth_text_box(const Shape& s, int& left, int& top, int& right, int& bottom) {
  const Placed p = place(s);
  const XGlyphInfo info = ink_of(p.font, p.text, p.length);
  // A pixel around the glyphs' box for the antialiased edge.
  left = p.x - info.x - 1;
  top = p.y - info.y - 1;
  right = left + info.width + 2;
  bottom = top + info.height + 2;
}

void clip_smooth_text(Drawable drawable, const XRectangle* rects, int count) {
  XftDraw* draw = surface_for(drawable);
  if (count > 0) {
    smooth.xft.set_clip_rectangles(draw, 0, 0, rects, count);
  } else {
    smooth.xft.set_clip(draw, nullptr);
  }
}

}  // namespace abacor::xlayer
