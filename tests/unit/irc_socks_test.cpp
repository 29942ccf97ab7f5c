// SOCKS packets byte for byte, the length of each reply as its first bytes tell it, and the error texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "irc/irc.h"

namespace {

// The bytes come back as a string of the returned length, so zero bytes inside a packet take part
// in the comparison and a length of 0 compares equal to "".
std::string Packet(const FirewallRequest& request, int stage) {
  unsigned char packet[256];
  int length = BuildFirewallPacket(&request, stage, packet);
  return std::string(reinterpret_cast<const char*>(packet), static_cast<size_t>(length));
}

// The port is kept as a plain number here. BuildFirewallPacket puts it into network order, so 6667
// (0x1a0b) appears in the packets as 1a 0b.
FirewallRequest Target(const char* host, std::uint16_t port, int mode = 0) {
  FirewallRequest request;
  std::snprintf(request.host, sizeof request.host, "%s", host);
  request.port = port;
  request.mode = mode;
  return request;
}

// The user name and password are globals that the packet builder reads, so they are emptied before
// and after each test to keep one test's login out of the next.
struct SocksPackets : ::testing::Test {
  void SetUp() override { Clear(); }
  void TearDown() override { Clear(); }
  static void Clear() {
    gSocksUser[0] = '\0';
    gSocksPassword[0] = '\0';
  }
};

TEST_F(SocksPackets, EveryStage) {
  std::strcpy(gSocksUser, "joe");
  FirewallRequest dotted = Target("10.1.2.3", 6667);
  // Version 4, command 1, two port bytes, four address bytes, "joe" and its ending zero make 12.
  // The explicit length is needed because a plain literal would stop at its first zero byte.
  EXPECT_EQ(Packet(dotted, 0), std::string("\x04\x01\x1a\x0b\x0a\x01\x02\x03joe\x00", 12));
  EXPECT_EQ(Packet(dotted, 1), std::string("\x05\x01\x00", 3));  // no password: method 0 alone
  std::strcpy(gSocksPassword, "pw");
  EXPECT_EQ(Packet(dotted, 1), std::string("\x05\x02\x00\x02", 4));
  EXPECT_EQ(Packet(dotted, 2), std::string("\x01\x03joe\x02pw", 8));
  EXPECT_EQ(Packet(dotted, 3), std::string("\x05\x01\x00\x01\x0a\x01\x02\x03\x1a\x0b", 10));
  FirewallRequest named = Target("irc.example", 7000, 1);
  // The host name goes out with a length byte, 0x0b for its 11 characters, so the packet is 5 + 11
  // + 2 = 18 bytes. Mode 1 turns the command byte into 2.
  EXPECT_EQ(Packet(named, 3), std::string("\x05\x02\x00\x03\x0birc.example\x1b\x58", 18));
  FirewallRequest odd = Target("irc.example", 7000, 2);
  // A mode with no command yields no packet at all.
  EXPECT_EQ(Packet(odd, 3), "");
  // An empty user name still leaves its ending zero at stage 0 and a zero length byte at stage 2.
  gSocksUser[0] = '\0';
  EXPECT_EQ(Packet(dotted, 0), std::string("\x04\x01\x1a\x0b\x0a\x01\x02\x03\x00", 9));
  EXPECT_EQ(Packet(dotted, 2), std::string("\x01\x00\x02pw", 5));
}

TEST_F(SocksPackets, ReplyLengthsFollowTheirFirstBytes) {
  // The bytes are what has arrived so far, and the length is the whole reply expected from them.
  struct Case {
    int socks5;
    int state;
    std::string bytes;
    int length;
  } cases[] = {
      {0, 2, "", 8},
      {0, 2, std::string("\x00\x5a", 2), 8},
      {0, 2, std::string("\x00\x5b", 2), 2},  // a refusal ends the request at once
      {1, 2, "", 2},
      {1, 3, "", 2},
      {1, 4, "", 4},
      {1, 4, std::string("\x05\x00\x00\x01", 4), 10},
      {1, 4, std::string("\x05\x00\x00\x04", 4), 22},
      {1, 4, std::string("\x05\x00\x00\x03", 4), 5},
      {1, 4, std::string("\x05\x00\x00\x03\x0b", 5), 18},
      {1, 5, std::string("\x05\x05", 2), 2},
  };
  // After the four header bytes the address type decides: 4 + 4 + 2 = 10 for type 1, 4 + 16 + 2 =
  // 22 for type 4. Type 3 needs its length byte first, so 5 is asked for, then 5 + 11 + 2 = 18.
  for (const Case& c : cases) {
    FirewallRequest request;
    request.socks5 = c.socks5;
    request.state = c.state;
    std::memcpy(request.reply, c.bytes.data(), c.bytes.size());
    request.replyLength = static_cast<int>(c.bytes.size());
    EXPECT_EQ(FirewallReplyLength(&request), c.length) << c.socks5 << " " << c.state << " " << c.bytes.size();
  }
}

// A code without a text gives an empty string, not null.
TEST(SocksErrors, TextsByCode) {
  EXPECT_STREQ(FirewallErrorMessage(9), "*** Firewall: Connection timed out");
  EXPECT_STREQ(FirewallErrorMessage(98), "*** Firewall: Connection refused");
  EXPECT_STREQ(FirewallErrorMessage(0), "");
  EXPECT_STREQ(FirewallErrorMessage(50), "");
}

}  // namespace

namespace {

TEST(SocksHost, TakenFromTheEnvironmentCutToItsFirstWordAndField) {
  // Emptied before each call, so that the host found afterwards can come only from the
  // environment.
  gSocksHost[0] = '\0';
  setenv("SOCKS_HOST", "  fw.example.org other words", 1);
  EXPECT_EQ(ConnectThroughFirewall("10.0.0.1", 6667, -1, 0), 1);
  EXPECT_STREQ(gSocksHost, "fw.example.org");
  gSocksHost[0] = '\0';
  setenv("SOCKS_HOST", std::string(400, 'f').c_str(), 1);
  EXPECT_EQ(ConnectThroughFirewall("10.0.0.1", 6667, -1, 0), 1);
  // One byte of the field is left for the ending zero.
  EXPECT_EQ(std::string(gSocksHost), std::string(IRC_FIELD_SIZE - 1, 'f'));
  gSocksHost[0] = '\0';
  unsetenv("SOCKS_HOST");
  EXPECT_EQ(ConnectThroughFirewall("10.0.0.1", 6667, -1, 0), 0);  // no firewall host at all: error 1
  // This covers all three calls: those that returned 1 have left no request in the list either.
  EXPECT_EQ(gFirewallRequests, nullptr);
}

}  // namespace
