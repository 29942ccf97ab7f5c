// Hooks for tests and scripted runs: answering boxes and popups, typing, clicking, running the loop.
#pragma once

#include "platform/window.h"

#include <string>
#include <vector>

// When set, MessageBox asks this instead of showing a box, and returns its answer.
using MessageBoxResponder = int (*)(HWND owner, const char* text, const char* title, UINT type);
void SetMessageBoxResponder(MessageBoxResponder responder);

// When set, TrackPopupMenu asks this for the chosen command (0: none) instead of showing the popup.
using MenuChooser = UINT (*)(HMENU menu, HWND owner);
void SetMenuChooser(MenuChooser chooser);

// Delivers a key as typing would: the keyboard hook first, then the queue. The key goes to window's
// widget (0: the window with the focus); text is what the key types (null: none). Shift, Ctrl and
// Alt count as held while their own key was last simulated down.
void SimulateKey(HWND window, UINT virtualKey, bool down, const char* text = nullptr, bool autoRepeat = false);
// A press and a release; text is typed by the press.
void SimulateKeyStroke(HWND window, UINT virtualKey, const char* text = nullptr);
// A mouse event at a client point of window, as the toolkit reports it: message is WM_MOUSEMOVE,
// WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK or the right-button ones. A move carries the buttons
// pressed and not yet released.
void SimulateMouse(HWND window, UINT message, int x, int y);

// Files dropped at a client point of the window as the desktop's file manager drops them (text/uri-list
// of file URLs): drag enter, move and drop events go to the widget under the point.
void SimulateFileDrop(HWND window, int x, int y, const std::vector<std::string>& paths);
// Text that an input method commits (a dead key and a letter, a compose sequence) to the window's widget
// (0: the window with the focus).
void SimulateInputMethodCommit(HWND window, const char* text);

// When above 0, each send hands the system at most this many bytes, as a socket whose buffer is nearly
// full takes only part of what it is given; 0 turns it off.
void SetSendPieceLimit(int bytes);

// Forgets every settings file held in memory, changes not yet written included, as a process that ends
// does: tests run many programs, one after the other, in one process.
void ForgetPrivateProfiles();

// How many times MessageBeep was called since the program started.
int BeepsSoFar();

// Runs the loop (translating and dispatching) until done(context) holds or timeoutMs passes.
// TRUE when done. WM_QUIT is put back and ends the run.
BOOL RunMessagesUntil(bool (*done)(void* context), void* context, int timeoutMs);
// Runs the loop for that long.
void RunMessagesFor(int milliseconds);

// When set, every modal dialog calls this once it is shown, before its loop runs; the observer may set
// its controls and post it commands (IDOK, IDCANCEL).
using ModalDialogObserver = void (*)(HWND dialog);
void SetModalDialogObserver(ModalDialogObserver observer);

// Every dialog template registered as a resource.
std::vector<const DialogTemplate*> RegisteredDialogTemplates();
// Whether the window manager's frame of a shown top-level window has arrived (at once for a window
// that gets none).
bool WindowFrameArrived(HWND window);
// Forgets the frames seen so far, as at the program's first start in a process.
void ForgetWindowFramesSeen();
