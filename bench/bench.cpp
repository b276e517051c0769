// abacor-bench: start-up time, memory, idle CPU and X traffic of a few
// programs, measured side by side on the X server named by $DISPLAY.
//
// How to read this file: main reads NAME=COMMAND arguments and hands them to
// run_benchmark, which takes every figure with one of three measurements and
// then prints the table (print_table):
//   measure_start    one start watched through the X RECORD extension: the
//                    time from exec to the last drawing request of the first
//                    frame, then the peak resident set and the idle CPU;
//   measure_keys     the same kind of start, then 10,000 key presses sent
//                    with XTEST, with VmRSS read before and after;
//   measure_traffic  the program run behind xtrace, the protocol tracer; its
//                    requests and replies are counted in the trace between
//                    the file offsets taken before and after each trigger.
// A Session is one run of one program: the recording connections, the
// requests recorded so far, the child's process id and its mapped window.
//
// Why RECORD for the time: it sees every request of the program as the server
// dispatches it, without a proxy in the way (a proxy would add a delay to
// every round trip, and the round trips are what start-up is made of).  The
// record data reaches this client each time the server flushes its output,
// so the receive time of the last drawing request is the moment the server
// had the whole first frame drawn.  The settling waits below only decide that
// a program has gone quiet; they are never part of a figure.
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
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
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
constexpr int    PACE_KEYS       = 50;      // key presses sent between two settles
constexpr int    WARM_UP_KEYS    = 1000;    // sent before the growth is measured
constexpr double PACE_QUIET_MS   = 30;
constexpr std::array<KeySym, 4> KEY_CYCLE = {XK_7, XK_minus, XK_3, XK_equal};  // "7-3="
// clang-format on

struct Options {
  int runs = 9;           // starts per program and locale; the median is shown
  int keys = 10000;       // key presses of the growth measurement
  double idle_s = 3;      // how long the idle CPU is watched
  std::string out_dir = ".";  // traces and program logs go here
};

struct Program {
  std::string name;
  std::vector<std::string> environment;  // NAME=value words before the command, added to ours
  std::vector<std::string> argv;
};

struct Recorded {
  double t;    // receive time, ms on CLOCK_MONOTONIC
  int opcode;  // major opcode
};

struct Session {
  Display* control = nullptr;  // XTEST, window queries, structure events of the root
  Display* data = nullptr;     // the recording connection
  XRecordContext context = 0;
  bool recording = false;      // the server has started the record stream
  XID client = 0;              // resource base of the one client recorded
  std::vector<Recorded> requests;
  double last_request = 0;
  pid_t pid = 0;               // the child, leader of its own process group
  Window window = 0;           // first top-level window mapped
  bool ok = true;
};

double now_ms() {
  timespec ts = {};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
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
      s.requests.push_back({t, d->data[0]});
      s.last_request = t;
    }
  }
  XRecordFreeData(d);
}

void pump(Session& s, double wait_ms);

// Records every request of the next client to connect.
bool open_session(Session& s) {
  s.control = XOpenDisplay(nullptr);
  s.data = XOpenDisplay(nullptr);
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
    if (e.type == MapNotify && e.xmap.event == DefaultRootWindow(s.control) &&
        s.window == 0 && !e.xmap.override_redirect) {
      s.window = e.xmap.window;
    }
  }
  std::array<pollfd, 2> fds = {{{ConnectionNumber(s.data), POLLIN, 0},
                                {ConnectionNumber(s.control), POLLIN, 0}}};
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
bool settle(Session& s, double since, double quiet_ms = QUIET_MS) {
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
    if (t - start > START_LIMIT_MS) {
      std::fputs("abacor-bench: the program did not settle\n", stderr);
      s.ok = false;
      return false;
    }
  }
}

// The child's environment: ours with the locale variables replaced by LANG,
// after the program's own assignments (getenv takes the first of a name).
std::vector<std::string> child_environment(const std::string& locale,
                                           const std::vector<std::string>& added) {
  std::vector<std::string> env = added;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    if (entry.rfind("LANG=", 0) == 0 || entry.rfind("LC_", 0) == 0 ||
        entry.rfind("LANGUAGE=", 0) == 0) {
      continue;
    }
    env.push_back(entry);
  }
  env.push_back("LANG=" + locale);
  return env;
}

