// Test support for the tests on a real X server (see x_client.h).
#include "tests/x11/x_client.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xproto.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/record.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <png.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "tests/subprocess.h"

namespace abacor::xtest {

// Drives a program on a real X server and checks what it shows. XServerTest opens the display,
// forks the program, injects keys and pointer actions through XTEST, and compares captured windows
// with images drawn on the same server or stored as PNG files. wait_for is where events leave the
// Xlib queue: it passes them to handle, which keeps the window ids and the mapped and destroyed
// flags that the waiting methods test. So a condition on that state changes only while some
// wait_for runs. RequestRecording works apart from this, with a second connection that reports the
// X requests a client sends.
const Rgb PALETTE[16] = {
    rgb(255, 255, 255), rgb(255, 50, 0),   rgb(255, 128, 0),   rgb(255, 255, 0),
    rgb(128, 255, 128), rgb(50, 128, 255), rgb(128, 128, 255), rgb(0, 158, 158),
    rgb(255, 192, 192), rgb(50, 178, 255), rgb(128, 128, 128), rgb(200, 200, 200),
    rgb(225, 225, 255), rgb(0, 0, 0),      rgb(0, 0, 0),       rgb(0, 0, 0),
};

namespace {

using Clock = std::chrono::steady_clock;

// The test client records X errors instead of ending, so that a failed
// request (say, an image of a window that is not mapped) fails one check.
int x_errors = 0;
// Xlib ignores the returned value. Its default handler would print the error and end the whole
// test process. Errors come in asynchronously, so one belonging to a request without a reply is
// counted only once a later round trip, such as XSync, has read it.
int record_x_error(Display*, XErrorEvent*) {
  ++x_errors;
  return 0;
}

// An unset variable, a file that cannot be opened and an empty first line give the same empty
// string, which SetUp reports as having no test server.
std::string read_display_file() {
  const char* file = std::getenv("ABACOR_X_DISPLAY_FILE");
  if (file == nullptr) {
    return "";
  }
  std::ifstream in(file);
  std::string name;
  std::getline(in, name);
  return name;
}

// Pads to six digits, so that red keeps its place when it is small: rgb(255, 50, 0) gives
// "#ff3200" and black "#000000".
std::string hex(Rgb c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "#%06x", c);
  return buf;
}

// Turns a server image into RGB with the default visual's colours.
RgbImage to_rgb(Display* d, XImage* image) {
  RgbImage out;
  out.width = image->width;
  out.height = image->height;
  out.pixels.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
  const int s = DefaultScreen(d);
  Visual* v = DefaultVisual(d, s);
  std::map<unsigned long, Rgb> colours;
  // Outside TrueColor a pixel value is taken as an index into the colormap. The whole map is
  // fetched in one request here, so that the loop over the pixels needs no further traffic with
  // the server.
  if (v->c_class != TrueColor) {
    std::vector<XColor> cells(static_cast<std::size_t>(v->map_entries));
    for (std::size_t i = 0; i < cells.size(); ++i) {
      // XQueryColors reads the pixel field to learn which cell to return, so each must be filled
      // in before the call.
      cells[i].pixel = i;
    }
    XQueryColors(d, DefaultColormap(d, s), cells.data(), v->map_entries);
    for (const XColor& c : cells) {
      // X colour components have 16 bits and the high byte is the 8-bit value: 12800 >> 8 is 50.
      // This is the reverse of the multiplication by 256 in draw_expected.
      colours[c.pixel] = rgb(c.red >> 8, c.green >> 8, c.blue >> 8);
    }
  }
  // Moves the masked bits down to bit 0 and scales them to 0..255. With the mask 0xf800 the shift
  // is 11 and max is 31, so a field value of 16 gives 16 * 255 / 31 = 131. An 8-bit field has max
  // 255 and comes out unchanged.
  auto component = [](unsigned long pixel, unsigned long mask) {
    // An empty mask has no set bit at which the loop below could stop, and would lead to a
    // division by zero.
    if (mask == 0) return 0;
    int shift = 0;
    while (((mask >> shift) & 1u) == 0) ++shift;
    const unsigned long value = (pixel & mask) >> shift;
    const unsigned long max = mask >> shift;
    return static_cast<int>(value * 255 / max);
  };
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      // XGetPixel takes care of the image's byte order, bits per pixel and row padding, so the
      // same loop serves different depths.
      const unsigned long p = XGetPixel(image, x, y);
      Rgb c;
      if (v->c_class == TrueColor) {
        c = rgb(component(p, v->red_mask), component(p, v->green_mask), component(p, v->blue_mask));
      } else {
        // A pixel value that is not in the queried map is inserted with the value 0, which is
        // black.
        c = colours[p];
      }
      out.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(out.width) +
                 static_cast<std::size_t>(x)] = c;
    }
  }
  return out;
}

// Called by Xlib from within XRecordProcessReplies, once for each piece of recorded data, with the
// RequestRecording given to XRecordEnableContextAsync as closure. A start-of-data record fits
// neither branch and is only freed.
void record_request(XPointer closure, XRecordInterceptData* data) {
  auto* recording = reinterpret_cast<RequestRecording*>(closure);
  if (data->category == XRecordFromClient && data->data != nullptr) {
    unsigned long resource = 0;
    // data_len counts units of four bytes. A request of at least two units has a second word,
    // which is where window and drawable requests carry their id; other requests have something
    // else there, and it is stored just the same. A one-unit request keeps 0.
    if (data->data_len >= 2) {
      resource = reinterpret_cast<const xResourceReq*>(data->data)->id;
    }
    // Recording the next client to connect, only that one counts.
    if (recording->client_base == 0) recording->client_base = data->id_base;
    // With XRecordFutureClients the context reports every client that connects later. The first
    // one seen fixes client_base, and the requests of the others are dropped.
    if (data->id_base == recording->client_base) {
      // The first byte of an X request is its major opcode.
      recording->requests.push_back({data->data[0], resource});
    }
  } else if (data->category == XRecordEndOfData) {
    // This record comes after the context has been disabled and is the last one; stop waits for
    // the flag.
    recording->ended = true;
  }
  // The callback owns the intercepted data, so it is freed on each path, whatever the category
  // was.
  XRecordFreeData(data);
}

// Only the exact value "1" counts: "0", "yes" and an empty value are the same as an unset
// variable.
bool env_set(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr && std::strcmp(v, "1") == 0;
}

}  // namespace

// Returns a default PointerPicture if the server gives no cursor image. Otherwise argb holds width
// * height values, row by row from the top.
PointerPicture pointer_picture(Display* display) {
  PointerPicture p;
  XFixesCursorImage* image = XFixesGetCursorImage(display);
  if (image == nullptr) return p;
  p.width = image->width;
  p.height = image->height;
  p.xhot = image->xhot;
  p.yhot = image->yhot;
  for (int i = 0; i < image->width * image->height; ++i) {
    // XFixes hands over each 32-bit ARGB value in an unsigned long, which has 64 bits on common
    // 64-bit systems. The mask keeps the part that carries the pixel.
    p.argb.push_back(image->pixels[i] & 0xffffffffu);
  }
  // The image and its pixels are one allocation, so a single XFree releases both, and the pixels
  // must have been copied by now.
  XFree(image);
  return p;
}

