// Old remote file conversion: each line of the older grammar rewritten by kind, and the [files] keys of
// older settings moved to [rfiles] with their scripts converted.
#include <gtest/gtest.h>

#include "commands/remote.h"
#include "commands/scriptcmds.h"
#include "core/linelist.h"
#include "core/settings.h"
#include "platform/profile.h"
#include "support/tempdir.h"

#include <string>
#include <vector>

namespace {

// Feeds old script lines to ConvertOldScriptLines as line lists and compares the rewritten node
// texts, first one line at a time and then across a braced block. The last test goes through
// ConvertOldFileKeys with real files, where the settings keys, the script's new file and its
// converted content must agree. It points gProgramDir and gSettingsFile at a temporary folder and
// puts them back at the end.
struct Case {
  int kind;
  const char* old;
  const char* now;
};

TEST(StateConvert, LinesAreRewrittenByKind) {
  // For events the level moves behind "on", even a two-part one such as "me:5:". Commands and raw
  // lines just gain their word in front, unless it is there already in either case. A group line
  // is lowercased only when its state word is recognised, so "#Kept As It Was" keeps its capitals.
  const Case cases[] = {
      {CK_EVENTS, "1:on JOIN:#test:/echo hi", "on 1:JOIN:#test:/echo hi"},
      {CK_EVENTS, "me:5:on TEXT:*:#:/echo hi", "on me:5:TEXT:*:#:/echo hi"},
      {CK_EVENTS, "on 1:JOIN:#a:/echo already", "on 1:JOIN:#a:/echo already"},
      {CK_EVENTS, "1:on ", "1:on "},  // nothing after the event word
      {CK_EVENTS, "1:TEXT:*:/echo no on", "1:TEXT:*:/echo no on"},
      {CK_EVENTS, "#Away Start here", "#away on"},
      {CK_EVENTS, "#Later DISABLED", "#later off"},
      {CK_EVENTS, "#Kept As It Was", "#Kept As It Was"},
      {CK_EVENTS, "; 1:on JOIN:#x:/echo comment", "; 1:on JOIN:#x:/echo comment"},
      {CK_EVENTS, "REM 1:on JOIN:#x:/echo comment", "REM 1:on JOIN:#x:/echo comment"},
      {CK_COMMANDS, "2:VERSION:/notice $nick x", "ctcp 2:VERSION:/notice $nick x"},
      {CK_COMMANDS, "ctcp 2:PING:/echo kept", "ctcp 2:PING:/echo kept"},
      {CK_COMMANDS, "no colon here", "no colon here"},
      {CK_RAW, "001:*:/echo welcome", "raw 001:*:/echo welcome"},
      {CK_RAW, "RAW 002:*:/echo kept", "RAW 002:*:/echo kept"},
  };
  for (const Case& c : cases) {
    // A fresh one-line list per case keeps an open brace in one case from affecting the next. The
    // text changes inside the list, so the same head is read afterwards.
    Linklist lines = ListAdd(nullptr, c.old, LIST_APPEND, 0);
    ConvertOldScriptLines(lines, c.kind);
    EXPECT_STREQ(lines->text, c.now) << c.old;
    ListFree(lines);
  }
}

TEST(StateConvert, LinesInsideABlockStayAsTheyAre) {
  Linklist lines = nullptr;
  // The line that opens the block is itself converted; the indented one inside has the old form
  // too but is left alone, and conversion resumes after the closing brace.
  for (const char* text : {"1:on JOIN:#a:{", "  1:on JOIN:#b:/echo inner", "}", "1:on PART:#a:/echo after"})
    lines = ListAdd(lines, text, LIST_APPEND, 0);
  ConvertOldScriptLines(lines, CK_EVENTS);
  std::vector<std::string> texts;
  for (ListNode* node = lines; node != nullptr; node = node->next) texts.emplace_back(node->text);
  EXPECT_EQ(texts, (std::vector<std::string>{"on 1:JOIN:#a:{", "  1:on JOIN:#b:/echo inner", "}",
                                             "on 1:PART:#a:/echo after"}));
  ListFree(lines);
}

TEST(StateConvert, FileKeysMoveToRfilesWithoutOverwritingScriptsThere) {
  TempDir dir = MakeTempDir("wyst-convert");
  ASSERT_FALSE(dir.path.empty());
  std::string savedDir = gProgramDir;
  std::string savedSettings = gSettingsFile;
  gProgramDir = dir.path + "/";
  gSettingsFile = gProgramDir + "wyst.ini";
  // The script list already has an entry at n2, so the events script has to find another place:
  // users goes to n0 and events to n3, with mine.ini untouched.
  ASSERT_TRUE(WriteWholeFile(gSettingsFile, "[files]\nusers=" + gProgramDir + "u.ini\nevents=" + gProgramDir +
                                                "old.ini\n[rfiles]\nn2=" + gProgramDir + "mine.ini\n"));
  ASSERT_TRUE(WriteWholeFile(gProgramDir + "old.ini", "[events]\nn0=1:on JOIN:#a:/echo joined\n"));
  ConvertOldFileKeys();
  // The file checks below read the disk directly, so pending writes have to be out first; none may
  // remain when the folder is removed either.
  FlushPrivateProfiles();
  char value[700];
  GetPrivateProfileString("rfiles", "n0", "", value, sizeof value, gSettingsFile.c_str());
  EXPECT_EQ(std::string(value), gProgramDir + "u.ini");
  GetPrivateProfileString("rfiles", "n2", "", value, sizeof value, gSettingsFile.c_str());
  EXPECT_EQ(std::string(value), gProgramDir + "mine.ini");
  GetPrivateProfileString("rfiles", "n3", "", value, sizeof value, gSettingsFile.c_str());
  EXPECT_EQ(std::string(value), gProgramDir + "events.ini");
  // With an empty default, a removed key and an empty one read alike; either way the old script is
  // no longer named here.
  GetPrivateProfileString("files", "events", "", value, sizeof value, gSettingsFile.c_str());
  EXPECT_STREQ(value, "");
  // The converted script is in events.ini under a [script] header, not back in old.ini under
  // [events].
  EXPECT_EQ(ReadWholeFile(gProgramDir + "events.ini"), "[script]\nn0=on 1:JOIN:#a:/echo joined\n");
  EXPECT_EQ(ReadWholeFile(gProgramDir + "old.ini"), "");  // emptied, then deleted
  gProgramDir = savedDir;
  gSettingsFile = savedSettings;
  RemoveTempDir(dir);
}

}  // namespace
