// The evaluator's own forms: parameters, bracket groups, $+ joining, variables, the special names and the
// identifiers it answers itself, the joining limit and the pass limit.
#include "script/evaluate.h"

#include "commands/commands.h"
#include "core/core.h"
#include "core/options.h"
#include "script/errors.h"
#include "script/texthelpers.h"
#include "script/variables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Each test gets its own variable store: the fixture's ScriptFile is published through
// gRemoteFiles, and Evaluate runs the evaluator on it and renders the word list as one string.
class ScriptEval : public ::testing::Test {
 protected:
  void SetUp() override {
    variables.type = SFT_VARIABLES;
    gRemoteFiles = &variables;
    BuildVariableIndex();
  }
  // The global pointer and the index are dropped before the lines are freed, so neither is left
  // referring to released nodes.
  void TearDown() override {
    gRemoteFiles = nullptr;
    ClearVariableIndex();
    ListFree(variables.lines);
  }

  void Set(const char* name, const char* value) { SetVariable(nullptr, name, value, scratch, 0, TV_SET, 0, 0); }

  // Evaluates text with the given parameter words; the joined result, or "fail: " and the message.
  std::string Evaluate(const std::string& text, std::vector<std::string> words = {}) {
    // Slot 0 stays null and the words start at slot 1, so $1 meets params[1]. The ten extra slots
    // leave nulls after the last word: three words give 13 slots, with 4 to 12 null.
    std::vector<char*> params(words.size() + 10, nullptr);
    for (std::size_t i = 0; i < words.size(); ++i) params[i + 1] = words[i].data();
    std::string copy = text;
    Linklist list = SplitWords(copy.data());
    char value[kEvaluateBufferSize], one[kEvaluateBufferSize], two[kEvaluateBufferSize];
    EvalContext context;
    context.value = value;
    context.scratch1 = one;
    context.scratch2 = two;
    // Without words the evaluator gets a null array but still a count of 1, the empty slot 0. That
    // is the state in which "$1" gives nothing and "$$1" fails.
    context.params = words.empty() ? nullptr : params.data();
    context.paramCount = static_cast<int>(words.size()) + 1;
    // Cleared first, so that a failure without a message shows as a bare "fail: " and not with the
    // text of an earlier one.
    gScriptError[0] = '\0';
    int status = EvaluateTokens(context, list);
    starFlag = context.starFlag;
    std::string out;
    for (ScriptToken* word = list; word != nullptr; word = word->next) {
      // Words that came out null leave no trace, not even their blank: "x %none y" gives "x y".
      if (TokenState(word) != TS_FINAL || TokenNull(word)) continue;
      // The blank comes from the word's own flag, which $+ takes away, so "a $+ b" renders as
      // "ab". The test for empty text keeps a blank from leading the result.
      if (!out.empty() && TokenSpace(word)) out += ' ';
      out += word->text;
    }
    ListFree(list);
    // The context's last answer is released here by the caller, before the status is looked at, so
    // a failed evaluation frees it too.
    std::free(context.lastAnswer);
    if (status != 1) return "fail: " + std::string(gScriptError);
    return out;
  }

  ScriptFile variables;
  char scratch[kEvaluateBufferSize];
  int starFlag = 0;
};

TEST_F(ScriptEval, Parameters) {
  const std::vector<std::string> abc = {"a", "b", "c"};
  // A range past the last word yields nothing, while text after the number stays: "$4" vanishes
  // from "x $4 y" and "$1." gives "a.". A star counts as a parameter only before a number, so "*2"
  // is "b c" but "*x" stays.
  const std::pair<const char*, const char*> cases[] = {
      {"$2-", "b c"}, {"$1-2", "a b"}, {"*2", "b c"}, {"$parms", "a b c"}, {"$parm2*", "b c"}, {"$parm3", "c"},
      {"x $4 y", "x y"}, {"$0", ""}, {"$1.", "a."}, {"*", "*"}, {"*x", "*x"}};
  for (const auto& [text, expected] : cases) EXPECT_EQ(Evaluate(text, abc), expected) << text;
  EXPECT_EQ(Evaluate("$1"), "");
  // The doubled $ makes the parameter required: where "$1" is merely empty, "$$1" ends the
  // evaluation, with no message.
  EXPECT_EQ(Evaluate("$$1"), "fail: ");
  // A # before a parameter is added only when the word lacks one, so "chat" and "#chat" both end
  // as "#chat".
  EXPECT_EQ(Evaluate("#$1", {"chat"}), "#chat");
  EXPECT_EQ(Evaluate("#$1", {"#chat"}), "#chat");
  EXPECT_EQ(Evaluate("#x"), "#x");
}

