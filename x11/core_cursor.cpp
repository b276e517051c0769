// The normal pointer, made with the core CreateGlyphCursor request as Xlib
// itself sends it.
//
// XCreateFontCursor and XCreateGlyphCursor first load the cursor-theme
// library at run time, which reads theme files and queries two extensions:
// several milliseconds before the first frame, only to swap the core arrow
// for a themed picture.  The request is the same without that detour.
//
// Xlibint.h defines min and max as macros and wants the connection named
// dpy, so this file includes nothing else.
#include <X11/Xlibint.h>

// Xlib's request macros are C.
#pragma GCC diagnostic ignored "-Wold-style-cast"
#pragma GCC diagnostic ignored "-Wuseless-cast"

namespace abacor::xlayer {

// Declared in x11/layer.h, which this file cannot include.
Cursor create_glyph_cursor(Display* dpy, Font font, unsigned int glyph);

Cursor create_glyph_cursor(Display* dpy, Font font, unsigned int glyph) {
  LockDisplay(dpy);
  xCreateGlyphCursorReq* req = nullptr;
  GetReq(CreateGlyphCursor, req);
  const Cursor cursor = XAllocID(dpy);
  req->cid = static_cast<CARD32>(cursor);
  req->source = static_cast<CARD32>(font);
  req->mask = static_cast<CARD32>(font);
  // The cursor font keeps each shape's mask in the glyph after it.
  req->sourceChar = static_cast<CARD16>(glyph);
  req->maskChar = static_cast<CARD16>(glyph + 1);
  req->foreRed = req->foreGreen = req->foreBlue = 0;              // black
  req->backRed = req->backGreen = req->backBlue = 0xffff;         // on white
  UnlockDisplay(dpy);
  SyncHandle();
  return cursor;
}

}  // namespace abacor::xlayer
