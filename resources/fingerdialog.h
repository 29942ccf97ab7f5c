// Dialog template of the finger prompt: a target with its history and an example line.
#pragma once

#include "platform/window.h"

constexpr int IDD_FINGER_DIALOG = 35;
constexpr int IDC_FINGER_TARGET = 178;   // combo: the target and the history
constexpr int IDC_FINGER_EXAMPLE = 179;  // the example line
constexpr int IDC_FINGER_DELETE = 180;

extern const DialogTemplate kFingerDialog;

void RegisterFingerDialog();
