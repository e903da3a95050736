// The shell bridge's two directions in the window, as data: the page's
// messages to the window ({"op": "show"}, {"op": "background", "color":
// "#141414"}, {"op": "zoom", "factor": 1.25}) and the script that hands a
// drag-and-drop event to the page (window.lumacelShellEvent({...})).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumacel::host {

struct Rgb {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;

  bool operator==(const Rgb&) const = default;
};

struct ShellMessage {
  enum class Op { Show, Background, Zoom, Invalid };
  Op op = Op::Invalid;
  Rgb color;          // Background
  double factor = 1;  // Zoom, clamped to [kMinZoom, kMaxZoom]
};

inline constexpr double kMinZoom = 0.25;
inline constexpr double kMaxZoom = 5.0;

// Anything malformed (not JSON, unknown op, a colour other than "#rrggbb",
// a factor that is not a finite number) is Invalid and ignored.
ShellMessage parse_shell_message(std::string_view json);

// "#rrggbb" -> colour.
std::optional<Rgb> parse_hex_color(std::string_view text);

struct DragEvent {
  enum class Type { Enter, Over, Drop, Leave };
  Type type = Type::Over;
  std::vector<std::string> paths;               // local paths (drop, and enter when known)
  std::optional<std::pair<int, int>> position;  // logical pixels in the view
};

// The script that delivers the event to the page; plain ASCII, so no text in
// a path can end the script early.
std::string drag_event_script(const DragEvent& event);

}  // namespace lumacel::host
