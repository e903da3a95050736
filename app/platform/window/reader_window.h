// The single window: a GTK window titled "Lumacel Reader V2.2", 1440 x 900
// (at least 860 x 480), paper-coloured and hidden until the page shows it,
// holding the web view that shows the compiled-in page. The web view may
// only ever show our own page: every other navigation is refused.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "platform/assets/page_assets.h"
#include "platform/shell_messages.h"

namespace lumacel::host {

inline constexpr const char* kWindowTitle = "Lumacel Reader V2.2";
inline constexpr const char* kPageOrigin = "lumacel://app";
inline constexpr const char* kPageAddress = "lumacel://app/index.html";
inline constexpr int kWindowWidth = 1440;
inline constexpr int kWindowHeight = 900;
inline constexpr int kMinWidth = 860;
inline constexpr int kMinHeight = 480;
inline constexpr Rgb kPaper{0xf5, 0xf5, 0xf4};
// The watchdog shows the window if the page has not after this long.
inline constexpr unsigned kWatchdogSeconds = 6;

struct ReaderWindow {
  GtkWindow* window = nullptr;
  WebKitWebView* view = nullptr;
  GtkCssProvider* background = nullptr;
  // Holds the web view, mapped but off screen, until the window is shown:
  // a web view in a hidden window counts as hidden to its page, which then
  // gets no animation frames and could never paint or ask to be shown.
  GtkWidget* staging = nullptr;
};

// Builds the window (hidden) around a web view using content_manager; the
// icons come from the compiled-in assets. Closing the window ends the main
// loop.
ReaderWindow create_reader_window(const PageAssets& assets,
                                  WebKitUserContentManager* content_manager);

void show_window(const ReaderWindow& window);
bool window_is_visible(const ReaderWindow& window);
void set_window_background(const ReaderWindow& window, Rgb color);
void set_page_zoom(const ReaderWindow& window, double factor);

// After kWatchdogSeconds, shows the window if it is still hidden; on_shown
// runs when it had to.
void start_watchdog(const ReaderWindow& window, void (*on_shown)(void*), void* data);

}  // namespace lumacel::host
