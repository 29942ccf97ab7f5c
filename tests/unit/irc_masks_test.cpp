// Address masks of a named and a numeric host, every type and variant.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "irc/irc.h"

static std::string Mask(const char* address, int type) {
  char buffer[256];
  std::strcpy(buffer, address);
  if (!MakeAddressMask(buffer, sizeof buffer, type)) return "<none>";
  return buffer;
}

TEST(IrcMasks, NamedHostEveryType) {
  const char* expected[20] = {
      "*!~jdoe@ppp12.dial.isp.com",     "*!*jdoe@ppp12.dial.isp.com",      "*!*@ppp12.dial.isp.com",
      "*!*jdoe@*.dial.isp.com",         "*!*@*.dial.isp.com",              "Joe!~jdoe@ppp12.dial.isp.com",
      "Joe!*jdoe@ppp12.dial.isp.com",   "Joe!*@ppp12.dial.isp.com",        "Joe!*jdoe@*.dial.isp.com",
      "Joe!*@*.dial.isp.com",           "*!~jdoe@ppp12.dial.isp.com",      "*!*~jdoe@ppp12.dial.isp.com",
      "*!*@ppp12.dial.isp.com",         "*!*~jdoe@ppp??.dial.isp.com",     "*!*@ppp??.dial.isp.com",
      "Joe!~jdoe@ppp12.dial.isp.com",   "Joe!*~jdoe@ppp12.dial.isp.com",   "Joe!*@ppp12.dial.isp.com",
      "Joe!*~jdoe@ppp??.dial.isp.com",  "Joe!*@ppp??.dial.isp.com",
  };
  for (int type = 0; type < 20; ++type)
    EXPECT_EQ(Mask("Joe!~jdoe@ppp12.dial.isp.com", type), expected[type]) << "type " << type;
}

TEST(IrcMasks, NumericHostEveryType) {
  const char* expected[10] = {
      "*!~jdoe@10.1.2.3",  "*!*jdoe@10.1.2.3",  "*!*@10.1.2.3",    "*!*jdoe@10.1.2.*",    "*!*@10.1.2.*",
      "Joe!~jdoe@10.1.2.3", "Joe!*jdoe@10.1.2.3", "Joe!*@10.1.2.3", "Joe!*jdoe@10.1.2.*", "Joe!*@10.1.2.*",
  };
  for (int type = 0; type < 10; ++type) {
    EXPECT_EQ(Mask("Joe!~jdoe@10.1.2.3", type), expected[type]) << "type " << type;
  }
  // For a numeric host the variants also replace the last number with "*", not its digits with
  // "?".
  EXPECT_EQ(Mask("Joe!~jdoe@10.1.2.3", 14), "*!*@10.1.2.*");
  EXPECT_EQ(Mask("Joe!~jdoe@10.1.2.3", 13), "*!*~jdoe@10.1.2.*");
}

TEST(IrcMasks, EdgesOfTheAddress) {
  // An address without "!", without "@" or with nothing after the "@" makes no mask.
  struct Case {
    const char* address;
    int type;
    const char* mask;
  } cases[] = {
      {"Joe!jdoe@isp.com", 4, "*!*@isp.com"},                   // one dot: its own domain
      {"Joe!abcdefghijkl@h.x.y", 1, "*!*defghijkl@h.x.y"},      // the last 9 of 12
      {"Joe!abcdefghijkl@h.x.y", 11, "*!*abcdefghijkl@h.x.y"},  // variants keep the user whole
      {"Joe!@host.net", 0, "*!@host.net"},                      // empty user still makes a mask
      {"Joe!u@h", 42, "Joe!u@h"},                               // unknown types format as 5
      {"Joe~jdoe@host", 0, "<none>"},
      {"Joe!", 0, "<none>"},
      {"Joe!jdoe", 0, "<none>"},
      {"Joe!jdoe@", 0, "<none>"},
  };
  for (const Case& c : cases) EXPECT_EQ(Mask(c.address, c.type), c.mask) << c.address << " " << c.type;
}

TEST(IrcMasks, StaysInsideTheBuffer) {
  // 23 characters and the terminator fill the buffer; type 6 puts "*" in place of "~", so the mask
  // is just as long.
  char buffer[24] = "Joe!~jdoe@ppp12.dial.is";
  ASSERT_EQ(MakeAddressMask(buffer, sizeof buffer, 6), 1);
  EXPECT_EQ(std::strlen(buffer), sizeof buffer - 1);
}
