// The command channel's wire rules shared by both transports.
#include "commands/ipc_exchange.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "commands/command_dispatcher.h"
#include "commands/json_text.h"
#include "commands/worker_pool.h"
#include "support/test_host.h"

namespace lumacel::host {
namespace {

TEST(IpcExchange, CommandNameFromPath) {
  EXPECT_EQ(ipc_command_name("/ipc/read_window"), std::optional<std::string_view>("read_window"));
  for (const char* path :
       {"/ipc/", "/ipc", "/ipc/Read", "/ipc/a/b", "/ipc/a.b", "/x/status", "/ipc/status?x=1"}) {
    EXPECT_FALSE(ipc_command_name(path).has_value()) << path;
  }
}

TEST(IpcExchange, BodyParsing) {
  EXPECT_EQ(parse_ipc_body("c", "").value(), Json::object());
  EXPECT_EQ(parse_ipc_body("c", " \n").value(), Json::object());
  EXPECT_EQ(parse_ipc_body("c", R"({"path":"a"})").value(), Json({{"path", "a"}}));
  EXPECT_EQ(parse_ipc_body("c", "[1]").error(),
            Json("invalid args for command `c`: expected a JSON object of arguments"));
  EXPECT_EQ(parse_ipc_body("c", "{").error(),
            Json("invalid args for command `c`: the body is not JSON (or nests too deeply)"));
  const std::string deep = "{\"a\":" + std::string(10000, '[') + std::string(10000, ']') + "}";
  EXPECT_FALSE(parse_ipc_body("c", deep).has_value());
  // Brackets inside strings do not count as nesting.
  const std::string text = "{\"a\":\"" + std::string(100, '[') + "\"}";
  EXPECT_TRUE(parse_ipc_body("c", text).has_value());
}

TEST(IpcExchange, AnswerStatusAndContentType) {
  const IpcAnswer json = ipc_answer(Reply::json(Json({{"a", 1}})));
  EXPECT_EQ(json.status, 200);
  EXPECT_EQ(json.content_type, "application/json");
  EXPECT_EQ(json.body, R"({"a":1})");

  const IpcAnswer bytes = ipc_answer(Reply::bytes({0, 1, 0, 0, 0, 'x'}));
  EXPECT_EQ(bytes.status, 200);
  EXPECT_EQ(bytes.content_type, "application/octet-stream");
  EXPECT_EQ(bytes.body, std::string("\0\1\0\0\0x", 6));

  const IpcAnswer rejected = ipc_answer(reject("No file is open"));
  EXPECT_EQ(rejected.status, 422);
  EXPECT_EQ(rejected.body, R"("No file is open")");

  EXPECT_EQ(ipc_unknown_command("nope").status, 404);
  EXPECT_EQ(ipc_unknown_command("nope").body, R"("unknown command: nope")");
  EXPECT_EQ(ipc_forbidden().status, 403);
}

TEST(IpcExchange, JsonTextNeverThrowsOnInvalidUtf8) {
  EXPECT_EQ(json_text(Json(std::string("a\xff"
                                       "b"))),
            "\"a\xEF\xBF\xBD"
            "b\"");
}

TEST(Dispatcher, QuickOnTheLoopLongOnAWorkerAnswerOnTheLoop) {
  CommandRouter router;
  std::thread::id quick_thread;
  std::thread::id long_thread;
  router.add("quick", CommandKind::Quick, [&](const CommandArgs&) -> CommandResult {
    quick_thread = std::this_thread::get_id();
    return reply_null();
  });
  router.add("slow", CommandKind::Long, [&](const CommandArgs&) -> CommandResult {
    long_thread = std::this_thread::get_id();
    return Reply::json(1);
  });
  WorkerPool loop(1);
  WorkerPool workers(2);
  std::promise<std::thread::id> loop_id;
  loop.post([&] { loop_id.set_value(std::this_thread::get_id()); });
  const std::thread::id loop_thread = loop_id.get_future().get();
  const CommandDispatcher dispatcher(router, loop, workers);

  for (const std::string name : {"quick", "slow", "missing"}) {
    std::promise<std::pair<IpcAnswer, std::thread::id>> done;
    dispatcher.dispatch(name, "{}", [&](IpcAnswer answer) {
      done.set_value({std::move(answer), std::this_thread::get_id()});
    });
    const auto [answer, done_thread] = done.get_future().get();
    EXPECT_EQ(done_thread, loop_thread) << name;
    EXPECT_EQ(answer.status, name == "missing" ? 404 : 200) << name;
  }
  EXPECT_EQ(quick_thread, loop_thread);
  EXPECT_NE(long_thread, loop_thread);
  EXPECT_NE(long_thread, std::thread::id());
}

TEST(Dispatcher, OversizedBodyIsRefusedBeforeParsing) {
  testing::TestHost host;
  WorkerPool loop(1);
  WorkerPool workers(1);
  const CommandDispatcher dispatcher(host.router(), loop, workers);
  const IpcAnswer answer = dispatcher.run_here("stat_path", std::string(kMaxIpcBodyBytes + 1, ' '));
  EXPECT_EQ(answer.status, 413);
  EXPECT_EQ(answer.body,
            R"("invalid args for command `stat_path`: the request body is too large")");
}

}  // namespace
}  // namespace lumacel::host