// Tells from the major opcode whether a client has to wait for the server's answer. Core requests
// are looked up in the table, and one that is not listed counts as one-way.
bool is_round_trip(int major) {
  // The core requests that have a reply.
  static constexpr int WITH_REPLY[] = {X_GetWindowAttributes,
                                       X_GetGeometry,
                                       X_QueryTree,
                                       X_InternAtom,
                                       X_GetAtomName,
                                       X_GetProperty,
                                       X_ListProperties,
                                       X_GetSelectionOwner,
                                       X_GrabPointer,
                                       X_GrabKeyboard,
                                       X_QueryPointer,
                                       X_GetMotionEvents,
                                       X_TranslateCoords,
                                       X_GetInputFocus,
                                       X_QueryKeymap,
                                       X_QueryFont,
                                       X_QueryTextExtents,
                                       X_ListFonts,
                                       X_ListFontsWithInfo,
                                       X_GetFontPath,
                                       X_GetImage,
                                       X_ListInstalledColormaps,
                                       X_AllocColor,
                                       X_AllocNamedColor,
                                       X_AllocColorCells,
                                       X_AllocColorPlanes,
                                       X_QueryColors,
                                       X_LookupColor,
                                       X_QueryBestSize,
                                       X_QueryExtension,
                                       X_ListExtensions,
                                       X_GetKeyboardMapping,
                                       X_GetKeyboardControl,
                                       X_GetPointerControl,
                                       X_GetScreenSaver,
                                       X_ListHosts,
                                       X_SetPointerMapping,
                                       X_GetPointerMapping,
                                       X_SetModifierMapping,
                                       X_GetModifierMapping};
  // Major opcodes from 128 up belong to extensions. Whether such a request has a reply depends on
  // its minor opcode, which RecordedRequest does not get from record_request, so each one is
  // counted as a round trip.
  if (major >= 128) return true;
  for (int m : WITH_REPLY) {
    if (m == major) return true;
  }
  return false;
}

// Keeps the order and the repeats: two X_GetProperty requests give two entries. An empty result
// means that no recorded request counts as waiting for a reply.
std::vector<int> round_trips(const std::vector<RecordedRequest>& requests) {
  std::vector<int> found;
  for (const RecordedRequest& r : requests) {
    if (is_round_trip(r.major)) found.push_back(r.major);
  }
  return found;
}

// Uses two connections, because the one that enables a context is taken up by the stream of
// recorded data. The control connection belongs to the caller and must stay open until stop, which
// disables and frees the context through it. The data connection is opened here and closed by
// stop.
bool RequestRecording::start(Display* control_display, const std::string& display_name,
                             unsigned long resource) {
  control = control_display;
  // The data connection connects first, so that it is no future client.
  data = XOpenDisplay(display_name.c_str());
  if (data == nullptr) return false;
  // Any resource id of a client, such as one of its windows, selects that client. With 0 the
  // recording takes clients that connect after the context was created, so the program has to be
  // started after this call.
  XRecordClientSpec client = resource != 0 ? resource : XRecordFutureClients;
  // XRecordAllocRange returns zeroed memory, and a zero range selects nothing. Replies, events and
  // errors, whose ranges are not set below, are therefore not recorded.
  XRecordRange* range = XRecordAllocRange();
  range->core_requests.first = 1;
  range->core_requests.last = 127;
  range->ext_requests.ext_major.first = 128;
  range->ext_requests.ext_major.last = 255;
  // An extension request is matched by major and minor opcode together, so the minor range must
  // span all 16 bits to let every extension request through.
  range->ext_requests.ext_minor.first = 0;
  range->ext_requests.ext_minor.last = 65535;
  context = XRecordCreateContext(control, 0, &client, 1, &range, 1);
  XFree(range);
  // The server keeps no order between two connections. Without this round trip the data connection
  // could try to enable a context that the server has not created yet.
  XSync(control, False);
  if (context == 0) return false;
  // The call returns at once, and the data comes later through XRecordProcessReplies. The server's
  // stream is tied to the address of this object, which must neither move nor go away before stop
  // has run.
  if (XRecordEnableContextAsync(data, context, record_request, reinterpret_cast<XPointer>(this)) ==
      0) {
    return false;
  }
  // The context is live once its start has come through.
  XRecordProcessReplies(data);
  return true;
}

// Ends the recording and returns what was collected. Since data is null after the first call, a
// further call only returns the same list again.
std::vector<RecordedRequest> RequestRecording::stop() {
  if (data == nullptr) return requests;
  XRecordDisableContext(control, context);
  XSync(control, False);
  // Up to 500 rounds of at most 10 ms of waiting give the end record about five seconds to arrive.
  // Replies are processed before each poll, because data that Xlib has already read into its own
  // buffer would not wake poll.
  for (int i = 0; i < 500 && !ended; ++i) {
    XRecordProcessReplies(data);
    pollfd fd = {ConnectionNumber(data), POLLIN, 0};
    poll(&fd, 1, 10);
  }
  EXPECT_TRUE(ended) << "the recording did not end";
  XRecordFreeContext(control, static_cast<XRecordContext>(context));
  XCloseDisplay(data);
  data = nullptr;
  return requests;
}

// Counts each colour in the rectangle, so the counts add up to w * h. The rectangle has to lie
// inside the image; an empty one gives an empty map.
std::map<Rgb, int> colour_counts(const RgbImage& image, int x, int y, int w, int h) {
  std::map<Rgb, int> counts;
  for (int j = y; j < y + h; ++j) {
    for (int i = x; i < x + w; ++i) ++counts[image.at(i, j)];
  }
  return counts;
}

