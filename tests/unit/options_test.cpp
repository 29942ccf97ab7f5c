// Integer options: field reading, defaults of a first start, the clamps and the written lists.
#include "core/options.h"
#include "irc/irc.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Formats the list from the current option globals, so the result reflects whatever the last Load
// left there.
std::string Written(int index) {
  char out[kOptionValueSize];
  FormatOptionList(index, out, sizeof out);
  return out;
}

// The arguments stand in list order, and a null pointer means that the list is missing.
void Load(const char* n0, const char* n1, const char* n2, const char* n3, const char* n4, const char* n5) {
  const char* lists[kOptionListCount] = {n0, n1, n2, n3, n4, n5};
  ApplyOptionLists(lists);
}

}  // namespace

TEST(ReadIntField, FieldsDefaultsAndCursor) {
  // Each read takes one field and moves the cursor past its comma. An empty field gives the
  // default, but "x7" gives 0 because a field with text and no leading digits counts as present.
  char text[] = "12, -3,,x7,+4";
  char* cursor = text;
  EXPECT_EQ(ReadIntField(&cursor, 9), 12);
  EXPECT_EQ(ReadIntField(&cursor, 9), -3);  // leading blank skipped
  EXPECT_EQ(ReadIntField(&cursor, 9), 9);   // empty field
  EXPECT_EQ(ReadIntField(&cursor, 9), 0);   // no digits
  EXPECT_EQ(ReadIntField(&cursor, 9), 4);
  // A null cursor marks the end of the text, and further reads return the default without moving.
  EXPECT_EQ(cursor, nullptr);
  EXPECT_EQ(ReadIntField(&cursor, 9), 9);  // spent
  EXPECT_EQ(ReadIntField(nullptr, 5), 5);
}

