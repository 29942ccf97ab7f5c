// The outside programs that tests start, found by name in tests/programs.txt.
#include "support/programs.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

// Looks a program up by scanning the list from the top, taking the first word of each line as a
// path.
std::string TestProgram(const char* name) {
  std::ifstream list(WYST_TEST_PROGRAMS);
  std::string line;
  while (std::getline(list, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string path;
    words >> path;
    const std::size_t slash = path.rfind('/');
    // Without a slash, npos + 1 wraps to 0 and the whole word is compared.
    if (path.compare(slash + 1, std::string::npos, name) == 0) return path;
  }
  ADD_FAILURE() << name << " is not in " << WYST_TEST_PROGRAMS << ": list it there with its package";
  return "";
}
