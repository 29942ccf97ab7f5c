// Address masks: the ten wildcard forms of nick!user@host and their digit-generalising variants.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "irc/irc.h"

// Turns a nick!user@host text into a wildcard mask in the same buffer. MakeAddressMask cuts the
// text at '!' and '@', picks a row of kMaskForms by type, prepares the parts that row names with
// TrimUser and MakeDomain, and formats them. The digit variants share the ten rows and differ only
// in how user and domain are prepared.
static constexpr std::size_t MASK_USER_KEEP = 9;  // a trimmed user keeps at most its last 9 characters

// The format of each base type, with which parts fill it (1 nick, 2 user, 3 host, 4 domain).
struct MaskForm {
  const char* format;
  int first;
  int second;
  int third;
  bool trimUser;
};

static constexpr MaskForm kMaskForms[10] = {
    {"*!%s@%s", 2, 3, 0, false},     // 0
    {"*!*%s@%s", 2, 3, 0, true},     // 1
    {"*!*@%s", 3, 0, 0, false},      // 2
    {"*!*%s@%s", 2, 4, 0, true},     // 3
    {"*!*@%s", 4, 0, 0, false},      // 4
    {"%s!%s@%s", 1, 2, 3, false},    // 5
    {"%s!*%s@%s", 1, 2, 3, true},    // 6
    {"%s!*@%s", 1, 3, 0, false},     // 7
    {"%s!*%s@%s", 1, 2, 4, true},    // 8
    {"%s!*@%s", 1, 4, 0, false},     // 9
};

static bool IsNumericHost(const char* host) {
  for (const char* p = host; *p; ++p)
    if (!std::isdigit(static_cast<unsigned char>(*p)) && *p != '.') return false;
  return true;
}

static std::string TrimUser(const char* user) {
  // At most one leading mark is dropped before the length is measured: "~verylonguser" becomes
  // "ylonguser". The forms that trim put a '*' in front, which matches what was cut.
  if (*user == '*' || *user == '+' || *user == '-' || *user == '~') ++user;
  std::size_t length = std::strlen(user);
  if (length > MASK_USER_KEEP) user += length - MASK_USER_KEEP;
  return user;
}

static std::string MakeDomain(const std::string& host, bool variant) {
  if (IsNumericHost(host.c_str())) {
    std::size_t dot = host.rfind('.');
    return dot == std::string::npos ? host : host.substr(0, dot) + ".*";
  }
  if (variant) {
    std::string domain = host;
    std::size_t last = host.rfind('.');
    std::size_t secondLast = (last == std::string::npos || last == 0) ? std::string::npos : host.rfind('.', last - 1);
    if (secondLast != std::string::npos)
      for (std::size_t i = 0; i < secondLast; ++i)
        if (std::isdigit(static_cast<unsigned char>(domain[i]))) domain[i] = '?';
    return domain;
  }
  // Two dots are needed, so "a.example.org" gives "*.example.org" while "example.org" stays whole.
  std::size_t dot = host.find('.');
  if (dot != std::string::npos && host.find('.', dot + 1) != std::string::npos) return "*." + host.substr(dot + 1);
  return host;
}

int MakeAddressMask(char* text, std::size_t size, MaskType type) {
  if (!text || size == 0) return 0;
  char* bang = std::strchr(text, '!');
  if (!bang) return 0;
  *bang = '\0';
  char* user = bang + 1;
  if (!*user) return 0;
  char* at = std::strchr(user, '@');
  if (!at) return 0;
  *at = '\0';
  const char* host = at + 1;
  if (!*host) return 0;

  // Type 13 uses row 3 with the variant rules; a type outside 0 to 19 falls back to row 5.
  bool variant = type >= 10 && type <= 19;
  int base = variant ? type - 10 : type;
  if (base < 0 || base > 9) base = 5;
  const MaskForm& form = kMaskForms[base];

  // The parts are copies because the result overwrites text. Part 0 stays empty and fills the
  // arguments a shorter format does not use.
  std::string parts[5];
  parts[1] = text;
  parts[2] = (form.trimUser && !variant) ? TrimUser(user) : std::string(user);
  parts[3] = host;
  if (form.first == 4 || form.second == 4 || form.third == 4) parts[4] = MakeDomain(parts[3], variant);

  char mask[3 * SERVER_TEXT_SIZE];
  std::snprintf(mask, sizeof mask, form.format, parts[form.first].c_str(), parts[form.second].c_str(),
                parts[form.third].c_str());
  std::size_t length = std::strlen(mask);
  if (length >= size) length = size - 1;
  std::memcpy(text, mask, length);
  text[length] = '\0';
  return 1;
}
