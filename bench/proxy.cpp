// abacor-bench-proxy SOCKET PORT DELAY_MS [KBIT_S]: a slow link for the
// benchmark.  It listens on the Unix socket SOCKET (in /tmp/.X11-unix, an
// ordinary display to clients) and connects each client to 127.0.0.1:PORT;
// what one side sends reaches the other DELAY_MS later, and with KBIT_S each
// direction carries at most that many kilobits a second.  One poll loop
// (run) serves every link: a Link holds the chunks in flight each way, each
// written once it is due; a closed side's peer is closed once all it sent is
// delivered.  It runs until killed, and then removes its socket.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <list>
#include <string>
#include <vector>

namespace {

struct Chunk {
  double due;         // ms on CLOCK_MONOTONIC
  std::string bytes;  // empty: the sender closed
  std::size_t sent = 0;
};

// One direction: what was read from `from` and is waiting to go to `to`.
struct Flow {
  int from = -1;
  int to = -1;
  bool closed = false;   // `from` has closed; its close is queued
  double wire_free = 0;  // with a rate: when the last byte read so far has left
  std::deque<Chunk> chunks;
};

// A narrow link's bytes leave in packets of this size, each due once it has
// crossed, so that the far side reads a long answer as it streams in.
constexpr std::size_t PACKET = 1448;

struct Link {
  Flow up;    // client to server
  Flow down;  // server to client
  bool done = false;
};

volatile sig_atomic_t stop = 0;

void on_signal(int) { stop = 1; }

double now_ms() {
  timespec ts = {};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

int connect_server(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    std::perror("abacor-bench-proxy: connect");
    if (fd >= 0) close(fd);
    return -1;
  }
  // The delay is the proxy's; the kernel must not add its own.
  const int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

// Reads what has arrived on flow.from; false when the link is to end at once.
// bytes_per_ms 0: no limit.
bool take(Flow& flow, double delay, double bytes_per_ms) {
  char buf[65536];
  const ssize_t got = read(flow.from, buf, sizeof buf);
  if (got > 0 && bytes_per_ms <= 0) {
    flow.chunks.push_back({now_ms() + delay, std::string(buf, static_cast<std::size_t>(got))});
    return true;
  }
  if (got > 0) {
    const auto size = static_cast<std::size_t>(got);
    double left = std::max(now_ms(), flow.wire_free);
    for (std::size_t at = 0; at < size; at += PACKET) {
      const std::size_t n = std::min(PACKET, size - at);
      left += static_cast<double>(n) / bytes_per_ms;
      flow.chunks.push_back({left + delay, std::string(buf + at, n)});
    }
    flow.wire_free = left;
    return true;
  }
  if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
    return true;
  }
  flow.closed = true;
  flow.chunks.push_back({now_ms() + delay, std::string()});
  return true;
}

// Writes what is due; false once the closing chunk is due (the link ends).
bool give(Flow& flow, double now) {
  while (!flow.chunks.empty() && flow.chunks.front().due <= now) {
    Chunk& c = flow.chunks.front();
    if (c.bytes.empty()) {
      return false;
    }
    const ssize_t put = write(flow.to, c.bytes.data() + c.sent, c.bytes.size() - c.sent);
    if (put < 0) {
      return errno == EAGAIN || errno == EINTR;
    }
    c.sent += static_cast<std::size_t>(put);
    if (c.sent < c.bytes.size()) {
      return true;  // the rest when the socket has room
    }
    flow.chunks.pop_front();
  }
  return true;
}

int run(const std::string& socket_name, int port, double delay, double bytes_per_ms) {
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket_name.c_str());
  unlink(socket_name.c_str());
  if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, 16) != 0) {
    std::perror("abacor-bench-proxy: listen");
    return 1;
  }
  std::list<Link> links;
  while (stop == 0) {
    // First the listener, then each flow's source; last the destinations
    // that still owe part of a chunk, which wake the loop when they take more.
    std::vector<pollfd> fds = {{listener, POLLIN, 0}};
    std::vector<pollfd> owed;
    std::vector<Flow*> flows;
    double next_due = -1;
    for (Link& link : links) {
      for (Flow* flow : {&link.up, &link.down}) {
        fds.push_back({flow->from, static_cast<short>(flow->closed ? 0 : POLLIN), 0});
        flows.push_back(flow);
        if (!flow->chunks.empty()) {
          const double due = flow->chunks.front().due;
          next_due = next_due < 0 ? due : std::min(next_due, due);
          if (flow->chunks.front().sent > 0) {
            owed.push_back({flow->to, POLLOUT, 0});
          }
        }
      }
    }
    fds.insert(fds.end(), owed.begin(), owed.end());
    int timeout = -1;
    if (next_due >= 0 && owed.empty()) {
      timeout = std::max(0, static_cast<int>(next_due - now_ms()) + 1);
    } else if (!owed.empty()) {
      timeout = 1;
    }
    if (poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) {
      std::perror("abacor-bench-proxy: poll");
      break;
    }
    if ((fds[0].revents & POLLIN) != 0) {
      const int client = accept(listener, nullptr, nullptr);
      const int server = client >= 0 ? connect_server(port) : -1;
      if (server >= 0) {
        fcntl(client, F_SETFL, O_NONBLOCK);
        fcntl(server, F_SETFL, O_NONBLOCK);
        Link& link = links.emplace_back();
        link.up.from = link.down.to = client;
        link.down.from = link.up.to = server;
      } else if (client >= 0) {
        close(client);
      }
    }
    for (std::size_t i = 0; i < flows.size(); ++i) {
      if ((fds[i + 1].revents & (POLLIN | POLLHUP | POLLERR)) != 0 && !flows[i]->closed) {
        take(*flows[i], delay, bytes_per_ms);
      }
    }
    const double now = now_ms();
    for (auto it = links.begin(); it != links.end();) {
      const bool open = give(it->up, now) && give(it->down, now);
      if (!open) {
        close(it->up.from);
        close(it->down.from);
        it = links.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (Link& link : links) {
    close(link.up.from);
    close(link.down.from);
  }
  close(listener);
  unlink(socket_name.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) {
    std::fputs("usage: abacor-bench-proxy SOCKET PORT DELAY_MS [KBIT_S]\n", stderr);
    return 2;
  }
  // A kilobit a second is 1000 bits, an eighth of a byte a millisecond.
  const double bytes_per_ms = argc == 5 ? std::max(0.0, std::atof(argv[4])) / 8 : 0;
  signal(SIGTERM, on_signal);
  signal(SIGINT, on_signal);
  signal(SIGPIPE, SIG_IGN);
  return run(argv[1], std::atoi(argv[2]), std::atof(argv[3]), bytes_per_ms);
}
