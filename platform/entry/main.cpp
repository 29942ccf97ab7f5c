// The program's entry: the platform layer turns argv into the one command line that WinMain reads.
#include "platform/app.h"

int WinMain(HINSTANCE instance, HINSTANCE previous, char* commandLine, int showCommand);

int main(int argc, char** argv) { return PlatformRunMain(argc, argv, WinMain); }
