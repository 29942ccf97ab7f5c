// What the identifier families share: the visit protocol of a family identifier and the number and text helpers.
#include "script/ident_common.h"

#include "script/errors.h"
#include "script/texthelpers.h"

#include <climits>
#include <cstring>
#include <cstddef>
#include <memory>
#include <vector>

long long ReadLeadingLong(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  unsigned long long magnitude = 0;
  const unsigned long long limit = negative ? static_cast<unsigned long long>(LLONG_MAX) + 1 : LLONG_MAX;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    magnitude = magnitude * 10 + static_cast<unsigned>(text[i] - '0');
    if (magnitude > limit) {
      magnitude = limit;
      break;
    }
  }
  if (negative) return magnitude > static_cast<unsigned long long>(LLONG_MAX) ? LLONG_MIN : -static_cast<long long>(magnitude);
  return static_cast<long long>(magnitude);
}

int ReadLeadingInt(std::string_view text) {
  long long value = ReadLeadingLong(text);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

static char LowerChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
static char UpperChar(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = LowerChar(c);
  return out;
}

std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = UpperChar(c);
  return out;
}

int EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return 0;
  for (size_t i = 0; i < a.size(); ++i)
    if (LowerChar(a[i]) != LowerChar(b[i])) return 0;
  return 1;
}

size_t FindNoCase(std::string_view text, std::string_view sub, size_t from) {
  if (sub.empty() || sub.size() > text.size()) return std::string_view::npos;
  for (size_t i = from; i + sub.size() <= text.size(); ++i)
    if (EqualNoCase(text.substr(i, sub.size()), sub)) return i;
  return std::string_view::npos;
}

// A null final word among the first argument words, before any that is not final yet.
static int HasLeadingNullArg(const IdentCall& call) {
  ScriptToken* word = call.token->next;
  for (int i = 0; i < TokenArgCount(call.token) && word != nullptr; ++i, word = word->next) {
    if (TokenState(word) != TS_FINAL) return 0;
    if (TokenNull(word)) return 1;
  }
  return 0;
}

namespace {

// The records of the family calls now computing, one per nesting level, kept with their storage so that
// a call allocates nothing once its level has run before.
std::vector<std::unique_ptr<IdentWork>> gWorkPool;
std::size_t gWorkDepth = 0;

// The record of one level, emptied, for the life of the value.
struct PooledWork {
  IdentWork* work;
  PooledWork() {
    if (gWorkDepth == gWorkPool.size()) gWorkPool.push_back(std::make_unique<IdentWork>());
    work = gWorkPool[gWorkDepth++].get();
    work->value.clear();
    work->hasProperty = 0;
    work->mode = 0;
  }
  ~PooledWork() { --gWorkDepth; }
  PooledWork(const PooledWork&) = delete;
  PooledWork& operator=(const PooledWork&) = delete;
};

}  // namespace

namespace {

// Whether every split argument is final or plain: the walk would have turned none into anything else.
bool AllFinalOrPlain(const IdentArgTexts& texts) {
  for (std::uint32_t start : texts.starts) {
    if (!IsPlainWordText(texts.storage.data() + start)) return false;
  }
  return true;
}

bool CountFits(const IdentSpec& form, int count) {
  if (form.minArgs == form.maxArgs) return true;  // the split checked it
  return count >= form.minArgs && count <= form.maxArgs && (!(form.flags & kIdentOddCount) || count % 2 != 0);
}

// The first and second visit in one: the arguments split as texts and, when the walk would find them all
// final at once, computed from them. Where the second visit would fail, the argument words are made first,
// as it would have found them; where some argument needs evaluating, they are made for the walk.
IdentResult RunIdentSpecAtOnce(IdentCall& call, const IdentSpec& form) {
  PooledWork pooled;
  IdentWork& work = *pooled.work;
  bool fixedCount = form.minArgs == form.maxArgs;
  IdentArgTexts& texts = work.texts;
  IdentResult split = SplitIdentifierArgTexts(*call.list, call.token, call.scratch1, call.scratch2,
                                              fixedCount ? form.minArgs : kIdentArgsOneOrMore, texts);
  if (split != IR_PENDING) return split;
  if (!AllFinalOrPlain(texts)) {
    if (!SpliceIdentifierArgs(*call.list, call.token, texts, false))
      return static_cast<IdentResult>(ReportIdentifierError(call.token->text, IE_INVALID_FORMAT));
    return IR_PENDING;
  }
  int count = static_cast<int>(texts.starts.size());
  if (!CountFits(form, count)) {
    SpliceIdentifierArgs(*call.list, call.token, texts, true);
    return static_cast<IdentResult>(ReportIdentifierError(call.token->text, IE_INVALID_PARAMS));
  }
  work.word = call.token->text;
  work.hasProperty = TokenProperty(call.token);
  work.mode = call.mode;
  work.args.resize(static_cast<std::size_t>(count));
  for (std::size_t i = 0; i < work.args.size(); ++i) {
    std::size_t length = 0;
    const char* text = texts.Text(i, length);
    work.args[i].text = ArgView(text, length);
    work.args[i].isNull = 0;
  }
  if (!form.compute(work)) {
    SpliceIdentifierArgs(*call.list, call.token, texts, true);
    return IR_ERROR;
  }
  SetIdentValue(call.value, work.value);
  call.computedAtOnce = 1;
  return IR_VALUE;
}

}  // namespace

IdentResult RunIdentSpec(IdentCall& call, const IdentSpec& form) {
  if (call.mayComputeAtOnce && TokenArgCount(call.token) == 0) return RunIdentSpecAtOnce(call, form);
  bool fixedCount = form.minArgs == form.maxArgs;
  if ((form.flags & kIdentNullFirst) && TokenArgCount(call.token) > 0 && HasLeadingNullArg(call))
    return FinishIdent(call);
  ScriptToken* args[kIdentMaxArgs];
  IdentResult wait = IR_PENDING;
  int count = 0;
  if (!TakeIdentArgs(call, fixedCount ? form.minArgs : kIdentArgsOneOrMore, args, wait, &count)) return wait;
  PooledWork pooled;
  IdentWork& work = *pooled.work;
  work.word = call.token->text;
  work.hasProperty = TokenProperty(call.token);
  work.mode = call.mode;
  bool anyNull = false;
  std::size_t taken = 0;
  ScriptToken* arg = call.token->next;
  for (int i = 0; i < TokenArgCount(call.token) && arg != nullptr; ++i, arg = arg->next, ++taken) {
    if (taken == work.args.size()) work.args.emplace_back();
    const char* text = ArgText(arg);
    work.args[taken].text = ArgView(text, std::strlen(text));
    work.args[taken].isNull = TokenNull(arg);
    if (TokenNull(arg)) anyNull = true;
  }
  work.args.resize(taken);
  count = static_cast<int>(taken);
  if (!fixedCount && (count < form.minArgs || count > form.maxArgs || ((form.flags & kIdentOddCount) && count % 2 == 0)))
    return static_cast<IdentResult>(ReportIdentifierError(call.token->text, IE_INVALID_PARAMS));
  if (anyNull && !(form.flags & kIdentSeesNull)) return FinishIdent(call);
  if (!form.compute(work)) return IR_ERROR;
  SetIdentValue(call.value, work.value);
  return FinishIdent(call);
}
