// The start-up floor of the toolkit: a bare Widgets program that sends its NICK at one of three stages.
//
// The yardstick of Wyst's start on a display (bench/startup.py --wyst LABEL=PATH): QApplication made, then
// (font, window) the application font measured, which loads the font database, then (window) a shown
// 960 x 768 main window with a menu bar of five menus; then it connects to the -s127.0.0.1:PORT it is
// given, sends "NICK" and "USER" as Wyst does and runs its loop until it is ended. Built three times, as
// bare_start_app, bare_start_font and bare_start_window (BARE_START_STAGE). Like bare_qt.cpp it is the
// toolkit alone.
#include <QApplication>
#include <QFontMetrics>
#include <QMainWindow>
#include <QMenuBar>

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

namespace {

constexpr std::string_view kStage = BARE_START_STAGE;
constexpr char kServerPrefix[] = "-s127.0.0.1:";

int PortOf(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], kServerPrefix, sizeof kServerPrefix - 1) == 0) return std::atoi(argv[i] + sizeof kServerPrefix - 1);
  return 0;
}

bool SendRegistration(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(port));
  inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
  if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) return false;
  const char lines[] = "NICK starttest\r\nUSER starttest \"localhost\" \"127.0.0.1\" :Start Test\r\n";
  return send(fd, lines, sizeof lines - 1, 0) == static_cast<ssize_t>(sizeof lines - 1);
}

}  // namespace

int main(int argc, char** argv) {
  int port = PortOf(argc, argv);
  QApplication app(argc, argv);
  if (kStage != "app") (void)QFontMetrics(QApplication::font()).horizontalAdvance(QStringLiteral("Connecting"));
  std::unique_ptr<QMainWindow> window;
  if (kStage == "window") {
    window = std::make_unique<QMainWindow>();
    for (const char* title : {"&File", "&Tools", "&DCC", "&Window", "&Help"}) window->menuBar()->addMenu(title);
    window->resize(960, 768);
    window->show();
  }
  if (port == 0 || !SendRegistration(port)) return 1;
  return app.exec();
}
