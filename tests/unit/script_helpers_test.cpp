// Script text helpers: numbers, word counts, command splitting, brace balance, parameter references,
// identifier argument lists and quoted arguments.
#include "script/texthelpers.h"

#include "commands/commands.h"
#include "script/errors.h"
#include "script/evaluate.h"
#include "script/interp.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// The texts are copied out, so a result may be compared after the list has been freed.
std::vector<std::string> Texts(Linklist list) {
  std::vector<std::string> texts;
  for (ListNode* node = list; node != nullptr; node = node->next) texts.emplace_back(node->text);
  return texts;
}

TEST(ScriptHelpers, NumberTexts) {
  for (const char* text : {"+7", "-0", "12"}) EXPECT_TRUE(IsInteger(text)) << text;
  // An integer needs at least one digit after an optional sign; a bare sign, a leading blank, a
  // point or an exponent rules it out.
  for (const char* text : {"", "-", "+", "1.0", "1e3", " 1"}) EXPECT_FALSE(IsInteger(text)) << text;
  EXPECT_FALSE(IsInteger(nullptr));
  // A decimal number may lack digits on one side of its point but not on both, and has at most one
  // point.
  for (const char* text : {".5", "5.", "-2.25", "7"}) EXPECT_TRUE(IsDecimalNumber(text)) << text;
  for (const char* text : {".", "1.2.3", "-", "-.", "1a"}) EXPECT_FALSE(IsDecimalNumber(text)) << text;
  const std::pair<const char*, const char*> trims[] = {
      {"10.00000", "10"}, {"0.50000", "0.5"}, {"0.00000", "0"}, {"2.50000", "2.5"}, {"3.00000", "3"}};
  for (const auto& [text, expected] : trims) {
    std::string copy = text;
    // The trimming works in place, hence the writable copy. It removes the point together with the
    // last zero, so "10.00000" ends as "10" while the zero of 10 itself stays.
    TrimTrailingZeros(copy.data(), copy.size());
    EXPECT_STREQ(copy.c_str(), expected) << text;
  }
}

TEST(ScriptHelpers, NumbersFormatAsTheFiveDecimalFormTrimmed) {
  // 1e-7 rounds to 0.00000 and trims to "0". Negative zero keeps its sign, as the printed form
  // does.
  const std::pair<double, const char*> cases[] = {
      {3, "3"}, {-12, "-12"}, {0.5, "0.5"}, {1e-7, "0"}, {-0.0, "-0"}, {2.125, "2.125"}, {1e16, "10000000000000000"}};
  for (const auto& [value, expected] : cases) EXPECT_EQ(FormatTrimmedNumber(value), expected) << value;
  EXPECT_EQ(ReadNumber("-42"), -42);
  EXPECT_EQ(ReadNumber("1.5"), 1.5);
  // Reading stops at the first character that cannot belong to the number.
  EXPECT_EQ(ReadNumber("12abc"), 12);
}

// Numbers read and written without the standard conversions must give their values and digits exactly:
// decimal texts of every digit count up to the direct limit and past it, and values whose fifth decimal
// is a tie, a carry or beyond a double's precision.
TEST(ScriptHelpers, NumbersReadAndWrittenAsTheStandardConversionsDo) {
  // 9007199254740993 is 2^53 + 1, which no double holds exactly, so the reader must round it as
  // strtod does. The last two texts are readable by strtod but are no decimal numbers.
  std::vector<std::string> texts = {"0.1", "-0.0", ".5", "5.", "+2.5", "0.30000000000001", "123456789012345",
                                    "1234567890123456", "9007199254740993", "0.1234567890123456", "1.5e3", "1.2.3"};
  // A fixed seed makes the same 2000 texts on every run, so a failure can be repeated. The
  // unsigned arithmetic wraps by definition.
  unsigned seed = 12345;
  for (int i = 0; i < 2000; ++i) {
    seed = seed * 1103515245u + 12345u;
    int digits = 1 + static_cast<int>((seed >> 8) % 17);
    // The point may fall anywhere from before the first digit to after the last. In the latter
    // case the loop never reaches it, and the text is a plain integer.
    int point = static_cast<int>((seed >> 16) % static_cast<unsigned>(digits + 1));
    std::string text = (seed & 1) ? "-" : "";
    for (int d = 0; d < digits; ++d) {
      if (d == point) text += '.';
      seed = seed * 1103515245u + 12345u;
      text += static_cast<char>('0' + (seed >> 16) % 10);
    }
    texts.push_back(text);
  }
  for (const std::string& text : texts) {
    double expected = std::strtod(text.c_str(), nullptr);
    EXPECT_EQ(ReadNumber(text.c_str()), expected) << text;
    // The start value of -1 shows that a refused text leaves the output untouched: for "1.5e3" the
    // function returns false and value is still -1.
    double value = -1;
    bool decimal = IsDecimalNumber(text.c_str()) != 0;
    EXPECT_EQ(ReadDecimalNumber(text.c_str(), value), decimal) << text;
    EXPECT_EQ(value, decimal ? expected : -1) << text;
  }

  auto printed = [](double value) {
    // 1e300 prints as 301 digits, a point and five decimals, 307 characters in all, so the buffer
    // must be far larger than ordinary numbers need.
    char text[400];
    int length = std::snprintf(text, sizeof text, "%0.5f", value);
    TrimTrailingZeros(text, static_cast<std::size_t>(length));
    return std::string(text);
  };
  // 0.015625 is exactly 1/64 and lies midway between 0.01562 and 0.01563, so the rounding rule for
  // ties decides; 1.999995 tests a carry into the whole part.
  std::vector<double> values = {0.015625, 0.046875, -0.015625, 2.5, 1.999995, 1.000005, 0.000005, -0.000004,
                                123456.654321, 1e15 + 0.5, 1e300, -1e-300, 0.1 + 0.2};
  for (int i = 0; i < 2000; ++i) {
    seed = seed * 1103515245u + 12345u;
    // Whole multiples of 1/64, divided by 1 to 7. An odd multiple has exactly six decimals ending
    // in 5, so undivided values often are ties at the fifth decimal.
    values.push_back((static_cast<double>(seed % 2000000) - 1000000.0) / 64.0 / ((seed >> 20) % 7 + 1));
  }
  for (double value : values) EXPECT_EQ(FormatTrimmedNumber(value), printed(value)) << value;
}

