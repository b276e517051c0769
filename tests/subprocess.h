// Runs a built program as a child process and collects what it printed.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace abacor::testing {

struct RunResult {
  int status;       // exit status, or 128 + signal number
  std::string out;  // standard output
  std::string err;  // standard error
};

struct RunOptions {
  std::string input;      // fed to standard input, then closed
  std::string directory;  // working directory; empty: the test's own
  // Environment changes: a name with a value sets it, a name alone
  // ("NAME" with no "=") removes it.
  std::vector<std::string> environment;
  // The child is killed (status 128 + SIGKILL) when it has not ended this
  // many milliseconds after its start; 0 waits for ever.
  int time_limit_ms = 0;
};

RunResult run_program(const std::string& path, const std::vector<std::string>& args,
                      const RunOptions& options = {});

// abacor-headless with the given arguments and typed keys.
RunResult run_headless(const std::vector<std::string>& args, const std::string& keys,
                       const RunOptions& options = {});

// The value of "name=" on its own line of a headless report, or "<missing>".
std::string report_field(const std::string& report, const std::string& name);

}  // namespace abacor::testing
