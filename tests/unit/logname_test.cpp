// Log file names made from window names.
#include "core/log.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(MakeLogFileName, Table) {
  struct Case {
    const char* window;
    const char* file;
  };
  // "Chat" and "Serving" names keep only their last word, while a blank in a channel name becomes
  // an underscore. The two UTF-8 bytes of the accented letter are replaced one by one, giving
  // "caf__". A name already ending in ".log" gets no second extension.
  const Case cases[] = {
      {"Status Window", "status.log"},   {"message window", "messages.log"}, {"Channels List", "chanlist.log"},
      {"#my/chan", "#my_chan.log"},      {"#a b", "#a_b.log"},              {"Chat nick", "nick.log"},
      {"Serving some.one", "some.one.log"}, {"&local", "&local.log"},       {"+x", "+x.log"},
      {"a:b*c?d\"e<f>g|h\\i", "a_b_c_d_e_f_g_h_i.log"}, {"#x.log", "#x.log"},  {"caf\xC3\xA9", "caf__.log"},
      {"nick", "nick.log"},              {"..", "...log"},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(MakeLogFileName(c.window, out, ".log"), 0) << c.window;
    EXPECT_EQ(out, c.file) << c.window;
  }
  std::string out;
  // A name that leaves nothing to write, such as "Chat " without a nick, returns nonzero.
  EXPECT_NE(MakeLogFileName("", out, ".log"), 0);
  EXPECT_NE(MakeLogFileName("Chat ", out, ".log"), 0);
  std::string longName(120, 'n');
  EXPECT_EQ(MakeLogFileName(longName.c_str(), out, ".log"), 0);
  // The name is cut to 90 characters before the extension is added.
  EXPECT_EQ(out, std::string(90, 'n') + ".log");
}

// The key follows the same naming but has no extension.
TEST(GetLogKey, StatusMessagesAndLastWord) {
  EXPECT_EQ(GetLogKey("Status Window", 0), "status");
  EXPECT_EQ(GetLogKey("Message Window", 0), "messages");
  EXPECT_EQ(GetLogKey("Chat bob", 0), "bob");
  EXPECT_EQ(GetLogKey("#wyst", 0), "#wyst");
}

}  // namespace