TEST(ScriptHelpers, WordCountsAndWords) {
  EXPECT_EQ(CountWords("a  b"), 2);
  // A leading blank counts as the end of an empty first word, though a run of blanks between two
  // words separates them just once.
  EXPECT_EQ(CountWords(" a"), 2);
  EXPECT_EQ(CountWords(""), 0);
  char text[] = "/echo  hi $me";
  Linklist words = SplitWords(text);
  ASSERT_EQ(Texts(words), (std::vector<std::string>{"/echo", "hi", "$me"}));
  // "/echo" starts as a word to evaluate although it holds no $, while the plain "hi" is final
  // from the split.
  EXPECT_EQ(TokenState(words), TS_EVALUATE);
  EXPECT_EQ(TokenState(words->next), TS_FINAL);
  EXPECT_EQ(TokenSpace(words->next), 1);
  EXPECT_EQ(TokenState(words->next->next), TS_EVALUATE);
  ListFree(words);
}

TEST(ScriptHelpers, ReusedWordsStartClean) {
  Linklist spare = nullptr;
  char first[] = "$a(x) longer-word-than-the-next";
  Linklist words = SplitWordsReusing(first, spare);
  // An argument count and a null flag are left behind on purpose; both would spoil the next split
  // if reuse did not reset them.
  TokenArgCount(words) = 3;
  TokenNull(words->next) = 1;
  spare = ListSplice(spare, nullptr, words);
  char second[] = "b $c";
  words = SplitWordsReusing(second, spare);
  EXPECT_EQ(Texts(words), (std::vector<std::string>{"b", "$c"}));
  EXPECT_EQ(TokenArgCount(words), 0);
  EXPECT_EQ(TokenNull(words->next), 0);
  EXPECT_EQ(TokenState(words), TS_FINAL);
  // Two words need two nodes, so both spares are taken and the spare list ends empty. Had a node
  // stayed on it, it would now belong to no freed list.
  EXPECT_EQ(spare, nullptr);
  ListFree(words);
}

TEST(ScriptHelpers, CommandSplitting) {
  struct Case {
    const char* line;
    int status;
    std::vector<std::string> commands;
  };
  // A bar separates commands only with blanks around it, so "a|b" and "||" stay whole. An opening
  // brace ends its command without a bar. A comment line gives status 2 and no commands, and "rem"
  // must be a full word, or "remote on" would be lost.
  const Case cases[] = {
      {"echo a | echo b", 1, {"echo a", "echo b"}},
      {"echo a|b", 1, {"echo a|b"}},
      {"if (a || b) echo x", 1, {"if (a || b) echo x"}},
      {"if (x) { if (y) echo z }", 1, {"if (x) {", "if (y) echo z }"}},
      {"; comment | echo x", 2, {}},
      {"  rem x | y", 2, {}},
      {"remote on", 1, {"remote on"}},
  };
  char work[kEvaluateBufferSize];
  for (const Case& c : cases) {
    int status = -1;
    Linklist list = SplitCommands(c.line, work, status);
    EXPECT_EQ(status, c.status) << c.line;
    EXPECT_EQ(Texts(list), c.commands) << c.line;
    ListFree(list);
  }
}

