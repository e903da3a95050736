// Round trips of read_window (a 64 x 32 block, as the page asks) through
// each transport: serve mode over loopback HTTP, timed here, and the window's
// custom scheme, timed by the page itself through the test hooks (only in
// builds with the tests). Prints the median, 95th percentile and maximum.
//
//   lumacel_transport_bench LUMACEL_PROGRAM WORKBOOK [CALLS]
#include <httplib.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// A child process whose standard output is read line by line.
struct Child {
  pid_t pid = -1;
  int out = -1;
  std::string buffer;

  Child(std::vector<std::string> argv, const std::vector<std::string>& extra_env) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
    env.insert(env.end(), extra_env.begin(), extra_env.end());
    std::vector<char*> args;
    std::vector<char*> envs;
    for (auto& a : argv) args.push_back(a.data());
    for (auto& e : env) envs.push_back(e.data());
    args.push_back(nullptr);
    envs.push_back(nullptr);
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    if (posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), envs.data()) != 0) {
      pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(fds[1]);
    out = fds[0];
  }

  ~Child() {
    if (pid > 0) {
      kill(-pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
    if (out >= 0) close(out);
  }

  // The first line that contains `part`, within `seconds`.
  std::optional<std::string> line_with(const std::string& part, int seconds) {
    const auto deadline = Clock::now() + std::chrono::seconds(seconds);
    for (;;) {
      for (size_t end; (end = buffer.find('\n')) != std::string::npos;) {
        std::string line = buffer.substr(0, end);
        buffer.erase(0, end + 1);
        if (line.find(part) != std::string::npos) return line;
      }
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return std::nullopt;
      pollfd fd{out, POLLIN, 0};
      if (poll(&fd, 1, static_cast<int>(left)) <= 0) continue;
      char chunk[4096];
      const ssize_t n = read(out, chunk, sizeof chunk);
      if (n <= 0) return std::nullopt;
      buffer.append(chunk, static_cast<size_t>(n));
    }
  }
};

std::string json_string(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

void report(const char* transport, std::vector<double> ms, size_t bytes) {
  std::sort(ms.begin(), ms.end());
  const auto at = [&](double q) { return ms[static_cast<size_t>(q * (ms.size() - 1))]; };
  std::printf(
      "%-6s read_window 64x32: %zu calls, %zu bytes each, median %.3f ms, "
      "p95 %.3f ms, max %.3f ms\n",
      transport, ms.size(), bytes, at(0.5), at(0.95), ms.back());
}

int bench_serve(const std::string& program, const std::string& workbook, int calls) {
  Child child({program, "--serve=0", workbook}, {});
  const auto line = child.line_with("is serving on", 30);
  std::smatch match;
  static const std::regex address(R"(http://127\.0\.0\.1:(\d+)/\?token=([0-9a-f]+))");
  if (!line || !std::regex_search(*line, match, address)) {
    std::fprintf(stderr, "serve mode did not start\n");
    return 1;
  }
  httplib::Client client("127.0.0.1", std::stoi(match[1]));
  client.set_keep_alive(true);
  // As browsers do: without it a request written in two pieces waits for
  // the delayed acknowledgement of the first.
  client.set_tcp_nodelay(true);
  const httplib::Headers headers = {{"X-Lumacel-Token", match[2]}};
  const auto post = [&](const std::string& command, const std::string& body) {
    return client.Post(("/ipc/" + command).c_str(), headers, body, "application/json");
  };
  if (auto opened = post("open_file", "{\"path\":" + json_string(workbook) + "}");
      !opened || opened->status != 200) {
    std::fprintf(stderr, "open_file failed\n");
    return 1;
  }
  post("load_sheet", "{\"sheet\":0}");
  for (int i = 0; i < 3000; ++i) {
    const auto status = post("status", "{\"sheet\":0,\"from\":0}");
    if (status && status->body.find("\"done\":true") != std::string::npos) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::vector<double> ms;
  size_t bytes = 0;
  for (int i = 0; i < calls; ++i) {
    const int r0 = (i % 16) * 64;
    const std::string body = "{\"sheet\":0,\"r0\":" + std::to_string(r0) +
                             ",\"r1\":" + std::to_string(r0 + 64) + ",\"c0\":0,\"c1\":32}";
    const auto t0 = Clock::now();
    const auto answer = post("read_window", body);
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    if (!answer || answer->status != 200) {
      std::fprintf(stderr, "read_window failed\n");
      return 1;
    }
    bytes = answer->body.size();
  }
  report("serve", std::move(ms), bytes);
  return 0;
}

void bench_window(const std::string& program, const std::string& workbook) {
  Child child({"xvfb-run", "-a", "-s", "-screen 0 1600x1000x24", program, workbook},
              {"LUMACEL_TEST_PROBE=bench", "ASAN_OPTIONS=detect_leaks=0"});
  const auto line = child.line_with("lumacel-test: probe", 120);
  if (!line) {
    std::printf(
        "window: not measured (needs xvfb-run and a build with the tests, whose "
        "test hooks time the calls inside the page)\n");
    return;
  }
  std::smatch match;
  static const std::regex numbers(R"("bench":\{[^}]*\})");
  std::printf("window read_window 64x32 (timed by the page): %s\n",
              std::regex_search(*line, match, numbers) ? match[0].str().c_str() : line->c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: lumacel_transport_bench LUMACEL_PROGRAM WORKBOOK [CALLS]\n");
    return 2;
  }
  const int calls = argc > 3 ? std::max(1, std::atoi(argv[3])) : 1000;
  if (const int failed = bench_serve(argv[1], argv[2], calls)) return failed;
  bench_window(argv[1], argv[2]);
  return 0;
}
