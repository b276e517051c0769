// The benchmark's tables: every figure beside its peers' with the ratios,
// judged by the targets of TARGETS, the one table of what each figure must
// meet; then the tables of scale 2, the bit window, the tape, the starts
// alone and the details.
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

// The targets of the main table, one row each: the first program's figure
// is at most floor_factor times the floor's plus floor_extra (plus
// floor_factor round trips of the link when plus_round_trip is set), at most
// xcalc_factor times xcalc's, and at most limit; a factor of 0 and a
// negative limit set no bound.  Read the table for what abacor must meet.
enum TargetId : int {
  T_FIRST_FRAME,
  T_LINK_FRAME,  // the LINK_RATES rows follow in their order
  T_LINK_FRAME_10M,
  T_LINK_FRAME_2M,
  T_LINK_ROUND_TRIPS,
  T_PEAK_RSS,
  T_IDLE_CPU,
  T_IDLE_REQUESTS,
  T_REPAINT_REQUESTS,
  T_REPAINT_BYTES,
  T_REPAINT_ROUND_TRIPS,
  T_KEY_REQUESTS,
  T_KEY_ROUND_TRIPS,
  T_STEP_ROUND_TRIPS,
  T_FIRST_KEY_ROUND_TRIPS,
  T_BYTES_BEFORE_MAP,
  T_START_BYTES,
  T_HELP_ROUND_TRIPS,
  T_KEYS_GROWTH,
  T_FLOOD,
  T_TARGET_COUNT,
};

struct Target {
  TargetId id;
  double floor_factor;
  double floor_extra;
  bool plus_round_trip;
  double xcalc_factor;
  double limit;
  const char* text;
};

constexpr double NO_LIMIT = -1;

// clang-format off
constexpr std::array<Target, T_TARGET_COUNT> TARGETS = {{
  // id                        floor  +   +RTT   xcalc limit             text
  {T_FIRST_FRAME,              2,     0,  false, 0.6,  NO_LIMIT,         "<=2x floor, <=0.6x xcalc"},
  {T_LINK_FRAME,               1.15,  0,  false, 0,    NO_LIMIT,         "<=1.15x floor"},
  {T_LINK_FRAME_10M,           1.05,  0,  true,  0,    NO_LIMIT,         "<=1.05x (floor+1 RTT)"},
  {T_LINK_FRAME_2M,            1.10,  0,  true,  0,    NO_LIMIT,         "<=1.10x (floor+1 RTT)"},
  {T_LINK_ROUND_TRIPS,         1,     1,  false, 0,    NO_LIMIT,         "<=floor+1"},
  {T_PEAK_RSS,                 1.4,   0,  false, 0,    NO_LIMIT,         "<=1.4x floor"},
  {T_IDLE_CPU,                 1,     0,  false, 0,    NO_LIMIT,         "<=floor"},
  {T_IDLE_REQUESTS,            1,     0,  false, 0,    NO_LIMIT,         "<=floor"},
  {T_REPAINT_REQUESTS,         0,     0,  false, 1,    NO_LIMIT,         "<=xcalc"},
  {T_REPAINT_BYTES,            0,     0,  false, 1,    NO_LIMIT,         "<=xcalc"},
  {T_REPAINT_ROUND_TRIPS,      1,     0,  false, 0,    NO_LIMIT,         "<=floor"},
  {T_KEY_REQUESTS,             2,     0,  false, 0,    NO_LIMIT,         "<=2x floor, window changed"},
  {T_KEY_ROUND_TRIPS,          1,     0,  false, 0,    NO_LIMIT,         "<=floor, window changed"},
  {T_STEP_ROUND_TRIPS,         0,     0,  false, 0,    0,                "0"},
  {T_FIRST_KEY_ROUND_TRIPS,    1,     0,  false, 0,    NO_LIMIT,         "<=floor, window changed"},
  {T_BYTES_BEFORE_MAP,         0,     0,  false, 0,    BYTES_BEFORE_MAP, "<=12 KB"},
  {T_START_BYTES,              0,     0,  false, 0,    BYTES_BEFORE_MAP, "<=12 KB"},
  {T_HELP_ROUND_TRIPS,         0,     0,  false, 0,    0,                "0"},
  {T_KEYS_GROWTH,              1,     0,  false, 0,    NO_LIMIT,         "<=floor"},
  {T_FLOOD,                    3,     0,  false, 0,    NO_LIMIT,         "<=3x floor, picture right"},
}};
// clang-format on

constexpr bool targets_in_order() {
  for (std::size_t i = 0; i < TARGETS.size(); ++i) {
    if (TARGETS[i].id != static_cast<TargetId>(i)) {
      return false;
    }
  }
  return true;
}
static_assert(targets_in_order(), "TARGETS is indexed by TargetId");
static_assert(T_LINK_FRAME + LINK_RATES.size() == T_LINK_ROUND_TRIPS,
              "one link target for each LINK_RATES row");

