// The command line: switches, channels, quoted settings paths and the values that change nothing.
#include "core/startup.h"

#include <gtest/gtest.h>

namespace {

struct CommandLineCase {
  const char* line;
  const char* nick;
  const char* altNick;
  const char* server;
  const char* channels;
  const char* settingsFile;
  int connect;
};

}  // namespace

TEST(ParseCommandLine, Table) {
  const CommandLineCase cases[] = {
      {"", "", "", "", "", "", 0},
      {"-d", "", "", "", "", "", 0},
      {"-D -dx", "", "", "", "", "-dx", 0},  // "-dx" is no "-d" word: a settings file
      {"#wyst", "", "", "", "#wyst", "", 1},
      {"&local +modeless", "", "", "", "+modeless", "", 1},
      {"-nbob", "bob", "", "", "", "", 0},
      {"-Nbob,rob", "bob", "rob", "", "", "", 0},
      {"-nbob,", "bob", "", "", "", "", 0},  // trailing comma keeps the old alternate nick
      {"-n -s", "", "", "", "", "", 0},      // empty values change nothing
      {"-sirc.example.net:6667", "", "", "irc.example.net:6667", "", "", 1},
      {"-j#a,#b", "", "", "", "#a,#b", "", 1},
      {"-psecret #chan", "", "", "", "#chan", "", 1},   // "-p" before a channel is ignored
      {"-psecret", "", "", "", "", "", 0},
      {"#chan -psecret", "", "", "", "#chan secret", "", 1},
      {"-j#x -Pkey", "", "", "", "#x key", "", 1},
      {"-imy.ini", "", "", "", "", "my.ini", 0},
      {"other.ini", "", "", "", "", "other.ini", 0},
      {"-i\"/tmp/my dir/w.ini\" -nbob #c", "bob", "", "", "#c", "/tmp/my dir/w.ini", 1},
      {"\"/tmp/a b.ini\"  -sserver", "", "", "server", "", "/tmp/a b.ini", 1},
      {"-i\"/tmp/open ended -nbob", "", "", "", "", "/tmp/open ended -nbob", 0},
      {"  -nbob    -salpha  ", "bob", "", "alpha", "", "", 1},
      {"-i", "", "", "", "", "", 0},
  };
  for (const CommandLineCase& c : cases) {
    CommandLineRequest request;
    ParseCommandLineText(c.line, &request);
    EXPECT_EQ(request.nick, c.nick) << c.line;
    EXPECT_EQ(request.altNick, c.altNick) << c.line;
    EXPECT_EQ(request.server, c.server) << c.line;
    EXPECT_EQ(request.channels, c.channels) << c.line;
    EXPECT_EQ(request.settingsFile, c.settingsFile) << c.line;
    EXPECT_EQ(request.connect, c.connect) << c.line;
  }
}
