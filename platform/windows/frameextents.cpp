// The frame an X11 window manager will draw around a window, asked before the window is first shown.
#include "platform/internal.h"

#include <QGuiApplication>
#include <QMargins>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// A manager that offers the request answers at once; on a loaded machine it may take a while, and past
// this the frame is taken as unknown (the window then keeps its outer rectangle when the frame arrives).
constexpr int kAnswerWaitMs = 1000;
constexpr int kAnswerPollMs = 1;

xcb_atom_t InternAtom(xcb_connection_t* connection, const char* name) {
  xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
  xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return atom;
}

// The 32-bit items of a window's property of the given type; empty when it has none.
std::vector<uint32_t> PropertyItems(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                                    xcb_atom_t type, uint32_t most) {
  std::vector<uint32_t> items;
  xcb_get_property_cookie_t cookie = xcb_get_property(connection, 0, window, property, type, 0, most);
  xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
  if (reply != nullptr && reply->format == 32 && reply->type == type) {
    const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply));
    items.assign(values, values + xcb_get_property_value_length(reply) / 4);
  }
  std::free(reply);
  return items;
}

xcb_window_t RootOf(xcb_connection_t* connection, xcb_window_t window) {
  xcb_get_geometry_reply_t* reply = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
  xcb_window_t root = reply != nullptr ? reply->root : xcb_window_t{XCB_WINDOW_NONE};
  std::free(reply);
  return root;
}

}  // namespace

bool AskFrameExtents(QWidget* outer, QMargins* frame) {
  auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
  if (connection == nullptr || outer == nullptr) return false;
  static const xcb_atom_t supported = InternAtom(connection, "_NET_SUPPORTED");
  static const xcb_atom_t request = InternAtom(connection, "_NET_REQUEST_FRAME_EXTENTS");
  static const xcb_atom_t extents = InternAtom(connection, "_NET_FRAME_EXTENTS");
  if (supported == XCB_ATOM_NONE || request == XCB_ATOM_NONE || extents == XCB_ATOM_NONE) return false;
  // The window exists on the display from here on, unmapped, with the flags its frame depends on.
  const auto window = static_cast<xcb_window_t>(outer->winId());
  const xcb_window_t root = RootOf(connection, window);
  if (root == XCB_WINDOW_NONE) return false;
  bool offered = false;
  for (uint32_t atom : PropertyItems(connection, root, supported, XCB_ATOM_ATOM, 1024))
    if (atom == request) offered = true;
  if (!offered) return false;

  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = request;
  xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&message));
  xcb_flush(connection);
  // The answer is a property the manager sets on the window: left, right, top, bottom.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerWaitMs);
  for (;;) {
    std::vector<uint32_t> sides = PropertyItems(connection, window, extents, XCB_ATOM_CARDINAL, 4);
    if (sides.size() == 4) {
      *frame = QMargins(static_cast<int>(sides[0]), static_cast<int>(sides[2]), static_cast<int>(sides[1]),
                        static_cast<int>(sides[3]));
      return true;
    }
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(kAnswerPollMs));
  }
}
