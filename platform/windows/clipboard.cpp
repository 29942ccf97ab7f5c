// The clipboard's text.
#include "platform/gdi/gdi_internal.h"
#include "platform/internal.h"

#include <QClipboard>
#include <QGuiApplication>

// Passes text to and from the system clipboard through Qt, keeping no copy: bytes are decoded on
// the way in, and come back as UTF-8.
BOOL SetClipboardText(std::string_view text) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (clipboard == nullptr) return FALSE;
  // Bytes as they are shown: UTF-8 where valid, else CP-1252.
  clipboard->setText(DecodeText(text.data(), static_cast<int>(text.size())));
  return TRUE;
}

std::string GetClipboardText() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  return clipboard != nullptr ? clipboard->text().toStdString() : std::string();
}

// Empty text counts as unavailable, as does a missing clipboard.
BOOL IsClipboardFormatAvailable(UINT format) {
  return format == CF_TEXT && !GetClipboardText().empty() ? TRUE : FALSE;
}
