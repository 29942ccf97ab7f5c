// Script cases kept beside the sources, NAME.wys with the output it must give in NAME.out: where they
// are, their names, their lines, and the text two outputs are compared as.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

// tests/<folder> of the sources, found from the test program's folder upwards.
std::filesystem::path ScriptCaseDirectory(const char* folder);
// The names of the .wys files there, without the extension, sorted.
std::vector<std::string> ScriptCaseNames(const char* folder);
// The lines of a file without their line ends (a carriage return before the line feed goes too).
std::vector<std::string> ReadCaseLines(const std::filesystem::path& path);
// The lines of the case's NAME.out.
std::vector<std::string> ExpectedCaseOutput(const char* folder, const std::string& name);
// Each line followed by a line feed, so that a failed comparison shows the lines.
std::string JoinedLines(const std::vector<std::string>& lines);
// Names the parameterised test after its case.
inline std::string ScriptCaseTestName(const ::testing::TestParamInfo<std::string>& info) { return info.param; }
