// Runs a built program as a child process (see subprocess.h).
#include "tests/subprocess.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace abacor::testing {
namespace {

// Runs in the child between fork and exec, so the test's own environment stays as it was. The
// split is at the first '=': "A=b=c" sets A to "b=c", and "HOME=" sets an empty value where "HOME"
// removes the variable.
void apply_environment(const std::vector<std::string>& changes) {
  for (const std::string& change : changes) {
    const auto eq = change.find('=');
    if (eq == std::string::npos) {
      unsetenv(change.c_str());
    } else {
      setenv(change.substr(0, eq).c_str(), change.substr(eq + 1).c_str(), 1);
    }
  }
}

}  // namespace

// Both outputs are drained in one poll loop, so a child that fills one pipe is not left stuck
// while the other is being read. If a pipe cannot be made, nothing is started and the status is -1
// with the system's message in err.
RunResult run_program(const std::string& path, const std::vector<std::string>& args,
                      const RunOptions& options) {
  int in_pipe[2], out_pipe[2], err_pipe[2];
  if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0 || pipe(err_pipe) != 0) {
    return {-1, "", std::strerror(errno)};
  }
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in_pipe[0], 0);
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    // A copy of in_pipe[1] left open here would keep the child's own standard input from ever
    // reaching its end.
    for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) {
      close(fd);
    }
    if (!options.directory.empty() && chdir(options.directory.c_str()) != 0) {
      _exit(126);
    }
    apply_environment(options.environment);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& a : args) {
      argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    // execv returns only on failure. _exit then ends the child without running the exit handlers
    // or flushing the stdio buffers that fork copied from the test.
    execv(path.c_str(), argv.data());
    _exit(127);
  }
  close(in_pipe[0]);
  // While the parent held a write end, read would never report end of file and the loop below
  // would not finish.
  close(out_pipe[1]);
  close(err_pipe[1]);
  // The child may exit before reading all its input.
  std::signal(SIGPIPE, SIG_IGN);

  RunResult result{-1, "", ""};
  std::size_t written = 0;
  if (options.input.empty()) {
    close(in_pipe[1]);
    in_pipe[1] = -1;
  }
  pollfd fds[3] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}, {in_pipe[1], POLLOUT, 0}};
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(options.time_limit_ms);
  bool killed = false;
  int open_outputs = 2;
  while (open_outputs > 0) {
    const nfds_t n = in_pipe[1] >= 0 ? 3 : 2;
    int wait_ms = -1;
    if (options.time_limit_ms > 0 && !killed) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      // Clamped at 0 because poll takes a negative timeout as no limit. After the kill the wait is
      // unlimited again, until the outputs close.
      wait_ms = static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
    }
    const int ready = poll(fds, n, wait_ms);
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (ready == 0) {
      // Its outputs close as it dies.
      kill(pid, SIGKILL);
      killed = true;
      continue;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd >= 0 && (fds[i].revents & (POLLIN | POLLHUP)) != 0) {
        char buf[4096];
        const ssize_t got = read(fds[i].fd, buf, sizeof buf);
        if (got <= 0) {
          close(fds[i].fd);
          // poll ignores an entry whose descriptor is negative, so the other output keeps its
          // index.
          fds[i].fd = -1;
          --open_outputs;
        } else {
          (i == 0 ? result.out : result.err).append(buf, static_cast<std::size_t>(got));
        }
      }
    }
    // n tells whether the input entry was polled this round. An error or hang-up without POLLOUT
    // leaves put at -1, which drops the rest of the input.
    if (n == 3 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
      const ssize_t put =
          (fds[2].revents & POLLOUT) != 0
              ? write(in_pipe[1], options.input.data() + written, options.input.size() - written)
              : -1;
      if (put > 0) written += static_cast<std::size_t>(put);
      if (put <= 0 || written == options.input.size()) {
        close(in_pipe[1]);
        in_pipe[1] = -1;
      }
    }
  }
  // Input may be left over when the child closes both outputs early; closing it before waitpid
  // lets a child still reading see the end.
  if (in_pipe[1] >= 0) close(in_pipe[1]);
  int status = 0;
  waitpid(pid, &status, 0);
  // A run ended by SIGKILL gives 128 + 9 = 137.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

RunResult run_headless(const std::vector<std::string>& args, const std::string& keys,
                       const RunOptions& options) {
  // keys replaces whatever input the options held.
  RunOptions with_input = options;
  with_input.input = keys;
  return run_program(ABACOR_HEADLESS_PATH, args, with_input);
}

std::string report_field(const std::string& report, const std::string& name) {
  const std::string key = name + "=";
  std::size_t pos = 0;
  std::string found = "<missing>";
  // The last line wins: with --trace, display= and op= appear many times.
  while ((pos = report.find(key, pos)) != std::string::npos) {
    // Only a match at the start of a line counts, so "op=" inside "last_op=" is passed over. In
    // "regs=5\n" the value's length is 6 - 0 - 5 = 1.
    if (pos == 0 || report[pos - 1] == '\n') {
      const auto end = report.find('\n', pos);
      found = report.substr(pos + key.size(),
                            end == std::string::npos ? std::string::npos : end - pos - key.size());
    }
    pos += key.size();
  }
  return found;
}

}  // namespace abacor::testing
