// What the benchmark's parts share: its settings, the records of a program,
// a session and each kind of figure, and the functions of each part
// (session.cpp, measure.cpp, report.cpp; main.cpp runs them).
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/record.h>
#include <X11/keysym.h>
#include <sys/types.h>

#include <array>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace abacor::bench {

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

struct FloodResult {
  bool ok = false;
  double cpu_us_per_key = 0;
  unsigned long hash = 0;  // the window's pixels once the program is quiet
};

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
  // The main window resized to twice its size (a factor not seen before),
  // back to its own size, and to twice again (fonts already had).
  Traffic resize_new;
  Traffic resize_back;
  Traffic resize_seen;
  bool resized = false;            // the window's pixels after the first resize differ from before
  bool first_key_changed = false;  // the window's pixels after the key differ from before
  bool key_changed = false;
  bool operator_changed = false;
  // Of the key presses' requests, those that name the bit window: -1 for a
  // program that has none.
  long first_key_bits = -1;
  long key_bits = -1;
};

// The delayed link in front of the remote server, for as long as it lives.
struct Link {
  pid_t pid = 0;
  int display = -1;  // the proxy's display number

  std::string name() const {
    std::string n = ":";
    return n.append(std::to_string(display));
  }
};

constexpr std::array<const char*, 2> LOCALES = {"C", "C.UTF-8"};

// The links the start-up is measured over, all with the delay of --delay:
// one as wide as the machine allows, then 10 and 2 Mbit/s, as remote X over
// a VPN or a mobile connection has.  The first is the one the round trips
// are counted on: over a narrow link a gap also holds the time of the bytes.
// The floor makes no start-up exchange at all (the server's default font,
// no colours, no atoms), so the narrow links' targets (report.cpp) hold the
// first frame against the floor's plus one round trip; the plain ratio to
// the floor is printed beside it.
struct LinkRate {
  double kbit_s;      // 0: not limited
  const char* label;  // after the round trip, in the row's name
};
constexpr std::array<LinkRate, 3> LINK_RATES = {{
    {0, ""},
    {10000, ", 10 Mbit/s"},
    {2000, ", 2 Mbit/s"},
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

// session.cpp
std::string format_ms(double ms);
double now_ms();
bool is_drawing(int opcode);
bool open_session(Session& s, const Screen& screen = {});
void close_session(Session& s);
void pump(Session& s, double wait_ms);
bool settle(Session& s, double since, double quiet_ms = QUIET_MS, double limit_ms = START_LIMIT_MS);
std::vector<char*> c_strings(std::vector<std::string>& words);
double spawn(Session& s, std::vector<std::string> argv, const std::vector<std::string>& added,
             const std::string& locale, const std::string& log, const Screen& screen = {});
long proc_status_kb(pid_t pid, const char* field);
double cpu_ms(pid_t pid);
std::string shared_objects(pid_t pid);
double map_time(const Session& s);
double frame_end(const Session& s);
unsigned long frame_hash(Session& s);
void point_into_window(Session& s);
void point_outside(Session& s);
void press_key(Session& s, KeySym sym);
void press_control_key(Session& s, KeySym sym);
void expose_all(Session& s);
void send_keys(Session& s, const Program& p, int keys);
bool press_and_settle(Session& s, KeySym sym);
long file_size(const std::string& name);
std::string socket_name(int display);
int free_display_number(int from);
void remove_socket(int display);

// measure.cpp
StartResult measure_start(const Options& o, const Program& p, const std::string& locale,
                          double idle_s, int keys, const Screen& screen = {});
FloodResult measure_flood(const Options& o, const Program& p, int flood, int then = 0);
TrafficResult measure_traffic(const Options& o, const Program& p, const std::string& locale);
bool open_link(const Options& o, double kbit_s, Link& link);
void close_link(Link& link);
double median(std::vector<double> v);

// report.cpp
void print_table(const std::vector<Program>& programs, const std::vector<Figures>& f,
                 const Options& o, std::FILE* out);
void print_scale(const std::vector<Program>& programs, const std::vector<Figures>& f,
                 const Options& o, std::FILE* out, const char* name, const char* title);
void print_start_only(const std::vector<Program>& programs, const std::vector<Figures>& f,
                      const Options& o, std::FILE* out);
void print_tape(const std::vector<Program>& programs, const std::vector<Figures>& f,
                std::FILE* out);
void print_bits(const std::vector<Program>& programs, const std::vector<Figures>& f,
                std::FILE* out);
void print_details(const std::vector<Program>& programs, const std::vector<Figures>& f,
                   const Options& o, std::FILE* out);

}  // namespace abacor::bench