// The linear part ends at 0.04045 in sRGB and at 0.03928 in WCAG 2.0: no
// 8-bit component lies between the two, so either gives the same ratio.
double contrast(Rgb a, Rgb b) {
  const auto luminance = [](Rgb c) {
    const auto linear = [](unsigned v) {
      const double s = v / 255.0;
      return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    // The three weights add up to 1, so white has the luminance 1 and black 0.
    return 0.2126 * linear(c >> 16 & 0xff) + 0.7152 * linear(c >> 8 & 0xff) +
           0.0722 * linear(c & 0xff);
  };
  const double la = luminance(a);
  const double lb = luminance(b);
  // Putting the lighter colour on top makes the order of the arguments irrelevant. The result runs
  // from 1 for equal colours to 1.05 / 0.05 = 21 for black and white.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Each key takes two indices, the even one for its upper face and the odd one for its lower face,
// with six keys to a row. Index 29 is row 2, and 29 % 12 / 2 = 5 / 2 = column 2, lower face; index
// 28 is the upper face of the same key.
FaceArea face_area(int index) {
  const int row = index / 12;
  const int column = index % 12 / 2;
  const bool upper = index % 2 == 0;
  if (upper) return {key_left(column) + 6, key_top(row) + 5, 32, 19};
  return {lower_inside_x(column), lower_inside_y(row), LOWER_INSIDE_WIDTH, LOWER_INSIDE_HEIGHT};
}

// In the numbering of face_area these are the lower faces of columns 2, 3 and 4 in rows 0 and 1:
// 17 % 12 / 2 is column 2 and 21 % 12 / 2 is column 4.
bool greyed_in_decimal(int index) {
  constexpr int GREYED[] = {5, 7, 9, 17, 19, 21};
  return std::find(std::begin(GREYED), std::end(GREYED), index) != std::end(GREYED);
}

// An empty string means that the regions are equal; otherwise the text counts the differing pixels
// and shows the first five. Both images are read at the same coordinates, so a part that lies
// elsewhere in one of them has to be cropped first.
std::string compare_region(const RgbImage& a, const RgbImage& b, int x, int y, int w, int h) {
  // This comes before any pixel is read and keeps the loops inside both images. A failed capture,
  // which has no pixels, is reported here as too small, so a caller in a wait_for loop simply
  // tries again.
  if (a.width < x + w || a.height < y + h || b.width < x + w || b.height < y + h) {
    return "image smaller than the region compared";
  }
  int differing = 0;
  std::ostringstream first;
  for (int j = y; j < y + h; ++j) {
    for (int i = x; i < x + w; ++i) {
      if (a.at(i, j) != b.at(i, j)) {
        if (differing < 5) {
          first << " (" << i << "," << j << "): " << hex(a.at(i, j)) << " vs " << hex(b.at(i, j));
        }
        ++differing;
      }
    }
  }
  if (differing == 0) {
    return "";
  }
  return std::to_string(differing) + " pixels differ, first" + first.str();
}

// The rectangle is not checked against the image, so the caller must know that it fits;
// wait_for_indicators tests the height of its capture for that reason.
RgbImage crop(const RgbImage& image, int x, int y, int w, int h) {
  RgbImage out;
  out.width = w;
  out.height = h;
  for (int j = y; j < y + h; ++j) {
    for (int i = x; i < x + w; ++i) out.pixels.push_back(image.at(i, j));
  }
  return out;
}

// Uses libpng's simplified interface in its two steps: the first reads the header and fills in the
// size, the second decodes. The caller's image is changed only after both have succeeded.
bool read_png(const std::string& path, RgbImage& image) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  // libpng refuses a png_image whose version is not set, and the remaining fields must be zero
  // before the first call.
  png.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&png, path.c_str()) == 0) {
    return false;
  }
  // Asks libpng to convert whatever the file holds to three bytes per pixel. PNG_IMAGE_SIZE
  // depends on this format and on the size from the header, so it can be computed only now.
  png.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> bytes(PNG_IMAGE_SIZE(png));
  // A row stride of 0 means rows without padding, which the index 3 * i below relies on.
  if (png_image_finish_read(&png, nullptr, bytes.data(), 0, nullptr) == 0) {
    return false;
  }
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  image.pixels.resize(static_cast<std::size_t>(image.width) *
                      static_cast<std::size_t>(image.height));
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    image.pixels[i] = rgb(bytes[3 * i], bytes[3 * i + 1], bytes[3 * i + 2]);
  }
  return true;
}

// The byte buffer is sized from pixels while libpng reads width * height pixels from it, so the
// three members of the image must agree. Returns false if libpng could not write the file.
bool write_png(const std::string& path, const RgbImage& image) {
  std::vector<unsigned char> bytes(image.pixels.size() * 3);
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    bytes[3 * i] = static_cast<unsigned char>(image.pixels[i] >> 16);
    bytes[3 * i + 1] = static_cast<unsigned char>(image.pixels[i] >> 8);
    bytes[3 * i + 2] = static_cast<unsigned char>(image.pixels[i]);
  }
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGB;
  return png_image_write_to_file(&png, path.c_str(), 0, bytes.data(), 0, nullptr) != 0;
}

// Returns what xprop printed for the named properties. Its exit status is not looked at, so a
// failed run shows only in the text.
std::string xprop(const std::string& display_name, Window w,
                  const std::vector<std::string>& names) {
  char id[32];
  std::snprintf(id, sizeof id, "0x%lx", w);
  std::vector<std::string> args = {"-display", display_name, "-id", id};
  args.insert(args.end(), names.begin(), names.end());
  return abacor::testing::run_program("/usr/bin/xprop", args).out;
}

std::string host_name() {
  char host[256] = {};
  // One byte less than the buffer is offered, so the last zero stays in place even if a long name
  // is cut off without a terminator.
  gethostname(host, sizeof host - 1);
  return host;
}

// Builds the message with which a window manager asks a client to close a window. It is only
// filled in here; sending it is left to the caller.
XEvent delete_window_message(Display* display, Window w) {
  XEvent close = {};
  close.xclient.type = ClientMessage;
  close.xclient.window = w;
  // With False the atom is created if no client has used the name yet, so the message does not end
  // up carrying None.
  close.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  close.xclient.format = 32;
  close.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  close.xclient.data.l[1] = CurrentTime;
  return close;
}

// The directory stays between runs, and mkdir failing because it exists already is the normal
// case. A directory that could not be made shows up in start, where the child's chdir fails.
std::string program_home() {
  std::string dir = std::string(ABACOR_BINARY_DIR) + "/tests/x11-home";
  mkdir(dir.c_str(), 0755);
  return dir;
}

void XServerTest::SetUp() {
  display_name = read_display_file();
  ASSERT_FALSE(display_name.empty()) << "no test server: ABACOR_X_DISPLAY_FILE is not set or empty";
  display = XOpenDisplay(display_name.c_str());
  ASSERT_NE(display, nullptr) << "cannot open the test server " << display_name;
  // The handler holds for the whole process, not for one connection, so it covers the connection
  // of a RequestRecording too.
  XSetErrorHandler(record_x_error);
  root = DefaultRootWindow(display);
  // The pointer starts in the screen's far corner, away from where the
  // program puts its windows: where an earlier test left it, it could hold
  // the tape's lines.
  const int screen = DefaultScreen(display);
  XTestFakeMotionEvent(display, screen, DisplayWidth(display, screen) - 1,
                       DisplayHeight(display, screen) - 1, CurrentTime);
  XSync(display, False);
}

// Must come before start: Xlib takes the resource string from the root window when a client opens
// its display, so a program that is already running would not see the lines.
void XServerTest::set_resources(const std::string& lines) {
  // Set before xrdb runs, so that TearDown removes the property even if the assertion below ends
  // this method early.
  resources_loaded = true;
  const auto run =
      abacor::testing::run_program(ABACOR_XRDB_PATH, {"-nocpp", "-display", display_name, "-load"},
                                   {.input = lines, .directory = "", .environment = {}});
  ASSERT_EQ(run.status, 0) << run.err;
}

// Also runs after a SetUp that failed halfway, so each part checks whether it was set up. The
// property is removed first, while the connection is still open.
void XServerTest::TearDown() {
  if (display != nullptr && resources_loaded) {
    // The property belongs to the root window and outlives the client that set it, so the next
    // test's program would read these resources too.
    XDeleteProperty(display, root, XA_RESOURCE_MANAGER);
    XSync(display, False);
  }
  if (pid > 0) {
    // SIGKILL cannot be caught or ignored, so the blocking waitpid that follows comes to an end,
    // and it also keeps the child from staying as a zombie.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
  }
  if (error_pipe >= 0) {
    close(error_pipe);
    error_pipe = -1;
  }
  if (display != nullptr) {
    XCloseDisplay(display);
    display = nullptr;
  }
}

