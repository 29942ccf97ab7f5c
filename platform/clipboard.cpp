// The clipboard's text.
#include "platform/internal.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QStringDecoder>

BOOL SetClipboardText(std::string_view text) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (clipboard == nullptr) return FALSE;
  // Text is bytes: UTF-8 when it is valid UTF-8, else a single-byte Western text.
  QByteArrayView bytes(text.data(), static_cast<qsizetype>(text.size()));
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString decoded = utf8.decode(bytes);
  if (utf8.hasError()) decoded = QString::fromLatin1(bytes);
  clipboard->setText(decoded);
  return TRUE;
}

std::string GetClipboardText() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  return clipboard != nullptr ? clipboard->text().toStdString() : std::string();
}

BOOL IsClipboardFormatAvailable(UINT format) {
  return format == CF_TEXT && !GetClipboardText().empty() ? TRUE : FALSE;
}
