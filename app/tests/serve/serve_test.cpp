// Serve mode over real HTTP on loopback: who may call, and how answers
// arrive (JSON, raw bytes, rejections as their JSON value).
#include <gtest/gtest.h>
#include <httplib.h>

#include <regex>
#include <thread>

#include "commands/command_dispatcher.h"
#include "commands/worker_pool.h"
#include "platform/serve/request_guard.h"
#include "platform/serve/serve_server.h"
#include "support/test_host.h"

namespace lumacel::host {
namespace {

using testing::TempFolder;
using testing::TestHost;

constexpr const char* kToken = "0123456789abcdef0123456789abcdef";

class ServeMode : public ::testing::Test {
 protected:
  void SetUp() override {
    auto started = ServeServer::start(dispatcher_, assets_, 0, kToken);
    ASSERT_TRUE(started.has_value()) << started.error();
    server_ = std::move(started).value();
    client_ = std::make_unique<httplib::Client>("127.0.0.1", server_->port());
  }

  std::string host_header() const { return "127.0.0.1:" + std::to_string(server_->port()); }

  httplib::Result post(const std::string& command, const Json& args,
                       httplib::Headers headers = {{kTokenHeader, kToken}}) {
    return client_->Post(("/ipc/" + command).c_str(), headers, args.dump(), "application/json");
  }

  std::string workbook() {
    return testing::write_file(files_.path(), "book.xlsx", testing::sample_workbook());
  }

  TempFolder files_;
  TestHost host_;
  WorkerPool loop_{1};
  WorkerPool workers_{4};
  CommandDispatcher dispatcher_{host_.router(), loop_, workers_};
  PageAssets assets_;
  std::unique_ptr<ServeServer> server_;
  std::unique_ptr<httplib::Client> client_;
};

TEST_F(ServeMode, AddressCarriesPortAndToken) {
  EXPECT_EQ(server_->address(),
            "http://127.0.0.1:" + std::to_string(server_->port()) + "/?token=" + kToken);
}

TEST_F(ServeMode, PageNeedsNoTokenAndCarriesThePolicy) {
  const auto page = client_->Get("/?token=abc");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
  EXPECT_EQ(page->get_header_value("Content-Security-Policy"),
            "default-src 'self'; style-src 'self' 'unsafe-inline'; font-src 'self'; "
            "img-src 'self' data:; connect-src 'self' ipc: " +
                std::string("http://") + host_header());
  EXPECT_NE(page->body.find("Lumacel Reader V2.2"), std::string::npos);
  EXPECT_EQ(client_->Get("/assets/app.js")->status, 200);
  EXPECT_EQ(client_->Get("/nothing-here")->status, 404);
}

TEST_F(ServeMode, CommandsNeedTheToken) {
  const Json args = Json::object();
  EXPECT_EQ(post("excel_stage", args, {})->status, 403);
  EXPECT_EQ(post("excel_stage", args, {{kTokenHeader, "0123456789abcdef0123456789abcdee"}})->status,
            403);
  EXPECT_EQ(post("excel_stage", args, {{kTokenHeader, ""}})->status, 403);
  const auto ok = post("excel_stage", args);
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->status, 200);
  EXPECT_EQ(ok->body, "\"idle\"");
}

TEST_F(ServeMode, ForeignHostOrOriginIsRefused) {
  const std::string port = std::to_string(server_->port());
  struct Case {
    httplib::Headers headers;
    int status;
  };
  const std::vector<Case> cases = {
      {{{"Host", "evil.example:" + port}}, 403},
      {{{"Host", "127.0.0.1:1"}}, 403},
      {{{"Host", "127.0.0.1"}}, 403},
      {{{"Host", "localhost:" + port}}, 200},
      {{{"Origin", "http://evil.example"}}, 403},
      {{{"Origin", "null"}}, 403},
      {{{"Origin", "http://localhost:" + port}}, 403},
      {{{"Origin", "http://127.0.0.1:" + port}}, 200},
      {{{"Host", "localhost:" + port}, {"Origin", "http://localhost:" + port}}, 200},
  };
  for (const auto& c : cases) {
    httplib::Headers headers = c.headers;
    headers.emplace(kTokenHeader, kToken);
    const auto answer = post("excel_available", Json::object(), headers);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, c.status)
        << c.headers.begin()->first << ": " << c.headers.begin()->second;
    // The page itself is guarded the same way.
    EXPECT_EQ(client_->Get("/", c.headers)->status, c.status);
  }
}

TEST_F(ServeMode, RejectionsArriveAsTheirJsonValue) {
  auto answer = post("status", {{"sheet", 0}, {"from", 0}});
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 422);
  EXPECT_EQ(answer->get_header_value("Content-Type"), "application/json");
  EXPECT_EQ(Json::parse(answer->body), Json("No file is open"));

  answer = post("open_file", {{"path", (files_.path() / "none.xlsx").string()}});
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 422);
  EXPECT_EQ(Json::parse(answer->body)["problem"], "missing");

  answer = post("no_such_command", Json::object());
  EXPECT_EQ(answer->status, 404);
  answer = client_->Post("/ipc/status", {{kTokenHeader, kToken}}, "{", "application/json");
  EXPECT_EQ(answer->status, 422);
  answer = client_->Post("/ipc/status", {{kTokenHeader, kToken}},
                         std::string(kMaxIpcBodyBytes + 1, ' '), "application/json");
  EXPECT_EQ(answer->status, 413);
}

TEST_F(ServeMode, CellWindowArrivesAsBytes) {
  const auto opened = post("open_file", {{"path", workbook()}});
  ASSERT_EQ(opened->status, 200);
  EXPECT_EQ(Json::parse(opened->body)["tab"], 1);
  ASSERT_EQ(post("load_sheet", {{"sheet", 0}})->status, 200);
  for (int i = 0; i < 2000; ++i) {
    const auto status = post("status", {{"sheet", 0}, {"from", 0}});
    if (Json::parse(status->body)["done"] == true) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const auto window =
      post("read_window", {{"sheet", 0}, {"r0", 2}, {"r1", 3}, {"c0", 0}, {"c1", 2}});
  ASSERT_TRUE(window);
  EXPECT_EQ(window->status, 200);
  EXPECT_EQ(window->get_header_value("Content-Type"), "application/octet-stream");
  EXPECT_EQ(window->body, std::string("\2\4\0\0\0beta\1\1\0\0\0"
                                      "2",
                                      15));
}

TEST(ServeToken, RandomHexEveryTime) {
  const std::string a = make_serve_token().value();
  const std::string b = make_serve_token().value();
  EXPECT_TRUE(std::regex_match(a, std::regex("[0-9a-f]{32}")));
  EXPECT_NE(a, b);
  EXPECT_TRUE(token_matches(a, a));
  EXPECT_FALSE(token_matches(a, b));
  EXPECT_FALSE(token_matches(a.substr(1), a));
}

}  // namespace
}  // namespace lumacel::host
