// abacor-bench: start-up time, memory, CPU and X traffic of a few programs,
// measured side by side on the X server named by $DISPLAY, and their start-up
// time over a slow link.  It prints figures; it judges nothing but the
// targets it sets from the floor and xcalc measured in the same run.
//
// Start reading at run_benchmark: every figure comes from one of
// measure_start (one start watched through the RECORD extension),
// measure_keys, measure_flood (keys sent with XTEST, paced or at once) and
// measure_traffic (the program behind xtrace), and print_table, print_scale
// (abacor-x2), print_bits (abacor-bits), print_tape (abacor-tape) and
// print_start_only (--start-only) show them.  A Session is one run of one
// program.  RECORD times the start because it sees each request as the
// server dispatches it, without a proxy's delay on every round trip.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/record.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace abacor {
namespace {

// clang-format off
constexpr double QUIET_MS        = 250;     // no request for this long: the program waits
constexpr double PUMP_MS         = 0.1;         // the period of the flushing round trips
constexpr double START_LIMIT_MS  = 20000;   // a program that shows nothing by then has failed
constexpr double FLOOD_LIMIT_MS  = 120000;  // a flood not handled by then has failed
constexpr int    PACE_KEYS       = 50;      // key presses sent between two settles
constexpr int    WARM_UP_KEYS    = 1000;    // sent before the growth is measured
constexpr double PACE_QUIET_MS   = 30;
constexpr std::array<KeySym, 4> KEY_CYCLE = {XK_7, XK_minus, XK_3, XK_equal};  // "7-3="
// The first help: ? shows the help of ? itself, 1 leaves it, ? waits with
// the help pointer for the button to explain, 7.
constexpr std::array<KeySym, 4> HELP_KEYS = {XK_question, XK_1, XK_question, XK_7};
constexpr int    FLOOD_WARM_UP   = 8;       // keys sent one at a time before a flood
constexpr std::array<int, 2> FLOODS = {10000, 100000};
constexpr int    FLOOD_ROUNDS    = 3;       // floods of each size; the median is shown
constexpr double BYTES_BEFORE_MAP = 12 * 1024;  // the most a start may send before its window shows
// The floor shows its count of keys modulo 10 and the calculators repeat
// after each "7-3=": every 20 keys all three come back to the same picture.
constexpr int    PICTURE_PERIOD  = 20;
// clang-format on

struct Options {
  int runs = 9;               // starts per program and locale; the median is shown
  int keys = 10000;           // key presses of the growth measurement
  double idle_s = 3;          // how long the idle CPU is watched
  std::string out_dir = ".";  // traces and program logs go here
  std::string remote;         // the display of the server behind the link, "" for none
  int remote_port = 0;        // its TCP port
  double delay_ms = 25;       // the link's delay in each direction
  std::string proxy = "abacor-bench-proxy";  // the program that makes the link
  std::size_t start_only = 0;                // the last programs, given with --start-only
};

// Where a program runs: the display this client watches it on, and the one
// the program is given ("" for both: $DISPLAY).
struct Screen {
  std::string server;
  std::string child;
};

struct Program {
  std::string name;
  std::vector<std::string> environment;  // NAME=value words before the command, added to ours
  std::vector<std::string> argv;
};

struct Recorded {
  double t;           // receive time, ms on CLOCK_MONOTONIC
  int opcode;         // major opcode
  bool draws_window;  // a drawing request into a window, not into a pixmap of the program's
};

struct Session {
  Display* control = nullptr;  // XTEST, window queries, structure events of the root
  Display* data = nullptr;     // the recording connection
  XRecordContext context = 0;
  bool recording = false;  // the server has started the record stream
  XID client = 0;          // resource base of the one client recorded
  std::vector<Recorded> requests;
  std::set<std::uint32_t> pixmaps;  // made by the client
  double last_request = 0;
  pid_t pid = 0;      // the child, leader of its own process group
  Window window = 0;  // first top-level window mapped
  bool ok = true;
};

std::string format_ms(double ms) {
  std::array<char, 32> buf = {};
  std::snprintf(buf.data(), buf.size(), "%g", ms);
  return buf.data();
}

double now_ms() {
  timespec ts = {};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

bool is_drawing(int opcode) {
  // ClearArea 61 to PutImage 72, and the four text requests 74 to 77.
  return (opcode >= 61 && opcode <= 72) || (opcode >= 74 && opcode <= 77);
}

// The drawable a drawing request draws into: the second of CopyArea and
// CopyPlane, the first of the others.
std::size_t target_offset(int opcode) { return opcode == 62 || opcode == 63 ? 8 : 4; }

// A 32-bit field of a request as recorded, in the client's byte order, which
// is this machine's.
std::uint32_t field_at(const unsigned char* data, std::size_t length, std::size_t offset) {
  std::uint32_t v = 0;
  if (offset + sizeof v <= length) {
    std::memcpy(&v, data + offset, sizeof v);
  }
  return v;
}

void on_record(XPointer closure, XRecordInterceptData* d) {
  Session& s = *reinterpret_cast<Session*>(closure);
  if (d->category == XRecordStartOfData) {
    s.recording = true;
  } else if (d->category == XRecordFromClient && d->data_len > 0) {
    if (s.client == 0) {
      s.client = d->id_base;
    }
    if (d->id_base == s.client) {
      const double t = now_ms();
      const int opcode = d->data[0];
      const std::size_t length = static_cast<std::size_t>(d->data_len) * 4;
      if (opcode == 53) {  // CreatePixmap
        s.pixmaps.insert(field_at(d->data, length, 4));
      }
      const bool into_window =
          is_drawing(opcode) &&
          s.pixmaps.count(field_at(d->data, length, target_offset(opcode))) == 0;
      s.requests.push_back({t, opcode, into_window});
      s.last_request = t;
    }
  }
  XRecordFreeData(d);
}

void pump(Session& s, double wait_ms);

const char* server_name(const Screen& screen) {
  return screen.server.empty() ? nullptr : screen.server.c_str();
}

// Records every request of the next client to connect to the screen's server.
bool open_session(Session& s, const Screen& screen = {}) {
  s.control = XOpenDisplay(server_name(screen));
  s.data = XOpenDisplay(server_name(screen));
  if (s.control == nullptr || s.data == nullptr) {
    std::fputs("abacor-bench: cannot open the display\n", stderr);
    return false;
  }
  int major = 0;
  int minor = 0;
  if (XRecordQueryVersion(s.control, &major, &minor) == 0) {
    std::fputs("abacor-bench: the server has no RECORD extension\n", stderr);
    return false;
  }
  XRecordRange* range = XRecordAllocRange();
  // Core requests by major opcode, extension requests by major and minor
  // (the server wants the minor range for every extension opcode).
  range->core_requests.first = 1;
  range->core_requests.last = 127;
  range->ext_requests.ext_major.first = 128;
  range->ext_requests.ext_major.last = 255;
  range->ext_requests.ext_minor.first = 0;
  range->ext_requests.ext_minor.last = 65535;
  XRecordClientSpec clients = XRecordFutureClients;
  s.context = XRecordCreateContext(s.control, 0, &clients, 1, &range, 1);
  XFree(range);
  XSelectInput(s.control, DefaultRootWindow(s.control), SubstructureNotifyMask);
  XSync(s.control, False);
  // The data connection is busy with the record stream from now on: no
  // XSync on it, only the wait for the stream's first datum.
  XRecordEnableContextAsync(s.data, s.context, on_record, reinterpret_cast<XPointer>(&s));
  XFlush(s.data);
  const double until = now_ms() + START_LIMIT_MS;
  while (!s.recording && now_ms() < until) {
    pump(s, 1);
  }
  return s.recording;
}

void close_session(Session& s) {
  if (s.pid > 0) {
    kill(-s.pid, SIGTERM);
    int status = 0;
    waitpid(s.pid, &status, 0);
    s.pid = 0;
  }
  if (s.control != nullptr) {
    XRecordDisableContext(s.control, s.context);
    XRecordFreeContext(s.control, s.context);
    XSync(s.control, False);
    XCloseDisplay(s.control);
  }
  if (s.data != nullptr) {
    XCloseDisplay(s.data);
  }
  s.control = nullptr;
  s.data = nullptr;
}

// Takes what has arrived on both connections, then waits at most wait_ms.
//
// The server hands record data to this client only when it flushes its
// output, and it skips that flush when no reply or event is pending for
// anyone: the last requests of a drawing burst would then wait in the
// server until some later output.  So every call starts with a round trip
// on the control connection; its reply makes the server flush the record
// data with it, and the receive times stay within one call of the truth.
void pump(Session& s, double wait_ms) {
  XSync(s.control, False);
  XRecordProcessReplies(s.data);
  while (XPending(s.control) > 0) {
    XEvent e;
    XNextEvent(s.control, &e);
    if (e.type == MapNotify && e.xmap.event == DefaultRootWindow(s.control) && s.window == 0 &&
        !e.xmap.override_redirect) {
      s.window = e.xmap.window;
    }
  }
  std::array<pollfd, 2> fds = {
      {{ConnectionNumber(s.data), POLLIN, 0}, {ConnectionNumber(s.control), POLLIN, 0}}};
  const auto ns = static_cast<long>(wait_ms * 1e6);
  const timespec wait = {ns / 1000000000L, ns % 1000000000L};
  if (ppoll(fds.data(), fds.size(), &wait, nullptr) > 0) {
    XRecordProcessReplies(s.data);
  }
}

bool child_alive(Session& s) {
  int status = 0;
  if (waitpid(s.pid, &status, WNOHANG) == s.pid) {
    std::fprintf(stderr, "abacor-bench: the program ended early (status %d)\n", status);
    s.pid = 0;
    s.ok = false;
    return false;
  }
  return true;
}

// Waits until a window is mapped and no request has come for QUIET_MS since
// `since` (or since the last request, whichever is later).
bool settle(Session& s, double since, double quiet_ms = QUIET_MS,
            double limit_ms = START_LIMIT_MS) {
  const double start = now_ms();
  for (;;) {
    pump(s, PUMP_MS);
    const double t = now_ms();
    if (s.window != 0 && t - std::max(since, s.last_request) >= quiet_ms) {
      return true;
    }
    if (!child_alive(s)) {
      return false;
    }
    if (t - start > limit_ms) {
      std::fputs("abacor-bench: the program did not settle\n", stderr);
      s.ok = false;
      return false;
    }
  }
}

// The child's environment: ours with the locale variables replaced by LANG,
// and DISPLAY by the screen's when it names one, after the program's own
// assignments (getenv takes the first of a name).
std::vector<std::string> child_environment(const std::string& locale, const Screen& screen,
                                           const std::vector<std::string>& added) {
  std::vector<std::string> env = added;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    if (entry.rfind("LANG=", 0) == 0 || entry.rfind("LC_", 0) == 0 ||
        entry.rfind("LANGUAGE=", 0) == 0 ||
        (!screen.child.empty() && entry.rfind("DISPLAY=", 0) == 0)) {
      continue;
    }
    env.push_back(entry);
  }
  env.push_back("LANG=" + locale);
  if (!screen.child.empty()) {
    env.push_back("DISPLAY=" + screen.child);
  }
  return env;
}

std::vector<char*> c_strings(std::vector<std::string>& words) {
  std::vector<char*> out;
  out.reserve(words.size() + 1);
  for (std::string& w : words) {
    out.push_back(w.data());
  }
  out.push_back(nullptr);
  return out;
}

// Starts argv in a process group of its own, output to log; returns the
// time just before the exec.
double spawn(Session& s, std::vector<std::string> argv, const std::vector<std::string>& added,
             const std::string& locale, const std::string& log, const Screen& screen = {}) {
  std::vector<std::string> env = child_environment(locale, screen, added);
  std::vector<char*> c_argv = c_strings(argv);
  std::vector<char*> c_env = c_strings(env);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(&files, 1, 2);
  const double t0 = now_ms();
  if (posix_spawnp(&s.pid, c_argv[0], &files, &attr, c_argv.data(), c_env.data()) != 0) {
    std::fprintf(stderr, "abacor-bench: cannot start %s\n", c_argv[0]);
    s.pid = 0;
    s.ok = false;
  }
  posix_spawn_file_actions_destroy(&files);
  posix_spawnattr_destroy(&attr);
  return t0;
}

long proc_status_kb(pid_t pid, const char* field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  const std::string key = std::string(field) + ":";
  while (std::getline(in, line)) {
    if (line.rfind(key, 0) == 0) {
      return std::atol(line.c_str() + key.size());
    }
  }
  return -1;
}

// The CPU time of the process, in milliseconds: its CPU-time clock, which
// counts in nanoseconds; else utime + stime, which count in clock ticks.
double cpu_ms(pid_t pid) {
  clockid_t clock = 0;
  timespec ts = {};
  if (clock_getcpuclockid(pid, &clock) == 0 && clock_gettime(clock, &ts) == 0) {
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
  }
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The command name may hold blanks; the fields after it start past the ')'.
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  double ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i >= 14) {
      ticks += std::atof(field.c_str());
    }
  }
  return ticks * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The shared objects mapped into the process, by file name, in address order.
