// Dialog templates of the program's file dialog: open and save, folder, DCC Send and the file-list layouts.
#pragma once

#include "platform/window.h"

constexpr int IDD_FILE_OPEN = 1536;
constexpr int IDD_FILE_DIRECTORY = 1537;
constexpr int IDD_FILE_DCC_SEND = 1538;
constexpr int IDD_FILE_LIST = 1539;
constexpr int IDD_FILE_LIST2 = 1540;

constexpr int IDC_FILE_FOLDER_LABEL = 1088;  // the current folder
constexpr int IDC_FILE_LIST = 1120;
constexpr int IDC_FILE_FOLDERS = 1121;
constexpr int IDC_FILE_TYPES = 1136;
constexpr int IDC_FILE_DRIVES = 1137;  // the places to start from: root, home, Wyst folder, mounted volumes
constexpr int IDC_FILE_NAME = 1152;
constexpr int IDC_SEND_NICK = 127;
constexpr int IDC_SEND_MINIMISE = 144;
constexpr int IDC_SEND_TOTAL = 147;
constexpr int IDC_SEND_FAST = 151;
constexpr int IDC_SEND_COUNT = 152;
constexpr int IDC_SEND_FILL_SPACES = 153;
constexpr int IDC_SEND_PACKET = 1029;

void RegisterFileDialogs();
