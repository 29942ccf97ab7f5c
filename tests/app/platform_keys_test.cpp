// Keys: the hook sees presses and releases first and may swallow them; accelerators; MDI keys; key state.
#include "platform/testing.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Simulated key presses and releases are queued here, and a message loop then takes them out, so
// most results can be checked only after the loop has run. The fixture builds a host window, an
// edit control and two accelerators for each test, while a test that needs the keyboard hook
// installs it itself. The hook and the host's window procedure record into globals, which the
// tests compare with the edit's text. The MDI test runs a loop of its own.
struct HookCall {
  WPARAM key;
  bool release;
  bool alt;
  bool repeat;
};
std::vector<HookCall> gHookCalls;
HHOOK gHook = nullptr;
// Zero is no virtual key code, so the hook swallows nothing until a test sets this.
UINT gSwallowKey = 0;  // with Ctrl held
std::vector<UINT> gCommands;

LRESULT CALLBACK TestHookProc(int code, WPARAM key, LPARAM flags) {
  // A negative code must be passed on without being handled.
  if (code >= 0) {
    // Bit 31 marks a release, bit 29 that Alt is held and bit 30 that the key was already down.
    // Bit 30 therefore means auto-repeat only on a press.
    DWORD bits = static_cast<DWORD>(flags);
    gHookCalls.push_back({key, (bits >> 31) != 0, ((bits >> 29) & 1) != 0, ((bits >> 30) & 1) != 0});
    // A nonzero result swallows the key. The call has been recorded by then, so swallowed keys
    // still show up in gHookCalls. GetKeyState is negative while the key is down.
    if (key == gSwallowKey && GetKeyState(VK_CONTROL) < 0) return 1;
  }
  return CallNextHookEx(gHook, code, key, flags);
}

LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // An accelerator sets the high word of wParam to 1, so only the low word is the command id.
  if (message == WM_COMMAND && lParam == 0) gCommands.push_back(LOWORD(wParam));  // not a control's notice
  return DefWindowProc(window, message, wParam, lParam);
}

struct Keys : ::testing::Test {
  HWND host = nullptr;
  HWND edit = nullptr;
  HACCEL accel = nullptr;

  void SetUp() override {
    gHookCalls.clear();
    gCommands.clear();
    WNDCLASS cls{};
    cls.lpfnWndProc = HostProc;
    cls.lpszClassName = "keyhost";
    RegisterClass(&cls);
    host = CreateWindow("keyhost", "keys", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
    edit = CreateWindow("edit", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 0, 0, 200, 24, host,
                        reinterpret_cast<HMENU>(static_cast<std::intptr_t>(1063)), nullptr, nullptr);
    ASSERT_NE(edit, nullptr);
    SetFocus(edit);
    // FVIRTKEY matches key codes instead of characters, and the modifiers must match too: Alt+A
    // gives 115 and Ctrl+F5 gives 116, but a plain A gives neither.
    static const ACCEL kTable[] = {{FVIRTKEY | FALT | FNOINVERT, 'A', 115}, {FVIRTKEY | FCONTROL, VK_F5, 116}};
    accel = CreateAcceleratorTable(kTable, 2);
  }
  void TearDown() override {
    if (gHook != nullptr) UnhookWindowsHookEx(gHook);
    // Cleared so that the teardown of a later test without a hook does not unhook a stale handle.
    gHook = nullptr;
    DestroyAcceleratorTable(accel);
    DestroyWindow(host);
    // Key state outlives the windows, so it is zeroed to keep a held key from reaching the next
    // test.
    BYTE none[256] = {};
    SetKeyboardState(none);
  }
  // The program's own loop: accelerators first, then translation and dispatch.
  void Pump() {
    MSG message;
    while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
      // A key taken as an accelerator must skip translation, or it could also be typed. The
      // command goes to the host although the key was aimed at the edit.
      if (TranslateAccelerator(host, accel, &message)) continue;
      TranslateMessage(&message);
      DispatchMessage(&message);
    }
  }
  std::string EditText() {
    char text[64];
    GetWindowText(edit, text, sizeof text);
    return text;
  }
};

TEST_F(Keys, TypedTextReachesTheEditThroughTheQueue) {
  SimulateKeyStroke(edit, 'H', "h");
  SimulateKeyStroke(edit, 'I', "i");
  EXPECT_EQ(EditText(), "");  // queued, not yet typed
  Pump();
  EXPECT_EQ(EditText(), "hi");
}

TEST_F(Keys, TheHookSeesPressAndReleaseAndASwallowedKeyNeverReachesTheEdit) {
  gHook = SetWindowsHookEx(WH_KEYBOARD, TestHookProc, nullptr, GetCurrentThreadId());
  ASSERT_NE(gHook, nullptr);
  gSwallowKey = 'K';
  SimulateKeyStroke(edit, 'A', "a");
  SimulateKey(edit, VK_CONTROL, true);
  SimulateKey(edit, 'K', true, "\x0b");
  SimulateKey(edit, 'K', true, "\x0b", true);  // held: an auto-repeat
  SimulateKey(edit, 'K', false);
  SimulateKey(edit, VK_CONTROL, false);
  SimulateKeyStroke(edit, 'B', "b");
  Pump();
  EXPECT_EQ(EditText(), "ab");
  // The strokes give the calls in this order: 0 and 1 are A down and up, 2 is Ctrl down, 3 is K
  // down, 4 its repeat, 5 K up, 6 Ctrl up, and then B follows.
  ASSERT_GE(gHookCalls.size(), 8u);
  EXPECT_EQ(gHookCalls[0].key, static_cast<WPARAM>('A'));
  EXPECT_FALSE(gHookCalls[0].release);
  EXPECT_TRUE(gHookCalls[1].release);
  EXPECT_EQ(gHookCalls[3].key, static_cast<WPARAM>('K'));
  EXPECT_FALSE(gHookCalls[3].repeat);
  EXPECT_TRUE(gHookCalls[4].repeat);
}

