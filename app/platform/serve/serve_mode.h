// Serve mode: the page and the commands over HTTP on 127.0.0.1 for a
// browser. Prints the address (with the run's token) on standard output and
// serves until SIGINT or SIGTERM.
#pragma once

#include <cstdint>

namespace lumacel::host {

// port 0: any free port. Returns the process's exit status.
int run_serve_mode(uint16_t port);

}  // namespace lumacel::host
