// The page's origin in the window: the "lumacel" URI scheme. GET serves the
// compiled-in page with its content-security policy; POST /ipc/<command>
// carries a command call through the dispatcher and finishes the request
// with its answer (status, content type and body as in serve mode).
#pragma once

#include <webkit2/webkit2.h>

#include "commands/command_dispatcher.h"
#include "platform/assets/page_assets.h"
#include "platform/window/test_hooks.h"

namespace lumacel::host {

inline constexpr const char* kPageScheme = "lumacel";

// Registers the scheme on context. dispatcher, assets and hooks (which may
// be null) must live as long as the context serves requests.
void register_page_scheme(WebKitWebContext* context, const CommandDispatcher& dispatcher,
                          const PageAssets& assets, TestHooks* hooks);

}  // namespace lumacel::host
