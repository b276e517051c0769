// Test support for the tests on a real X server: the test client, the
// program under test as a child process, real input through XTEST, window
// pictures in RGB, text drawn by the test for comparison, and PNG files.
//
// The server is the private Xvfb of the CTest fixture; its name is in the
// file that ABACOR_X_DISPLAY_FILE names.  Every wait is bounded polling on
// the test's own connection, never a blind sleep.
#pragma once

// GoogleTest before Xlib, whose macros (None, Bool) clash with its names.
// clang-format off
#include <gtest/gtest.h>
#include <X11/Xlib.h>
// clang-format on
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace abacor::xtest {

// One pixel as 0xRRGGBB, 8 bits a component.
using Rgb = std::uint32_t;

constexpr Rgb rgb(int r, int g, int b) {
  return static_cast<Rgb>(r) << 16 | static_cast<Rgb>(g) << 8 | static_cast<Rgb>(b);
}

// The program's palette, by colour index.
extern const Rgb PALETTE[16];

// The button panel as the program lays it out: key frames 49 pixels apart
// across and 57 down, from (10, 40); each key an upper and a lower button.
constexpr int key_left(int column) { return 49 * column + 10; }
constexpr int key_top(int row) { return 57 * row + 40; }
constexpr int key_centre_x(int column) { return key_left(column) + 22; }
constexpr int upper_centre_y(int row) { return key_top(row) + 12; }
constexpr int lower_centre_y(int row) { return key_top(row) + 37; }
// The inside of a lower button's area, within its white border.
constexpr int lower_inside_x(int column) { return key_left(column) + 7; }
constexpr int lower_inside_y(int row) { return key_top(row) + 28; }
constexpr int LOWER_INSIDE_WIDTH = 30;
constexpr int LOWER_INSIDE_HEIGHT = 17;

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<Rgb> pixels;  // row after row

  Rgb at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// Pixels of a and b that differ inside the rectangle x, y, w, h, with a
// description of the first few; empty when they agree.
std::string compare_region(const RgbImage& a, const RgbImage& b, int x, int y, int w, int h);

// The rectangle x, y, w, h of image.
RgbImage crop(const RgbImage& image, int x, int y, int w, int h);

// The colours of a rectangle of image by how many pixels have each.
std::map<Rgb, int> colour_counts(const RgbImage& image, int x, int y, int w, int h);

// The contrast ratio of two colours from their relative luminance (WCAG 2):
// 1 for one colour, 21 for black on white; 3 is the least for readable text.
double contrast(Rgb a, Rgb b);

// A button's face area, inside the face and clear of the white rim of a
// lower button: row, column and half of the 72 buttons by index.
struct FaceArea {
  int x, y, w, h;
};
FaceArea face_area(int index);

// The buttons of DEC without a caption: the greyed digits a to f.
bool greyed_in_decimal(int index);

bool read_png(const std::string& path, RgbImage& image);
bool write_png(const std::string& path, const RgbImage& image);

// One text drawn by the test in a named font and a palette colour.
struct TextSpec {
  int x;
  int y;             // baseline
  std::string font;  // an X font name
  Rgb colour;
  std::string text;
};

// One rectangle filled by the test in a palette colour, before its texts.
struct FillSpec {
  int x;
  int y;
  int width;
  int height;
  Rgb colour;
};

// The pointer shape on the screen as XFIXES reports it.
struct PointerPicture {
  int width = 0;
  int height = 0;
  int xhot = 0;
  int yhot = 0;
  std::vector<unsigned long> argb;  // row after row

  bool operator==(const PointerPicture&) const = default;
};

PointerPicture pointer_picture(Display* display);

struct Geometry {
  int x = 0;  // relative to the parent
  int y = 0;
  unsigned width = 0;
  unsigned height = 0;
  unsigned border = 0;
  unsigned depth = 0;
};

// One request the program made, as the RECORD extension saw it.
struct RecordedRequest {
  int major;               // the request's major opcode
  unsigned long resource;  // its first field after the header (the window of GetGeometry)
};

// Whether a request of the core protocol waits for a reply: a round trip.
// Extension requests (major opcode 128 and up) count as round trips too.
bool is_round_trip(int major);

// The major opcodes of the requests among requests that wait for the
// server's reply.
std::vector<int> round_trips(const std::vector<RecordedRequest>& requests);

// Records every request of one client of the test server.
struct RequestRecording {
  // Starts recording the client that owns resource; with resource 0, the
  // next client to connect, from its first request.
  bool start(Display* control, const std::string& display_name, unsigned long resource);
  // Stops, and returns what was recorded, in order.
  std::vector<RecordedRequest> stop();

  Display* control = nullptr;  // the test's connection, which owns the context
  Display* data = nullptr;     // the connection the recorded data arrives on
  unsigned long context = 0;   // the RECORD context
  std::vector<RecordedRequest> requests;
  unsigned long client_base = 0;  // the resource base of the client recorded, once seen
  bool ended = false;             // the end of the recorded data was seen
};

// The fonts the program draws its texts with, by the names the test draws
// its own texts in for comparison; at scale 1 the program's own names.
struct ExpectedFonts {
  std::string normal = "fixed";  // the display value, captions, registers, help
  int normal_cell = 6;           // that font's character width
  std::string small = "6x10";    // the panel's indicators
};

// What a start asks of the program and of the test client.
struct StartOptions {
  std::string program = ABACOR_PROGRAM_PATH;  // what is started: the build's program by default
  std::vector<std::string> args = {};         // command-line words after the program name
  std::vector<std::string> environment = {};  // "NAME=value" set in the child's environment
  bool act_as_window_manager = false;         // redirect the root's substructure to the test
  // A window manager of the test's reparents the windows: their maps are
  // watched on the windows themselves.
  bool under_window_manager = false;
};

// Where the tape draws a line, at scale 1: its number's point in the
// tape's column of points (column 24 from x 10), or at x 10 for a line
// without a number or with a whole part too long for that.
int tape_line_left(const std::string& line);

class XServerTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts build/abacor on the test server and waits until its main window
  // is mapped; main_window is then set.
  void start(const StartOptions& options = {});
  // Loads the resource lines onto the root with xrdb, as a user's session
  // does; TearDown removes them.
  void set_resources(const std::string& lines);
  // Waits for the program to end; its exit status, or -1 after timeout_ms.
  int wait_exit(int timeout_ms = 5000);
  // What the program wrote to standard error so far.
  std::string program_errors();

  // Handles the test client's own events for up to timeout_ms (as window
  // manager it maps what asks to be mapped) until done is true.
  bool wait_for(const std::function<bool()>& done, int timeout_ms = 5000);

  // Input through XTEST.  Characters are typed with Shift or Control as the
  // keyboard map needs; control characters as Control and the letter.  Each
  // key is sent and synchronised on its own, or with burst all of them at
  // once, so that the server hands the program their events together.  The
  // keys go to typing_window, else the main window, which is given the focus
  // first unless keep_focus is set.
  void type(const std::string& text, bool burst = false);
  void tap_keysym(unsigned long keysym);
  // Presses and releases the key keycode, with Shift or Control held, in
  // the main window as type does.
  void tap_keycode(unsigned keycode, bool shift = false, bool control = false);
  void move_to(int x, int y);  // relative to the main window
  void move_to_root(int x, int y);
  void press(unsigned button);
  void release(unsigned button);
  void click(int x, int y, unsigned button = 1);

  // The size and position of a window or pixmap, as XGetGeometry gives it.
  bool geometry_of(Drawable drawable, Geometry& geometry);
  // The pixels of a window or pixmap in RGB, and the same size of white with
  // the given texts drawn by the test.
  RgbImage capture(Drawable drawable);
  // The pixels of window once two captures a little apart agree.
  RgbImage settled_capture(Window window, int timeout_ms = 5000);
  RgbImage draw_expected(int width, int height, const std::vector<TextSpec>& texts,
                         Rgb background = rgb(255, 255, 255));
  RgbImage draw_expected(int width, int height, const std::vector<FillSpec>& fills,
                         const std::vector<TextSpec>& texts, Rgb background = rgb(255, 255, 255));

  // Waits until the whole of window looks like expected.
  ::testing::AssertionResult wait_for_image(Window window, const RgbImage& expected,
                                            int timeout_ms = 5000);
  // The help screen as the test draws it: the lines of a section at x 5 on
  // baselines 15, 30, ..., the prompt 25 below the place of a further line,
  // on the explained button's face colour.
  RgbImage expected_help(int colour, const std::vector<std::string>& lines);
  // The register window's title and ten lines, "N   value", as the test
  // draws them.
  // With not_kept, the title has the mark that the kept state cannot be
  // written just now.
  RgbImage expected_registers(const std::vector<std::string>& values, bool not_kept = false);
  // Waits until the display panel's value line shows text.  This and the
  // two below expect the picture at `scale` in `fonts`.
  ::testing::AssertionResult wait_for_display(const std::string& text, int timeout_ms = 5000);
  // Waits until the indicator line shows the base, angle unit and notation
  // (HYP, INV and the operator item empty).
  ::testing::AssertionResult wait_for_indicators(const std::string& base, const std::string& trig,
                                                 const std::string& numtype, int timeout_ms = 5000);
  // Waits for the first complete frame: "0.00", DEC, DEG, FIX; the panel's
  // indicators are the last texts of a full repaint.
  ::testing::AssertionResult wait_for_start_screen();
  // Waits until the pixel at x, y of window is colour.
  ::testing::AssertionResult wait_for_pixel(Window window, int x, int y, Rgb colour,
                                            int timeout_ms = 5000);
  // Compares the main window with tests/golden/NAME.png, waiting for it to
  // settle; ABACOR_UPDATE_GOLDEN=1 rewrites the golden file instead.
  ::testing::AssertionResult matches_golden(const std::string& name, int timeout_ms = 5000);
  // The same for another window of the program.
  ::testing::AssertionResult window_matches_golden(Window window, const std::string& name,
                                                   int timeout_ms = 5000);

  // How the 7 button's face differs from its caption "7   " drawn by the
  // test in font (the caption of a one-character label: at offset 16 and 4
  // pixels below the baseline of four-character captions); empty when the
  // program drew it so.
  std::string seven_caption_difference(const std::string& font);

  // Waits for the register window to be mapped (register_window is then set).
  bool wait_for_register_window(bool mapped, int timeout_ms = 5000);
  // The same for the bit window (bit_window).
  bool wait_for_bit_window(bool mapped, int timeout_ms = 5000);
  // The same for the paper tape's window (tape_window).
  bool wait_for_tape_window(bool mapped, int timeout_ms = 5000);
  // The tape window with lines drawn as the program draws them: on the
  // baselines 17, 32, ... of its 25 rows, the newest on the last, each at
  // tape_line_left.
  RgbImage expected_tape(const std::vector<std::string>& lines);
  // Loads resources into the server's resource database with xrdb, as a
  // user's session does.
  void load_resources(const std::string& resources);
  // Waits until the main window has its icons: the hints name the icon
  // pixmap and _NET_WM_ICON is set.  They follow the first frame.
  ::testing::AssertionResult wait_for_icons(int timeout_ms = 5000);
  // Whether window has the property, of any type.
  bool has_property(Window window, Atom property);
  // Asks for the conversion of selection to target into prop of requestor,
  // with the given time, and returns the owner's answer.
  XSelectionEvent convert_selection(Window requestor, Atom selection, Atom target, Atom prop,
                                    Time time = CurrentTime);
  // The property prop of window: its type and bytes (the 32-bit items as
  // longs, as Xlib gives them); deleted afterwards.
  std::string take_property(Window window, Atom prop, Atom& type, std::vector<long>& items);
  // The protocols of window's WM_PROTOCOLS; empty without it.
  std::vector<Atom> wm_protocols(Window window);
  // The file names of what the program has mapped (libraries, files), each
  // between blanks.
  std::string mapped_objects();

  Window root_position(Window window, int& x, int& y);
  // A black window of the test's own over part of the screen, mapped at once.
  Window cover(int x, int y, int width, int height);
  // A mapped window of the test's own that the main window is moved into,
  // as a reparenting window manager's frame.
  Window frame_main_window();

  // From now on the keyboard bells of every client are counted in bells.
  void watch_bells();

  Display* display = nullptr;  // the test client's connection
  std::string display_name;    // ":N" of the test server
  Window root = 0;
  int scale = 1;        // the factor the program is expected to run at
  int scale_steps = 0;  // or that factor in eighths, when it is not whole
  struct Size {
    int width = 0;
    int height = 0;
  };
  Size main_size = {};  // the main window's size when it is not the factor's; 0: it is
  // A scale-1 length at the factor the program is expected to run at,
  // rounded as the program rounds its edges.
  int at_scale(int v) const {
    const int steps = scale_steps != 0 ? scale_steps : 8 * scale;
    return (v * steps + 4) / 8;
  }
  ExpectedFonts fonts;                   // the fonts it draws with at that factor
  Window main_window = 0;                // the program's main window, once mapped
  Window register_window = 0;            // the program's register window, once seen; the
                                         // newest one when it was destroyed and made again
  Window bit_window = 0;                 // the program's bit window, once seen
  Window typing_window = 0;              // where type() gives the focus; 0: the main window
  Window tape_window = 0;                // the program's paper tape, once seen
  bool window_manager = false;           // the test redirects the root's substructure
  bool reparented = false;               // a real window manager runs: see StartOptions
  bool keep_focus = false;               // type and tap_keycode leave the focus where it is
  bool resources_loaded = false;         // set_resources put resources on the root
  pid_t pid = -1;                        // the program, while it runs
  int error_pipe = -1;                   // its standard error
  std::string errors;                    // what came from it
  std::vector<XEvent> client_messages;   // sent to the root, caught as window manager
  std::vector<XEvent> selection_events;  // SelectionRequest, SelectionNotify and SelectionClear
  std::vector<XEvent> property_events;   // PropertyNotify of the windows the test watches
  int bells = 0;                         // keyboard bells rung, once watch_bells has run
  int xkb_event_base = -1;               // XKB's event code, once watch_bells has run
  bool main_mapped = false;              // the main window is mapped
  bool regs_mapped = false;              // the register window is mapped
  bool bits_mapped = false;              // the bit window is mapped
  bool tape_mapped = false;              // the tape window is mapped
  bool main_destroyed = false;           // the main window was destroyed
  bool regs_destroyed = false;           // the register window was destroyed
  bool bits_destroyed = false;           // the bit window was destroyed
  bool tape_destroyed = false;           // the tape window was destroyed

 private:
  void handle(const XEvent& event);
  void key(unsigned keycode, bool shift, bool control);
  bool burst_ = false;  // type is sending a burst: no synchronisation per key
};

// What xprop prints for the named properties of window w on the server
// display_name.
std::string xprop(const std::string& display_name, Window w, const std::vector<std::string>& names);
// This machine's name, as WM_CLIENT_MACHINE gives it.
std::string host_name();
// The window manager's close request for w: WM_PROTOCOLS with
// WM_DELETE_WINDOW, ready for XSendEvent.
XEvent delete_window_message(Display* display, Window w);

// The directory the program runs in, with HOME pointing there too, so that
// no start-up file of the machine is read.
std::string program_home();

}  // namespace abacor::xtest
