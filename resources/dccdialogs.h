// Dialog templates of the peer-service prompts: the DCC chat nick, the incoming chat and file offers, the
// file-exists question and the fileserver, DCC and auto-get warnings.
#pragma once

#include "platform/window.h"

constexpr int IDD_CHAT_ACCEPT = 56;
constexpr int IDD_DCC_GET_ACCEPT = 61;
constexpr int IDD_DCC_CHAT_NICK = 63;
constexpr int IDD_FILE_EXISTS = 64;
constexpr int IDD_AUTOGET_WARNING = 82;
constexpr int IDD_DCC_WARNING = 83;
constexpr int IDD_FSERVE_WARNING = 84;

// Controls.
constexpr int IDC_DONT_SHOW_AGAIN = 145;  // the warnings' "don't show" box
constexpr int IDC_GET_SENDER = 151;       // get accept: nick and address
constexpr int IDC_OFFER_FILE = 152;       // get accept and file exists: "File:"
constexpr int IDC_GET_SIZE = 153;
constexpr int IDC_GET_SAVE_AS = 154;
constexpr int IDC_GET_ACCEPT = 155;
constexpr int IDC_GET_IGNORE = 156;
constexpr int IDC_GET_MINIMISE = 157;
constexpr int IDC_EXISTS_OVERWRITE = 158;
constexpr int IDC_EXISTS_RESUME = 160;
constexpr int IDC_EXISTS_SIZE = 161;
constexpr int IDC_DCC_NICK = 176;
constexpr int IDC_DCC_NICK_DELETE = 177;
constexpr int IDC_CHAT_IGNORE = 178;
constexpr int IDC_CHAT_TEXT = 179;        // chat accept: nick and address
constexpr int IDC_FSERVE_NICK = 286;
constexpr int IDC_FSERVE_HOME = 287;
constexpr int IDC_GET_BROWSE = 700;
constexpr int IDC_WARNING_HELP = 701;

void RegisterDccDialogs();
