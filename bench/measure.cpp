// The benchmark's measurements: one start (measure_start), floods of keys
// (measure_flood), the X traffic of each step behind xtrace
// (measure_traffic), and the delayed links in front of the remote server.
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

namespace {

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

}  // namespace

// One start; with idle_s > 0 also the idle CPU, with keys > 0 the growth.
StartResult measure_start(const Options& o, const Program& p, const std::string& locale,
                          double idle_s, int keys, const Screen& screen) {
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

// A start, FLOOD_WARM_UP keys one at a time (the keyboard map and the first
// drawing of each kind are behind it), then, with flood > 0, that many keys
// sent without a pause: the server queues their events faster than any of
// the programs takes them, so the program works through a long queue.  With
// flood 0, `then` more keys one at a time instead, for the picture the flood
// must end in.
FloodResult measure_flood(const Options& o, const Program& p, int flood, int then) {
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

namespace {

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

}  // namespace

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
  std::string fake_name = ":";
  fake_name += std::to_string(fake);
  std::vector<std::string> argv = {"xtrace", "-n",      "-d", display != nullptr ? display : "",
                                   "-D",     fake_name, "-o", trace_file,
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
  // Last, so that the figures above keep their sequence: a key that leaves
  // the help text, then undo and redo of the operator key, the state and the
  // window back and on again.  Other programs take the keys as they take them.
  ok = ok && press_and_settle(s, XK_7);
  const long dismissed = file_size(trace_file);
  std::array<long, 2> step_mark = {};
  for (std::size_t k = 0; k < step_mark.size() && ok; ++k) {
    press_control_key(s, k == 0 ? XK_z : XK_y);
    XSync(s.control, False);
    ok = settle(s, now_ms());
    step_mark[k] = file_size(trace_file);
  }
  // Then the resizes: twice the window's size, back, and twice again.  Only
  // a window that fits the screen twice over is resized: the picture of a
  // window beyond the screen's edge cannot be read.
  XWindowAttributes own = {};
  if (ok) {
    XGetWindowAttributes(s.control, s.window, &own);
  }
  const ::Screen* screen = DefaultScreenOfDisplay(s.control);
  const bool fits =
      own.width * 2 <= WidthOfScreen(screen) && own.height * 2 <= HeightOfScreen(screen);
  const std::array<int, 3> factors = {2, 1, 2};
  std::array<long, 4> resize_mark = {};
  resize_mark[0] = file_size(trace_file);
  for (std::size_t i = 0; i < factors.size(); ++i) {
    if (ok && fits) {
      const unsigned long before = frame_hash(s);
      XResizeWindow(s.control, s.window, static_cast<unsigned>(own.width * factors[i]),
                    static_cast<unsigned>(own.height * factors[i]));
      XSync(s.control, False);
      ok = settle(s, now_ms());
      r.resized = r.resized || (i == 0 && frame_hash(s) != before);
    }
    resize_mark[i + 1] = file_size(trace_file);
  }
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
  r.undo = count_traffic(trace, static_cast<std::size_t>(dismissed),
                         static_cast<std::size_t>(step_mark[0]));
  r.redo = count_traffic(trace, static_cast<std::size_t>(step_mark[0]),
                         static_cast<std::size_t>(step_mark[1]));
  r.repaint = count_traffic(trace, at(5), at(6));
  auto resized = [&](std::size_t i) { return static_cast<std::size_t>(resize_mark[i]); };
  r.resize_new = count_traffic(trace, resized(0), resized(1));
  r.resize_back = count_traffic(trace, resized(1), resized(2));
  r.resize_seen = count_traffic(trace, resized(2), resized(3));
  const std::string bits = bit_window_id(trace);
  if (!bits.empty()) {
    r.first_key_bits = requests_naming(trace, at(1), at(2), bits);
    r.key_bits = requests_naming(trace, at(2), at(3), bits);
  }
  r.ok = true;
  return r;
}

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

}  // namespace abacor::bench
