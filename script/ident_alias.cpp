// An alias called as an identifier: $name and $name(arguments) that no handler takes.
#include "script/ident_handlers.h"

#include "commands/commands.h"
#include "core/core.h"
#include "core/window.h"
#include "script/aliases.h"
#include "script/errors.h"
#include "script/interp_run.h"
#include "script/texthelpers.h"

#include <cstring>
#include <string>

namespace {

// Runs a script alias to obtain the value of an identifier. The arguments, once final, are joined
// into one parameter string, the alias is looked up by name, and its body is executed with the
// identifier's value buffer receiving the /return text. While it runs, gCurrentScript is the
// alias's own file; the caller's is put back afterwards.
const char* SkipBlanks(const char* text) {
  while (*text == ' ') ++text;
  return text;
}

// The body of a definition line after "alias", "-l" and the name; "" when empty.
const char* BodyOf(const char* definition) {
  const char* text = SkipBlanks(definition);
  // The character after the keyword is tested so that a name such as "aliases" is not cut. "alias
  // -l greet echo hi" ends up as "echo hi".
  if (StartsWithNoCase(text, "alias") && (text[5] == ' ' || text[5] == '\0')) text = SkipBlanks(text + 5);
  if (StartsWithNoCase(text, "-l") && (text[2] == ' ' || text[2] == '\0')) text = SkipBlanks(text + 2);
  text += std::strcspn(text, " ");
  return SkipBlanks(text);
}

}  // namespace

IdentResult IdentAliasCall(IdentCall& call) {
  ScriptToken* token = call.token;
  bool hasArgs = std::strchr(token->text, '(') != nullptr;
  std::string parameters;
  if (hasArgs) {
    ScriptToken* args[kIdentMaxArgs];
    IdentResult wait;
    int count = 0;
    if (!TakeIdentArgs(call, kIdentArgsOneOrMore, args, wait, &count)) return wait;
    for (int i = 0; i < count; ++i) {
      // The borders between arguments are lost: $name(a b,c) passes "a b c".
      if (i > 0) parameters += ' ';
      parameters += ArgText(args[i]);
    }
  }
  std::string name(call.name, std::strcspn(call.name, "("));
  ScriptFile* savedScript = gCurrentScript;
  ScriptFile* file = nullptr;
  ListNode* definition = FindAlias(name.c_str(), call.scratch1, &file);
  IdentResult result = IR_VALUE;
  const char* body = definition != nullptr ? BodyOf(definition->text) : "";
  // Calls through identifiers nest in the same depth as command calls, so recursion stays bounded.
  int depth = gRunDepth + 1;
  // An unknown alias, an empty body, or the alias whose line is running now is not executed; the
  // value stays empty and the call still succeeds.
  if (definition != nullptr && definition != call.eval->aliasLine && body[0] != '\0') {
    gCurrentScript = file;
    int kind = call.eval->fromEvent ? LK_EVENT : LK_SCRIPT;
    const char* params = hasArgs ? parameters.c_str() : nullptr;
    ListNode* node = nullptr;
    ListNode* lines = nullptr;
    if (body[0] == '{') {
      const char* rest = SkipBlanks(body + 1);
      if (*rest != '\0') {
        // Commands after "{" on the definition line get a temporary node, linked in front of the
        // following lines so that the run continues into the block.
        node = ListAdd(static_cast<Linklist>(nullptr), rest, LIST_APPEND, 0);
        if (node == nullptr) result = static_cast<IdentResult>(ReportCommandError(gStatusWnd, nullptr, "Frotz", CE_NO_MEMORY));
        else node->next = definition->next;
        lines = node;
      } else {
        lines = definition->next;
        if (lines == nullptr) result = IR_ERROR;
      }
    } else {
      // A body without a brace is a single line, so this node is not linked to what follows the
      // definition.
      node = ListAdd(static_cast<Linklist>(nullptr), body, LIST_APPEND, 0);
      if (node == nullptr) result = static_cast<IdentResult>(ReportCommandError(gStatusWnd, nullptr, "Magic", CE_NO_MEMORY));
      lines = node;
    }
    if (lines != nullptr && result == IR_VALUE) {
      call.value[0] = '\0';
      CommandResult ran = depth > kAliasDepthMax
                              ? CR_ERROR
                              : ExecuteScript(call.window, lines, params, kind, depth, call.scratch1, call.scratch2,
                                              call.value, definition, 1);
      if (ran == CR_ERROR || ran == CR_HALT) result = IR_ERROR;
      // Only a /return leaves a value; anything else in the buffer is cleared.
      if (ran != CR_RETURN) call.value[0] = '\0';
    }
    if (node != nullptr) {
      // The link must be cut first, or ListFree would go on into the script's own lines.
      node->next = nullptr;
      ListFree(node);
    }
  }
  gCurrentScript = savedScript;
  if (result == IR_VALUE && hasArgs) FinishIdent(call);
  return result;
}
