// Lookups of text window records by name and by handle.
#include "core/window.h"

#include <gtest/gtest.h>

namespace {

// Checks that window records are found by name and by handle, and that freeing one keeps the
// global list whole. The handles are plain numbers cast to HWND, so no real window is created.
// Tests fill gWindowList through the fixture's Add, and TearDown frees what is left so that the
// next test starts with an empty list.
HWND FakeHandle(std::uintptr_t n) { return reinterpret_cast<HWND>(n); }

struct WindowListFixture : ::testing::Test {
  void TearDown() override {
    while (gWindowList != nullptr) FreeWindowRecord(gWindowList);
  }
  WindowInfo* Add(const char* name, std::uintptr_t handle) {
    // The 1 links the record into gWindowList; the last test passes 0 for a record that stays off
    // it.
    WindowInfo* w = NewWindowRecord(1);
    w->name = name;
    w->hwnd = handle ? FakeHandle(handle) : nullptr;
    return w;
  }
};

TEST_F(WindowListFixture, NameLookupIsCaseInsensitiveAndFindsFirstCreated) {
  WindowInfo* first = Add("#Wyst", 1);
  Add("#wyst", 2);
  EXPECT_EQ(FindWindowByName("#WYST"), first);
  EXPECT_EQ(FindWindowByName("#wys"), nullptr);
  EXPECT_EQ(FindWindowByName("#wystx"), nullptr);
}

TEST_F(WindowListFixture, RecordsWithoutWindowOrNameAreNeverFound) {
  Add("#nohandle", 0);
  WindowInfo* unnamed = Add("", 3);
  EXPECT_EQ(FindWindowByName("#nohandle"), nullptr);
  EXPECT_EQ(FindWindowByName(""), nullptr);
  EXPECT_EQ(FindWindowByName(static_cast<const char*>(nullptr)), nullptr);
  EXPECT_EQ(FindWindowByHandle(FakeHandle(3)), unnamed);
  // The record #nohandle has a null hwnd, so a bare comparison would wrongly find it here.
  EXPECT_EQ(FindWindowByHandle(nullptr), nullptr);
}

TEST_F(WindowListFixture, FreeUnlinksFromAnyPositionAndAcceptsUnlistedRecords) {
  WindowInfo* a = Add("a", 1);
  WindowInfo* b = Add("b", 2);
  WindowInfo* c = Add("c", 3);
  FreeWindowRecord(b);
  EXPECT_EQ(gWindowList, a);
  EXPECT_EQ(a->next, c);
  WindowInfo* loose = NewWindowRecord(0);
  EXPECT_FALSE(IsWindowRecord(loose));
  FreeWindowRecord(loose);
  EXPECT_TRUE(IsWindowRecord(c));
  EXPECT_FALSE(IsWindowRecord(nullptr));
}

}  // namespace
