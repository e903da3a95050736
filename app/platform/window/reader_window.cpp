#include "platform/window/reader_window.h"

#include <cstdio>
#include <string>

namespace lumacel::host {

namespace {

constexpr const char* kIconPaths[] = {"/icons/icon-32.png", "/icons/icon-256.png",
                                      "/icons/icon.ico"};

GdkRGBA to_gdk(Rgb color) {
  return GdkRGBA{color.red / 255.0, color.green / 255.0, color.blue / 255.0, 1.0};
}

// Every icon the image loaders can read; the others are left out.
GList* load_icons(const PageAssets& assets) {
  GList* icons = nullptr;
  for (const char* path : kIconPaths) {
    const auto asset = assets.get(path);
    if (!asset) continue;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    const auto bytes = asset->bytes();
    const bool written = gdk_pixbuf_loader_write(
        loader, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(), nullptr);
    const bool closed = gdk_pixbuf_loader_close(loader, nullptr);
    GdkPixbuf* pixbuf = written && closed ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    if (pixbuf != nullptr) icons = g_list_append(icons, g_object_ref(pixbuf));
    g_object_unref(loader);
  }
  return icons;
}

bool is_own_page(const char* uri) {
  const std::string prefix = std::string(kPageOrigin) + "/";
  return uri != nullptr && std::string(uri).starts_with(prefix);
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(navigation);
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      is_own_page(webkit_uri_request_get_uri(request))) {
    webkit_policy_decision_use(decision);
  } else {
    webkit_policy_decision_ignore(decision);
  }
  return TRUE;
}

// The page draws its own menus.
gboolean on_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*,
                         gpointer) {
  return TRUE;
}

struct Watchdog {
  ReaderWindow window;
  void (*on_shown)(void*);
  void* data;
};

gboolean on_watchdog(gpointer raw) {
  const auto* watchdog = static_cast<Watchdog*>(raw);
  if (!window_is_visible(watchdog->window)) {
    show_window(watchdog->window);
    if (watchdog->on_shown != nullptr) watchdog->on_shown(watchdog->data);
  }
  return G_SOURCE_REMOVE;
}

void delete_watchdog(gpointer raw) { delete static_cast<Watchdog*>(raw); }

void on_destroy(GtkWidget*, gpointer) { gtk_main_quit(); }

}  // namespace

ReaderWindow create_reader_window(const PageAssets& assets,
                                  WebKitUserContentManager* content_manager) {
  ReaderWindow out;
  out.window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_widget_set_name(GTK_WIDGET(out.window), "main");
  gtk_window_set_title(out.window, kWindowTitle);
  gtk_window_set_default_size(out.window, kWindowWidth, kWindowHeight);
  GdkGeometry minimum{};
  minimum.min_width = kMinWidth;
  minimum.min_height = kMinHeight;
  gtk_window_set_geometry_hints(out.window, nullptr, &minimum, GDK_HINT_MIN_SIZE);
  if (GList* icons = load_icons(assets)) {
    gtk_window_set_icon_list(out.window, icons);
    g_list_free_full(icons, g_object_unref);
  }
  out.background = gtk_css_provider_new();
  gtk_style_context_add_provider(gtk_widget_get_style_context(GTK_WIDGET(out.window)),
                                 GTK_STYLE_PROVIDER(out.background),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);

  out.view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_user_content_manager(content_manager));
  WebKitSettings* settings = webkit_web_view_get_settings(out.view);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  g_signal_connect(out.view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  g_signal_connect(out.view, "context-menu", G_CALLBACK(on_context_menu), nullptr);

  set_window_background(out, kPaper);
  out.staging = gtk_offscreen_window_new();
  gtk_window_set_default_size(GTK_WINDOW(out.staging), kWindowWidth, kWindowHeight);
  gtk_container_add(GTK_CONTAINER(out.staging), GTK_WIDGET(out.view));
  gtk_widget_show_all(out.staging);
  g_signal_connect(out.window, "destroy", G_CALLBACK(on_destroy), nullptr);
  return out;
}

void show_window(const ReaderWindow& window) {
  GtkWidget* view = GTK_WIDGET(window.view);
  if (gtk_widget_get_parent(view) == window.staging) {
    g_object_ref(view);
    gtk_container_remove(GTK_CONTAINER(window.staging), view);
    gtk_container_add(GTK_CONTAINER(window.window), view);
    g_object_unref(view);
  }
  gtk_window_present(window.window);
}

bool window_is_visible(const ReaderWindow& window) {
  return gtk_widget_get_visible(GTK_WIDGET(window.window)) != FALSE;
}

void set_window_background(const ReaderWindow& window, Rgb color) {
  const GdkRGBA rgba = to_gdk(color);
  webkit_web_view_set_background_color(window.view, &rgba);
  char css[64];
  std::snprintf(css, sizeof css, "window { background-color: #%02x%02x%02x; }", color.red,
                color.green, color.blue);
  gtk_css_provider_load_from_data(window.background, css, -1, nullptr);
}

void set_page_zoom(const ReaderWindow& window, double factor) {
  webkit_web_view_set_zoom_level(window.view, factor);
}

void start_watchdog(const ReaderWindow& window, void (*on_shown)(void*), void* data) {
  g_timeout_add_seconds_full(G_PRIORITY_DEFAULT, kWatchdogSeconds, on_watchdog,
                             new Watchdog{window, on_shown, data}, delete_watchdog);
}

}  // namespace lumacel::host
