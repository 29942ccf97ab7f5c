// Address texts and byte order of the socket layer.
#include "platform/socket.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Host-order value of a parsed text, for readable expectations.
ULONG Parse(const char* text) { return ntohl(inet_addr(text)); }

TEST(InetAddr, ReadsTheAddressFormsAndRefusesEverythingElse) {
  struct Case {
    const char* text;
    ULONG hostOrder;
  };
  // Forms with fewer than four parts let the last number fill the remaining bytes, so "10.1" is
  // 10.0.0.1. A leading zero means octal, which is why "08" is refused, and 4294967296 is one more
  // than 32 bits hold.
  const Case cases[] = {
      {"127.0.0.1", 0x7f000001},
      {"192.168.1.20", 0xc0a80114},
      {"10.1", 0x0a000001},          // a.b: the last part fills three bytes
      {"1.2.3", 0x01020003},         // a.b.c: the last part fills two
      {"3232235777", 0xc0a80101},    // one number
      {"0x7f.0.0.1", 0x7f000001},    // hexadecimal part
      {"010.0.0.1", 0x08000001},     // octal part
      {"1.2.3.4 rest", 0x01020304},  // a blank ends the address
      {"0.0.0.0", 0},
      {"irc.example.net", INADDR_NONE},
      {"", INADDR_NONE},
      {"1.2.3.4.5", INADDR_NONE},
      {"256.1.1.1", INADDR_NONE},
      {"1.2.3.256", INADDR_NONE},
      {"1.2.3.4x", INADDR_NONE},
      {"08.1.1.1", INADDR_NONE},
      {"1..2.3", INADDR_NONE},
      {"1.2.3.", INADDR_NONE},
      {"4294967296", INADDR_NONE},
  };
  // INADDR_NONE has all bits set, so swapping its bytes leaves it unchanged and Parse can be
  // compared with it directly.
  for (const Case& c : cases) EXPECT_EQ(Parse(c.text), c.hostOrder) << c.text;
  EXPECT_EQ(inet_addr(nullptr), INADDR_NONE);
}

TEST(InetAddr, WritesNetworkOrderAndReadsBack) {
  ULONG address = inet_addr("192.168.1.20");
  unsigned char bytes[4];
  // Copying the bytes shows their order in memory, which must be 192 first whatever the byte order
  // of the machine.
  std::memcpy(bytes, &address, 4);
  EXPECT_EQ(bytes[0], 192);
  EXPECT_EQ(bytes[3], 20);
  in_addr in{address};
  EXPECT_EQ(std::string(inet_ntoa(in)), "192.168.1.20");
  // The highest address also gives the longest text, 15 characters.
  in.s_addr = htonl(0xffffffffu);
  EXPECT_EQ(std::string(inet_ntoa(in)), "255.255.255.255");
}

TEST(ByteOrder, PutsTheHighByteFirst) {
  u_short port = htons(0x1234);
  unsigned char bytes[4];
  std::memcpy(bytes, &port, 2);
  EXPECT_EQ(bytes[0], 0x12);
  EXPECT_EQ(bytes[1], 0x34);
  ULONG value = htonl(0x01020304);
  std::memcpy(bytes, &value, 4);
  EXPECT_EQ(bytes[0], 1);
  EXPECT_EQ(bytes[3], 4);
  // Converting there and back must restore the value.
  EXPECT_EQ(ntohs(htons(6667)), 6667);
  EXPECT_EQ(ntohl(htonl(0xdeadbeef)), 0xdeadbeefu);
}

TEST(Winsock, StartsVersionOnePointOneOnly) {
  WSADATA data;
  // The refused start must not count: after the one successful start, the first cleanup succeeds
  // and the second fails. This also requires that no earlier start in the process is still open.
  EXPECT_EQ(WSAStartup(MAKEWORD(1, 0), &data), WSAVERNOTSUPPORTED);
  ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
  EXPECT_EQ(data.wVersion, MAKEWORD(1, 1));
  EXPECT_EQ(WSACleanup(), 0);
  EXPECT_EQ(WSACleanup(), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
}

}  // namespace