std::string shared_objects(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/maps");
  std::vector<std::string> names;
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t slash = line.rfind('/');
    if (slash == std::string::npos || line.find(".so", slash) == std::string::npos) {
      continue;
    }
    const std::string name = line.substr(slash + 1);
    if (std::find(names.begin(), names.end(), name) == names.end()) {
      names.push_back(name);
    }
  }
  std::string out;
  for (const std::string& name : names) {
    out += (out.empty() ? "" : " ") + name;
  }
  return out;
}

// The receive time of the first MapWindow or MapSubwindows.
double map_time(const Session& s) {
  for (const Recorded& r : s.requests) {
    if (r.opcode == 8 || r.opcode == 9) {
      return r.t;
    }
  }
  return 0;
}

// The receive time of the last drawing request into a window after the
// first MapWindow.  Drawing into a pixmap shows nothing by itself: an icon
// made once the window is shown is not part of the window's first frame,
// while a picture drawn off the screen is shown by its copy into the window.
double frame_end(const Session& s) {
  double end = 0;
  bool mapped = false;
  for (const Recorded& r : s.requests) {
    mapped = mapped || r.opcode == 8 || r.opcode == 9;  // MapWindow, MapSubwindows
    if (mapped && r.draws_window) {
      end = r.t;
    }
  }
  return end;
}

// FNV-1a of the window's pixels, to check that every start drew the same frame.
unsigned long frame_hash(Session& s) {
  XWindowAttributes a;
  if (XGetWindowAttributes(s.control, s.window, &a) == 0) {
    return 0;
  }
  XImage* image = XGetImage(s.control, s.window, 0, 0, static_cast<unsigned>(a.width),
                            static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
  if (image == nullptr) {
    return 0;
  }
  unsigned long hash = 14695981039346656037UL;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      hash = (hash ^ XGetPixel(image, x, y)) * 1099511628211UL;
    }
  }
  XDestroyImage(image);
  return hash;
}

void point_into_window(Session& s) {
  int x = 0;
  int y = 0;
  Window child = 0;
  XWindowAttributes a;
  XGetWindowAttributes(s.control, s.window, &a);
  XTranslateCoordinates(s.control, s.window, DefaultRootWindow(s.control), a.width / 2,
                        a.height / 2, &x, &y, &child);
  XTestFakeMotionEvent(s.control, DefaultScreen(s.control), x, y, CurrentTime);
  XSync(s.control, False);
}

// To the screen's bottom right corner, where no program of the benchmark
// has its window.
void point_outside(Session& s) {
  const int screen = DefaultScreen(s.control);
  XTestFakeMotionEvent(s.control, screen, DisplayWidth(s.control, screen) - 1,
                       DisplayHeight(s.control, screen) - 1, CurrentTime);
  XSync(s.control, False);
}

// A key symbol that is not the first of its key ("?" on the key of "/") is
// typed with Shift held.
void press_key(Session& s, KeySym sym) {
  const KeyCode code = XKeysymToKeycode(s.control, sym);
  const bool shifted = XkbKeycodeToKeysym(s.control, code, 0, 0) != sym;
  const KeyCode shift = XKeysymToKeycode(s.control, XK_Shift_L);
  if (shifted) {
    XTestFakeKeyEvent(s.control, shift, True, CurrentTime);
  }
  XTestFakeKeyEvent(s.control, code, True, CurrentTime);
  XTestFakeKeyEvent(s.control, code, False, CurrentTime);
  if (shifted) {
    XTestFakeKeyEvent(s.control, shift, False, CurrentTime);
  }
}

// A key typed with Ctrl held: Ctrl+Z, Ctrl+Y.
void press_control_key(Session& s, KeySym sym) {
  const KeyCode control = XKeysymToKeycode(s.control, XK_Control_L);
  XTestFakeKeyEvent(s.control, control, True, CurrentTime);
  press_key(s, sym);
  XTestFakeKeyEvent(s.control, control, False, CurrentTime);
}

// Exposes every window of the program at once, as a window that covered it
// and goes away would: map an override-redirect window over it, unmap it.
void expose_all(Session& s) {
  XWindowAttributes a;
  XGetWindowAttributes(s.control, s.window, &a);
  XSetWindowAttributes attrs = {};
  attrs.override_redirect = True;
  const Window cover =
      XCreateWindow(s.control, DefaultRootWindow(s.control), a.x, a.y,
                    static_cast<unsigned>(a.width + 2 * a.border_width),
                    static_cast<unsigned>(a.height + 2 * a.border_width), 0, CopyFromParent,
                    InputOutput, CopyFromParent, CWOverrideRedirect, &attrs);
  XMapRaised(s.control, cover);
  XSync(s.control, False);
  XDestroyWindow(s.control, cover);
  XSync(s.control, False);
}

// Presses keys from KEY_CYCLE, PACE_KEYS at a time, each batch taken in
// by the program before the next is sent.
void send_keys(Session& s, const Program& p, int keys) {
  for (int i = 0; i < keys && s.ok; ++i) {
    press_key(s, KEY_CYCLE[static_cast<std::size_t>(i) % KEY_CYCLE.size()]);
    if ((i + 1) % PACE_KEYS == 0 || i + 1 == keys) {
      XSync(s.control, False);
      settle(s, now_ms(), PACE_QUIET_MS);
      if (std::getenv("ABACOR_BENCH_DEBUG") != nullptr) {
        std::fprintf(stderr, "%s keys %d VmRSS %ld\n", p.name.c_str(), i + 1,
                     proc_status_kb(s.pid, "VmRSS"));
      }
    }
  }
  settle(s, now_ms());
}