TEST_F(ScriptEval, BracketGroups) {
  // The value is itself an identifier, which shows how often a text is evaluated. Outside brackets
  // %x stops at "$bits", one pair still gives "$bits", and the second pair evaluates that result
  // to 32.
  Set("%x", "$bits");
  const std::pair<const char*, const char*> cases[] = {
      {"a [ ] b", "a b"},      {"[[x", "[x"},         {"]]", "]"},          {"]", "]"},
      {"%x", "$bits"},         {"[ %x ]", "$bits"},   {"[ [ %x ] ]", "32"}, {"[ $bits ] z", "32 z"},
      {"{ a } b", "a b"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(Evaluate(text), expected) << text;
}

TEST_F(ScriptEval, Joining) {
  // A joined word is not evaluated again by itself: "$ $+ bits" stays "$bits" until brackets force
  // another round. With no parameters $1 is empty, so "a $+ $1 $+ c" closes up to "ac".
  const std::pair<const char*, const char*> cases[] = {
      {"a $+ b", "ab"},       {"$ $+ bits", "$bits"},     {"[ $ $+ bits ]", "32"}, {"$+ a", "a"},
      {"a $+", "a"},          {"x a $+ $1 $+ c", "x ac"}, {"$bits $+ x", "32x"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(Evaluate(text), expected) << text;
}

TEST_F(ScriptEval, VariablesAndTheSetForm) {
  Set("%a", "one");
  // Two quote marks store an empty value. It reads like an unset variable here: both drop out of
  // the text.
  Set("%empty", "\"\"");
  EXPECT_EQ(Evaluate("x %a y"), "x one y");
  EXPECT_EQ(Evaluate("x %empty y"), "x y");
  EXPECT_EQ(Evaluate("x %none y"), "x y");
  EXPECT_EQ(Evaluate("%"), "%");
  // Where a command takes a variable's name, the name must survive: "%a = 5" becomes a set command
  // and inc keeps %a, even behind a switch or a timer. echo wants the value and gets "one".
  EXPECT_EQ(Evaluate("%a = 5"), "set %a 5");
  EXPECT_EQ(Evaluate("inc %a 2"), "inc %a 2");
  EXPECT_EQ(Evaluate("inc -s %a"), "inc -s %a");
  EXPECT_EQ(Evaluate("echo %a"), "echo one");
  EXPECT_EQ(Evaluate("unset %a %b"), "unset %a %b");
  EXPECT_EQ(Evaluate("timer1 5 1 inc %a"), "timer1 5 1 inc %a");
}

TEST_F(ScriptEval, SpecialNamesAndAnswers) {
  EXPECT_EQ(Evaluate("$!bits"), "$bits");
  EXPECT_EQ(Evaluate("$!"), "");
  EXPECT_EQ(Evaluate("$*"), "`~$*");
  EXPECT_EQ(starFlag, 1);
  EXPECT_EQ(Evaluate("$null"), "$null");
  EXPECT_EQ(Evaluate("a $nosuchname b"), "a b");
  // An unfinished "$fals" is answered as "$false" too.
  EXPECT_EQ(Evaluate("$true $false $fals"), "$true $false $false");
  EXPECT_EQ(Evaluate("$"), "$");
  EXPECT_EQ(Evaluate("$$"), "$$");
  // The version is a program-wide global, so it is put back after the check. The leading v is not
  // part of the answer.
  std::string version = gVersion;
  gVersion = "v5.1";
  EXPECT_EQ(Evaluate("$version"), "5.1");
  gVersion = version;
  // Reading the mode also repairs it: the unknown value 7 is answered as "ask" and the global is
  // set to 0.
  gDccChatRequestMode = 7;
  EXPECT_EQ(Evaluate("$creq"), "ask");
  EXPECT_EQ(gDccChatRequestMode, 0);
  gDccSendRequestMode = 2;
  // The longer name "$sreqx" is not taken for $sreq. It evaluates to nothing, which leaves the
  // single word.
  EXPECT_EQ(Evaluate("$sreq $sreqx"), "ignore");
  gDccSendRequestMode = 0;
  int level = gDefaultLevel;
  gDefaultLevel = 3;
  EXPECT_EQ(Evaluate("$dlevel,"), "3,");
  gDefaultLevel = level;
}

TEST_F(ScriptEval, ReadersNeedTheirWords) {
  EXPECT_EQ(Evaluate("$read"), "fail: * $read: insufficient parameters");
  // A switch does not count as the file name, so "-l" alone is still too few words.
  EXPECT_EQ(Evaluate("$read -l"), "fail: * $read: insufficient parameters");
  EXPECT_EQ(Evaluate("$readini a b"), "fail: * $readini: insufficient parameters");
  EXPECT_EQ(Evaluate("$dde a b"), "fail: * $dde: insufficient parameters");
  // $dde consumes the three words behind it, and y, the fourth, stays in the text.
  EXPECT_EQ(Evaluate("x $dde a b c y"), "x y");
}

// The stuck word ends as a failure with an empty message, so the evaluation stops and does not
// loop.
TEST_F(ScriptEval, AWordThatNeverBecomesFinalEndsAtThePassLimit) {
  // The $+ waits for the identifier before it, which waits for the $+ as its argument.
  EXPECT_EQ(Evaluate("$x($+) y"), "fail: ");
}

TEST(ScriptEvalText, JoinedTextStopsBefore700) {
  // A word joins while the text so far and the word stay below 700 characters (its blank not counted);
  // the first word that does not ends the text.
  std::string word(300, 'w');
  char text[kEvaluateBufferSize];
  // Two words of 300 and their blank make 601 characters with the one before the third word.
  // Adding 98 gives 699, which fits; the z then finds no room. With 99 the sum is 700 and the
  // third word is left out.
  std::snprintf(text, sizeof text, "%s", (word + " " + word + " " + std::string(98, 'x') + " z").c_str());
  EXPECT_EQ(EvaluateText(nullptr, text, 0), 1);
  EXPECT_EQ(std::string(text), word + " " + word + " " + std::string(98, 'x'));
  std::snprintf(text, sizeof text, "%s", (word + " " + word + " " + std::string(99, 'x') + " z").c_str());
  EvaluateText(nullptr, text, 0);
  EXPECT_EQ(std::string(text), word + " " + word);
}

TEST(ScriptEvalText, BlankAndBraceTextsStayAsTheyAre) {
  char blank[kEvaluateBufferSize] = "   ";
  EXPECT_EQ(EvaluateText(nullptr, blank, 0), 1);
  EXPECT_STREQ(blank, "   ");
  // Braces around words are dropped elsewhere, but a text made of nothing else comes back
  // unchanged.
  char braces[kEvaluateBufferSize] = "{ {";
  EXPECT_EQ(EvaluateText(nullptr, braces, 0), 1);
  EXPECT_STREQ(braces, "{ {");
}

// Identifiers whose arguments are final as they are split are computed in that same visit; where the
// computation fails, the text keeps the argument words as a later visit would have found them, and an
// argument that needs evaluating still goes through the words.
TEST(ScriptEvalText, IdentifiersComputedAtOnceFailAndFallBackAsOverTheWords) {
  struct Case {
    const char* text;
    int status;
    const char* joined;
    const char* error;
  };
  // In the failing rows the words before the fault are already computed: $len($upper(b c)) has
  // become 3 while $rgb, short of an argument, leaves "1 2". In the passing rows 2 * (3 + 1) gives
  // 8 and 1 + $len(abc) gives 4. The very long sum yields nothing and raises no error, so just x
  // remains.
  const Case cases[] = {
      {"a $replace(abc, b) b", 0, "a abc b b", "* Invalid parameters: $replace"},
      {"a $len($upper(b c)) $rgb(1,2) z", 0, "a 3 1 2 z", "* Invalid parameters: $rgb"},
      {"$calc(1 + - 3) $calc(2 * (3 + 1)) $calc(1 + $len(abc))", 1, "-2 8 4", ""},
      {"$mid(hello world, 2, 3).x $len(a b  c) $left(abc, 2) $+ $right(abc, 1)", 1, "ell 5 abc", ""},
      {"$calc(1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1"
       "+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1"
       "+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1"
       "+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1) x",
       1, "x", ""},
  };
  for (const Case& c : cases) {
    char text[kEvaluateBufferSize] = {};
    std::strncpy(text, c.text, sizeof text - 1);
    // The buffer is shared by all rows, and a passing row expects it empty after a failing one has
    // filled it.
    gScriptError[0] = '\0';
    EXPECT_EQ(EvaluateText(nullptr, text, 0), c.status) << c.text;
    EXPECT_STREQ(text, c.joined) << c.text;
    EXPECT_STREQ(gScriptError, c.error) << c.text;
  }
  gScriptError[0] = '\0';
}

}  // namespace