TEST(Options, FirstStartWritesEveryDefault) {
  // With no list given, the globals hold pure defaults, and writing them out checks the defaults
  // and the field order together.
  Load(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(Written(0), "0,1,0,0,0,0,300,0,0,0,1,0,0,0,0,0,1,0,0,0,512,0,1,0,0,0,1");
  EXPECT_EQ(Written(1), "5,50,0,0,0,0,0,0,0,1,0,1,0,0,1,1,1,1,0,0,1,1,1,0,5,0,0");
  EXPECT_EQ(Written(2), "0,1,0,1,1,1,1,1,0,60,120,0,0,1,1,0,1,1,0,120,20,10,0,1,1,0,0");
  EXPECT_EQ(Written(3), "500,0,0,0,0,0,1,1,1,1,0,1,0,0,0,0,3,1,0,1,0,0,0,0,1,1,0,0,0");
  EXPECT_EQ(Written(4), "1,0,1,1,0,3,999,0,0,0,1,0,1024,0,0,99,60,0,0,1,1,1,1,1,1,5000");
  EXPECT_EQ(Written(5), "1,1,1,1,1,1,1,1,1,1,6667,0,0,0,1,0,1,0,300,10,4,0,1,24,0,0,1");
  EXPECT_EQ(gCreateFoldersMode, 2);  // no n0 list: create without asking
}

TEST(Options, ShortAndEmptyFieldsTakeDefaults) {
  // The third field of n1 is empty and those after the fourth are absent, and both cases take the
  // default. The given 0 for gBeepCount is kept, although its default is 5.
  Load("1", "0,1,,5", nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(gBeepCount, 0);
  EXPECT_EQ(gBeepDelay, 1);
  EXPECT_EQ(gOnlineTimerOn, 0);
  EXPECT_EQ(gOnlineTimerResetOnConnect, 5);
  EXPECT_EQ(gDisconnectSoundMode, 1);
  EXPECT_EQ(gCreateFoldersMode, 1);  // n0 present
  EXPECT_EQ(gConnectOnStart, 1);
  EXPECT_EQ(gShowAddresses, 1);
}

// A row gives the lists to load, the global to look at and its value afterwards. There is no n2
// because the loop passes null for it.
struct ClampCase {
  const char* n0;
  const char* n1;
  const char* n3;
  const char* n4;
  const char* n5;
  int* field;
  int expected;
};

TEST(Options, ReadingRulesClamp) {
  // The leading commas are empty fields that bring the value to its position. Some values move to
  // the nearest limit, as packet size 100 to 512 and 9000 to 4096, while others fall back to the
  // default, as port 5 to 6667. A port range that runs backwards, 2000 to 1500, loses both ends
  // and becomes 1024 to 5000. Sixty-one minutes clear the online hours as well. gAlwaysGetIp
  // becomes 1 when n1 has a 1, even though n3 has a 0.
  const ClampCase cases[] = {
      {",,,,,,,,,,,,,,,,,,,,100", nullptr, nullptr, nullptr, nullptr, &gDccPacketSize, 512},
      {",,,,,,,,,,,,,,,,,,,,9000", nullptr, nullptr, nullptr, nullptr, &gDccPacketSize, 4096},
      {nullptr, "5,50,0,0,3,61,10", nullptr, nullptr, nullptr, &gOnlineHours, 0},
      {nullptr, "5,50,0,0,3,59,10", nullptr, nullptr, nullptr, &gOnlineHours, 3},
      {nullptr, ",,,,,,,,,,,,,,,,,,,,,,,,,,,0", nullptr, nullptr, nullptr, &gCreateFoldersMode, 0},
      {nullptr, ",,,,,,,,,,,1", ",,,,,,,,,,,0", nullptr, nullptr, &gAlwaysGetIp, 1},
      {nullptr, ",,,,,,,,,,,0", ",,,,,,,,,,,0", nullptr, nullptr, &gAlwaysGetIp, 0},
      {nullptr, nullptr, ",,,,,,,,,,,,,,,,4", nullptr, nullptr, &gUrlSendParts, 1},
      {nullptr, nullptr, nullptr, ",,,,,,,,,,,,80", nullptr, &gDccFirstPort, 1024},
      {nullptr, nullptr, nullptr, ",,,,,,,,,,,,2000,,,,,,,,,,,,,1500", nullptr, &gDccFirstPort, 1024},
      {nullptr, nullptr, nullptr, ",,,,,,,,,,,,2000,,,,,,,,,,,,,1500", nullptr, &gDccLastPort, 5000},
      {nullptr, nullptr, nullptr, ",,,,,,,,,,,,2000,,,,,,,,,,,,,65000", nullptr, &gDccLastPort, 64000},
      {nullptr, nullptr, nullptr, ",,,,,,,,,,,,,,,,,,,,7", nullptr, &gSwitchbarSide, 0},
      {nullptr, nullptr, nullptr, ",,,,,,,,,,,,,,,,,,,,3", nullptr, &gSwitchbarSide, 3},
      {nullptr, nullptr, nullptr, nullptr, ",,,,,,,,,,5", &gDefaultPort, 6667},
      {nullptr, nullptr, nullptr, nullptr, ",,,,,,,,,,7000", &gDefaultPort, 7000},
      {nullptr, nullptr, nullptr, nullptr, ",,,,,,,,,,,,,,,,,,50", &gFloodTrigger, 100},
      {nullptr, nullptr, nullptr, nullptr, ",,,,,,,,,,,,,,,,,,,,,,,10", &gSwitchbarSize, 22},
      {nullptr, nullptr, nullptr, nullptr, ",,,,,,,,,,,,,,,,,,,,,,,99", &gSwitchbarSize, 30},
  };
  for (const ClampCase& c : cases) {
    // Missing lists restore their defaults, so no row depends on the one before it.
    Load(c.n0, c.n1, nullptr, c.n3, c.n4, c.n5);
    EXPECT_EQ(*c.field, c.expected) << (c.n0 ? c.n0 : "") << "|" << (c.n1 ? c.n1 : "") << "|"
                                    << (c.n3 ? c.n3 : "") << "|" << (c.n4 ? c.n4 : "") << "|"
                                    << (c.n5 ? c.n5 : "");
  }
}

TEST(Options, WrittenListsReadBackUnchanged) {
  // Many values differ from the defaults, so a field that was skipped or swapped would show. They
  // also lie within the limits, for instance ports 3000 to 4000, since a clamped value would not
  // come back as given.
  const char* n0 = "1,0,1,0,1,0,250,1,1,1,0,3,1,1,2,1,0,2,1,1,1024,1,0,2,1,1,0";
  const char* n1 = "3,70,1,1,2,30,40,1,2,2,1,0,1,1,2,2,0,0,1,1,0,2,0,1,7,2,1";
  const char* n4 = "0,1,0,0,1,5,500,1,1,1,0,1,3000,1,1,10,30,1,1,0,2,0,0,0,0,4000";
  Load(n0, n1, nullptr, nullptr, n4, nullptr);
  // The lists given come back as they were read; the missing ones as their defaults.
  const std::string expected[kOptionListCount] = {
      n0,
      n1,
      "0,1,0,1,1,1,1,1,0,60,120,0,0,1,1,0,1,1,0,120,20,10,0,1,1,0,0",
      "500,0,0,0,0,0,1,1,1,1,0,1,0,0,0,0,3,1,0,1,0,0,0,0,1,1,0,0,0",
      n4,
      "1,1,1,1,1,1,1,1,1,1,6667,0,0,0,1,0,1,0,300,10,4,0,1,24,0,0,1",
  };
  for (int n = 0; n < kOptionListCount; ++n) EXPECT_EQ(Written(n), expected[n]) << "n" << n;
  const char* lists[kOptionListCount];
  // The pointers lead into the expected strings, which must stay alive until the lists have been
  // applied.
  for (int n = 0; n < kOptionListCount; ++n) lists[n] = expected[n].c_str();
  // The second pass supplies all six lists as text, so defaults written out must read back the
  // same as defaults taken for missing lists.
  ApplyOptionLists(lists);
  for (int n = 0; n < kOptionListCount; ++n) EXPECT_EQ(Written(n), expected[n]) << "n" << n << " applied again";
  EXPECT_EQ(gCreateFoldersMode, 1);  // never written, so the default comes back
}
