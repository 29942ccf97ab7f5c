// debug.log: passwords masked, one line per line, a file of the user's alone.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "core/settings.h"
#include "irc/handlers.h"
#include "irc/irc.h"
#include "support/tempdir.h"

namespace {

// Checks the masking of single raw lines, then the file that WriteDebugLine makes from such lines.
// MaskSecrets returns the text to log, and the second test shows that masking also happens on the
// way to disk.
TEST(IrcDebugLog, SecretsAreMasked) {
  // The mask is eight stars whatever the secret's length, and the line end survives. OPER keeps
  // its first word, but service commands hide everything after the command, account name included.
  // The command must match as a whole word, so "IDEA" is left alone though it begins with "ID".
  struct Case {
    // "\x03" and the "4" after it stand in separate literals, because a hex escape would otherwise
    // take the 4 as another digit.
    const char* line;
    const char* logged;
  } cases[] = {
      {"PASS hunter2\r\n", "PASS ********\r\n"},
      {"pass :hunter2\n", "pass :********\n"},
      {"OPER admin hunter2\n", "OPER admin ********\n"},
      {"AUTHENTICATE am9lAGpvZQBzZWNyZXQ=\n", "AUTHENTICATE ********\n"},
      {"PRIVMSG NickServ :IDENTIFY hunter2\n", "PRIVMSG NickServ :IDENTIFY ********\n"},
      {"PRIVMSG NickServ :identify joe hunter2\n", "PRIVMSG NickServ :identify ********\n"},
      {"PRIVMSG NickServ :ID hunter2\n", "PRIVMSG NickServ :ID ********\n"},
      {"PRIVMSG NickServ :id joe hunter2\r\n", "PRIVMSG NickServ :id ********\r\n"},
      {"PRIVMSG NickServ :IDEA hunter2\n", "PRIVMSG NickServ :IDEA hunter2\n"},
      {"NICKSERV IDENTIFY hunter2\n", "NICKSERV IDENTIFY ********\n"},
      {"NS GHOST joe hunter2\n", "NS GHOST ********\n"},
      {"PRIVMSG NickServ :\x02IDENTIFY\x02 hunter2\n", "PRIVMSG NickServ :\x02IDENTIFY\x02 ********\n"},
      {"PRIVMSG NickServ :IDENTIFY\thunter2\n", "PRIVMSG NickServ :IDENTIFY\t********\n"},
      {"PRIVMSG NickServ : \x03" "4IDENTIFY  \x0fhunter2\n", "PRIVMSG NickServ : \x03" "4IDENTIFY  \x0f********\n"},
      {"PRIVMSG #chan :hello there\n", "PRIVMSG #chan :hello there\n"},
      {":srv 001 me :Welcome", ":srv 001 me :Welcome"},
      {"PASS", "PASS"},
      {"NICK joe\r\n", "NICK joe\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(MaskSecrets(c.line), c.logged) << c.line;
}

TEST(IrcDebugLog, PrivateFileOneLinePerLine) {
  TempDir dir = MakeTempDir("irc-debug");
  ASSERT_FALSE(dir.path.empty());
  std::string saved = gProgramDir;
  // debug.log is written below gProgramDir, so the test moves it to a folder of its own and puts
  // it back before that folder goes.
  gProgramDir = dir.path + "/";
  WriteDebugLine(":srv NOTICE me :received");
  WriteDebugLine("PASS secret\r\n");
  WriteDebugLine("PONG :x\n");
  std::string path = dir.path + "/debug.log";
  // The first line came without a line end and got "\n"; the others keep theirs, so no blank lines
  // appear.
  EXPECT_EQ(ReadWholeFile(path), ":srv NOTICE me :received\nPASS ********\r\nPONG :x\n");
  struct stat info;
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  gProgramDir = saved;
  RemoveTempDir(dir);
}

}  // namespace