TEST(ScriptHelpers, BraceAndParenthesisBalance) {
  // Only a brace that stands as a block mark counts: "{a}" changes nothing, "a{{" counts once, and
  // a comment's brace is ignored. After a colon an opening brace counts but a closing one does
  // not.
  const std::pair<const char*, int> cases[] = {
      {"alias x {", 1}, {"}", -1}, {"echo {a}", 0}, {"x:{ y", 1}, {"x:} y", 0}, {"rem {", 0}, {"a{{", 1}, {"", 0}};
  for (const auto& [line, change] : cases) EXPECT_EQ(CountBraceDepth(line, 0), change) << line;
  // Two parentheses open and one closes, so one is left. The comment line below returns the depth
  // it was given, 3, unchanged.
  EXPECT_EQ(CountParenDepth("$a($b(1,2)", 0), 1);
  EXPECT_EQ(CountParenDepth("; (", 3), 3);

  // Adds up a whole file: two openings and one closing leave a block open, and a lone closing
  // brace has none to close. Both give 1, a balanced or null file 0.
  auto check = [](std::vector<const char*> lines) {
    ScriptFile file;
    for (const char* line : lines) file.lines = ListAdd(file.lines, line, LIST_APPEND, 0);
    int result = CheckScriptBraces(&file);
    ListFree(file.lines);
    return result;
  };
  EXPECT_EQ(check({"a {", "b {", "}"}), 1);
  EXPECT_EQ(check({"}"}), 1);
  EXPECT_EQ(check({"a {", "}"}), 0);
  EXPECT_EQ(CheckScriptBraces(nullptr), 0);
}

TEST(ScriptHelpers, ParameterReferences) {
  char a[] = "a", b[] = "b", c[] = "c", chan[] = "#x";
  // Slot 0 is not a parameter, so the count passed along is 4 for three words and 2 for the single
  // channel.
  char* params[] = {nullptr, a, b, c, nullptr};
  char* channel[] = {nullptr, chan};
  // A range whose end lies before its start gives the first word alone: "3-1" is "c". Text behind
  // the reference is kept only when there is a word, as in "2-3,".
  const std::pair<const char*, const char*> cases[] = {
      {"1", "a"}, {"2-", "b c"}, {"1-2", "a b"}, {"3-1", "c"}, {"4", ""}, {"0", ""}, {"2,", "b,"}, {"2-3,", "b c,"}};
  char out[kEvaluateBufferSize];
  for (const auto& [reference, expected] : cases) {
    // The return value tells an empty expansion from a filled one, 0 or 1.
    int full = ExpandParameters(reference, out, params, 4, 0);
    EXPECT_STREQ(out, expected) << reference;
    EXPECT_EQ(full, expected[0] != '\0') << reference;
  }
  ExpandParameters("1", out, params, 4, '#');
  EXPECT_STREQ(out, "#a");
  ExpandParameters("1", out, channel, 2, '#');
  EXPECT_STREQ(out, "#x");
}

// Parses the identifier that begins text; the words that follow it, or the error message.
std::string Parse(const char* text, int expected) {
  std::string copy = text;
  Linklist words = SplitWords(copy.data());
  char scratch[kEvaluateBufferSize];
  char collect[kEvaluateBufferSize];
  gScriptError[0] = '\0';
  IdentResult result = ParseIdentifierArgs(nullptr, words, words, scratch, collect, expected);
  // Shows the list as the parser leaves it: the identifier keeps its opening parenthesis and each
  // argument becomes a word of its own after it.
  std::string out;
  if (result == IR_ERROR) {
    out = std::string("error: ") + gScriptError;
  } else {
    out = words->text;
    for (ListNode* word = words->next; word != nullptr; word = word->next) out += std::string("|") + word->text;
    out += " count " + std::to_string(TokenArgCount(words));
    if (TokenProperty(words)) out += " property";
  }
  ListFree(words);
  return out;
}