TEST_F(Keys, KeyStateFollowsTheKeysAsTheirMessagesAreTaken) {
  SimulateKey(edit, VK_SHIFT, true);
  // The asynchronous state changes as soon as the key is simulated, while GetKeyState changes only
  // when the message leaves the queue. Both show a held key in the high bit, which makes the
  // 16-bit result negative.
  EXPECT_NE(GetAsyncKeyState(VK_SHIFT) & 0x8000, 0);
  EXPECT_GE(GetKeyState(VK_SHIFT), 0);  // its message still waits
  Pump();
  EXPECT_LT(GetKeyState(VK_SHIFT), 0);
  SimulateKey(edit, VK_SHIFT, false);
  Pump();
  EXPECT_GE(GetKeyState(VK_SHIFT), 0);
}

TEST_F(Keys, AcceleratorsTurnKeysIntoCommandsBeforeTheEditSeesThem) {
  gHook = SetWindowsHookEx(WH_KEYBOARD, TestHookProc, nullptr, GetCurrentThreadId());
  SimulateKey(edit, VK_MENU, true);
  SimulateKey(edit, 'A', true, "a");
  SimulateKey(edit, 'A', false);
  SimulateKey(edit, VK_MENU, false);
  SimulateKey(edit, VK_CONTROL, true);
  SimulateKeyStroke(edit, VK_F5);
  SimulateKey(edit, VK_CONTROL, false);
  SimulateKeyStroke(edit, 'A', "a");  // without Alt: typed
  Pump();
  EXPECT_EQ(gCommands, (std::vector<UINT>{115, 116}));
  EXPECT_EQ(EditText(), "a");
  bool sawAltA = false;
  // The hook runs ahead of the accelerators, so it must have recorded the Alt+A press that became
  // command 115.
  for (const HookCall& call : gHookCalls) sawAltA = sawAltA || (call.key == 'A' && call.alt && !call.release);
  EXPECT_TRUE(sawAltA);
}

TEST_F(Keys, RightAltIsAnExtendedAltWithoutTheAltBitOnKeys) {
  gHook = SetWindowsHookEx(WH_KEYBOARD, TestHookProc, nullptr, GetCurrentThreadId());
  SimulateKey(edit, VK_RMENU, true);
  SimulateKey(edit, 'Q', true, "@");
  SimulateKey(edit, 'Q', false);
  SimulateKey(edit, VK_RMENU, false);
  Pump();
  ASSERT_GE(gHookCalls.size(), 2u);
  // The hook gets the general Alt code for the right key too. Call 1 is the Q press, and with its
  // Alt bit clear it is typed as "@", the way AltGr works on some keyboards.
  EXPECT_EQ(gHookCalls[0].key, static_cast<WPARAM>(VK_MENU));
  EXPECT_FALSE(gHookCalls[1].alt);
  EXPECT_EQ(gCommands.size(), 0u);
  EXPECT_EQ(EditText(), "@");
}

// MDI children need this default procedure in place of DefWindowProc, since it carries out the MDI
// part of their behaviour.
LRESULT CALLBACK PlainChildProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefMDIChildProc(window, message, wParam, lParam);
}

TEST_F(Keys, ControlF4AndControlF6AreTheMdiKeys) {
  CLIENTCREATESTRUCT ccs{nullptr, 500};
  HWND client = CreateWindow("mdiclient", "", WS_CHILD | WS_VISIBLE | MDIS_ALLCHILDSTYLES, 0, 30, 300, 170, host, nullptr,
                             nullptr, &ccs);
  WNDCLASS cls{};
  cls.lpfnWndProc = PlainChildProc;
  cls.lpszClassName = "keymdichild";
  RegisterClass(&cls);
  MDICREATESTRUCT request{"keymdichild", "one", nullptr, 0, 0, 100, 80, WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, 0};
  HWND one = reinterpret_cast<HWND>(SendMessage(client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&request)));
  request.szTitle = "two";
  HWND two = reinterpret_cast<HWND>(SendMessage(client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&request)));
  // Pump only knows the accelerator table, so this loop offers each message to the MDI client
  // first, before translation and dispatch.
  auto run = [&] {
    MSG message;
    while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (TranslateMDISysAccel(client, &message)) continue;
      TranslateMessage(&message);
      DispatchMessage(&message);
    }
  };
  // Ctrl stays down across both runs, so the F6 and the later F4 each count as Ctrl combinations.
  // Child two was created last and is active, so Ctrl+F6 moves on to one, which Ctrl+F4 then
  // closes.
  SimulateKey(two, VK_CONTROL, true);
  SimulateKeyStroke(two, VK_F6);
  run();
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessage(client, WM_MDIGETACTIVE, 0, 0)), one);
  SimulateKeyStroke(one, VK_F4);
  SimulateKey(one, VK_CONTROL, false);
  run();
  EXPECT_FALSE(IsWindow(one));
  EXPECT_TRUE(IsWindow(two));
}

}  // namespace
