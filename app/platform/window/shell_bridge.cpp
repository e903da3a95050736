#include "platform/window/shell_bridge.h"

#include <string>

namespace lumacel::host {

namespace {

struct BridgeState {
  ReaderWindow window;
  TestHooks* hooks;
};

std::string message_json(WebKitJavascriptResult* result) {
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  gchar* json = jsc_value_to_json(value, 0);
  std::string text = json != nullptr ? json : "";
  g_free(json);
  return text;
}

void on_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  const auto& state = *static_cast<BridgeState*>(data);
  const std::string json = message_json(result);
  if (state.hooks != nullptr && state.hooks->handle_message(json)) return;
  const ShellMessage message = parse_shell_message(json);
  switch (message.op) {
    case ShellMessage::Op::Show:
      if (state.hooks != nullptr) {
        state.hooks->note("shell show");
        webkit_web_view_evaluate_javascript(state.window.view, "window.__lumacelShowSent = true;",
                                            -1, nullptr, nullptr, nullptr, nullptr, nullptr);
        if (state.hooks->ignore_page_show()) return;
      }
      show_window(state.window);
      break;
    case ShellMessage::Op::Background:
      set_window_background(state.window, message.color);
      break;
    case ShellMessage::Op::Zoom:
      set_page_zoom(state.window, message.factor);
      break;
    case ShellMessage::Op::Invalid:
      break;
  }
}

void delete_state(gpointer data, GClosure*) { delete static_cast<BridgeState*>(data); }

}  // namespace

void connect_shell_bridge(WebKitUserContentManager* content_manager, const ReaderWindow& window,
                          TestHooks* hooks) {
  const std::string signal = std::string("script-message-received::") + kShellHandler;
  g_signal_connect_data(content_manager, signal.c_str(), G_CALLBACK(on_message),
                        new BridgeState{window, hooks}, delete_state, GConnectFlags{});
  webkit_user_content_manager_register_script_message_handler(content_manager, kShellHandler);
}

}  // namespace lumacel::host