// Starts the program and returns once its main window is mapped, or fails with what the program
// wrote to standard error. Any other main_size or scale has to be set before, because handle
// recognises the windows by their size.
void XServerTest::start(const StartOptions& options) {
  window_manager = options.act_as_window_manager;
  reparented = options.under_window_manager;
  long mask = SubstructureNotifyMask;
  if (window_manager) {
    // With this selected on the root, the server no longer carries out other clients' map and
    // configure requests on its children but sends them here, where handle grants them. Only one
    // client at a time may select it.
    mask |= SubstructureRedirectMask;
  }
  XSelectInput(display, root, mask);
  // The selection must have reached the server before the fork, or the program could create its
  // window before anyone is told about it.
  XSync(display, False);

  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  const std::string home = program_home();
  pid = fork();
  if (pid == 0) {
    // The child's standard error goes into the pipe that program_errors reads; its standard input
    // and output are /dev/null.
    dup2(pipe_fds[1], 2);
    const int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, 0);
    dup2(null_fd, 1);
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    // _exit ends the child without running the test process's exit handlers or writing out stdio
    // buffers copied by fork. The statuses 126 and 127 tell a missing home directory from a
    // program that could not be executed.
    if (chdir(home.c_str()) != 0) _exit(126);
    setenv("DISPLAY", display_name.c_str(), 1);
    setenv("HOME", home.c_str(), 1);
    // Applied after DISPLAY and HOME, so an option can replace either of them. Each entry is
    // NAME=value and is split at the first '=', so the value may contain more of them.
    for (const std::string& change : options.environment) {
      const auto eq = change.find('=');
      setenv(change.substr(0, eq).c_str(), change.substr(eq + 1).c_str(), 1);
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(options.program.c_str()));
    for (const std::string& a : options.args) argv.push_back(const_cast<char*>(a.c_str()));
    // execv finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    execv(options.program.c_str(), argv.data());
    _exit(127);
  }
  // While the parent held the writing end too, reading the pipe would never reach its end after
  // the program has gone.
  close(pipe_fds[1]);
  error_pipe = pipe_fds[0];
  // Lets program_errors take what is there and return, instead of blocking while the program runs
  // and writes nothing.
  fcntl(error_pipe, F_SETFL, O_NONBLOCK);
  ASSERT_TRUE(wait_for([&] { return main_window != 0 && main_mapped; }))
      << "the main window was not mapped; standard error: " << program_errors();
}

// Empties the pipe into errors and returns everything written since the start, not just the new
// part. The loop ends when nothing is waiting, at the end of the pipe or on an error.
std::string XServerTest::program_errors() {
  if (error_pipe >= 0) {
    char buf[4096];
    ssize_t got;
    while ((got = read(error_pipe, buf, sizeof buf)) > 0) {
      errors.append(buf, static_cast<std::size_t>(got));
    }
  }
  return errors;
}

// Returns the exit status, or 128 plus the signal number if a signal ended the program, so SIGKILL
// (9) gives 137. The result is -1 if the time runs out or no program is running.
int XServerTest::wait_exit(int timeout_ms) {
  const auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (pid > 0 && Clock::now() < end) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      // The process has been reaped and its number may be given to another one, so TearDown must
      // not send a signal to it.
      pid = -1;
      // Moves the program's last output from the pipe into errors; the returned text is not needed
      // here.
      program_errors();
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    // Keep serving as window manager while waiting.
    wait_for([] { return false; }, 10);
  }
  return -1;
}

// Brings the fixture's state up to date from one event. Windows are recognised when they are
// created, by size and order; map, unmap and destroy events are then matched against the stored
// ids. Messages, selection events and property events are only collected for the tests to look at.
void XServerTest::handle(const XEvent& event) {
  switch (event.type) {
    case CreateNotify:
      // Only children of the root count. The widths let through are the common one, at_scale(309),
      // and the one in main_size, the latter only until the main window is known.
      if (event.xcreatewindow.parent == root &&
          (event.xcreatewindow.width == at_scale(309) ||
           (event.xcreatewindow.width == main_size.width && main_window == 0))) {
        const Window w = event.xcreatewindow.window;
        // A zero in main_size means that the usual size applies, for width and height separately.
        const int main_width = main_size.width != 0 ? main_size.width : at_scale(309);
        const int main_height = main_size.height != 0 ? main_size.height : at_scale(387);
        // The main window is tested for first, since the tape window can have the same size, 309
        // by 387 at scale 1. The first window of that size becomes the main window and the next
        // one the tape window.
        if (event.xcreatewindow.width == main_width && event.xcreatewindow.height == main_height &&
            main_window == 0) {
          main_window = w;
        } else if (event.xcreatewindow.width != at_scale(309)) {
          // Another window of the main window's width.
        } else if (event.xcreatewindow.height == at_scale(200) &&
                   (register_window == 0 || regs_destroyed)) {
          // The first, or the one made after it was destroyed.
          register_window = w;
          // The new window takes the place of the destroyed one, whose flags would otherwise be
          // read as those of the new id.
          regs_destroyed = false;
          regs_mapped = false;
        } else if (event.xcreatewindow.height == at_scale(130) &&
                   (bit_window == 0 || bits_destroyed)) {
          bit_window = w;
          bits_destroyed = false;
          bits_mapped = false;
        } else if (event.xcreatewindow.height == at_scale(387) &&
                   (tape_window == 0 || tape_destroyed)) {
          // Made after the main window, or again after it was destroyed.
          tape_window = event.xcreatewindow.window;
          tape_destroyed = false;
          tape_mapped = false;
        }
        if (reparented && w != 0 &&
            (w == main_window || w == register_window || w == bit_window || w == tape_window)) {
          // Once in the window manager's frame its maps no longer reach the
          // root; a map before the selection is seen in its state.
          XSelectInput(display, w, StructureNotifyMask);
          XWindowAttributes a = {};
          if (XGetWindowAttributes(display, w, &a) != 0 && a.map_state != IsUnmapped) {
            (w == main_window       ? main_mapped
             : w == register_window ? regs_mapped
             : w == bit_window      ? bits_mapped
                                    : tape_mapped) = true;
          }
        }
      }
      break;
    case MapRequest:
      // This is the window manager's consent. The program's own map request was held back, and
      // without this call the window would stay unmapped.
      XMapWindow(display, event.xmaprequest.window);
      break;
    case ConfigureRequest: {
      XWindowChanges changes = {};
      changes.x = event.xconfigurerequest.x;
      changes.y = event.xconfigurerequest.y;
      changes.width = event.xconfigurerequest.width;
      changes.height = event.xconfigurerequest.height;
      changes.border_width = event.xconfigurerequest.border_width;
      changes.sibling = event.xconfigurerequest.above;
      changes.stack_mode = event.xconfigurerequest.detail;
      // The request is granted unchanged. value_mask names the fields that the program really
      // asked for, so the others copied above have no effect.
      XConfigureWindow(display, event.xconfigurerequest.window,
                       static_cast<unsigned>(event.xconfigurerequest.value_mask), &changes);
      break;
    }
    case MapNotify:
      // A window that has not been seen yet has the id 0, and the second test keeps that from
      // counting as a match.
      if (event.xmap.window == main_window && main_window != 0) main_mapped = true;
      if (event.xmap.window == register_window && register_window != 0) regs_mapped = true;
      if (event.xmap.window == bit_window && bit_window != 0) bits_mapped = true;
      if (event.xmap.window == tape_window && tape_window != 0) tape_mapped = true;
      break;
    case UnmapNotify:
      if (event.xunmap.window == main_window) main_mapped = false;
      if (event.xunmap.window == register_window) regs_mapped = false;
      if (event.xunmap.window == bit_window) bits_mapped = false;
      if (event.xunmap.window == tape_window) tape_mapped = false;
      break;
    case DestroyNotify:
      if (event.xdestroywindow.window == main_window) main_destroyed = true;
      if (event.xdestroywindow.window == register_window) regs_destroyed = true;
      if (event.xdestroywindow.window == bit_window) bits_destroyed = true;
      if (event.xdestroywindow.window == tape_window) tape_destroyed = true;
      break;
    case ClientMessage:
      client_messages.push_back(event);
      break;
    case SelectionRequest:
    case SelectionNotify:
    case SelectionClear:
      selection_events.push_back(event);
      break;
    case PropertyNotify:
      property_events.push_back(event);
      break;
    default:
      // The event type of XKB is assigned by the server at run time, so it cannot be a case label.
      // All XKB events share that one type, and xkb_type tells them apart; the base is known once
      // watch_bells has run.
      if (event.type == xkb_event_base &&
          reinterpret_cast<const XkbAnyEvent&>(event).xkb_type == XkbBellNotify) {
        ++bells;
      }
      break;
  }
}