// Presses and releases the key, and waits until the program has done with it.
bool press_and_settle(Session& s, KeySym sym) {
  press_key(s, sym);
  XSync(s.control, False);
  return settle(s, now_ms());
}

struct StartResult {
  bool ok = false;
  double frame_ms = 0;  // exec to the last drawing request of the first frame
  double map_ms = 0;    // exec to the MapNotify seen by this client
  long hwm_kb = 0;
  long rss_kb = 0;
  double idle_cpu_ms = -1;
  long idle_requests = -1;
  long startup_requests = 0;
  unsigned long hash = 0;
  long growth_kb = 0;  // VmRSS after the key presses minus before
  long keys_rss_before = 0;
  std::string libraries;             // the shared objects mapped once idle
  long waits = 0;                    // over a delayed link: round trips before the first frame
  long help_growth_kb = 0;           // VmRSS after the first ? and help of 7 minus before
  long help_anon_growth_kb = 0;      // the same of RssAnon, the memory the process wrote
  std::string libraries_after_help;  // the shared objects mapped then
};

// The round trips a program waited for on its way to the first frame, from
// the gaps between its requests as the server received them: over a link of
// round trip rtt_ms, a gap of n round trips is n waits (for a reply, or for
// the exposure of the window it mapped).  Computing takes well under a round
// trip, so the gaps are whole round trips or nothing.
long waits_before_frame(const Session& s, double rtt_ms) {
  const double end = frame_end(s);
  long waits = 0;
  if (rtt_ms <= 0) {
    return 0;
  }
  for (std::size_t i = 1; i < s.requests.size() && s.requests[i].t <= end; ++i) {
    waits += std::lround((s.requests[i].t - s.requests[i - 1].t) / rtt_ms);
  }
  return waits;
}

std::string log_name(const Options& o, const Program& p) {
  return o.out_dir + "/" + p.name + ".log";
}

// One start; with idle_s > 0 also the idle CPU, with keys > 0 the growth.
StartResult measure_start(const Options& o, const Program& p, const std::string& locale,
                          double idle_s, int keys, const Screen& screen = {}) {
  StartResult r;
  Session s;
  if (!open_session(s, screen)) {
    return r;
  }
  const double t0 = spawn(s, p.argv, p.environment, locale, log_name(o, p), screen);
  if (s.ok && settle(s, t0)) {
    r.frame_ms = frame_end(s) - t0;
    r.map_ms = map_time(s) - t0;
    r.hwm_kb = proc_status_kb(s.pid, "VmHWM");
    r.rss_kb = proc_status_kb(s.pid, "VmRSS");
    r.startup_requests = static_cast<long>(s.requests.size());
    r.hash = frame_hash(s);
    r.ok = frame_end(s) > 0;
    if (!screen.server.empty()) {
      r.waits = waits_before_frame(s, 2 * o.delay_ms);
    }
    if (std::getenv("ABACOR_BENCH_DEBUG") != nullptr) {
      for (const Recorded& q : s.requests) {
        std::fprintf(stderr, "%s %.3f %d\n", p.name.c_str(), q.t - t0, q.opcode);
      }
    }
    if (idle_s > 0) {
      r.libraries = shared_objects(s.pid);
      const double cpu0 = cpu_ms(s.pid);
      const std::size_t n0 = s.requests.size();
      const double until = now_ms() + idle_s * 1000;
      while (now_ms() < until) {
        pump(s, 50);
      }
      r.idle_cpu_ms = cpu_ms(s.pid) - cpu0;
      r.idle_requests = static_cast<long>(s.requests.size() - n0);
      // Then the first help: ?, a key that leaves it, ? and 7.
      point_into_window(s);
      settle(s, now_ms());
      const long before = proc_status_kb(s.pid, "VmRSS");
      const long anon_before = proc_status_kb(s.pid, "RssAnon");
      for (const KeySym sym : HELP_KEYS) {
        r.ok = r.ok && press_and_settle(s, sym);
      }
      r.help_growth_kb = proc_status_kb(s.pid, "VmRSS") - before;
      r.help_anon_growth_kb = proc_status_kb(s.pid, "RssAnon") - anon_before;
      r.libraries_after_help = shared_objects(s.pid);
    }
    if (keys > 0 && r.ok) {
      point_into_window(s);
      // The warm-up is sent exactly like the measured presses: Xlib keeps the
      // entries of its event queue for reuse, so the deepest queue a burst
      // builds costs memory once; so does the keyboard map, fetched on the
      // first key.  Only what grows after that is growth.
      send_keys(s, p, WARM_UP_KEYS);
      r.keys_rss_before = proc_status_kb(s.pid, "VmRSS");
      send_keys(s, p, keys);
      r.growth_kb = proc_status_kb(s.pid, "VmRSS") - r.keys_rss_before;
      r.ok = r.ok && s.ok;
    }
  }
  close_session(s);
  return r;
}

struct FloodResult {
  bool ok = false;
  double cpu_us_per_key = 0;
  unsigned long hash = 0;  // the window's pixels once the program is quiet
};

// A start, FLOOD_WARM_UP keys one at a time (the keyboard map and the first
// drawing of each kind are behind it), then, with flood > 0, that many keys
// sent without a pause: the server queues their events faster than any of
// the programs takes them, so the program works through a long queue.  With
// flood 0, `then` more keys one at a time instead, for the picture the flood
// must end in.
FloodResult measure_flood(const Options& o, const Program& p, int flood, int then = 0) {
  FloodResult r;
  Session s;
  if (!open_session(s)) {
    return r;
  }
  const double t0 = spawn(s, p.argv, p.environment, "C", log_name(o, p));
  if (s.ok && settle(s, t0)) {
    point_into_window(s);
    int sent = 0;
    for (; sent < FLOOD_WARM_UP + then && s.ok; ++sent) {
      press_key(s, KEY_CYCLE[static_cast<std::size_t>(sent) % KEY_CYCLE.size()]);
      XSync(s.control, False);
      settle(s, now_ms(), PACE_QUIET_MS);
    }
    settle(s, now_ms());
    const double cpu0 = cpu_ms(s.pid);
    for (int i = 0; i < flood; ++i, ++sent) {
      press_key(s, KEY_CYCLE[static_cast<std::size_t>(sent) % KEY_CYCLE.size()]);
    }
    XSync(s.control, False);
    r.ok = s.ok && settle(s, now_ms(), QUIET_MS, FLOOD_LIMIT_MS);
    if (flood > 0) {
      r.cpu_us_per_key = (cpu_ms(s.pid) - cpu0) * 1000.0 / flood;
    }
    r.hash = frame_hash(s);
  }
  close_session(s);
  return r;
}

// Requests, bytes and replies in one stretch of an xtrace log.  A request
// line reads "CCC:<:SSSS: LEN: ...", a reply "CCC:>:SSSS:LEN: Reply to NAME:
// ...", an error "CCC:>:SSSS:Error ...", an event "CCC:>:SSSS: Event NAME...".
// A reply is a request the client waited for, a round trip; requests sent
// together and answered together (the sixteen colours at start-up) count a
// reply each, so at start-up the replies are an upper bound on the waits.
// The waits themselves are counted over the delayed link (measure_start).
struct Traffic {
  long requests = 0;
  long bytes = 0;  // of the requests
  long replies = 0;
  long reply_bytes = 0;
  long errors = 0;
  long events = 0;
  std::map<std::string, long> reply_names;
};

// The core opcode of a request line ("... Request(70): ..."), or -1.
int request_opcode(const std::string& line) {
  const std::size_t at = line.find(": Request(");
  return at == std::string::npos ? -1 : std::atoi(line.c_str() + at + 10);
}

Traffic count_traffic(const std::string& trace, std::size_t from, std::size_t to) {
  Traffic t;
  std::istringstream in(trace.substr(from, to - from));
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t dir = line.find(':');
    if (dir == std::string::npos || line.size() < dir + 8 || line[dir + 2] != ':' ||
        std::isxdigit(static_cast<unsigned char>(line[dir + 3])) == 0) {
      continue;  // connection set-up and continuation lines carry no sequence number
    }
    const std::string rest = line.substr(dir + 3);
    if (line[dir + 1] == '<') {
      ++t.requests;
      const std::size_t length = rest.find(':');
      if (length != std::string::npos) {
        t.bytes += std::atol(rest.c_str() + length + 1);
      }
    } else if (rest.find(": Reply to ") != std::string::npos) {
      ++t.replies;
      const std::size_t length = rest.find(':');
      if (length != std::string::npos) {
        t.reply_bytes += std::atol(rest.c_str() + length + 1);
      }
      const std::size_t at = rest.find(": Reply to ") + 11;
      t.reply_names[rest.substr(at, rest.find(':', at) - at)] += 1;
    } else if (rest.find(":Error") != std::string::npos) {
      ++t.errors;
    } else if (rest.find(": Event ") != std::string::npos) {
      ++t.events;
    }
  }
  return t;
}

