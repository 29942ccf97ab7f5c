// debug.log: the raw server traffic of /debug, with passwords masked.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/settings.h"
#include "irc/handlers.h"
#include "irc/irc.h"
#include "platform/files.h"

static const char kMask[] = "********";

// Commands whose words after the first `kept` parameters are secret.
struct SecretCommand {
  const char* word;
  int kept;
};
static constexpr SecretCommand kSecretCommands[] = {
    {"PASS", 0},          // PASS password
    {"OPER", 1},          // OPER name password
    {"AUTHENTICATE", 0},  // AUTHENTICATE credentials
    {"NICKSERV", 1},      // NICKSERV IDENTIFY password
    {"NS", 1},
    {"CHANSERV", 2},  // CHANSERV IDENTIFY #channel password
    {"CS", 2},
};

// Words that, opening a message to a service, are followed by a password.
static const char* const kSecretMessageWords[] = {"IDENTIFY", "ID", "REGISTER", "GHOST", "RECOVER", "RELEASE",
                                                  "LOGIN", "AUTH", "SETPASS"};

static bool SameWordNoCase(const std::string& a, const char* b) {
  if (a.size() != std::strlen(b)) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (c != b[i]) return false;
  }
  return true;
}

static bool IsBlankOrCode(char c) {
  auto byte = static_cast<unsigned char>(c);
  return byte <= ' ' || byte == 0x7f;
}

static bool IsDigit(const std::string& text, std::size_t at) {
  return at < text.size() && text[at] >= '0' && text[at] <= '9';
}

// Past blanks and formatting codes, a colour code with its numbers ("\x03" 4 or 4,12) included.
static std::size_t SkipBlanksAndCodes(const std::string& text, std::size_t at) {
  while (at < text.size() && IsBlankOrCode(text[at])) {
    bool colour = text[at] == '\x03';
    ++at;
    if (!colour) continue;
    for (int i = 0; i < 2 && IsDigit(text, at); ++i) ++at;
    if (at + 1 < text.size() && text[at] == ',' && IsDigit(text, at + 1)) {
      ++at;
      for (int i = 0; i < 2 && IsDigit(text, at); ++i) ++at;
    }
  }
  return at;
}

// The position after `count` blank-separated words from `from`, or npos when the text ends first.
static std::size_t SkipWords(const std::string& text, std::size_t from, int count) {
  std::size_t at = from;
  for (int i = 0; i < count; ++i) {
    std::size_t blank = text.find(' ', at);
    if (blank == std::string::npos) return std::string::npos;
    at = blank + 1;
  }
  return at;
}

std::string MaskSecrets(const char* line) {
  std::string text = line ? line : "";
  std::size_t ending = text.size();
  while (ending > 0 && (text[ending - 1] == '\r' || text[ending - 1] == '\n')) --ending;
  std::string tail = text.substr(ending);
  text.resize(ending);

  std::size_t start = 0;
  if (!text.empty() && text[0] == ':') {
    start = text.find(' ');
    if (start == std::string::npos) return line;
    ++start;
  }
  std::size_t end = text.find(' ', start);
  if (end == std::string::npos) return line;
  std::string command = text.substr(start, end - start);

  std::size_t secret = std::string::npos;
  for (const SecretCommand& row : kSecretCommands)
    if (SameWordNoCase(command, row.word)) secret = SkipWords(text, end + 1, row.kept);

  if (SameWordNoCase(command, "PRIVMSG") || SameWordNoCase(command, "NOTICE") || SameWordNoCase(command, "SQUERY")) {
    std::size_t body = SkipWords(text, end + 1, 1);
    if (body != std::string::npos) {
      if (text[body] == ':') ++body;
      // Formatting codes and blanks of any kind may stand around the word: a service reads past them.
      body = SkipBlanksAndCodes(text, body);
      std::size_t wordEnd = body;
      while (wordEnd < text.size() && !IsBlankOrCode(text[wordEnd])) ++wordEnd;
      std::string word = text.substr(body, wordEnd - body);
      for (const char* secretWord : kSecretMessageWords)
        if (SameWordNoCase(word, secretWord)) {
          secret = SkipBlanksAndCodes(text, wordEnd);
        }
    }
  }
  if (secret == std::string::npos || secret >= text.size()) return line;
  if (text[secret] == ':') ++secret;
  return text.substr(0, secret) + kMask + tail;
}

std::string DebugLogPath() { return JoinPath(gProgramDir, "debug.log"); }

// Appends one line; the file is the user's alone (mode 0600), since it holds the whole traffic.
void WriteDebugLine(const char* text) {
  std::string path = DebugLogPath();
  FILE* file = OpenPrivateFile(path.c_str(), "a");
  if (!file) return;
  std::string line = MaskSecrets(text);
  if (line.find('\n') == std::string::npos) line += '\n';
  std::fwrite(line.data(), 1, line.size(), file);
  std::fclose(file);
}
