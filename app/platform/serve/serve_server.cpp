#include "platform/serve/serve_server.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <utility>

#include "platform/serve/request_guard.h"

namespace lumacel::host {

namespace {

// Enough threads for a browser's parallel connections (each keeps its thread
// while it is kept alive) and a few long commands at once.
constexpr size_t kServerThreads = 32;

std::optional<std::string> header(const httplib::Request& request, const char* name) {
  if (!request.has_header(name)) return std::nullopt;
  return request.get_header_value(name);
}

void refuse(httplib::Response& response) {
  const IpcAnswer answer = ipc_forbidden();
  response.status = answer.status;
  response.set_content(answer.body, answer.content_type.c_str());
}

}  // namespace

struct ServeServer::State {
  const CommandDispatcher& dispatcher;
  const PageAssets& assets;
  std::string token;
  uint16_t port = 0;
  httplib::Server http;
  std::thread listener;

  State(const CommandDispatcher& d, const PageAssets& a, std::string t)
      : dispatcher(d), assets(a), token(std::move(t)) {}

  void install_routes();
  void serve_command(const httplib::Request& request, httplib::Response& response);
  void serve_asset(const httplib::Request& request, httplib::Response& response);
};

void ServeServer::State::install_routes() {
  http.new_task_queue = [] { return new httplib::ThreadPool(kServerThreads); };
  http.set_payload_max_length(kMaxIpcBodyBytes);
  http.set_keep_alive_max_count(100000);
  http.set_tcp_nodelay(true);
  http.set_pre_routing_handler(
      [this](const httplib::Request& request, httplib::Response& response) {
        const std::string host = request.get_header_value("Host");
        if (!host_allowed(host, port) || !origin_allowed(header(request, "Origin"), host)) {
          refuse(response);
          return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
      });
  http.Post(R"(/ipc/.*)", [this](const httplib::Request& request, httplib::Response& response) {
    serve_command(request, response);
  });
  http.Get(R"(/.*)", [this](const httplib::Request& request, httplib::Response& response) {
    serve_asset(request, response);
  });
}

void ServeServer::State::serve_command(const httplib::Request& request,
                                       httplib::Response& response) {
  response.set_header("Cache-Control", "no-store");
  if (!token_matches(request.get_header_value(kTokenHeader), token)) {
    refuse(response);
    return;
  }
  const auto name = ipc_command_name(request.path);
  IpcAnswer answer;
  if (!name) {
    answer = ipc_unknown_command(std::string_view(request.path).substr(5));
  } else {
    std::promise<IpcAnswer> promise;
    auto future = promise.get_future();
    dispatcher.dispatch(std::string(*name), request.body,
                        [&promise](IpcAnswer done) { promise.set_value(std::move(done)); });
    answer = future.get();
  }
  response.status = answer.status;
  response.set_content(std::move(answer.body), answer.content_type.c_str());
}

void ServeServer::State::serve_asset(const httplib::Request& request, httplib::Response& response) {
  const auto asset = assets.get(request.path);
  if (!asset) {
    response.status = 404;
    response.set_content("not found", "text/plain");
    return;
  }
  response.set_header("Content-Security-Policy",
                      content_security_policy("http://127.0.0.1:" + std::to_string(port)));
  response.set_header("X-Content-Type-Options", "nosniff");
  response.set_header("Cache-Control", "no-cache");
  const std::string_view bytes = asset->bytes();
  response.set_content(bytes.data(), bytes.size(), asset->content_type().c_str());
}

Result<std::unique_ptr<ServeServer>, std::string> ServeServer::start(
    const CommandDispatcher& dispatcher, const PageAssets& assets, uint16_t port,
    std::string token) {
  auto state = std::make_unique<State>(dispatcher, assets, std::move(token));
  state->install_routes();
  if (port == 0) {
    const int bound = state->http.bind_to_any_port("127.0.0.1");
    if (bound <= 0) return fail(std::string("cannot listen on 127.0.0.1"));
    state->port = static_cast<uint16_t>(bound);
  } else {
    if (!state->http.bind_to_port("127.0.0.1", port)) {
      return fail("cannot listen on 127.0.0.1:" + std::to_string(port));
    }
    state->port = port;
  }
  State* raw = state.get();
  auto ended = std::make_shared<std::atomic<bool>>(false);
  state->listener = std::thread([raw, ended] {
    raw->http.listen_after_bind();
    ended->store(true);
  });
  // stop() only ends a server that is already running, so wait for that.
  while (!state->http.is_running() && !ended->load()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (ended->load()) {
    state->listener.join();
    return fail("cannot serve on 127.0.0.1:" + std::to_string(state->port));
  }
  return std::unique_ptr<ServeServer>(new ServeServer(std::move(state)));
}

ServeServer::ServeServer(std::unique_ptr<State> state) : state_(std::move(state)) {}

ServeServer::~ServeServer() {
  state_->http.stop();
  state_->listener.join();
}

uint16_t ServeServer::port() const { return state_->port; }

const std::string& ServeServer::token() const { return state_->token; }

std::string ServeServer::address() const {
  return "http://127.0.0.1:" + std::to_string(state_->port) + "/?token=" + state_->token;
}

}  // namespace lumacel::host