// The value of the first field NAME=0x... of a request line, or 0.
unsigned long hex_field(const std::string& line, const char* name) {
  const std::size_t at = line.find(name);
  return at == std::string::npos ? 0
                                 : std::strtoul(line.c_str() + at + std::strlen(name), nullptr, 16);
}

// Offsets in the trace's first `to` bytes: the start of the first MapWindow
// (or MapSubwindows) and the end of the first frame's last drawing request,
// the last drawing request into a window after that map, as for the first
// frame's time.
struct StartMarks {
  std::size_t map = 0;
  std::size_t frame_end = 0;
};

StartMarks start_marks(const std::string& trace, std::size_t to) {
  StartMarks marks = {to, to};
  std::set<unsigned long> pixmaps;
  std::size_t at = 0;
  bool mapped = false;
  while (at < to) {
    std::size_t next = trace.find('\n', at);
    next = next == std::string::npos || next >= to ? to : next + 1;
    const std::string line = trace.substr(at, next - at);
    const int opcode = request_opcode(line);
    if (opcode == 53) {  // CreatePixmap
      pixmaps.insert(hex_field(line, " pid=0x"));
    }
    if (!mapped && (opcode == 8 || opcode == 9)) {
      mapped = true;
      marks.map = at;
    }
    if (mapped && is_drawing(opcode)) {
      const unsigned long target = opcode == 62 || opcode == 63
                                       ? hex_field(line, " dst-drawable=0x")
                                   : opcode == 61 ? hex_field(line, " window=0x")
                                                  : hex_field(line, " drawable=0x");
      if (pixmaps.count(target) == 0) {
        marks.frame_end = next;
      }
    }
    at = next;
  }
  return marks;
}

struct TrafficResult {
  bool ok = false;
  Traffic before_map;  // to the first MapWindow
  Traffic startup;     // to the end of the first frame
  Traffic first_help;  // the first ?, which shows the help of ? itself
  Traffic help;        // then a key that leaves it, ? with its pointer, and the help of 7
  Traffic first_key;
  Traffic key;
  Traffic operator_key;  // the keypad's +, which writes a line on the tape
  Traffic undo;          // Ctrl+Z after it, which takes the + back
  Traffic redo;          // Ctrl+Y, which brings it back
  Traffic repaint;
  bool first_key_changed = false;  // the window's pixels after the key differ from before
  bool key_changed = false;
  bool operator_changed = false;
  // Of the key presses' requests, those that name the bit window: -1 for a
  // program that has none.
  long first_key_bits = -1;
  long key_bits = -1;
};

// The bit window's id in a trace, as its CreateWindow wrote it ("0x..."), or
// empty: the only window of 130 pixels' height at scale 1.
std::string bit_window_id(const std::string& trace) {
  std::size_t at = 0;
  while ((at = trace.find("CreateWindow ", at)) != std::string::npos) {
    const std::size_t end = trace.find('\n', at);
    const std::string line = trace.substr(at, end - at);
    at = end;
    const std::size_t id = line.find(" window=");
    if (line.find(" height=130 ") != std::string::npos && id != std::string::npos) {
      return line.substr(id + 8, line.find(' ', id + 8) - id - 8);
    }
  }
  return "";
}

// The requests in one stretch of a trace that draw into or act on the
// window id.
long requests_naming(const std::string& trace, std::size_t from, std::size_t to,
                     const std::string& id) {
  std::istringstream in(trace.substr(from, to - from));
  std::string line;
  long n = 0;
  while (std::getline(in, line)) {
    if (line.find(":<:") != std::string::npos &&
        (line.find("drawable=" + id) != std::string::npos ||
         line.find("window=" + id) != std::string::npos)) {
      ++n;
    }
  }
  return n;
}

