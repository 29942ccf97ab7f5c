// The WHOIS that a new query sends is the user's own line: it leaves at once during a flood hold, while
// the replies that other users cause wait for the hold's end.
#include <gtest/gtest.h>

#include <string>

#include "core/options.h"
#include "irc/irc.h"
#include "irc_fixture.h"

namespace {

TEST_F(IrcHandlers, TheWhoisOfANewQueryLeavesDuringAFloodHold) {
  gWhoisOnQuery = 1;
  gFloodOn = 1;
  gFloodHold = 1;  // waiting for the server's PONG; none was asked for here, so none ends the hold
  const struct {
    const char* line;
    const char* sent;
  } cases[] = {
      {":joe!j@isp.com PRIVMSG wyst :hi there", "WHOIS joe\n"},
      {":ann!a@isp.net PRIVMSG wyst :\x01" "ACTION waves\x01", "WHOIS ann\n"},
  };
  for (const auto& c : cases) {
    Feed(c.line);
    EXPECT_EQ(Sent(), c.sent) << c.line;
  }
  Feed(":bob!b@isp.org PRIVMSG wyst :\x01VERSION\x01");
  EXPECT_EQ(Sent(), "") << "a reply another user causes is held";
  ResetFloodControl();
  gFloodOn = 0;
  gWhoisOnQuery = 0;
}

}  // namespace