// Handles the waiting events, then tests the condition, and repeats until it holds or the time is
// up. The condition is tested at least once, even with a timeout of 0. It may call wait_for
// itself, as in settled_capture, because the loop keeps its state in local variables.
bool XServerTest::wait_for(const std::function<bool()>& done, int timeout_ms) {
  const auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    // XPending also sends the requests still in Xlib's output buffer. The queue has to be empty
    // before poll, which sees only the socket and not events that were already read from it.
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      handle(event);
    }
    if (done()) return true;
    if (Clock::now() >= end) return false;
    pollfd fd = {ConnectionNumber(display), POLLIN, 0};
    // The short limit has the condition tested again even if no event comes, which matters for
    // conditions on pixels, since drawing by the program sends no event here.
    poll(&fd, 1, 10);
  }
}

// Modifiers go down before the key and come up after it in reverse order, so that the program sees
// the key with both held.
void XServerTest::key(unsigned keycode, bool shift, bool control) {
  const unsigned shift_code = XKeysymToKeycode(display, XK_Shift_L);
  const unsigned control_code = XKeysymToKeycode(display, XK_Control_L);
  if (shift) XTestFakeKeyEvent(display, shift_code, True, CurrentTime);
  if (control) XTestFakeKeyEvent(display, control_code, True, CurrentTime);
  XTestFakeKeyEvent(display, keycode, True, CurrentTime);
  XTestFakeKeyEvent(display, keycode, False, CurrentTime);
  if (control) XTestFakeKeyEvent(display, control_code, False, CurrentTime);
  if (shift) XTestFakeKeyEvent(display, shift_code, False, CurrentTime);
  // In a burst the events stay in the output buffer and reach the program close together; type
  // sends the rest at its end.
  if (!burst_) XSync(display, False);
}

// Key events made by XTEST go to the window that has the input focus, so the main window is given
// it first unless the test manages the focus itself.
void XServerTest::tap_keycode(unsigned keycode, bool shift, bool control) {
  if (main_window != 0 && !keep_focus) {
    XSetInputFocus(display, main_window, RevertToPointerRoot, CurrentTime);
  }
  key(keycode, shift, control);
}

void XServerTest::watch_bells() {
  int opcode = 0;
  int error_base = 0;
  int major = XkbMajorVersion;
  int minor = XkbMinorVersion;
  // Besides checking for the extension, this fills in xkb_event_base, without which handle cannot
  // recognise a bell event.
  ASSERT_TRUE(XkbQueryExtension(display, &opcode, &xkb_event_base, &error_base, &major, &minor));
  XkbSelectEvents(display, XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask);
  // The selection holds once the server has read it.
  XSync(display, False);
}

// Leaves the focus where it is; type sets it once for the whole text.
void XServerTest::tap_keysym(unsigned long keysym) {
  const KeyCode code = XKeysymToKeycode(display, keysym);
  ASSERT_NE(code, 0) << "no key for keysym " << keysym;
  // Shift is used only if the symbol is on the key's second level and not on its first: "A" needs
  // it and "a" does not. A symbol found on neither level is sent without Shift.
  const bool shift = XkbKeycodeToKeysym(display, code, 0, 0) != keysym &&
                     XkbKeycodeToKeysym(display, code, 0, 1) == keysym;
  key(code, shift, false);
}

void XServerTest::type(const std::string& text, bool burst) {
  burst_ = burst;
  const Window target = typing_window != 0 ? typing_window : main_window;
  // typing_window, if set, takes the place of the main window as the target of the text.
  if (target != 0 && !keep_focus) {
    XSetInputFocus(display, target, RevertToPointerRoot, CurrentTime);
  }
  for (const char ch : text) {
    // A plain char can be negative for codes from 0x80 up, which would spoil the comparisons and
    // the keysym below.
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\r') {
      tap_keysym(XK_Return);
    } else if (c == '\b') {
      tap_keysym(XK_BackSpace);
    } else if (c == 0x7f) {
      // The order of the tests matters: Return (13) and BackSpace (8) lie in the range 1 to 26 and
      // would otherwise be typed as Ctrl+M and Ctrl+H.
      tap_keysym(XK_Delete);
    } else if (c >= 1 && c <= 26) {
      // Codes 1 to 26 stand for Ctrl with a letter: 3 gives 'a' + 3 - 1 = 'c', typed as Ctrl+C.
      const KeyCode code = XKeysymToKeycode(display, 'a' + c - 1);
      key(code, false, true);
    } else {
      // For printable Latin-1 characters the keysym has the same number as the character code.
      tap_keysym(c);
    }
  }
  burst_ = false;
  XSync(display, False);
}

// Sets x and y to the window's top left corner on the root. The return value is the root's mapped
// child at that point, which can be a window manager's frame or a window lying on top, or 0 if
// there is none.
Window XServerTest::root_position(Window window, int& x, int& y) {
  Window child = 0;
  XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child);
  return child;
}

Window XServerTest::cover(int x, int y, int width, int height) {
  XSetWindowAttributes a = {};
  // Keeps a window manager from framing, moving or holding back the window, so that it covers just
  // the area asked for.
  a.override_redirect = True;
  a.background_pixel = BlackPixel(display, DefaultScreen(display));
  const Window w = XCreateWindow(display, root, x, y, static_cast<unsigned>(width),
                                 static_cast<unsigned>(height), 0, CopyFromParent, InputOutput,
                                 CopyFromParent, CWOverrideRedirect | CWBackPixel, &a);
  // Closing the connection in TearDown destroys the window if the test has not done so. Its
  // creation is also reported to handle, so it should not have the size of one of the program's
  // windows.
  XMapRaised(display, w);
  XSync(display, False);
  return w;
}

Window XServerTest::frame_main_window() {
  const Window frame = XCreateSimpleWindow(display, root, 0, 0, 400, 450, 0, 0, 0);
  // The server unmaps a mapped window before moving it and maps it again inside the frame. From
  // then on its map events reach handle only if they were selected on the window itself, as start
  // does for under_window_manager.
  XReparentWindow(display, main_window, frame, 0, 0);
  XMapWindow(display, frame);
  XSync(display, False);
  return frame;
}