long file_size(const std::string& name) {
  struct stat st = {};
  return stat(name.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : 0;
}

std::string socket_name(int display) { return "/tmp/.X11-unix/X" + std::to_string(display); }

// A display number that no server or proxy uses, for xtrace's fake display
// and for the delayed link.
int free_display_number(int from) {
  for (int n = from; n < from + 100; ++n) {
    const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
    if (access(socket_name(n).c_str(), F_OK) != 0 && access(lock.c_str(), F_OK) != 0) {
      return n;
    }
  }
  return -1;
}

// Removes the listening socket that a proxy of ours (xtrace, the delayed
// link) made for display and may have left behind when it was killed.
void remove_socket(int display) {
  struct stat st = {};
  if (display >= 0 && lstat(socket_name(display).c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) {
    unlink(socket_name(display).c_str());
  }
}

TrafficResult measure_traffic(const Options& o, const Program& p, const std::string& locale) {
  TrafficResult r;
  Session s;
  if (!open_session(s)) {
    return r;
  }
  const std::string trace_file = o.out_dir + "/" + p.name + "-" + locale + ".xtrace";
  std::remove(trace_file.c_str());
  const char* display = std::getenv("DISPLAY");
  const int fake = free_display_number(60);
  std::vector<std::string> argv = {"xtrace", "-n",
                                   "-d",     display != nullptr ? display : "",
                                   "-D",     ":" + std::to_string(fake),
                                   "-o",     trace_file,
                                   "--"};
  argv.insert(argv.end(), p.argv.begin(), p.argv.end());
  // Each mark is the trace's length once the program has settled after a
  // step: started, pointer moved in, first key, second key, an operator key,
  // pointer moved out, repaint, pointer moved in again, the first ?, the
  // first help of a button.
  std::array<long, 10> mark = {};
  const double t0 = spawn(s, argv, p.environment, locale, log_name(o, p));
  bool ok = s.ok && settle(s, t0);
  mark[0] = file_size(trace_file);
  if (ok) {
    point_into_window(s);
    ok = settle(s, now_ms());
  }
  mark[1] = file_size(trace_file);
  std::array<bool*, 2> changed = {&r.first_key_changed, &r.key_changed};
  for (std::size_t key = 0; key < changed.size() && ok; ++key) {
    const unsigned long before = frame_hash(s);
    press_key(s, XK_7);
    XSync(s.control, False);
    ok = settle(s, now_ms());
    *changed[key] = frame_hash(s) != before;
    mark[2 + key] = file_size(trace_file);
  }
  if (ok) {
    const unsigned long before = frame_hash(s);
    press_key(s, XK_KP_Add);
    XSync(s.control, False);
    ok = settle(s, now_ms());
    r.operator_changed = frame_hash(s) != before;
  }
  mark[4] = file_size(trace_file);
  // Undo and redo of the operator: the state, and the window, back and on
  // again.  Other programs take the keys as they take them.
  std::array<long, 2> step_mark = {};
  for (std::size_t k = 0; k < step_mark.size() && ok; ++k) {
    press_control_key(s, k == 0 ? XK_z : XK_y);
    XSync(s.control, False);
    ok = settle(s, now_ms());
    step_mark[k] = file_size(trace_file);
  }
  // The pointer leaves first, so that the covering window brings no
  // crossing events (and no redrawing of the button under the pointer).
  if (ok) {
    point_outside(s);
    ok = settle(s, now_ms());
  }
  mark[5] = file_size(trace_file);
  if (ok) {
    expose_all(s);
    ok = settle(s, now_ms());
  }
  mark[6] = file_size(trace_file);
  if (ok) {
    point_into_window(s);
    ok = settle(s, now_ms());
  }
  mark[7] = file_size(trace_file);
  ok = ok && press_and_settle(s, XK_question);
  mark[8] = file_size(trace_file);
  for (const KeySym sym : std::array<KeySym, 3>{HELP_KEYS[1], HELP_KEYS[2], HELP_KEYS[3]}) {
    ok = ok && press_and_settle(s, sym);
  }
  mark[9] = file_size(trace_file);
  close_session(s);
  remove_socket(fake);
  if (!ok) {
    return r;
  }
  std::ifstream in(trace_file);
  const std::string trace((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto at = [&](int i) { return static_cast<std::size_t>(mark[static_cast<std::size_t>(i)]); };
  const StartMarks start = start_marks(trace, at(0));
  r.before_map = count_traffic(trace, 0, start.map);
  r.startup = count_traffic(trace, 0, start.frame_end);
  r.first_help = count_traffic(trace, at(7), at(8));
  r.help = count_traffic(trace, at(8), at(9));
  r.first_key = count_traffic(trace, at(1), at(2));
  r.key = count_traffic(trace, at(2), at(3));
  r.operator_key = count_traffic(trace, at(3), at(4));
  r.undo = count_traffic(trace, at(4), static_cast<std::size_t>(step_mark[0]));
  r.redo = count_traffic(trace, static_cast<std::size_t>(step_mark[0]),
                         static_cast<std::size_t>(step_mark[1]));
  r.repaint = count_traffic(trace, at(5), at(6));
  const std::string bits = bit_window_id(trace);
  if (!bits.empty()) {
    r.first_key_bits = requests_naming(trace, at(1), at(2), bits);
    r.key_bits = requests_naming(trace, at(2), at(3), bits);
  }
  r.ok = true;
  return r;
}

// The delayed link in front of the remote server, for as long as it lives.
struct Link {
  pid_t pid = 0;
  int display = -1;  // the proxy's display number

  std::string name() const {
    std::string n = ":";
    return n.append(std::to_string(display));
  }
};

// kbit_s 0: a link of unlimited bandwidth.
bool open_link(const Options& o, double kbit_s, Link& link) {
  link.display = free_display_number(160);
  const std::vector<std::string> argv = {o.proxy, socket_name(link.display),
                                         std::to_string(o.remote_port), format_ms(o.delay_ms),
                                         format_ms(kbit_s)};
  std::vector<std::string> words = argv;
  std::vector<char*> c_argv = c_strings(words);
  if (posix_spawnp(&link.pid, c_argv[0], nullptr, nullptr, c_argv.data(), environ) != 0) {
    std::fprintf(stderr, "abacor-bench: cannot start %s\n", c_argv[0]);
    link.pid = 0;
    return false;
  }
  // The link is up once its socket answers.
  for (int tries = 0; tries < 400; ++tries) {
    Display* d = XOpenDisplay(link.name().c_str());
    if (d != nullptr) {
      XCloseDisplay(d);
      return true;
    }
    usleep(10000);
  }
  std::fputs("abacor-bench: the delayed link did not come up\n", stderr);
  return false;
}

void close_link(Link& link) {
  if (link.pid > 0) {
    kill(link.pid, SIGTERM);
    int status = 0;
    waitpid(link.pid, &status, 0);
    link.pid = 0;
  }
  remove_socket(link.display);
}

double median(std::vector<double> v) {
  if (v.empty()) {
    return 0;
  }
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

constexpr std::array<const char*, 2> LOCALES = {"C", "C.UTF-8"};

// The links the start-up is measured over, all with the delay of --delay:
// one as wide as the machine allows, then 10 and 2 Mbit/s, as remote X over
// a VPN or a mobile connection has.  The first is the one the round trips
// are counted on: over a narrow link a gap also holds the time of the bytes.
// The floor makes no start-up exchange at all (the server's default font,
// no colours, no atoms), so over the narrow links the first frame is held
// against the floor's plus one round trip; the plain ratio to the floor is
// printed beside it.
struct LinkRate {
  double kbit_s;         // 0: not limited
  const char* label;     // after the round trip, in the row's name
  double floor_limit;    // the first frame's target, times the floor's
  bool plus_round_trip;  // the target is floor_limit times the floor's plus one round trip
};
constexpr std::array<LinkRate, 3> LINK_RATES = {{
    {0, "", 1.15, false},
    {10000, ", 10 Mbit/s", 1.05, true},
    {2000, ", 2 Mbit/s", 1.10, true},
}};

struct Figures {
  std::array<std::vector<double>, LOCALES.size()> frame_ms;
  std::array<std::vector<double>, LOCALES.size()> map_ms;
  std::array<std::vector<double>, LINK_RATES.size()> remote_frame_ms;  // by LINK_RATES row
  std::vector<double> remote_waits;
  std::vector<double> hwm_kb;
  std::vector<unsigned long> hashes;
  StartResult idle;
  StartResult keys;
  std::array<TrafficResult, LOCALES.size()> traffic;
  std::array<FloodResult, FLOODS.size()> floods;
  std::array<bool, FLOODS.size()> flood_right = {};  // the picture after it is the expected one
};

// One cell of the table: a figure, or a word instead when the figure does
// not count (the window did not change, the final picture is wrong).
struct Cell {
  double value = 0;
  std::string word;
};

// One row of the table: a cell per program, the target as text and whether
// the first program (the subject) meets it.
struct Row {
  std::string label;
  std::vector<Cell> cells;
  int decimals;
  std::string target;
  std::string met;  // "yes", "NO" or "" when the row has no target
};

std::string format(double v, int decimals) {
  std::array<char, 32> buf = {};
  std::snprintf(buf.data(), buf.size(), "%.*f", decimals, v);
  return buf.data();
}

std::string ratio(const Cell& a, const Cell& b) {
  if (!a.word.empty() || !b.word.empty()) {
    return "-";
  }
  if (b.value == 0) {
    return a.value == 0 ? "=" : "-";
  }
  return format(a.value / b.value, 2) + "x";
}

std::string yes_no(bool b) { return b ? "yes" : "NO"; }

Cell number(double value) { return Cell{value, ""}; }

// The program of that name, or -1.
int index_of(const std::vector<Program>& programs, const char* name) {
  for (std::size_t i = 0; i < programs.size(); ++i) {
    if (programs[i].name == name) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

void print_table(const std::vector<Program>& programs, const std::vector<Figures>& f,
                 const Options& o, std::FILE* out) {
  const int floor = index_of(programs, "floor");
  const int xcalc = index_of(programs, "xcalc");
  // A peer's figure; a missing peer or one whose figure does not count sets
  // no limit.
  auto peer = [](int i, const std::vector<Cell>& v) {
    return i < 0 || !v[static_cast<std::size_t>(i)].word.empty()
               ? 1e300
               : v[static_cast<std::size_t>(i)].value;
  };
  std::vector<Row> rows;
  auto per_program = [&](auto get) {
    std::vector<Cell> v;
    v.reserve(f.size());
    for (const Figures& x : f) {
      v.push_back(get(x));
    }
    return v;
  };
  auto subject = [](const std::vector<Cell>& v) { return v[0].word.empty() ? v[0].value : 1e300; };
  // A row whose target is at most `floor_factor` times the floor's figure
  // plus `floor_extra`, and at most `xcalc_factor` times xcalc's (0: none).
  auto limited = [&](const std::string& label, const std::vector<Cell>& v, int decimals,
                     double floor_factor, double floor_extra, double xcalc_factor,
                     const std::string& target) {
    bool met = true;
    if (floor_factor > 0) {
      met = met && subject(v) <= floor_factor * peer(floor, v) + floor_extra;
    }
    if (xcalc_factor > 0) {
      met = met && subject(v) <= xcalc_factor * peer(xcalc, v);
    }
    rows.push_back({label, v, decimals, target, yes_no(met)});
  };
  auto plain = [&](const std::string& label, const std::vector<Cell>& v, int decimals) {
    rows.push_back({label, v, decimals, "", ""});
  };
  // A row whose target is a figure of its own, not a peer's.
  auto at_most = [&](const std::string& label, const std::vector<Cell>& v, int decimals,
                     double limit, const std::string& target) {
    rows.push_back({label, v, decimals, target, yes_no(subject(v) <= limit)});
  };

  for (std::size_t l = 0; l < LOCALES.size(); ++l) {
    limited(std::string("first frame, ") + LOCALES[l] + " (ms)",
            per_program([&](const Figures& x) { return number(median(x.frame_ms[l])); }), 2, 2, 0,
            0.6, "<=2x floor, <=0.6x xcalc");
  }
  for (std::size_t l = 0; l < LOCALES.size(); ++l) {
    plain(std::string("  window mapped, ") + LOCALES[l] + " (ms)",
          per_program([&](const Figures& x) { return number(median(x.map_ms[l])); }), 2);
  }
  if (!o.remote.empty()) {
    for (std::size_t k = 0; k < LINK_RATES.size(); ++k) {
      const LinkRate& rate = LINK_RATES[k];
      const double round_trip = 2 * o.delay_ms;
      const double extra = rate.plus_round_trip ? rate.floor_limit * round_trip : 0;
      const std::string target = "<=" + format(rate.floor_limit, 2) +
                                 (rate.plus_round_trip ? "x (floor+1 RTT)" : "x floor");
      limited("first frame, " + format(round_trip, 0) + " ms" + rate.label + " link (ms)",
              per_program([k](const Figures& x) { return number(median(x.remote_frame_ms[k])); }),
              1, rate.floor_limit, extra, 0, target);
      if (k == 0) {
        limited("  round trips on the way",
                per_program([](const Figures& x) { return number(median(x.remote_waits)); }), 0, 1,
                1, 0, "<=floor+1");
      }
    }
  }
  limited("peak RSS once idle (kB)",
          per_program([](const Figures& x) { return number(median(x.hwm_kb)); }), 0, 1.4, 0, 0,
          "<=1.4x floor");
  limited("CPU while idle " + format(o.idle_s, 0) + " s (ms)",
          per_program([](const Figures& x) { return number(x.idle.idle_cpu_ms); }), 1, 1, 0, 0,
          "<=floor");
  limited("  requests while idle", per_program([](const Figures& x) {
            return number(static_cast<double>(x.idle.idle_requests));
          }),
          0, 1, 0, 0, "<=floor");

  for (std::size_t l = 0; l < LOCALES.size(); ++l) {
    const std::string in = std::string(", ") + LOCALES[l];
    auto traffic = [&](Traffic TrafficResult::*part, long Traffic::*field,
                       bool TrafficResult::*changed) {
      return per_program([&, part, field, changed](const Figures& x) {
        const TrafficResult& t = x.traffic[l];
        if (changed != nullptr && !(t.*changed)) {
          return Cell{0, "unchanged"};
        }
        return number(static_cast<double>((t.*part).*field));
      });
    };
    limited("full repaint" + in + ": requests",
            traffic(&TrafficResult::repaint, &Traffic::requests, nullptr), 0, 0, 0, 1, "<=xcalc");
    limited("  bytes", traffic(&TrafficResult::repaint, &Traffic::bytes, nullptr), 0, 0, 0, 1,
            "<=xcalc");
    limited("  round trips", traffic(&TrafficResult::repaint, &Traffic::replies, nullptr), 0, 1, 0,
            0, "<=floor");
    limited("key press after the first" + in + ": requests",
            traffic(&TrafficResult::key, &Traffic::requests, &TrafficResult::key_changed), 0, 2, 0,
            0, "<=2x floor, window changed");
    plain("  bytes", traffic(&TrafficResult::key, &Traffic::bytes, &TrafficResult::key_changed), 0);
    limited("  round trips",
            traffic(&TrafficResult::key, &Traffic::replies, &TrafficResult::key_changed), 0, 1, 0,
            0, "<=floor, window changed");
    plain(
        "operator key (+)" + in + ": requests",
        traffic(&TrafficResult::operator_key, &Traffic::requests, &TrafficResult::operator_changed),
        0);
    plain("undo (Ctrl+Z)" + in + ": requests",
          traffic(&TrafficResult::undo, &Traffic::requests, nullptr), 0);
    at_most("  round trips", traffic(&TrafficResult::undo, &Traffic::replies, nullptr), 0, 0, "0");
    plain("redo (Ctrl+Y)" + in + ": requests",
          traffic(&TrafficResult::redo, &Traffic::requests, nullptr), 0);
    at_most("  round trips", traffic(&TrafficResult::redo, &Traffic::replies, nullptr), 0, 0, "0");
    plain("first key press" + in + ": requests",
          traffic(&TrafficResult::first_key, &Traffic::requests, &TrafficResult::first_key_changed),
          0);
    limited(
        "  round trips",
        traffic(&TrafficResult::first_key, &Traffic::replies, &TrafficResult::first_key_changed), 0,
        1, 0, 0, "<=floor, window changed");
    plain("start-up to first frame" + in + ": requests",
          traffic(&TrafficResult::startup, &Traffic::requests, nullptr), 0);
    plain("  replies", traffic(&TrafficResult::startup, &Traffic::replies, nullptr), 0);
    // What a narrow link carries: the requests' bytes, most of them before
    // the window is even mapped, and the answers'.
    at_most("  bytes sent before MapWindow",
            traffic(&TrafficResult::before_map, &Traffic::bytes, nullptr), 0, BYTES_BEFORE_MAP,
            "<=12 KB");
    at_most("  bytes sent", traffic(&TrafficResult::startup, &Traffic::bytes, nullptr), 0,
            BYTES_BEFORE_MAP, "<=12 KB");
    plain("  bytes received", traffic(&TrafficResult::startup, &Traffic::reply_bytes, nullptr), 0);
    plain("first ?" + in + ": requests",
          traffic(&TrafficResult::first_help, &Traffic::requests, nullptr), 0);
    at_most("  round trips", traffic(&TrafficResult::first_help, &Traffic::replies, nullptr), 0, 0,
            "0");
    plain("then 1 ? 7, the help of 7" + in + ": requests",
          traffic(&TrafficResult::help, &Traffic::requests, nullptr), 0);
    at_most("  round trips", traffic(&TrafficResult::help, &Traffic::replies, nullptr), 0, 0, "0");
  }
  // The resident set grows by the pages of code and data first run, which
  // the file backs; the anonymous part is what the process wrote.
  plain("VmRSS growth, first ? and help of 7 (kB)", per_program([](const Figures& x) {
          return number(static_cast<double>(x.idle.help_growth_kb));
        }),
        0);
  plain("  of it anonymous (kB)", per_program([](const Figures& x) {
          return number(static_cast<double>(x.idle.help_anon_growth_kb));
        }),
        0);
  limited(
      "VmRSS growth, " + std::to_string(o.keys) + " keys (kB)",
      per_program([](const Figures& x) { return number(static_cast<double>(x.keys.growth_kb)); }),
      0, 1, 0, 0, "<=floor");
  std::vector<std::vector<Cell>> flood_cells;
  for (std::size_t k = 0; k < FLOODS.size(); ++k) {
    flood_cells.push_back(per_program([&](const Figures& x) {
      return x.flood_right[k] ? number(x.floods[k].cpu_us_per_key) : Cell{0, "wrong"};
    }));
  }
  for (std::size_t k = 0; k < FLOODS.size(); ++k) {
    const std::string label = "CPU per key, flood of " + std::to_string(FLOODS[k]) + " (us)";
    if (k == 0) {
      limited(label, flood_cells[k], 2, 3, 0, 0, "<=3x floor, picture right");
      continue;
    }
    // The larger flood is also held against the program's own smallest one:
    // the cost of a key must not grow with the queue.
    const bool flat = subject(flood_cells[k]) <= 1.2 * subject(flood_cells[0]);
    const bool near_floor = subject(flood_cells[k]) <= 3 * peer(floor, flood_cells[k]);
    rows.push_back({label, flood_cells[k], 2, "<=3x floor, <=1.2x own " + std::to_string(FLOODS[0]),
                    yes_no(flat && near_floor)});
  }

  std::fprintf(out, "%-36s", "figure");
  for (const Program& p : programs) {
    std::fprintf(out, " %10s", p.name.c_str());
  }
  std::fprintf(out, " %9s %9s  %-30s %s\n", "vs floor", "vs xcalc", "target", "met");
  for (const Row& row : rows) {
    std::fprintf(out, "%-36s", row.label.c_str());
    for (const Cell& c : row.cells) {
      std::fprintf(out, " %10s",
                   c.word.empty() ? format(c.value, row.decimals).c_str() : c.word.c_str());
    }
    auto versus = [&](int peer_index) {
      return peer_index < 0 ? std::string()
                            : ratio(row.cells[0], row.cells[static_cast<std::size_t>(peer_index)]);
    };
    std::fprintf(out, " %9s %9s  %-30s %s\n", versus(floor).c_str(), versus(xcalc).c_str(),
                 row.target.c_str(), row.met.c_str());
  }
}

// The program at scale 2 against itself at scale 1, measured in the same run:
// the first frame within 1.3 times, and no more requests or round trips for
// a key or a full repaint, in both locales.  Scale 1 is the program named
// abacor-x1 when there is one, which takes its scale from a resource file as
// abacor-x2 does, else the first program; the first frame is shown against
// the first program too.  The figures over the link and the start-up's
// replies are shown without a target.
void print_scale(const std::vector<Program>& programs, const std::vector<Figures>& f,
                 const Options& o, std::FILE* out) {
  const int scaled = index_of(programs, "abacor-x2");
  if (scaled <= 0) {
    return;
  }
  const int baseline = std::max(0, index_of(programs, "abacor-x1"));
  const Figures& plain = f[0];
  const Figures& one = f[static_cast<std::size_t>(baseline)];
  const Figures& two = f[static_cast<std::size_t>(scaled)];
  std::fprintf(out, "\n%-36s %10s %10s %9s  %-30s %s\n", "scale 2 against scale 1",
               programs[static_cast<std::size_t>(baseline)].name.c_str(), "abacor-x2", "ratio",
               "target", "met");
  // limit < 0: a row without a target.
  auto row = [&](const std::string& label, const Cell& a, const Cell& b, int decimals, double limit,
                 const char* target) {
    auto shown = [decimals](const Cell& c) {
      return c.word.empty() ? format(c.value, decimals) : c.word;
    };
    const bool counts = a.word.empty() && b.word.empty();
    std::fprintf(out, "%-36s %10s %10s %9s  %-30s %s\n", label.c_str(), shown(a).c_str(),
                 shown(b).c_str(), ratio(b, a).c_str(), target,
                 limit < 0 ? "" : yes_no(counts && b.value <= limit * a.value).c_str());
  };
  for (std::size_t l = 0; l < LOCALES.size(); ++l) {
    row(std::string("first frame, ") + LOCALES[l] + " (ms)", number(median(one.frame_ms[l])),
        number(median(two.frame_ms[l])), 2, 1.3, "<=1.3x scale 1");
    if (baseline != 0) {
      row("  against " + programs[0].name + " without the file", number(median(plain.frame_ms[l])),
          number(median(two.frame_ms[l])), 2, -1, "");
    }
  }
  if (!o.remote.empty()) {
    row("first frame, " + format(2 * o.delay_ms, 0) + " ms link (ms)",
        number(median(one.remote_frame_ms[0])), number(median(two.remote_frame_ms[0])), 1, -1, "");
    row("  round trips on the way", number(median(one.remote_waits)),
        number(median(two.remote_waits)), 0, -1, "");
  }
  for (std::size_t l = 0; l < LOCALES.size(); ++l) {
    const std::string in = std::string(", ") + LOCALES[l];
    auto cell = [l](const Figures& x, Traffic TrafficResult::*part, long Traffic::*field,
                    bool TrafficResult::*changed) {
      const TrafficResult& t = x.traffic[l];
      if (changed != nullptr && !(t.*changed)) {
        return Cell{0, "unchanged"};
      }
      return number(static_cast<double>((t.*part).*field));
    };
    auto traffic = [&](const std::string& label, Traffic TrafficResult::*part, long Traffic::*field,
                       bool TrafficResult::*changed, double limit, const char* target) {
      row(label, cell(one, part, field, changed), cell(two, part, field, changed), 0, limit,
          target);
    };
    traffic("full repaint" + in + ": requests", &TrafficResult::repaint, &Traffic::requests,
            nullptr, 1, "<=scale 1");
    traffic("  bytes", &TrafficResult::repaint, &Traffic::bytes, nullptr, -1, "");
    traffic("  round trips", &TrafficResult::repaint, &Traffic::replies, nullptr, 1, "<=scale 1");
    traffic("key press after the first" + in + ": requests", &TrafficResult::key,
            &Traffic::requests, &TrafficResult::key_changed, 1, "<=scale 1, window changed");
    traffic("  round trips", &TrafficResult::key, &Traffic::replies, &TrafficResult::key_changed, 1,
            "<=scale 1, window changed");
    traffic("start-up to first frame" + in + ": replies", &TrafficResult::startup,
            &Traffic::replies, nullptr, -1, "");
  }
}

// The programs measured only for their start, each against the program
// named abacor-x1 (which also reads its resources from a file), else the
// first: the first frame here and over each link, and the round trips on the
// way over the wide link, which must be as many.
void print_start_only(const std::vector<Program>& programs, const std::vector<Figures>& f,
                      const Options& o, std::FILE* out) {
  const std::size_t full = programs.size() - o.start_only;
  const int found = index_of(programs, "abacor-x1");
  const std::size_t base =
      found >= 0 && static_cast<std::size_t>(found) < full ? static_cast<std::size_t>(found) : 0;
  for (std::size_t i = full; i < programs.size(); ++i) {
    std::fprintf(out, "\n%-36s %10s %10s %9s  %-30s %s\n", "start only",
                 programs[base].name.c_str(), programs[i].name.c_str(), "ratio", "target", "met");
    // Smooth text (abacor-smooth) may cost up to twice the first frame
    // locally and two round trips more; any other start-only program keeps
    // the round trips of the first.
    const bool smooth = programs[i].name == "abacor-smooth";
    auto row = [&](const std::string& label, double a, double b, int decimals,
                   const std::string& target, bool met) {
      std::fprintf(out, "%-36s %10s %10s %9s  %-30s %s\n", label.c_str(),
                   format(a, decimals).c_str(), format(b, decimals).c_str(),
                   ratio(number(b), number(a)).c_str(), target.c_str(),
                   target.empty() ? "" : yes_no(met).c_str());
    };
    for (std::size_t l = 0; l < LOCALES.size(); ++l) {
      const double a = median(f[base].frame_ms[l]);
      const double b = median(f[i].frame_ms[l]);
      row(std::string("first frame, ") + LOCALES[l] + " (ms)", a, b, 2,
          smooth ? "<= 2x " + programs[base].name : "", b <= 2 * a);
    }
    for (std::size_t k = 0; k < LINK_RATES.size() && !o.remote.empty(); ++k) {
      row("first frame, " + format(2 * o.delay_ms, 0) + " ms" + LINK_RATES[k].label + " link (ms)",
          median(f[base].remote_frame_ms[k]), median(f[i].remote_frame_ms[k]), 1, "", true);
      if (k == 0) {
        const double a = median(f[base].remote_waits);
        const double b = median(f[i].remote_waits);
        row("  round trips on the way", a, b, 0,
            (smooth ? "<= 2 more than " : "=") + programs[base].name, smooth ? b <= a + 2 : a == b);
      }
    }
    row("bytes to the first frame", static_cast<double>(f[base].traffic[0].startup.bytes),
        static_cast<double>(f[i].traffic[0].startup.bytes), 0, "", true);
  }
}

// The program with its paper tape shown (abacor-tape) against the first,
// whose tape is hidden: a digit sends no more requests and neither waits
// for a reply; the operator key, which writes a tape line, adds at most a
// repaint of the tape's rows (a clear and 25 lines).
void print_tape(const std::vector<Program>& programs, const std::vector<Figures>& f,
                std::FILE* out) {
  const int tape = index_of(programs, "abacor-tape");
  if (tape <= 0) {
    return;
  }
  constexpr double TAPE_REPAINT_REQUESTS = 26;
  const Figures& hidden = f[0];
  const Figures& shown = f[static_cast<std::size_t>(tape)];
  std::fprintf(out, "\n%-36s %10s %10s %9s  %-30s %s\n", "tape shown against hidden",
               programs[0].name.c_str(), "abacor-tape", "ratio", "target", "met");
  for (std::size_t l = 0; l < LOCALES.size(); ++l) {
    const std::string in = std::string(", ") + LOCALES[l];
    auto row = [&](const std::string& label, Traffic TrafficResult::*part, long Traffic::*field,
                   bool TrafficResult::*changed, double extra, const std::string& target) {
      auto cell = [&](const Figures& x) {
        const TrafficResult& t = x.traffic[l];
        return t.*changed ? number(static_cast<double>((t.*part).*field)) : Cell{0, "unchanged"};
      };
      const Cell a = cell(hidden);
      const Cell b = cell(shown);
      auto text = [](const Cell& c) { return c.word.empty() ? format(c.value, 0) : c.word; };
      const bool met = a.word.empty() && b.word.empty() && b.value <= a.value + extra;
      std::fprintf(out, "%-36s %10s %10s %9s  %-30s %s\n", label.c_str(), text(a).c_str(),
                   text(b).c_str(), ratio(b, a).c_str(), target.c_str(), yes_no(met).c_str());
    };
    row("key press after the first" + in + ": requests", &TrafficResult::key, &Traffic::requests,
        &TrafficResult::key_changed, 0, "<=hidden, window changed");
    row("  round trips", &TrafficResult::key, &Traffic::replies, &TrafficResult::key_changed, 0,
        "<=hidden");
    row("operator key (+)" + in + ": requests", &TrafficResult::operator_key, &Traffic::requests,
        &TrafficResult::operator_changed, TAPE_REPAINT_REQUESTS, "<=hidden+26, window changed");
    row("  round trips", &TrafficResult::operator_key, &Traffic::replies,
        &TrafficResult::operator_changed, 0, "<=hidden");
  }
}

// The bit window shown (the program named abacor-bits, from a resource
// file) against hidden (abacor-x1, else the first program), in both
// locales: a key press sends nothing for the hidden window and waits for no
// reply either way; shown, it sends a few requests for the cells and
// readings that changed, at most a third of the 45 of the window's whole
// picture.
void print_bits(const std::vector<Program>& programs, const std::vector<Figures>& f,
                std::FILE* out) {
  const int shown = index_of(programs, "abacor-bits");
  if (shown <= 0) {
    return;
  }
  const int hidden = std::max(0, index_of(programs, "abacor-x1"));
  const Figures& off = f[static_cast<std::size_t>(hidden)];
  const Figures& on = f[static_cast<std::size_t>(shown)];
  std::fprintf(out, "\n%-36s %10s %10s  %-30s %s\n", "bit window shown against hidden",
               programs[static_cast<std::size_t>(hidden)].name.c_str(), "abacor-bits", "target",
               "met");
  auto row = [&](const std::string& label, long a, long b, const char* target, bool met) {
    std::fprintf(out, "%-36s %10ld %10ld  %-30s %s\n", label.c_str(), a, b, target,
                 yes_no(met).c_str());
  };
  for (std::size_t l = 0; l < LOCALES.size(); ++l) {
    const TrafficResult& a = off.traffic[l];
    const TrafficResult& b = on.traffic[l];
    const std::string in = std::string(", ") + LOCALES[l];
    row("key press after the first" + in + ": requests", a.key.requests, b.key.requests,
        "window changed", a.key_changed && b.key_changed);
    row("  for the bit window", a.key_bits, b.key_bits, "hidden 0, shown 1..15",
        a.key_bits == 0 && b.key_bits > 0 && b.key_bits <= 15);
    row("  round trips", a.key.replies, b.key.replies, "0 both",
        a.key.replies == 0 && b.key.replies == 0);
    row("first key press" + in + ": requests", a.first_key.requests, b.first_key.requests,
        "window changed", a.first_key_changed && b.first_key_changed);
    row("  for the bit window", a.first_key_bits, b.first_key_bits, "hidden 0, shown 1..15",
        a.first_key_bits == 0 && b.first_key_bits > 0 && b.first_key_bits <= 15);
    row("full repaint" + in + ": requests", a.repaint.requests, b.repaint.requests, "", true);
  }
}

void print_details(const std::vector<Program>& programs, const std::vector<Figures>& f,
                   const Options& o, std::FILE* out) {
  std::fprintf(out, "\nmedian of %d starts per program and locale; traces in %s\n", o.runs,
               o.out_dir.c_str());
  for (std::size_t i = 0; i < programs.size(); ++i) {
    const Figures& x = f[i];
    bool same = true;
    for (unsigned long h : x.hashes) {
      same = same && h == x.hashes.front();
    }
    std::fprintf(out, "%s: first frames identical across starts: %s (pixel hash %016lx)\n",
                 programs[i].name.c_str(), yes_no(same && !x.hashes.empty()).c_str(),
                 x.hashes.empty() ? 0UL : x.hashes.front());
    // Only the programs measured in full were traced and watched idle.
    for (std::size_t l = 0; l < LOCALES.size() && x.traffic[l].ok; ++l) {
      std::fprintf(out, "  start-up replies, %s:", LOCALES[l]);
      for (const auto& [name, count] : x.traffic[l].startup.reply_names) {
        std::fprintf(out, " %s %ld,", name.c_str(), count);
      }
      std::fprintf(out, " errors %ld\n", x.traffic[l].startup.errors);
    }
    if (x.idle.ok) {
      std::fprintf(out, "  shared objects once idle: %s\n", x.idle.libraries.c_str());
      std::fprintf(out, "  shared objects after the first help: %s\n",
                   x.idle.libraries_after_help.c_str());
    }
    auto sorted = [out](const char* what, std::vector<double> v) {
      std::sort(v.begin(), v.end());
      std::fprintf(out, "  %s (ms, sorted):", what);
      for (double t : v) {
        std::fprintf(out, " %.2f", t);
      }
      std::fputc('\n', out);
    };
    for (std::size_t l = 0; l < LOCALES.size(); ++l) {
      sorted((std::string("first frame ") + LOCALES[l]).c_str(), x.frame_ms[l]);
    }
    for (std::size_t k = 0; k < LINK_RATES.size() && !o.remote.empty(); ++k) {
      sorted((std::string("first frame over the link") + LINK_RATES[k].label).c_str(),
             x.remote_frame_ms[k]);
    }
  }
}

bool run_benchmark(const Options& o, const std::vector<Program>& programs) {
  std::vector<Figures> f(programs.size());
  // The starts go round the programs, so that a slow moment of the machine
  // falls on all of them alike.
  for (int run = 0; run < o.runs; ++run) {
    for (std::size_t l = 0; l < LOCALES.size(); ++l) {
      for (std::size_t i = 0; i < programs.size(); ++i) {
        const StartResult r = measure_start(o, programs[i], LOCALES[l], 0, 0);
        if (!r.ok) {
          std::fprintf(stderr, "abacor-bench: %s did not draw a frame\n", programs[i].name.c_str());
          return false;
        }
        f[i].frame_ms[l].push_back(r.frame_ms);
        f[i].map_ms[l].push_back(r.map_ms);
        if (l == 0) {
          f[i].hwm_kb.push_back(static_cast<double>(r.hwm_kb));
        }
        f[i].hashes.push_back(r.hash);
      }
    }
  }
  for (std::size_t k = 0; k < LINK_RATES.size() && !o.remote.empty(); ++k) {
    Link link;
    const bool up = open_link(o, LINK_RATES[k].kbit_s, link);
    const Screen screen = {o.remote, link.name()};
    for (int run = 0; run < o.runs && up; ++run) {
      for (std::size_t i = 0; i < programs.size(); ++i) {
        const StartResult r = measure_start(o, programs[i], "C", 0, 0, screen);
        if (!r.ok) {
          std::fprintf(stderr, "abacor-bench: %s did not draw a frame over the link\n",
                       programs[i].name.c_str());
          close_link(link);
          return false;
        }
        f[i].remote_frame_ms[k].push_back(r.frame_ms);
        if (k == 0) {
          f[i].remote_waits.push_back(static_cast<double>(r.waits));
        }
      }
    }
    close_link(link);
    if (!up) {
      return false;
    }
  }
  // Programs measured for their start only end the list.
  for (std::size_t i = 0; i < programs.size() - o.start_only; ++i) {
    f[i].idle = measure_start(o, programs[i], "C", o.idle_s, 0);
    f[i].keys = measure_start(o, programs[i], "C", 0, o.keys);
    bool ok = f[i].idle.ok && f[i].keys.ok;
    for (std::size_t l = 0; l < LOCALES.size(); ++l) {
      f[i].traffic[l] = measure_traffic(o, programs[i], LOCALES[l]);
      ok = ok && f[i].traffic[l].ok;
    }
    // The picture each flood must end in: the same number of keys, modulo
    // the period after which the pictures repeat, sent one at a time.
    // Every flood must end right for the size to count.
    for (std::size_t k = 0; k < FLOODS.size() && ok; ++k) {
      const FloodResult expected =
          measure_flood(o, programs[i], 0, PICTURE_PERIOD + FLOODS[k] % PICTURE_PERIOD);
      ok = expected.ok;
      f[i].flood_right[k] = true;
      std::vector<double> cpu;
      for (int round = 0; round < FLOOD_ROUNDS && ok; ++round) {
        const FloodResult flood = measure_flood(o, programs[i], FLOODS[k]);
        ok = flood.ok;
        f[i].flood_right[k] = f[i].flood_right[k] && flood.hash == expected.hash;
        cpu.push_back(flood.cpu_us_per_key);
      }
      f[i].floods[k].cpu_us_per_key = median(cpu);
    }
    if (!ok) {
      std::fprintf(stderr, "abacor-bench: measuring %s failed\n", programs[i].name.c_str());
      return false;
    }
  }
  // The bytes of a start measured for its start only, to its first frame.
  for (std::size_t i = programs.size() - o.start_only; i < programs.size(); ++i) {
    f[i].traffic[0] = measure_traffic(o, programs[i], LOCALES[0]);
    if (!f[i].traffic[0].ok) {
      std::fprintf(stderr, "abacor-bench: measuring %s failed\n", programs[i].name.c_str());
      return false;
    }
  }
  const std::size_t full = programs.size() - o.start_only;
  const auto end = static_cast<std::ptrdiff_t>(full);
  const std::vector<Program> measured(programs.begin(), programs.begin() + end);
  const std::vector<Figures> figures(f.begin(), f.begin() + end);
  print_table(measured, figures, o, stdout);
  print_scale(measured, figures, o, stdout);
  print_bits(measured, figures, stdout);
  print_tape(measured, figures, stdout);
  print_start_only(programs, f, o, stdout);
  print_details(programs, f, o, stdout);
  return true;
}

void usage() {
  std::fputs(
      "usage: abacor-bench [--runs N] [--keys N] [--idle SECONDS] [--out DIR]\n"
      "                    [--remote DISPLAY --port N [--delay MS] [--proxy PROGRAM]]\n"
      "                    NAME=COMMAND... [--start-only NAME=COMMAND]...\n"
      "The first program is the one judged against the targets; the ratios are to\n"
      "the programs named floor and xcalc.  COMMAND words are split at blanks;\n"
      "leading NAME=value words set the program's environment.  A program named\n"
      "abacor-x2 (the first one at scale 2) is compared with the one named\n"
      "abacor-x1 (at scale 1 the same way), else with the first one.  A program\n"
      "named abacor-bits (the bit window shown) is compared with abacor-x1 too.\n"
      "With --remote the start-up is measured once more with the programs on\n"
      "DISPLAY, a server that listens on TCP port N, through a link that delays\n"
      "each direction by MS milliseconds (25 by default), over links of unlimited\n"
      "bandwidth, 10 and 2 Mbit/s.  Programs given with --start-only NAME=COMMAND,\n"
      "after the others, are measured only for their start and compared with the\n"
      "program named abacor-x1, else the first: abacor-menus with Menus on, and\n"
      "abacor-smooth with smooth text (at most twice the first frame, two round\n"
      "trips more).\n",
      stderr);
}

}  // namespace
}  // namespace abacor

int main(int argc, char** argv) {
  using namespace abacor;
  Options o;
  std::vector<Program> programs;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--runs" && has_value) {
      o.runs = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--keys" && has_value) {
      o.keys = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--idle" && has_value) {
      o.idle_s = std::max(0.1, std::atof(argv[++i]));
    } else if (arg == "--out" && has_value) {
      o.out_dir = argv[++i];
    } else if (arg == "--remote" && has_value) {
      o.remote = argv[++i];
    } else if (arg == "--port" && has_value) {
      o.remote_port = std::atoi(argv[++i]);
    } else if (arg == "--delay" && has_value) {
      o.delay_ms = std::max(0.0, std::atof(argv[++i]));
    } else if (arg == "--proxy" && has_value) {
      o.proxy = argv[++i];
    } else if ((arg == "--start-only" && has_value) ||
               (arg.find('=') != std::string::npos && arg[0] != '-' && o.start_only == 0)) {
      const std::string given = arg == "--start-only" ? argv[++i] : arg;
      if (arg == "--start-only") {
        ++o.start_only;
      }
      Program p;
      p.name = given.substr(0, given.find('='));
      std::istringstream words(given.substr(given.find('=') + 1));
      for (std::string w; words >> w;) {
        // Leading NAME=value words are the program's environment, as in a shell.
        const bool assignment =
            p.argv.empty() && w.find('=') != std::string::npos &&
            (std::isalpha(static_cast<unsigned char>(w[0])) != 0 || w[0] == '_');
        (assignment ? p.environment : p.argv).push_back(w);
      }
      if (p.argv.empty()) {
        usage();
        return 2;
      }
      programs.push_back(p);
    } else {
      usage();
      return 2;
    }
  }
  if (programs.size() <= o.start_only || (!o.remote.empty() && o.remote_port <= 0)) {
    usage();
    return 2;
  }
  signal(SIGPIPE, SIG_IGN);
  return run_benchmark(o, programs) ? 0 : 1;
}
