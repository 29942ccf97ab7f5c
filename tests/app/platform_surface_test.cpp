// Backing images: a window wholly under its child windows keeps none, still paints, and shows again when uncovered;
// windows made while paints are held make their image at their first DC or paint and show what it drew.
#include "platform/gdi.h"
#include "platform/internal.h"
#include "platform/snapshot.h"
#include "platform/testing.h"
#include "platform/window.h"

#include <gtest/gtest.h>

namespace {

constexpr COLORREF kParentColour = RGB(200, 30, 40);
constexpr COLORREF kChildColour = RGB(20, 160, 60);
int gParentPaints = 0;

// Fills the client area on WM_PAINT: a top-level window in the parent's colour, a child in its own.
LRESULT CALLBACK FillProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ERASEBKGND) return 1;
  if (message != WM_PAINT) return DefWindowProc(window, message, wParam, lParam);
  bool parent = (GetWindowLong(window, GWL_STYLE) & WS_CHILD) == 0;
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  RECT client;
  GetClientRect(window, &client);
  HBRUSH brush = CreateSolidBrush(parent ? kParentColour : kChildColour);
  FillRect(dc, &client, brush);
  DeleteObject(brush);
  EndPaint(window, &paint);
  if (parent) ++gParentPaints;
  return 0;
}

struct CoveredWindow : ::testing::Test {
  HWND parent = nullptr;
  HWND child = nullptr;
  RECT client{};

  void SetUp() override {
    gParentPaints = 0;
    WNDCLASS cls{};
    cls.lpfnWndProc = FillProc;
    cls.lpszClassName = "surfacetest";
    RegisterClass(&cls);
    parent = CreateWindow("surfacetest", "parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200, nullptr, nullptr,
                          nullptr, nullptr);
    ASSERT_NE(parent, nullptr);
    GetClientRect(parent, &client);
    child = CreateWindow("surfacetest", "", WS_CHILD | WS_VISIBLE, 0, 0, client.right, client.bottom, parent, nullptr,
                         nullptr, nullptr);
    ASSERT_NE(child, nullptr);
    ASSERT_TRUE(RunUntilCovered());
  }
  void TearDown() override {
    if (IsWindow(parent)) DestroyWindow(parent);
  }
  bool KeepsImage() const { return !FindWindowRecord(parent)->image.isNull(); }
  // Runs the loop until the parent, wholly under its child, has let its image go and the child is painted.
  bool RunUntilCovered() {
    return RunMessagesUntil(
               [](void* context) {
                 auto* fixture = static_cast<CoveredWindow*>(context);
                 RECT due;
                 return !fixture->KeepsImage() && !GetUpdateRect(fixture->child, &due, FALSE);
               },
               this, 5000) != FALSE;
  }
  // Runs the loop until the parent has painted once more.
  bool ParentPaints() {
    int before = gParentPaints;
    return RunMessagesUntil([](void* context) { return gParentPaints > *static_cast<int*>(context); }, &before,
                            5000) != FALSE;
  }
};

TEST_F(CoveredWindow, KeepsNoImageYetStillGetsItsPaint) {
  EXPECT_FALSE(KeepsImage());
  EXPECT_EQ(GrabbedPixel(parent, 5, 5), kChildColour);
  InvalidateRect(parent, nullptr, TRUE);
  EXPECT_TRUE(ParentPaints());
  EXPECT_FALSE(KeepsImage());
  EXPECT_EQ(GrabbedPixel(parent, client.right - 5, client.bottom - 5), kChildColour);
}

TEST_F(CoveredWindow, IsPaintedAnewWhereItShowsAgain) {
  ShowWindow(child, SW_HIDE);
  ASSERT_TRUE(ParentPaints());
  EXPECT_TRUE(KeepsImage());
  EXPECT_EQ(GrabbedPixel(parent, 5, 5), kParentColour);

  ShowWindow(child, SW_SHOW);
  EXPECT_TRUE(RunUntilCovered());
  EXPECT_EQ(GrabbedPixel(parent, 5, 5), kChildColour);

  // A child that leaves a strip uncovered gives the parent its image back, the strip painted.
  MoveWindow(child, 0, 0, client.right / 2, client.bottom, TRUE);
  ASSERT_TRUE(ParentPaints());
  EXPECT_TRUE(KeepsImage());
  EXPECT_EQ(GrabbedPixel(parent, client.right - 5, 5), kParentColour);
  EXPECT_EQ(GrabbedPixel(parent, 5, 5), kChildColour);
}

// A window made and resized while paints are held (the program's start) paints nothing until the queue
// runs empty, then shows its whole client area at the final size, as one made without the hold.
TEST(HeldPaints, AWindowMadeAndResizedMeanwhileIsPaintedWholeOnce) {
  WNDCLASS cls{};
  cls.lpfnWndProc = FillProc;
  cls.lpszClassName = "surfacetest";
  RegisterClass(&cls);
  gParentPaints = 0;
  HoldPaintsUntilIdle();
  HWND window = CreateWindow("surfacetest", "held", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 120, nullptr, nullptr,
                             nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  SetWindowPos(window, nullptr, 0, 0, 320, 240, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  UpdateWindow(window);
  EXPECT_EQ(gParentPaints, 0);
  EXPECT_TRUE(PaintsHeld());
  int none = 0;
  EXPECT_TRUE(RunMessagesUntil([](void* context) { return gParentPaints > *static_cast<int*>(context); }, &none, 5000));
  EXPECT_FALSE(PaintsHeld());
  RECT client{};
  GetClientRect(window, &client);
  EXPECT_EQ(GrabbedPixel(window, 2, 2), kParentColour);
  EXPECT_EQ(GrabbedPixel(window, client.right - 2, client.bottom - 2), kParentColour);
  // Released, UpdateWindow paints at once again.
  int before = gParentPaints;
  InvalidateRect(window, nullptr, FALSE);
  UpdateWindow(window);
  EXPECT_EQ(gParentPaints, before + 1);
  DestroyWindow(window);
}

// Made and resized while paints are held, a window keeps no image until its first DC, which makes one
// of the size it has then; drawing through that DC shows once the paints are released.
TEST(HeldPaints, AWindowGetsItsImageAtItsFirstDcAtItsSizeThen) {
  WNDCLASS cls{};
  cls.lpfnWndProc = DefWindowProc;
  cls.lpszClassName = "surfaceheld";
  RegisterClass(&cls);
  HoldPaintsUntilIdle();
  HWND window = CreateWindow("surfaceheld", "held", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 120, nullptr,
                             nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  SetWindowPos(window, nullptr, 0, 0, 320, 240, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  WindowRecord* record = FindWindowRecord(window);
  ASSERT_NE(record, nullptr);
  EXPECT_TRUE(record->image.isNull());
  RECT client{};
  GetClientRect(window, &client);
  HDC dc = GetDC(window);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(record->image.size(), QSize(client.right, client.bottom));
  HBRUSH brush = CreateSolidBrush(kChildColour);
  FillRect(dc, &client, brush);
  DeleteObject(brush);
  ReleaseDC(window, dc);
  ValidateRect(window, nullptr);
  RunMessagesUntil([](void*) { return PaintsHeld() == FALSE; }, nullptr, 5000);
  EXPECT_FALSE(PaintsHeld());
  EXPECT_EQ(GrabbedPixel(window, client.right - 2, client.bottom - 2), kChildColour);
  DestroyWindow(window);
}

}  // namespace
