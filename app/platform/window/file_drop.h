// GTK drag-and-drop of files onto the web view, handed to the page as
// enter / over / drop (with the local paths) / leave events instead of the
// web view's own handling (which would navigate to the dropped file). Other
// drags, such as text dragged inside the page, keep the web view's handling.
#pragma once

#include <webkit2/webkit2.h>

namespace lumacel::host {

void connect_file_drop(WebKitWebView* view);

}  // namespace lumacel::host
