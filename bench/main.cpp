// abacor-bench: start-up time, memory, CPU and X traffic of a few programs,
// measured side by side on the X server named by $DISPLAY, and their start-up
// over a slow link.  It prints figures, and judges only by the targets it
// sets from the floor and xcalc measured in the same run.  Start reading at
// run_benchmark: the figures come from measure_start (one start watched
// through RECORD, which sees each request as the server dispatches it),
// measure_flood (keys sent with XTEST) and measure_traffic (the program behind
// xtrace); the print_ functions show them.  A Session is one run of one program.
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
  print_scale(measured, figures, o, stdout, "abacor-x2", "scale 2 against scale 1");
  print_scale(measured, figures, o, stdout, "abacor-x1.5", "scale 1.5 against scale 1");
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
      "abacor-x2 (the first one at scale 2) and one named abacor-x1.5 (at 1.5) are\n"
      "compared with the one named abacor-x1 (at scale 1 the same way), else with\n"
      "the first one; the resizes are abacor-x1's.  A program\n"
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

}  // namespace abacor::bench

int main(int argc, char** argv) {
  using namespace abacor::bench;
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