void XServerTest::move_to_root(int x, int y) {
  XTestFakeMotionEvent(display, DefaultScreen(display), x, y, CurrentTime);
  XSync(display, False);
}

// Takes coordinates within the main window. The window's place is asked for on each call, since it
// may have been moved or framed in the meantime.
void XServerTest::move_to(int x, int y) {
  int ox = 0;
  int oy = 0;
  root_position(main_window, ox, oy);
  move_to_root(ox + x, oy + y);
}

// Separate from release, so that a test can move the pointer or look at the window while the
// button is down.
void XServerTest::press(unsigned button) {
  XTestFakeButtonEvent(display, button, True, CurrentTime);
  XSync(display, False);
}

void XServerTest::release(unsigned button) {
  XTestFakeButtonEvent(display, button, False, CurrentTime);
  XSync(display, False);
}

void XServerTest::click(int x, int y, unsigned button) {
  move_to(x, y);
  press(button);
  release(button);
}

// Works for pixmaps as well as windows. For an id that no longer exists it returns false, and the
// X error goes to record_x_error.
bool XServerTest::geometry_of(Drawable drawable, Geometry& g) {
  Window r = 0;
  return XGetGeometry(display, drawable, &r, &g.x, &g.y, &g.width, &g.height, &g.border,
                      &g.depth) != 0;
}

// Returns an image of size 0 by 0 if the drawable is gone or cannot be read, for instance because
// the window is not mapped. compare_region treats that as a difference, so waiting callers just
// try again.
RgbImage XServerTest::capture(Drawable drawable) {
  Geometry g;
  if (!geometry_of(drawable, g)) {
    return {};
  }
  XImage* image = XGetImage(display, drawable, 0, 0, g.width, g.height, AllPlanes, ZPixmap);
  if (image == nullptr) {
    return {};
  }
  RgbImage out = to_rgb(display, image);
  // Frees the pixel data together with the structure, so to_rgb must have copied the pixels
  // before.
  XDestroyImage(image);
  return out;
}

// Captures until two images taken about 100 ms apart have the same pixels. If the window keeps
// changing, the latest capture is returned when the time is up, with nothing to mark it as
// unsettled.
RgbImage XServerTest::settled_capture(Window window, int timeout_ms) {
  RgbImage last = capture(window);
  RgbImage now;
  wait_for(
      [&] {
        // A condition that never holds turns wait_for into a pause during which events are still
        // handled, so the program is not left waiting for a window manager.
        wait_for([] { return false; }, 100);
        now = capture(window);
        const bool settled = now.pixels == last.pixels;
        last = now;
        return settled;
      },
      timeout_ms);
  return now;
}

RgbImage XServerTest::draw_expected(int width, int height, const std::vector<TextSpec>& texts,
                                    Rgb background) {
  return draw_expected(width, height, {}, texts, background);
}

