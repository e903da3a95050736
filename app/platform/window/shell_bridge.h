// The page's messages to the window through the "lumacelShell" script
// message handler: show the window, set its background colour, set the web
// view's zoom. Malformed messages are ignored.
#pragma once

#include <webkit2/webkit2.h>

#include "platform/window/reader_window.h"
#include "platform/window/test_hooks.h"

namespace lumacel::host {

inline constexpr const char* kShellHandler = "lumacelShell";

// window and hooks (which may be null) must outlive content_manager.
void connect_shell_bridge(WebKitUserContentManager* content_manager, const ReaderWindow& window,
                          TestHooks* hooks);

}  // namespace lumacel::host
