#include "platform/window/file_drop.h"

#include <string>
#include <vector>

#include "platform/shell_messages.h"

namespace lumacel::host {

namespace {

constexpr const char* kUriList = "text/uri-list";

struct DropState {
  bool inside = false;      // a file drag is over the view
  bool dropping = false;    // its data was asked for by a drop
  guint pending_leave = 0;  // idle source that reports a leave
};

void send(WebKitWebView* view, const DragEvent& event) {
  const std::string script = drag_event_script(event);
  webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()),
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
}

bool carries_files(GtkWidget* widget, GdkDragContext* context) {
  GtkTargetList* targets = gtk_target_list_new(nullptr, 0);
  gtk_target_list_add(targets, gdk_atom_intern_static_string(kUriList), 0, 0);
  const GdkAtom found = gtk_drag_dest_find_target(widget, context, targets);
  gtk_target_list_unref(targets);
  return found != GDK_NONE;
}

void cancel_pending_leave(DropState& state) {
  if (state.pending_leave != 0) {
    g_source_remove(state.pending_leave);
    state.pending_leave = 0;
  }
}

gboolean on_motion(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time,
                   gpointer data) {
  auto& state = *static_cast<DropState*>(data);
  if (!carries_files(widget, context)) return FALSE;
  cancel_pending_leave(state);
  auto* view = WEBKIT_WEB_VIEW(widget);
  if (!state.inside) {
    state.inside = true;
    send(view, DragEvent{DragEvent::Type::Enter, {}, std::pair{x, y}});
  }
  send(view, DragEvent{DragEvent::Type::Over, {}, std::pair{x, y}});
  gdk_drag_status(context, GDK_ACTION_COPY, time);
  return TRUE;
}

struct LeaveReport {
  WebKitWebView* view;
  DropState* state;
};

gboolean report_leave(gpointer data) {
  const auto* report = static_cast<LeaveReport*>(data);
  report->state->pending_leave = 0;
  if (report->state->inside && !report->state->dropping) {
    report->state->inside = false;
    send(report->view, DragEvent{DragEvent::Type::Leave, {}, std::nullopt});
  }
  return G_SOURCE_REMOVE;
}

void delete_leave_report(gpointer data) { delete static_cast<LeaveReport*>(data); }

// GTK sends a leave just before every drop, so a leave is reported only when
// no drop follows it in the same turn of the main loop.
void on_leave(GtkWidget* widget, GdkDragContext*, guint, gpointer data) {
  auto& state = *static_cast<DropState*>(data);
  if (!state.inside) return;
  g_signal_stop_emission_by_name(widget, "drag-leave");
  cancel_pending_leave(state);
  state.pending_leave =
      g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, report_leave,
                      new LeaveReport{WEBKIT_WEB_VIEW(widget), &state}, delete_leave_report);
}

gboolean on_drop(GtkWidget* widget, GdkDragContext* context, gint, gint, guint time,
                 gpointer data) {
  auto& state = *static_cast<DropState*>(data);
  if (!carries_files(widget, context)) return FALSE;
  state.dropping = true;
  gtk_drag_get_data(widget, context, gdk_atom_intern_static_string(kUriList), time);
  return TRUE;
}

void on_data(GtkWidget* widget, GdkDragContext* context, gint x, gint y,
             GtkSelectionData* selection, guint, guint time, gpointer data) {
  auto& state = *static_cast<DropState*>(data);
  if (!state.dropping) return;
  g_signal_stop_emission_by_name(widget, "drag-data-received");
  cancel_pending_leave(state);
  state.dropping = false;
  state.inside = false;

  std::vector<std::string> paths;
  if (gchar** uris = gtk_selection_data_get_uris(selection)) {
    for (gchar** uri = uris; *uri != nullptr; ++uri) {
      if (gchar* path = g_filename_from_uri(*uri, nullptr, nullptr)) {
        paths.emplace_back(path);
        g_free(path);
      }
    }
    g_strfreev(uris);
  }
  const bool any = !paths.empty();
  send(WEBKIT_WEB_VIEW(widget),
       DragEvent{DragEvent::Type::Drop, std::move(paths), std::pair{x, y}});
  gtk_drag_finish(context, any, FALSE, time);
}

void delete_state(gpointer data, GClosure*) { delete static_cast<DropState*>(data); }

}  // namespace

void connect_file_drop(WebKitWebView* view) {
  // One state for the four handlers, freed with them when the view goes.
  auto* state = new DropState;
  g_signal_connect(view, "drag-motion", G_CALLBACK(on_motion), state);
  g_signal_connect(view, "drag-leave", G_CALLBACK(on_leave), state);
  g_signal_connect(view, "drag-drop", G_CALLBACK(on_drop), state);
  g_signal_connect_data(view, "drag-data-received", G_CALLBACK(on_data), state, delete_state,
                        GConnectFlags{});
}

}  // namespace lumacel::host