// Draws what a window should show on a pixmap of the same server, with its own fonts and colours,
// so that the result can be compared pixel by pixel. Fills go over the background and texts over
// the fills, each list in order.
RgbImage XServerTest::draw_expected(int width, int height, const std::vector<FillSpec>& fills,
                                    const std::vector<TextSpec>& texts, Rgb background) {
  const int s = DefaultScreen(display);
  const Pixmap pixmap =
      XCreatePixmap(display, root, static_cast<unsigned>(width), static_cast<unsigned>(height),
                    static_cast<unsigned>(DefaultDepth(display, s)));
  const GC gc = XCreateGC(display, pixmap, 0, nullptr);
  // Colours are asked for as the program asks: the 8-bit value in the high
  // byte, so that both map to the same cells on a PseudoColor screen.
  auto pixel = [&](Rgb c) {
    XColor colour = {};
    colour.red = static_cast<unsigned short>((c >> 16 & 0xff) * 256);
    colour.green = static_cast<unsigned short>((c >> 8 & 0xff) * 256);
    colour.blue = static_cast<unsigned short>((c & 0xff) * 256);
    colour.flags = DoRed | DoGreen | DoBlue;
    // The server returns the nearest colour it can show and writes its pixel value into the
    // structure.
    XAllocColor(display, DefaultColormap(display, s), &colour);
    return colour.pixel;
  };
  XSetForeground(display, gc, pixel(background));
  // A new pixmap has undefined contents, so all of it has to be painted before anything else.
  XFillRectangle(display, pixmap, gc, 0, 0, static_cast<unsigned>(width),
                 static_cast<unsigned>(height));
  for (const FillSpec& f : fills) {
    XSetForeground(display, gc, pixel(f.colour));
    XFillRectangle(display, pixmap, gc, f.x, f.y, static_cast<unsigned>(f.width),
                   static_cast<unsigned>(f.height));
  }
  for (const TextSpec& t : texts) {
    XFontStruct* font = XLoadQueryFont(display, t.font.c_str());
    EXPECT_NE(font, nullptr) << "the test server has no font " << t.font;
    // A missing font fails the test but only leaves out its text, so that other missing fonts are
    // reported in the same run.
    if (font == nullptr) continue;
    XSetFont(display, gc, font->fid);
    XSetForeground(display, gc, pixel(t.colour));
    // The y value is the text's baseline, not its top. Only the pixels of the letters are painted,
    // and the background stays visible around them.
    XDrawString(display, pixmap, gc, t.x, t.y, t.text.c_str(), static_cast<int>(t.text.size()));
    XFreeFont(display, font);
  }
  XImage* image = XGetImage(display, pixmap, 0, 0, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  RgbImage out = to_rgb(display, image);
  XDestroyImage(image);
  XFreeGC(display, gc);
  XFreePixmap(display, pixmap);
  return out;
}

::testing::AssertionResult XServerTest::wait_for_display(const std::string& text, int timeout_ms) {
  // The value line: the display text right-aligned to end at x 297, in
  // "fixed" on the white panel; the indicators lie below row 18.
  const int rows = 18 * scale;
  // With scale 1 and cells 6 pixels wide, "0.00" starts at 297 - 4 * 6 = 273. A longer text moves
  // the start to the left and keeps the end.
  const int x = 297 * scale - static_cast<int>(text.size()) * fonts.normal_cell;
  const RgbImage expected =
      draw_expected(309 * scale, rows, {{x, 15 * scale, fonts.normal, PALETTE[13], text}});
  std::string difference = "never captured";
  const bool shown = wait_for(
      [&] {
        // Starts each try with a new capture and compares only the rows of the value line, so the
        // indicators and keys below cannot make it fail.
        difference = compare_region(capture(main_window), expected, 0, 0, 309 * scale, rows);
        return difference.empty();
      },
      timeout_ms);
  if (shown) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "the display does not show \"" << text << "\": " << difference;
}

::testing::AssertionResult XServerTest::wait_for_image(Window window, const RgbImage& expected,
                                                       int timeout_ms) {
  std::string difference = "never captured";
  const bool shown = wait_for(
      [&] {
        difference =
            compare_region(capture(window), expected, 0, 0, expected.width, expected.height);
        return difference.empty();
      },
      timeout_ms);
  if (shown) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "the window does not show what was expected: " << difference;
}

// Lines stand on baselines 15, 30 and so on. After two lines y is 45, and the closing line comes
// at 45 + 25 = 70. The colour is an index into PALETTE, and positions are not scaled.
RgbImage XServerTest::expected_help(int colour, const std::vector<std::string>& lines) {
  std::vector<TextSpec> texts;
  int y = 15;
  for (const std::string& line : lines) {
    texts.push_back({5, y, "fixed", PALETTE[13], line});
    y += 15;
  }
  texts.push_back({5, y + 25, "fixed", PALETTE[13], "Click LEFT or press any valid key."});
  return draw_expected(309, 387, texts, PALETTE[colour]);
}

RgbImage XServerTest::expected_registers(const std::vector<std::string>& values, bool not_kept) {
  std::vector<TextSpec> lines = {
      {15 * scale, 20 * scale, fonts.normal, PALETTE[13], "Memory Registers"}};
  if (not_kept) {
    // Starts 18 cells of 6 pixels after the heading's start, which is the 16 characters of "Memory
    // Registers" and two blanks: x 123 at scale 1.
    lines.push_back({(15 + 18 * 6) * scale, 20 * scale, fonts.normal, PALETTE[13], "(not kept)"});
  }
  for (std::size_t r = 0; r < values.size(); ++r) {
    // Register r has its baseline at 40 + 15 * r, so register 9 is at 175, still inside the
    // window's 200 rows at scale 1.
    lines.push_back({15 * scale, (40 + 15 * static_cast<int>(r)) * scale, fonts.normal, PALETTE[13],
                     std::to_string(r) + "   " + values[r]});
  }
  return draw_expected(309 * scale, 200 * scale, lines);
}

::testing::AssertionResult XServerTest::wait_for_indicators(const std::string& base,
                                                            const std::string& trig,
                                                            const std::string& numtype,
                                                            int timeout_ms) {
  // Rows 18 to 29: the indicators in "6x10" on baseline 27, 49 pixels apart.
  const int top = 18 * scale;
  const int rows = 12 * scale;
  const int width = 309 * scale;
  // The expected image begins at the strip's first row, so the baseline is counted from there: 27
  // - 18 = 9 at scale 1.
  const int baseline = 27 * scale - top;
  const RgbImage expected =
      draw_expected(width, rows,
                    {{10 * scale, baseline, fonts.small, PALETTE[13], base},
                     {59 * scale, baseline, fonts.small, PALETTE[13], trig},
                     {108 * scale, baseline, fonts.small, PALETTE[13], numtype}});
  std::string difference = "never captured";
  const bool shown = wait_for(
      [&] {
        const RgbImage image = capture(main_window);
        // crop does not check its bounds, so a failed or too small capture has to be turned away
        // before it.
        if (image.height < top + rows) return false;
        difference = compare_region(crop(image, 0, top, width, rows), expected, 0, 0, width, rows);
        return difference.empty();
      },
      timeout_ms);
  if (shown) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the indicators are not " << base << " " << trig << " "
                                       << numtype << ": " << difference;
}

::testing::AssertionResult XServerTest::wait_for_start_screen() {
  ::testing::AssertionResult indicators = wait_for_indicators("DEC", "DEG", "FIX");
  // Returned as it is, so that the failure message names the indicators and no second timeout is
  // spent on the value line.
  if (!indicators) return indicators;
  return wait_for_display("0.00");
}

::testing::AssertionResult XServerTest::wait_for_pixel(Window window, int x, int y, Rgb colour,
                                                       int timeout_ms) {
  Rgb last = 0;
  bool captured = false;
  const bool shown = wait_for(
      [&] {
        const RgbImage image = capture(window);
        // Also catches a failed capture, whose width and height are 0. captured then stays false
        // unless an earlier try worked, and the message says "not readable" instead of giving a
        // colour.
        if (image.width <= x || image.height <= y) return false;
        captured = true;
        last = image.at(x, y);
        return last == colour;
      },
      timeout_ms);
  if (shown) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "pixel (" << x << "," << y << ") is " << (captured ? hex(last) : "not readable")
         << ", not " << hex(colour);
}

::testing::AssertionResult XServerTest::matches_golden(const std::string& name, int timeout_ms) {
  return window_matches_golden(main_window, name, timeout_ms);
}

::testing::AssertionResult XServerTest::window_matches_golden(Window window,
                                                              const std::string& name,
                                                              int timeout_ms) {
  const std::string golden = std::string(ABACOR_SOURCE_DIR) + "/tests/golden/" + name + ".png";
  if (env_set("ABACOR_UPDATE_GOLDEN")) {
    // When a golden image is made there is nothing to wait for, so a window that has stopped
    // changing is taken as finished.
    const RgbImage now = settled_capture(window, timeout_ms);
    // Only the depth-24 run writes; the depth-8 run compares with what is
    // there, since the two are meant to agree in RGB.
    if (DefaultDepth(display, DefaultScreen(display)) == 24) {
      if (!write_png(golden, now)) {
        return ::testing::AssertionFailure() << "cannot write " << golden;
      }
      return ::testing::AssertionSuccess() << "rewrote " << golden;
    }
  }
  RgbImage expected;
  if (!read_png(golden, expected)) {
    return ::testing::AssertionFailure()
           << "cannot read " << golden << " (ABACOR_UPDATE_GOLDEN=1 creates it)";
  }
  RgbImage actual;
  std::string difference;
  const bool same = wait_for(
      [&] {
        actual = capture(window);
        difference = compare_region(actual, expected, 0, 0, expected.width, expected.height);
        // compare_region looks only at the area of the expected image, so a larger window would
        // match without this check of the size.
        return difference.empty() && actual.width == expected.width &&
               actual.height == expected.height;
      },
      timeout_ms);
  if (same) return ::testing::AssertionSuccess();
  const std::string dir = std::string(ABACOR_BINARY_DIR) + "/tests/x11-actual";
  mkdir(dir.c_str(), 0755);
  // The depth is part of the name, so that the runs at depth 8 and depth 24 do not overwrite each
  // other's image.
  const std::string out = dir + "/" + name + "-depth" +
                          std::to_string(DefaultDepth(display, DefaultScreen(display))) + ".png";
  write_png(out, actual);
  return ::testing::AssertionFailure() << name << " differs from " << golden << ": " << difference
                                       << "; the window is saved in " << out;
}

// Compares the lower face in row 2, column 2 with the caption drawn in the given font, and returns
// an empty string if they match. It captures only once and does not wait, so the window must have
// been drawn before the call.
std::string XServerTest::seven_caption_difference(const std::string& font) {
  constexpr int ROW = 2;
  constexpr int COLUMN = 2;
  const int x0 = lower_inside_x(COLUMN);
  const int y0 = lower_inside_y(ROW);
  const RgbImage expected = draw_expected(
      LOWER_INSIDE_WIDTH, LOWER_INSIDE_HEIGHT,
      {{key_left(COLUMN) + 16 - x0, key_top(ROW) + 44 - y0, font, PALETTE[13], "7   "}},
      PALETTE[9]);
  const RgbImage face = crop(capture(main_window), x0, y0, LOWER_INSIDE_WIDTH, LOWER_INSIDE_HEIGHT);
  return compare_region(face, expected, 0, 0, face.width, face.height);
}

::testing::AssertionResult XServerTest::wait_for_icons(int timeout_ms) {
  const Atom net_icon = XInternAtom(display, "_NET_WM_ICON", False);
  bool named = false;
  const bool given = wait_for(
      [&] {
        XWMHints* hints = XGetWMHints(display, main_window);
        // The icon_pixmap field means something only if its flag is set. The result is kept
        // outside the lambda, so the failure message can say which of the two icons is missing.
        named = hints != nullptr && (hints->flags & IconPixmapHint) != 0 && hints->icon_pixmap != 0;
        if (hints != nullptr) XFree(hints);
        return named && has_property(main_window, net_icon);
      },
      timeout_ms);
  if (given) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << (named ? "the hints name the icon pixmap but "
                                                   "_NET_WM_ICON was not set"
                                                 : "the hints never named an icon pixmap");
}

// Asks for the property with a length of 0, which gives its type without its contents. A property
// that does not exist is a successful call with the type None.
bool XServerTest::has_property(Window window, Atom property) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  const bool read = XGetWindowProperty(display, window, property, 0, 0, False, AnyPropertyType,
                                       &type, &format, &count, &after, &data) == Success;
  // Xlib can return a buffer even for an empty result, so it is freed whenever it is there.
  if (data != nullptr) XFree(data);
  return read && type != None;
}

