// The desktop's default programs: the web browser and the mail handler it names, found through
// xdg-settings and xdg-mime and the Exec line of their .desktop files.
#include "platform/desktop.h"

#include <QProcess>
#include <QStringList>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <vector>

#include "platform/files.h"

namespace {

constexpr int kAnswerWaitMs = 5000;  // the desktop tools are shell scripts; a hung one is given up

// The first line a desktop tool prints for the arguments; empty when it cannot run, fails or hangs.
std::string AskDesktop(const char* program, const QStringList& arguments) {
  const std::string path = FindProgramOnPath(program);
  if (path.empty()) return {};
  QProcess process;
  process.setStandardInputFile(QProcess::nullDevice());
  process.setStandardErrorFile(QProcess::nullDevice());
  process.start(QString::fromStdString(path), arguments, QIODevice::ReadOnly);
  if (!process.waitForFinished(kAnswerWaitMs)) {
    process.kill();
    process.waitForFinished(kAnswerWaitMs);
    return {};
  }
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) return {};
  std::string answer = process.readAllStandardOutput().toStdString();
  answer.resize(answer.find_first_of("\r\n") == std::string::npos ? answer.size() : answer.find_first_of("\r\n"));
  return answer;
}

std::vector<std::string> SplitFolders(const char* value, const char* fallback) {
  std::string list = value != nullptr && *value != '\0' ? value : fallback;
  std::vector<std::string> folders;
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    if (end > start) folders.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return folders;
}

// The .desktop file of a desktop id ("name.desktop") in the applications folders, the user's first.
std::string FindDesktopFile(const std::string& id) {
  if (id.size() <= 8 || id.compare(id.size() - 8, 8, ".desktop") != 0 || id.find('/') != std::string::npos) return {};
  std::vector<std::string> folders;
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  if (dataHome != nullptr && *dataHome != '\0') folders.emplace_back(dataHome);
  else if (const char* home = std::getenv("HOME")) folders.push_back(std::string(home) + "/.local/share");
  for (const std::string& folder : SplitFolders(std::getenv("XDG_DATA_DIRS"), "/usr/local/share:/usr/share"))
    folders.push_back(folder);
  for (const std::string& folder : folders) {
    const std::string path = folder + "/applications/" + id;
    if (FileExists(path.c_str())) return path;
  }
  return {};
}

// The first argument of an Exec value: a quoted one loses its quotes and backslash escapes.
std::string FirstExecArgument(const std::string& exec) {
  std::size_t at = exec.find_first_not_of(" \t");
  if (at == std::string::npos) return {};
  std::string argument;
  if (exec[at] != '"') {
    std::size_t end = exec.find_first_of(" \t", at);
    return exec.substr(at, end == std::string::npos ? std::string::npos : end - at);
  }
  for (++at; at < exec.size() && exec[at] != '"'; ++at) {
    if (exec[at] == '\\' && at + 1 < exec.size()) ++at;
    argument += exec[at];
  }
  return argument;
}

std::string ProgramOfDesktopId(const std::string& id) {
  const std::string file = FindDesktopFile(id);
  return file.empty() ? std::string() : DesktopFileProgram(file);
}

}  // namespace

std::string FindProgramOnPath(const std::string& name) {
  if (name.empty()) return {};
  if (name.find('/') != std::string::npos) return access(name.c_str(), X_OK) == 0 && FileExists(name.c_str()) ? name : "";
  for (const std::string& folder : SplitFolders(std::getenv("PATH"), "/usr/local/bin:/usr/bin:/bin")) {
    const std::string path = folder + "/" + name;
    if (access(path.c_str(), X_OK) == 0 && FileExists(path.c_str())) return path;
  }
  return {};
}

std::string DesktopFileProgram(const std::string& desktopFile) {
  std::ifstream in(desktopFile);
  std::string line;
  bool inEntry = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '[') {
      inEntry = line == "[Desktop Entry]";
      continue;
    }
    if (!inEntry || line.compare(0, 4, "Exec") != 0) continue;
    std::size_t equals = line.find_first_not_of(' ', 4);
    if (equals == std::string::npos || line[equals] != '=') continue;  // Exec[locale] and ExecStart are others
    return FindProgramOnPath(FirstExecArgument(line.substr(equals + 1)));
  }
  return {};
}

std::string DesktopWebBrowser() {
  return ProgramOfDesktopId(AskDesktop("xdg-settings", {QStringLiteral("get"), QStringLiteral("default-web-browser")}));
}

std::string DesktopMailProgram() {
  return ProgramOfDesktopId(AskDesktop(
      "xdg-mime", {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/mailto")}));
}
