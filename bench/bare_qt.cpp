// The memory floor of the toolkit: a bare Widgets program with one window and a list, its peak RSS printed.
//
// The yardstick of Wyst's own memory (bench/peak_rss.py): a QApplication, one QMainWindow of the given size
// (by default 600 x 600, Wyst's first frame) holding a QListWidget of a few items, shown; after a second of
// its loop it prints VmHWM and VmRSS of /proc/self/status in kB ("VmHWM 27136 kB"). Run it as Wyst runs in
// the flood benchmark, offscreen:
//   QT_QPA_PLATFORM=offscreen build/bench/bench/bare_qt [width height [text]]
// With "text" the list also shows the flood's own kinds of characters (accented Latin, Cyrillic, Chinese and
// Japanese, emoji), once plain and once bold, so that the toolkit loads the fallback fonts that they need.
// It is the only program of this folder that includes the toolkit: it is the toolkit alone.
#include <QApplication>
#include <QListWidget>
#include <QMainWindow>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Prints the lines of /proc/self/status that start with one of the given keys.
void PrintStatus() {
  FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return;
  char line[256];
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::strncmp(line, "VmHWM:", 6) == 0 || std::strncmp(line, "VmRSS:", 6) == 0) {
      long kb = std::strtol(line + 6, nullptr, 10);
      std::printf("%.5s %ld kB\n", line, kb);
    }
  }
  std::fclose(status);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  int width = argc > 2 ? std::atoi(argv[1]) : 600;
  int height = argc > 2 ? std::atoi(argv[2]) : 600;
  QMainWindow window;
  auto* list = new QListWidget(&window);
  for (const char* item : {"#flood", "#wyst", "status", "alice", "bob"}) list->addItem(item);
  if (argc > 3 && std::strcmp(argv[3], "text") == 0) {
    const QString sample = QString::fromUtf8("caf\u00e9 na\u00efve \u043f\u0440\u0438\u0432\u0435\u0442 "
                                             "\u65e5\u672c\u8a9e \U0001F642 \U0001F44D (\u256f\u00b0\u25a1\u00b0)\u256f");
    list->addItem(sample);
    auto* bold = new QListWidgetItem(sample, list);
    QFont font = bold->font();
    font.setBold(true);
    bold->setFont(font);
  }
  window.setCentralWidget(list);
  window.resize(width, height);
  window.show();
  QTimer::singleShot(1000, &app, [] {
    PrintStatus();
    QApplication::quit();
  });
  return app.exec();
}