XSelectionEvent XServerTest::convert_selection(Window requestor, Atom selection, Atom target,
                                               Atom prop, Time time) {
  // An answer to an earlier conversion would otherwise be taken for the answer to this one.
  selection_events.clear();
  XConvertSelection(display, selection, target, prop, requestor, time);
  XFlush(display);
  // Stays zeroed if no answer comes, and the test then fails without being ended. An answer whose
  // property is None means that the owner refused the conversion.
  XSelectionEvent answer = {};
  const bool answered = wait_for([&] {
    for (const XEvent& e : selection_events) {
      if (e.type == SelectionNotify) {
        answer = e.xselection;
        return true;
      }
    }
    return false;
  });
  EXPECT_TRUE(answered) << "no answer to a conversion";
  return answer;
}

// Reads up to 1024 units of four bytes, that is 4096 bytes. Data of format 8 is returned as the
// string and data of format 32 goes into items; other formats leave both empty.
std::string XServerTest::take_property(Window window, Atom prop, Atom& type,
                                       std::vector<long>& items) {
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  type = None;
  items.clear();
  std::string bytes;
  // The True deletes the property once it has been read to its end. An owner that sends a
  // selection in pieces waits for this deletion before it writes the next one.
  if (XGetWindowProperty(display, window, prop, 0, 1024, True, AnyPropertyType, &type, &format,
                         &count, &after, &data) == Success &&
      data != nullptr) {
    if (format == 8) {
      bytes.assign(reinterpret_cast<const char*>(data), count);
    } else if (format == 32) {
      // Xlib stores each 32-bit item in a long, also where a long has 64 bits, so the data must be
      // read as longs and not as 32-bit integers.
      const long* longs = reinterpret_cast<const long*>(data);
      items.assign(longs, longs + count);
    }
    XFree(data);
  }
  return bytes;
}

std::vector<Atom> XServerTest::wm_protocols(Window window) {
  Atom* protocols = nullptr;
  int count = 0;
  std::vector<Atom> found;
  // The call returns 0 if the window has no WM_PROTOCOLS property, and the result is then empty.
  // Otherwise the list belongs to the caller, hence the XFree.
  if (XGetWMProtocols(display, window, &protocols, &count) != 0) {
    found.assign(protocols, protocols + count);
    XFree(protocols);
  }
  return found;
}

// Lists the file names the running program has mapped, such as its shared libraries, from Linux's
// /proc. The program must still be running, since pid is -1 once its end has been seen.
std::string XServerTest::mapped_objects() {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::string names;
  std::string line;
  while (std::getline(maps, line)) {
    const std::size_t slash = line.rfind('/');
    // Anonymous memory, the heap and the stack have no path in their line.
    if (slash == std::string::npos) continue;
    const std::string name = line.substr(slash + 1);
    // A file has one line for each of its mapped segments but is added once. The blanks on both
    // sides make a search match whole names, so that a name is not found inside a longer one.
    if (names.find(" " + name + " ") == std::string::npos) names += " " + name + " ";
  }
  return names;
}

// With mapped false this waits for a window that was created and is not mapped, and a window never
// seen does not count. A destroyed window counts as unmapped, because the server unmaps it first
// and its id is kept.
bool XServerTest::wait_for_register_window(bool mapped, int timeout_ms) {
  return wait_for([&] { return register_window != 0 && regs_mapped == mapped; }, timeout_ms);
}

bool XServerTest::wait_for_bit_window(bool mapped, int timeout_ms) {
  return wait_for([&] { return bit_window != 0 && bits_mapped == mapped; }, timeout_ms);
}

bool XServerTest::wait_for_tape_window(bool mapped, int timeout_ms) {
  return wait_for([&] { return tape_window != 0 && tape_mapped == mapped; }, timeout_ms);
}

// Returns the unscaled x at which a tape line starts so that the decimal points stand below each
// other. In "12.50 +" the point is at index 2, so the line starts at 10 + 6 * 22 = 142 and the
// point stands at 142 + 12 = 154.
int tape_line_left(const std::string& line) {
  // The line's number is its last word with a point (a rule, an error's
  // message have none); that point stands in column 24 when it can.
  std::size_t point = std::string::npos;
  std::size_t start = 0;
  while (start < line.size()) {
    // For the last word find returns npos, and the minimum turns that into the end of the line.
    const std::size_t end = std::min(line.find(' ', start), line.size());
    const std::size_t dot = line.find('.', start);
    // The point has to lie inside this word and not at its start. A later word with a point
    // replaces an earlier one.
    if (dot < end && dot > start) point = dot;
    start = end + 1;
  }
  if (point == std::string::npos) return 10;
  // A point beyond column 24 would need a start left of the margin, so the line then begins at x
  // 10 and its point stands further right.
  return 10 + 6 * std::max(0, 24 - static_cast<int>(point));
}

// Lines fill the tape from the bottom: three lines take rows 22 to 24, with baselines 17 + 15 * 22
// = 347 to 377 at scale 1. More than 25 lines would give negative rows, so the caller passes only
// those that should be visible.
RgbImage XServerTest::expected_tape(const std::vector<std::string>& lines) {
  constexpr int ROWS = 25;
  std::vector<TextSpec> texts;
  const int first_row = ROWS - static_cast<int>(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int row = first_row + static_cast<int>(i);
    texts.push_back({tape_line_left(lines[i]) * scale, (17 + 15 * row) * scale, fonts.normal,
                     PALETTE[13], lines[i]});
  }
  return draw_expected(309 * scale, 387 * scale, texts);
}

void XServerTest::load_resources(const std::string& resources) {
  const std::string command = "xrdb -display " + display_name + " -nocpp -load";
  FILE* xrdb = popen(command.c_str(), "w");
  ASSERT_NE(xrdb, nullptr);
  std::fputs(resources.c_str(), xrdb);
  // pclose closes the pipe, which ends xrdb's input, and waits for it to finish. The resources are
  // therefore on the server when this returns, and a program started afterwards finds them.
  ASSERT_EQ(pclose(xrdb), 0) << command;
}

}  // namespace abacor::xtest
