// Window icons: the class icon of a window shown by its frame, from the pictures built into the program.
#include "platform/icondata.h"
#include "platform/internal.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QWidget>

#include <cstdint>
#include <map>

QIcon IconOfHandle(HICON icon) {
  static std::map<std::uintptr_t, QIcon> made;
  auto number = reinterpret_cast<std::uintptr_t>(icon);
  if (number == 0) return QIcon();
  auto found = made.find(number);
  if (found != made.end()) return found->second;
  QIcon result;
  for (int i = 0; i < kEmbeddedIconCount; ++i) {
    if (static_cast<std::uintptr_t>(kEmbeddedIcons[i].number) != number) continue;
    QPixmap picture;
    if (picture.loadFromData(kEmbeddedIcons[i].bytes, static_cast<unsigned>(kEmbeddedIcons[i].size), "PNG"))
      result = QIcon(picture);
  }
  return made.emplace(number, result).first->second;
}

void ApplyClassIcon(WindowRecord* window) {
  // Icon resource 1 is the program's own: windows without one (dialogs, message boxes) show it, never
  // the toolkit's logo.
  static bool programIconSet = false;
  if (!programIconSet) {
    programIconSet = true;
    QIcon program = IconOfHandle(reinterpret_cast<HICON>(std::uintptr_t{1}));
    if (!program.isNull()) QApplication::setWindowIcon(program);
  }
  if (window == nullptr || window->outer == nullptr || window->cls == nullptr || window->cls->icon == nullptr) return;
  QIcon icon = IconOfHandle(window->cls->icon);
  if (!icon.isNull()) window->outer->setWindowIcon(icon);
}