TEST(ScriptHelpers, IdentifierArgumentLists) {
  EXPECT_EQ(Parse("$mid(abc,1,2)", 3), "$mid(|abc|1|2 count 3");
  EXPECT_EQ(Parse("$mid(abc,1)", 3), "error: * Too few parameters: $mid");
  EXPECT_EQ(Parse("$mid(a,b,c,d)", 3), "error: * Too many parameters: $mid");
  // An argument may hold blanks: the split words "a" and "b" are put together again as "a b", and
  // "rest" stays a separate word outside the count.
  EXPECT_EQ(Parse("$upper(a b) rest", 1), "$upper(|a b|rest count 1");
  // Text stuck to the closing parenthesis is dropped unless a point makes it a property. In that
  // case, as in "$chan(1).topic", it moves into the identifier's own text.
  EXPECT_EQ(Parse("$upper(a)x", 1), "$upper(|a count 1");
  EXPECT_EQ(Parse("$chan(1).topic", 1), "$chan().topic|1 count 1 property");
  EXPECT_EQ(Parse("$x(", 1), "error: * Invalid format: $x");
  // An empty argument is a format error, whether it is the sole one or stands between two commas.
  EXPECT_EQ(Parse("$x()", 1), "error: * Invalid format: $x");
  EXPECT_EQ(Parse("$x(a,,b)", 3), "error: * Invalid format: $x");
  // The comma inside the nested call belongs to $y, so $x has two arguments and the inner call
  // stays one word.
  EXPECT_EQ(Parse("$x($y(1,2),3)", 2), "$x(|$y(1,2)|3 count 2");
  EXPECT_EQ(Parse(("$x(" + std::string(601, 'a') + ")").c_str(), 1), "error: * Evaluation error: $x");
  EXPECT_EQ(Parse("$x(a)", kIdentArgsOneOrMore), "$x(|a count 1");
  // Builds "$x(1,2,...,40)" to show that the open-ended form accepts forty arguments without a
  // fixed limit getting in the way.
  std::string forty = "$x(1";
  for (int i = 2; i <= 40; ++i) forty += "," + std::to_string(i);
  EXPECT_NE(Parse((forty + ")").c_str(), kIdentArgsOneOrMore).find("count 40"), std::string::npos);
}

TEST(ScriptHelpers, QuotedArguments) {
  char w0[] = "play", w1[] = "\"my", w2[] = "file.wav\"", w3[] = "rest", w4[] = "\"open";
  char* words[] = {w0, w1, w2, w3, nullptr};
  char out[kEvaluateBufferSize];
  // The return value is the index of the last word used. The quoted name spans words 1 and 2, so
  // the caller goes on at 3.
  EXPECT_EQ(TakeQuotedArg(words, 1, out, sizeof out, 0), 2);
  EXPECT_STREQ(out, "my file.wav");
  EXPECT_EQ(TakeQuotedArg(words, 3, out, sizeof out, 0), 3);
  EXPECT_STREQ(out, "rest");
  char* open[] = {w0, w4, w3, nullptr};
  EXPECT_EQ(TakeQuotedArg(open, 1, out, sizeof out, 0), -1);
  // Index 4 is the null that ends the array: no word is left, which gives -1 just as an unclosed
  // quote does.
  EXPECT_EQ(TakeQuotedArg(words, 4, out, sizeof out, 0), -1);
}

}  // namespace

// The look-ups remember rows by a word's folded start: a second look-up, another case, a longer word
// past the remembered start or an event run must each still reach the row the table gives.
TEST(ScriptHelpers, TableLookupsGiveTheSameRowsWhenRepeated) {
  // A missing row becomes the text "none", so a wrong answer prints as a readable name and a null
  // row is never followed.
  auto identName = [](const char* name, int fromEvent) -> std::string {
    const IdentRow* row = FindIdentRow(name, fromEvent);
    return row != nullptr ? row->name : "none";
  };
  auto commandWord = [](const char* word) -> std::string {
    const CommandRow* row = FindCommandRow(word);
    return row != nullptr ? row->word : "none";
  };
  // Whether a longer word still matches depends on the row: "addressbook_of_a_long_name" reaches
  // "address", yet "appactivex" reaches nothing. In an event run plain "address" is closed, while
  // the form with a parenthesis stays open.
  const std::tuple<const char*, int, const char*> idents[] = {
      {"appactive", 0, "appactive"},           {"APPACTIVE", 0, "appactive"},
      {"appactivex", 0, "none"},               {"appactive_and_much_longer_still", 0, "none"},
      {"address", 1, "none"},                  {"address", 0, "address"},
      {"address(me)", 1, "address("},          {"addressbook_of_a_long_name", 0, "address"},
      {"abs(", 0, "abs("},                     {"abs", 0, "none"},
  };
  // "timer" accepts any tail, which is how a timer name is attached to the command; "join" must
  // match whole.
  const std::pair<const char*, const char*> commands[] = {
      {"join", "join"},           {"JOIN", "join"},         {"joinx", "none"},
      {"join_and_much_longer", "none"}, {"timer1", "timer"}, {"timer_with_a_long_name_past_any_row", "timer"},
      {"vanish", "none"},
  };
  // The first round fills what the look-ups remember, misses included, and the second must get the
  // same answers from it.
  for (int round = 0; round < 2; ++round) {
    for (const auto& [name, fromEvent, expected] : idents)
      EXPECT_EQ(identName(name, fromEvent), expected) << name << " event " << fromEvent << " round " << round;
    for (const auto& [word, expected] : commands) EXPECT_EQ(commandWord(word), expected) << word << " round " << round;
  }
}
