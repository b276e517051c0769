// The benchmark's sessions: one run of one program on the X server, watched
// through the RECORD extension, which sees each request as the server
// dispatches it; the program started with its environment and locale, the
// pointer and keys sent with XTEST, the settling after each step, and what
// /proc says of the process.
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

#include "bench/bench.h"

namespace abacor::bench {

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

namespace {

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

const char* server_name(const Screen& screen) {
  return screen.server.empty() ? nullptr : screen.server.c_str();
}

}  // namespace

// Records every request of the next client to connect to the screen's server.
bool open_session(Session& s, const Screen& screen) {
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

namespace {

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

}  // namespace

// Waits until a window is mapped and no request has come for QUIET_MS since
// `since` (or since the last request, whichever is later).
bool settle(Session& s, double since, double quiet_ms, double limit_ms) {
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

namespace {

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

}  // namespace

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
             const std::string& locale, const std::string& log, const Screen& screen) {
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

}  // namespace abacor::bench
