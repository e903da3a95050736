// Serve mode's HTTP server (cpp-httplib) on 127.0.0.1: the page's files for
// GET, and POST /ipc/<command> carried through the command dispatcher, with
// the checks of request_guard.h. Runs on its own threads from start() until
// it is destroyed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "commands/command_dispatcher.h"
#include "platform/assets/page_assets.h"
#include "util/result.h"

namespace lumacel::host {

class ServeServer {
 public:
  // Binds 127.0.0.1:port (0: any free port) and starts serving. dispatcher
  // and assets must outlive the server.
  static Result<std::unique_ptr<ServeServer>, std::string> start(
      const CommandDispatcher& dispatcher, const PageAssets& assets, uint16_t port,
      std::string token);

  // Stops listening, finishes the requests in hand and joins the threads.
  ~ServeServer();
  ServeServer(const ServeServer&) = delete;
  ServeServer& operator=(const ServeServer&) = delete;

  uint16_t port() const;
  const std::string& token() const;
  // http://127.0.0.1:PORT/?token=TOKEN
  std::string address() const;

  struct State;

 private:
  explicit ServeServer(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace lumacel::host
