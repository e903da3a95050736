// The program itself in serve mode: what it prints, that it serves the
// workbook named on its command line, and that without a display it starts
// in serve mode by itself.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>

#include <regex>

#include "platform/serve/request_guard.h"
#include "support/child_process.h"
#include "support/test_host.h"

namespace lumacel::host {
namespace {

using namespace std::chrono_literals;
using testing::ChildProcess;
using testing::TempFolder;

struct Address {
  int port = 0;
  std::string token;
};

std::optional<Address> parse_address(const std::string& line) {
  static const std::regex pattern(
      R"(Lumacel Reader is serving on http://127\.0\.0\.1:(\d+)/\?token=([0-9a-f]{32}))");
  std::smatch match;
  if (!std::regex_match(line, match, pattern)) return std::nullopt;
  return Address{std::stoi(match[1]), match[2]};
}

class Program : public ::testing::Test {
 protected:
  std::map<std::string, std::optional<std::string>> env() const {
    return {{"XDG_CONFIG_HOME", (home_.path() / "config").string()},
            {"XDG_STATE_HOME", (home_.path() / "state").string()},
            {"DISPLAY", std::nullopt},
            {"WAYLAND_DISPLAY", std::nullopt}};
  }

  void expect_serves_initial_path(ChildProcess& program, const std::string& path) {
    const auto line = program.wait_for_line("Lumacel Reader is serving on", 30s);
    ASSERT_TRUE(line.has_value());
    const auto address = parse_address(*line);
    ASSERT_TRUE(address.has_value()) << *line;
    httplib::Client client("127.0.0.1", address->port);
    const auto answer = client.Post("/ipc/initial_path", {{kTokenHeader, address->token}}, "{}",
                                    "application/json");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(Json::parse(answer->body), Json(path));
    EXPECT_EQ(program.stop(SIGTERM, 20s), 0);
  }

  TempFolder home_;
};

TEST_F(Program, ServeModePrintsItsAddress) {
  ChildProcess program({LUMACEL_PROGRAM, "--serve=0", "/data/book.xlsx"}, env());
  ASSERT_TRUE(program.started());
  expect_serves_initial_path(program, "/data/book.xlsx");
}

TEST_F(Program, WithoutADisplayItServesByItself) {
  ChildProcess program({LUMACEL_PROGRAM, "/data/other.xlsx"}, env());
  ASSERT_TRUE(program.started());
  expect_serves_initial_path(program, "/data/other.xlsx");
}

TEST_F(Program, UnknownOptionIsAUsageError) {
  ChildProcess program({LUMACEL_PROGRAM, "--bogus"}, env());
  ASSERT_TRUE(program.started());
  EXPECT_EQ(program.wait_exit(30s), 2);
}

}  // namespace
}  // namespace lumacel::host