std::vector<char*> c_strings(std::vector<std::string>& words) {
  std::vector<char*> out;
  for (std::string& w : words) {
    out.push_back(w.data());
  }
  out.push_back(nullptr);
  return out;
}

// Starts argv in a process group of its own, output to log; returns the
// time just before the exec.
double spawn(Session& s, std::vector<std::string> argv, const std::vector<std::string>& added,
             const std::string& locale, const std::string& log) {
  std::vector<std::string> env = child_environment(locale, added);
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

// utime + stime of the process, in milliseconds.
double cpu_ms(pid_t pid) {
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

bool is_drawing(int opcode) {
  // ClearArea 61 to PutImage 72, and the four text requests 74 to 77.
  return (opcode >= 61 && opcode <= 72) || (opcode >= 74 && opcode <= 77);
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

// The receive time of the last drawing request after the first MapWindow.
double frame_end(const Session& s) {
  double end = 0;
  bool mapped = false;
  for (const Recorded& r : s.requests) {
    mapped = mapped || r.opcode == 8 || r.opcode == 9;  // MapWindow, MapSubwindows
    if (mapped && is_drawing(r.opcode)) {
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

void press_key(Session& s, KeySym sym) {
  const unsigned code = XKeysymToKeycode(s.control, sym);
  XTestFakeKeyEvent(s.control, code, True, CurrentTime);
  XTestFakeKeyEvent(s.control, code, False, CurrentTime);
}

// Exposes every window of the program at once, as a window that covered it
// and goes away would: map an override-redirect window over it, unmap it.
void expose_all(Session& s) {
  XWindowAttributes a;
  XGetWindowAttributes(s.control, s.window, &a);
  XSetWindowAttributes attrs = {};
  attrs.override_redirect = True;
  const Window cover = XCreateWindow(
      s.control, DefaultRootWindow(s.control), a.x, a.y,
      static_cast<unsigned>(a.width + 2 * a.border_width),
      static_cast<unsigned>(a.height + 2 * a.border_width), 0, CopyFromParent, InputOutput,
      CopyFromParent, CWOverrideRedirect, &attrs);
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
  long growth_kb = 0;   // VmRSS after the key presses minus before
  long keys_rss_before = 0;
  std::string libraries;  // the shared objects mapped once idle
};

std::string log_name(const Options& o, const Program& p) { return o.out_dir + "/" + p.name + ".log"; }

// One start; with idle_s > 0 also the idle CPU, with keys > 0 the growth.
StartResult measure_start(const Options& o, const Program& p, const std::string& locale,
                          double idle_s, int keys) {
  StartResult r;
  Session s;
  if (!open_session(s)) {
    return r;
  }
  const double t0 = spawn(s, p.argv, p.environment, locale, log_name(o, p));
  if (s.ok && settle(s, t0)) {
    r.frame_ms = frame_end(s) - t0;
    r.map_ms = map_time(s) - t0;
    r.hwm_kb = proc_status_kb(s.pid, "VmHWM");
    r.rss_kb = proc_status_kb(s.pid, "VmRSS");
    r.startup_requests = static_cast<long>(s.requests.size());
    r.hash = frame_hash(s);
    r.ok = frame_end(s) > 0;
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

// Requests and replies in one stretch of an xtrace log.  A request line reads
// "CCC:<:SSSS: LEN: ...", a reply "CCC:>:SSSS:LEN: Reply to NAME: ...", an
// error "CCC:>:SSSS:Error ...", an event "CCC:>:SSSS: Event NAME...".
struct Traffic {
  long requests = 0;
  long replies = 0;   // the round trips: each reply is a request the client waited for
  long errors = 0;
  long events = 0;
  std::map<std::string, long> reply_names;
};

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
    } else if (rest.find(": Reply to ") != std::string::npos) {
      ++t.replies;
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

struct TrafficResult {
  bool ok = false;
  Traffic startup;
  Traffic first_key;
  Traffic key;
  Traffic repaint;
};

long file_size(const std::string& name) {
  struct stat st = {};
  return stat(name.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : 0;
}

// A display number free for xtrace's fake display.
int free_display_number() {
  for (int n = 60; n < 200; ++n) {
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
    const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
    if (access(socket.c_str(), F_OK) != 0 && access(lock.c_str(), F_OK) != 0) {
      return n;
    }
  }
  return -1;
}

TrafficResult measure_traffic(const Options& o, const Program& p) {
  TrafficResult r;
  Session s;
  if (!open_session(s)) {
    return r;
  }
  const std::string trace_file = o.out_dir + "/" + p.name + ".xtrace";
  std::remove(trace_file.c_str());
  const char* display = std::getenv("DISPLAY");
  std::vector<std::string> argv = {"xtrace", "-n", "-d", display != nullptr ? display : "",
                                   "-D", ":" + std::to_string(free_display_number()),
                                   "-o", trace_file, "--"};
  argv.insert(argv.end(), p.argv.begin(), p.argv.end());
  // Each mark is the trace's length once the program has settled after a
  // step: started, pointer moved in, first key, second key, pointer moved
  // out, repaint.
  std::array<long, 6> mark = {};
  const double t0 = spawn(s, argv, p.environment, "C", log_name(o, p));
  bool ok = s.ok && settle(s, t0);
  mark[0] = file_size(trace_file);
  if (ok) {
    point_into_window(s);
    ok = settle(s, now_ms());
  }
  mark[1] = file_size(trace_file);
  for (int key = 0; key < 2 && ok; ++key) {
    press_key(s, XK_7);
    XSync(s.control, False);
    ok = settle(s, now_ms());
    mark[static_cast<std::size_t>(2 + key)] = file_size(trace_file);
  }
  // The pointer leaves first, so that the covering window brings no
  // crossing events (and no redrawing of the button under the pointer).
  if (ok) {
    point_outside(s);
    ok = settle(s, now_ms());
  }
  mark[4] = file_size(trace_file);
  if (ok) {
    expose_all(s);
    ok = settle(s, now_ms());
  }
  mark[5] = file_size(trace_file);
  close_session(s);
  if (!ok) {
    return r;
  }
  std::ifstream in(trace_file);
  const std::string trace((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto at = [&](int i) { return static_cast<std::size_t>(mark[static_cast<std::size_t>(i)]); };
  r.startup = count_traffic(trace, 0, at(0));
  r.first_key = count_traffic(trace, at(1), at(2));
  r.key = count_traffic(trace, at(2), at(3));
  r.repaint = count_traffic(trace, at(4), at(5));
  r.ok = true;
  return r;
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

struct Figures {
  std::array<std::vector<double>, LOCALES.size()> frame_ms;
  std::array<std::vector<double>, LOCALES.size()> map_ms;
  std::vector<double> hwm_kb;
  std::vector<unsigned long> hashes;
  StartResult idle;
  StartResult keys;
  TrafficResult traffic;
  bool failed = false;
};

// One row of the table: a value per program, the target as text and whether
// the first program (the subject) meets it.
struct Row {
  std::string label;
  std::vector<double> values;
  int decimals;
  std::string target;
  std::string met;  // "yes", "NO" or "" when the row has no target
};

std::string format(double v, int decimals) {
  std::array<char, 32> buf = {};
  std::snprintf(buf.data(), buf.size(), "%.*f", decimals, v);
  return buf.data();
}

std::string ratio(double a, double b) {
  if (b == 0) {
    return a == 0 ? "=" : "-";
  }
  return format(a / b, 2) + "x";
}

std::string yes_no(bool b) { return b ? "yes" : "NO"; }

void print_table(const std::vector<Program>& programs, const std::vector<Figures>& f,
                 const Options& o, std::FILE* out) {
  auto index_of = [&](const char* name) {
    for (std::size_t i = 0; i < programs.size(); ++i) {
      if (programs[i].name == name) {
        return static_cast<int>(i);
      }
    }
    return -1;
  };
  const int floor = index_of("floor");
  const int xcalc = index_of("xcalc");
  auto value = [&](int i, const std::vector<double>& v) {
    return i < 0 ? 0.0 : v[static_cast<std::size_t>(i)];
  };
  std::vector<Row> rows;
  auto per_program = [&](auto get) {
    std::vector<double> v;
    for (const Figures& x : f) {
      v.push_back(get(x));
    }
    return v;
  };
  for (std::size_t l = 0; l < LOCALES.size(); ++l) {
    const std::vector<double> v = per_program([&](const Figures& x) { return median(x.frame_ms[l]); });
    const bool met = v[0] <= 2 * value(floor, v) && v[0] <= 0.6 * value(xcalc, v);
    rows.push_back({std::string("first frame, ") + LOCALES[l] + " (ms)", v, 2,
                    "<=2x floor, <=0.6x xcalc", yes_no(met)});
  }
  for (std::size_t l = 0; l < LOCALES.size(); ++l) {
    rows.push_back({std::string("  window mapped, ") + LOCALES[l] + " (ms)",
                    per_program([&](const Figures& x) { return median(x.map_ms[l]); }), 2, "", ""});
  }
  {
    const std::vector<double> v = per_program([](const Figures& x) { return median(x.hwm_kb); });
    rows.push_back({"peak RSS once idle (kB)", v, 0, "<=1.4x floor",
                    yes_no(v[0] <= 1.4 * value(floor, v))});
  }
  {
    const std::vector<double> v = per_program([](const Figures& x) { return x.idle.idle_cpu_ms; });
    rows.push_back({"CPU while idle " + format(o.idle_s, 0) + " s (ms)", v, 0, "0", yes_no(v[0] == 0)});
    rows.push_back({"  requests while idle",
                    per_program([](const Figures& x) { return static_cast<double>(x.idle.idle_requests); }),
                    0, "", ""});
  }
  auto traffic_rows = [&](const char* what, Traffic TrafficResult::*part, const char* target,
                          double limit) {
    rows.push_back({std::string(what) + ": requests",
                    per_program([&](const Figures& x) { return static_cast<double>((x.traffic.*part).requests); }),
                    0, "", ""});
    const std::vector<double> v =
        per_program([&](const Figures& x) { return static_cast<double>((x.traffic.*part).replies); });
    rows.push_back({std::string(what) + ": round trips", v, 0, target,
                    limit < 0 ? "" : yes_no(v[0] <= limit)});
  };
  traffic_rows("full repaint", &TrafficResult::repaint, "<=1", 1);
  traffic_rows("key press after the first", &TrafficResult::key, "0", 0);
  traffic_rows("first key press", &TrafficResult::first_key, "", -1);
  traffic_rows("start-up to first frame", &TrafficResult::startup, "", -1);
  {
    const std::vector<double> v = per_program([](const Figures& x) { return static_cast<double>(x.keys.growth_kb); });
    rows.push_back({"VmRSS growth, " + std::to_string(o.keys) + " keys (kB)", v, 0, "0",
                    yes_no(v[0] == 0)});
  }

  std::fprintf(out, "%-34s", "figure");
  for (const Program& p : programs) {
    std::fprintf(out, " %10s", p.name.c_str());
  }
  std::fprintf(out, " %9s %9s  %-26s %s\n", "vs floor", "vs xcalc", "target", "met");
  for (const Row& row : rows) {
    std::fprintf(out, "%-34s", row.label.c_str());
    for (double v : row.values) {
      std::fprintf(out, " %10s", format(v, row.decimals).c_str());
    }
    std::fprintf(out, " %9s %9s  %-26s %s\n",
                 floor < 0 ? "" : ratio(row.values[0], value(floor, row.values)).c_str(),
                 xcalc < 0 ? "" : ratio(row.values[0], value(xcalc, row.values)).c_str(),
                 row.target.c_str(), row.met.c_str());
  }
}

// The program at scale 2 against itself at scale 1, measured in the same run:
// the first frame within 1.5 times, and no more requests or round trips for
// a key or a full repaint.
void print_scale(const std::vector<Program>& programs, const std::vector<Figures>& f,
                 std::FILE* out) {
  int scaled = -1;
  for (std::size_t i = 1; i < programs.size(); ++i) {
    if (programs[i].name == "abacor-x2") {
      scaled = static_cast<int>(i);
    }
  }
  if (scaled < 0) {
    return;
  }
  const Figures& one = f[0];
  const Figures& two = f[static_cast<std::size_t>(scaled)];
  std::fprintf(out, "\n%-34s %10s %10s %9s  %-26s %s\n", "scale 2 against scale 1", "scale 1",
               "scale 2", "ratio", "target", "met");
  auto row = [&](const std::string& label, double a, double b, int decimals, double limit,
                 const char* target) {
    std::fprintf(out, "%-34s %10s %10s %9s  %-26s %s\n", label.c_str(), format(a, decimals).c_str(),
                 format(b, decimals).c_str(), ratio(b, a).c_str(), target,
                 limit < 0 ? "" : yes_no(b <= limit * a).c_str());
  };
  for (std::size_t l = 0; l < LOCALES.size(); ++l) {
    row(std::string("first frame, ") + LOCALES[l] + " (ms)", median(one.frame_ms[l]),
        median(two.frame_ms[l]), 2, 1.5, "<=1.5x scale 1");
  }
  auto traffic = [&](const char* what, Traffic TrafficResult::*part) {
    const Traffic& a = one.traffic.*part;
    const Traffic& b = two.traffic.*part;
    row(std::string(what) + ": requests", static_cast<double>(a.requests),
        static_cast<double>(b.requests), 0, 1, "<=scale 1");
    row(std::string(what) + ": round trips", static_cast<double>(a.replies),
        static_cast<double>(b.replies), 0, 1, "<=scale 1");
  };
  traffic("full repaint", &TrafficResult::repaint);
  traffic("key press after the first", &TrafficResult::key);
  row("start-up round trips", static_cast<double>(one.traffic.startup.replies),
      static_cast<double>(two.traffic.startup.replies), 0, -1, "");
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
    std::fprintf(out, "%s: first frames identical across starts: %s (pixel hash %016lx); start-up replies:",
                 programs[i].name.c_str(), yes_no(same && !x.hashes.empty()).c_str(),
                 x.hashes.empty() ? 0UL : x.hashes.front());
    for (const auto& [name, count] : x.traffic.startup.reply_names) {
      std::fprintf(out, " %s %ld,", name.c_str(), count);
    }
    std::fprintf(out, " errors %ld\n", x.traffic.startup.errors);
    std::fprintf(out, "  shared objects once idle: %s\n", x.idle.libraries.c_str());
    for (std::size_t l = 0; l < LOCALES.size(); ++l) {
      std::vector<double> v = x.frame_ms[l];
      std::sort(v.begin(), v.end());
      std::fprintf(out, "  first frame %s (ms, sorted):", LOCALES[l]);
      for (double t : v) {
        std::fprintf(out, " %.2f", t);
      }
      std::fputc('\n', out);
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
  for (std::size_t i = 0; i < programs.size(); ++i) {
    f[i].idle = measure_start(o, programs[i], "C", o.idle_s, 0);
    f[i].keys = measure_start(o, programs[i], "C", 0, o.keys);
    f[i].traffic = measure_traffic(o, programs[i]);
    if (!f[i].idle.ok || !f[i].keys.ok || !f[i].traffic.ok) {
      std::fprintf(stderr, "abacor-bench: measuring %s failed\n", programs[i].name.c_str());
      return false;
    }
  }
  print_table(programs, f, o, stdout);
  print_scale(programs, f, stdout);
  print_details(programs, f, o, stdout);
  return true;
}

void usage() {
  std::fputs(
      "usage: abacor-bench [--runs N] [--keys N] [--idle SECONDS] [--out DIR] NAME=COMMAND...\n"
      "The first program is the one judged against the targets; the ratios are to\n"
      "the programs named floor and xcalc.  COMMAND words are split at blanks;\n"
      "leading NAME=value words set the program's environment.  A program named\n"
      "abacor-x2 (the first one at scale 2) is compared with the first one.\n",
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
    } else if (arg.find('=') != std::string::npos && arg[0] != '-') {
      Program p;
      p.name = arg.substr(0, arg.find('='));
      std::istringstream words(arg.substr(arg.find('=') + 1));
      for (std::string w; words >> w;) {
        // Leading NAME=value words are the program's environment, as in a shell.
        const bool assignment = p.argv.empty() && w.find('=') != std::string::npos &&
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
  if (programs.empty()) {
    usage();
    return 2;
  }
  signal(SIGPIPE, SIG_IGN);
  return run_benchmark(o, programs) ? 0 : 1;
}
