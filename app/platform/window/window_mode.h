// The native window: GTK 3 with a WebKitGTK web view showing the compiled-in
// page, the command channel through the "lumacel" URI scheme, the shell
// bridge, file drops and the desktop services.
#pragma once

namespace lumacel::host {

// Runs until the window is closed, then ends the process. Returns only when
// the window cannot be opened, with the exit status.
int run_window_mode();

}  // namespace lumacel::host
