// The desktop's default programs: the web browser and the mail handler it names, found through
// xdg-settings and xdg-mime and the Exec line of their .desktop files.
#pragma once

#include <string>

// The program the desktop opens web pages with, as an absolute path; empty when it names none that exists.
std::string DesktopWebBrowser();
// The program the desktop hands mailto: addresses to, as an absolute path; empty when it names none.
std::string DesktopMailProgram();
// The program named by the Exec line of a .desktop file's [Desktop Entry], made absolute through the
// search path when it is a bare name; empty when the file has no such line or the program is not found.
std::string DesktopFileProgram(const std::string& desktopFile);
// The absolute path of an executable file found on the search path ($PATH); empty when there is none.
std::string FindProgramOnPath(const std::string& name);