// The larger flood is also held against the program's own smallest one:
// the cost of a key must not grow with the queue.
constexpr double FLOOD_GROWTH = 1.2;

}  // namespace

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
  // A row judged by its row of TARGETS.
  const double round_trip = 2 * o.delay_ms;
  auto judged = [&](const std::string& label, const std::vector<Cell>& v, int decimals,
                    TargetId id) {
    const Target& t = TARGETS[static_cast<std::size_t>(id)];
    bool met = true;
    if (t.floor_factor > 0) {
      const double extra = t.floor_extra + (t.plus_round_trip ? round_trip : 0);
      met = met && subject(v) <= t.floor_factor * (peer(floor, v) + extra);
    }
    if (t.xcalc_factor > 0) {
      met = met && subject(v) <= t.xcalc_factor * peer(xcalc, v);
    }
    if (t.limit >= 0) {
      met = met && subject(v) <= t.limit;
    }
    rows.push_back({label, v, decimals, t.text, yes_no(met)});
  };
  auto plain = [&](const std::string& label, const std::vector<Cell>& v, int decimals) {
    rows.push_back({label, v, decimals, "", ""});
  };

  for (std::size_t l = 0; l < LOCALES.size(); ++l) {
    judged(std::string("first frame, ") + LOCALES[l] + " (ms)",
           per_program([&](const Figures& x) { return number(median(x.frame_ms[l])); }), 2,
           T_FIRST_FRAME);
  }
  for (std::size_t l = 0; l < LOCALES.size(); ++l) {
    plain(std::string("  window mapped, ") + LOCALES[l] + " (ms)",
          per_program([&](const Figures& x) { return number(median(x.map_ms[l])); }), 2);
  }
  if (!o.remote.empty()) {
    for (std::size_t k = 0; k < LINK_RATES.size(); ++k) {
      const LinkRate& rate = LINK_RATES[k];
      judged("first frame, " + format(round_trip, 0) + " ms" + rate.label + " link (ms)",
             per_program([k](const Figures& x) { return number(median(x.remote_frame_ms[k])); }), 1,
             static_cast<TargetId>(T_LINK_FRAME + static_cast<int>(k)));
      if (k == 0) {
        judged("  round trips on the way",
               per_program([](const Figures& x) { return number(median(x.remote_waits)); }), 0,
               T_LINK_ROUND_TRIPS);
      }
    }
  }
  judged("peak RSS once idle (kB)",
         per_program([](const Figures& x) { return number(median(x.hwm_kb)); }), 0, T_PEAK_RSS);
  judged("CPU while idle " + format(o.idle_s, 0) + " s (ms)",
         per_program([](const Figures& x) { return number(x.idle.idle_cpu_ms); }), 1, T_IDLE_CPU);
  judged("  requests while idle", per_program([](const Figures& x) {
           return number(static_cast<double>(x.idle.idle_requests));
         }),
         0, T_IDLE_REQUESTS);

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
    judged("full repaint" + in + ": requests",
           traffic(&TrafficResult::repaint, &Traffic::requests, nullptr), 0, T_REPAINT_REQUESTS);
    judged("  bytes", traffic(&TrafficResult::repaint, &Traffic::bytes, nullptr), 0,
           T_REPAINT_BYTES);
    judged("  round trips", traffic(&TrafficResult::repaint, &Traffic::replies, nullptr), 0,
           T_REPAINT_ROUND_TRIPS);
    judged("key press after the first" + in + ": requests",
           traffic(&TrafficResult::key, &Traffic::requests, &TrafficResult::key_changed), 0,
           T_KEY_REQUESTS);
    plain("  bytes", traffic(&TrafficResult::key, &Traffic::bytes, &TrafficResult::key_changed), 0);
    judged("  round trips",
           traffic(&TrafficResult::key, &Traffic::replies, &TrafficResult::key_changed), 0,
           T_KEY_ROUND_TRIPS);
    plain(
        "operator key (+)" + in + ": requests",
        traffic(&TrafficResult::operator_key, &Traffic::requests, &TrafficResult::operator_changed),
        0);
    plain("undo (Ctrl+Z)" + in + ": requests",
          traffic(&TrafficResult::undo, &Traffic::requests, nullptr), 0);
    judged("  round trips", traffic(&TrafficResult::undo, &Traffic::replies, nullptr), 0,
           T_STEP_ROUND_TRIPS);
    plain("redo (Ctrl+Y)" + in + ": requests",
          traffic(&TrafficResult::redo, &Traffic::requests, nullptr), 0);
    judged("  round trips", traffic(&TrafficResult::redo, &Traffic::replies, nullptr), 0,
           T_STEP_ROUND_TRIPS);
    plain("first key press" + in + ": requests",
          traffic(&TrafficResult::first_key, &Traffic::requests, &TrafficResult::first_key_changed),
          0);
    judged("  round trips",
           traffic(&TrafficResult::first_key, &Traffic::replies, &TrafficResult::first_key_changed),
           0, T_FIRST_KEY_ROUND_TRIPS);
    plain("start-up to first frame" + in + ": requests",
          traffic(&TrafficResult::startup, &Traffic::requests, nullptr), 0);
    plain("  replies", traffic(&TrafficResult::startup, &Traffic::replies, nullptr), 0);
    // What a narrow link carries: the requests' bytes, most of them before
    // the window is even mapped, and the answers'.
    judged("  bytes sent before MapWindow",
           traffic(&TrafficResult::before_map, &Traffic::bytes, nullptr), 0, T_BYTES_BEFORE_MAP);
    judged("  bytes sent", traffic(&TrafficResult::startup, &Traffic::bytes, nullptr), 0,
           T_START_BYTES);
    plain("  bytes received", traffic(&TrafficResult::startup, &Traffic::reply_bytes, nullptr), 0);
    plain("first ?" + in + ": requests",
          traffic(&TrafficResult::first_help, &Traffic::requests, nullptr), 0);
    judged("  round trips", traffic(&TrafficResult::first_help, &Traffic::replies, nullptr), 0,
           T_HELP_ROUND_TRIPS);
    plain("then 1 ? 7, the help of 7" + in + ": requests",
          traffic(&TrafficResult::help, &Traffic::requests, nullptr), 0);
    judged("  round trips", traffic(&TrafficResult::help, &Traffic::replies, nullptr), 0,
           T_HELP_ROUND_TRIPS);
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
  judged(
      "VmRSS growth, " + std::to_string(o.keys) + " keys (kB)",
      per_program([](const Figures& x) { return number(static_cast<double>(x.keys.growth_kb)); }),
      0, T_KEYS_GROWTH);
  std::vector<std::vector<Cell>> flood_cells;
  for (std::size_t k = 0; k < FLOODS.size(); ++k) {
    flood_cells.push_back(per_program([&](const Figures& x) {
      return x.flood_right[k] ? number(x.floods[k].cpu_us_per_key) : Cell{0, "wrong"};
    }));
  }
  for (std::size_t k = 0; k < FLOODS.size(); ++k) {
    const std::string label = "CPU per key, flood of " + std::to_string(FLOODS[k]) + " (us)";
    if (k == 0) {
      judged(label, flood_cells[k], 2, T_FLOOD);
      continue;
    }
    const Target& t = TARGETS[T_FLOOD];
    const bool flat = subject(flood_cells[k]) <= FLOOD_GROWTH * subject(flood_cells[0]);
    const bool near_floor = subject(flood_cells[k]) <= t.floor_factor * peer(floor, flood_cells[k]);
    rows.push_back(
        {label, flood_cells[k], 2,
         "<=3x floor, <=" + format(FLOOD_GROWTH, 1) + "x own " + std::to_string(FLOODS[0]),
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

// The scale-1 program's window resized to twice its size (the server's lists
// of fonts, asked at once, then the new fonts' bounds, asked at once: two
// waits), back (nothing asked) and to twice again (nothing asked: the fonts
// are kept); the replies of each, with the requests beside them.
namespace {

void print_resizes(const Figures& one, std::FILE* out) {
  for (std::size_t l = 0; l < LOCALES.size(); ++l) {
    const TrafficResult& t = one.traffic[l];
    const bool counts = t.ok && t.resized;
    const std::string in = std::string(", ") + LOCALES[l];
    auto resize = [&](const std::string& label, const Traffic& part, double limit,
                      const char* target) {
      std::fprintf(out, "%-36s %10s\n", (label + in + ": requests").c_str(),
                   counts ? format(static_cast<double>(part.requests), 0).c_str() : "unchanged");
      std::fprintf(
          out, "%-36s %10s %10s %9s  %-30s %s\n", "  replies",
          counts ? format(static_cast<double>(part.replies), 0).c_str() : "unchanged", "", "",
          target,
          limit < 0 ? "" : yes_no(counts && static_cast<double>(part.replies) <= limit).c_str());
    };
    resize("resize to twice", t.resize_new, -1, "lists, then bounds");
    resize("resize back", t.resize_back, 0, "0");
    resize("resize to twice again", t.resize_seen, 0, "0 (fonts kept)");
  }
}

}  // namespace

// The program at a scale (abacor-x2 at 2, abacor-x1.5 at 1.5) against
// itself at scale 1, measured in the same run: the first frame within 1.3
// times, and no more requests or round trips for a key or a full repaint,
// in both locales.  Scale 1 is the program named abacor-x1 when there is
// one, which takes its scale from a resource file as the scaled one does,
// else the first program; the first frame is shown against the first
// program too.  The figures over the link and the start-up's replies are
// shown without a target.  Then the resizes of the scale-1 program's window.
void print_scale(const std::vector<Program>& programs, const std::vector<Figures>& f,
                 const Options& o, std::FILE* out, const char* name, const char* title) {
  const int scaled = index_of(programs, name);
  if (scaled <= 0) {
    return;
  }
  const int baseline = std::max(0, index_of(programs, "abacor-x1"));
  const Figures& plain = f[0];
  const Figures& one = f[static_cast<std::size_t>(baseline)];
  const Figures& two = f[static_cast<std::size_t>(scaled)];
  std::fprintf(out, "\n%-36s %10s %10s %9s  %-30s %s\n", title,
               programs[static_cast<std::size_t>(baseline)].name.c_str(), name, "ratio", "target",
               "met");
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
  print_resizes(one, out);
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

}  // namespace abacor::bench
