// Host-name look-ups: answers in the caller's buffer, failures, and cancelling.
#include "platform/lookup.h"

#include "netwindow.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Starts asynchronous host look-ups and checks their answers as a window receives them. Starting
// one gives a task handle at once, or null with the error in WSAGetLastError. The answer comes
// later as a kNetNotice whose wParam is the task and whose lParam packs the error and the used
// buffer length. Notices gather in gNetNotices while the message loop is pumped, so a test has to
// wait through AwaitAnswer before it reads the buffer. Window and buffer belong to the fixture.
class LookupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = MakeNetWindow();
    ASSERT_NE(window_, nullptr);
  }
  void TearDown() override { DestroyNetWindow(window_); }

  // The notice of a task, once it has come.
  const NetNotice* Answer(HANDLE task) {
    // Notices are matched by task, not by arrival, because one test has two look-ups started on
    // the same window.
    for (const NetNotice& notice : gNetNotices)
      if (notice.wParam == reinterpret_cast<WPARAM>(task)) return &notice;
    return nullptr;
  }

  // Gives null when 30 seconds pass without an answer; callers assert on that before they use the
  // notice.
  const NetNotice* AwaitAnswer(HANDLE task) {
    PumpUntil([&] { return Answer(task) != nullptr; }, 30000);
    return Answer(task);
  }

  HWND window_ = nullptr;
  // The start of the buffer is read as a hostent, so it needs that type's alignment. The name and
  // addresses it points to lie in the same array.
  alignas(hostent) char buffer_[MAXGETHOSTSTRUCT];
};

TEST_F(LookupTest, LocalhostAnswersWithItsAddressInTheBuffer) {
  HANDLE task = WSAAsyncGetHostByName(window_, kNetNotice, "localhost", buffer_, sizeof buffer_);
  ASSERT_NE(task, nullptr);
  EXPECT_GE(reinterpret_cast<std::uintptr_t>(task), 0x10000u) << "task handles stay clear of small ids";
  const NetNotice* notice = AwaitAnswer(task);
  ASSERT_NE(notice, nullptr) << "no answer for localhost";
  EXPECT_EQ(notice->message, kNetNotice);
  ASSERT_EQ(WSAGETASYNCERROR(notice->lParam), 0);
  int used = WSAGETASYNCBUFLEN(notice->lParam);
  // The used length covers more than the struct, since name and addresses are stored with it.
  EXPECT_GT(used, static_cast<int>(sizeof(hostent)));
  EXPECT_LE(used, MAXGETHOSTSTRUCT);
  const auto* entry = reinterpret_cast<const hostent*>(buffer_);
  ASSERT_NE(entry->h_name, nullptr);
  EXPECT_FALSE(std::string(entry->h_name).empty());
  EXPECT_EQ(entry->h_addrtype, AF_INET);
  EXPECT_EQ(entry->h_length, 4);
  ASSERT_NE(entry->h_addr_list[0], nullptr);
  in_addr first;
  // The address bytes are in network order, as s_addr expects, so they are copied without
  // swapping.
  std::memcpy(&first.s_addr, entry->h_addr_list[0], 4);
  EXPECT_EQ(std::string(inet_ntoa(first)), "127.0.0.1");
  // The address list ends with a null pointer.
  for (char** p = entry->h_addr_list; *p != nullptr; ++p) {
    EXPECT_GE(*p, buffer_);
    EXPECT_LT(*p, buffer_ + used) << "an address outside the used part of the buffer";
  }
}

// The .invalid domain is reserved and never resolves. Any code from WSAHOST_NOT_FOUND to
// WSANO_DATA will do, because a machine without a working resolver may report a different host
// error.
TEST_F(LookupTest, NameThatCannotResolveFailsWithAHostError) {
  HANDLE task = WSAAsyncGetHostByName(window_, kNetNotice, "no-such-host.invalid", buffer_, sizeof buffer_);
  ASSERT_NE(task, nullptr);
  const NetNotice* notice = AwaitAnswer(task);
  ASSERT_NE(notice, nullptr) << "no answer";
  int error = WSAGETASYNCERROR(notice->lParam);
  EXPECT_GE(error, WSAHOST_NOT_FOUND);
  EXPECT_LE(error, WSANO_DATA);
}

TEST_F(LookupTest, AddressLooksUpItsName) {
  // inet_addr gives network order, so the variable's four bytes can be passed as the raw address
  // and compared with memcmp below.
  ULONG address = inet_addr("127.0.0.1");
  HANDLE task = WSAAsyncGetHostByAddr(window_, kNetNotice, reinterpret_cast<const char*>(&address), 4, AF_INET,
                                      buffer_, sizeof buffer_);
  ASSERT_NE(task, nullptr);
  const NetNotice* notice = AwaitAnswer(task);
  ASSERT_NE(notice, nullptr);
  ASSERT_EQ(WSAGETASYNCERROR(notice->lParam), 0);
  const auto* entry = reinterpret_cast<const hostent*>(buffer_);
  EXPECT_FALSE(std::string(entry->h_name).empty());
  ASSERT_NE(entry->h_addr_list[0], nullptr);
  EXPECT_EQ(std::memcmp(entry->h_addr_list[0], &address, 4), 0);
}

TEST_F(LookupTest, CancelledLookupNeverAnswersNorWritesTheBuffer) {
  // A known pattern fills the buffer, so that any byte written by the cancelled look-up shows.
  std::memset(buffer_, 0x5a, sizeof buffer_);
  HANDLE cancelled = WSAAsyncGetHostByName(window_, kNetNotice, "localhost", buffer_, sizeof buffer_);
  ASSERT_NE(cancelled, nullptr);
  ASSERT_EQ(WSACancelAsyncRequest(cancelled), 0);
  // The second look-up has its own buffer; otherwise its answer would overwrite the pattern.
  alignas(hostent) char other[MAXGETHOSTSTRUCT];
  HANDLE later = WSAAsyncGetHostByName(window_, kNetNotice, "localhost", other, sizeof other);
  ASSERT_NE(later, nullptr);
  EXPECT_NE(later, cancelled);
  ASSERT_NE(AwaitAnswer(later), nullptr);
  // The later answer proves that notices are being delivered; the extra 200 ms give a late one
  // from the cancelled task time to show up.
  PumpFor(200);
  EXPECT_EQ(Answer(cancelled), nullptr);
  for (char c : buffer_) ASSERT_EQ(c, 0x5a) << "the cancelled look-up wrote the buffer";
  EXPECT_EQ(WSACancelAsyncRequest(cancelled), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
  EXPECT_EQ(WSACancelAsyncRequest(later), SOCKET_ERROR) << "an answered look-up cannot be cancelled";
}

// Refusals are immediate: the handle is null, the reason is in WSAGetLastError, and no notice
// needs awaiting. The cases are a missing name, a buffer of 8 bytes that can't hold a hostent, and
// a family other than AF_INET.
TEST_F(LookupTest, BadArgumentsDoNotStart) {
  ULONG address = 0;
  EXPECT_EQ(WSAAsyncGetHostByName(window_, kNetNotice, nullptr, buffer_, sizeof buffer_), nullptr);
  EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
  EXPECT_EQ(WSAAsyncGetHostByName(window_, kNetNotice, "localhost", buffer_, 8), nullptr);
  EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
  EXPECT_EQ(WSAAsyncGetHostByAddr(window_, kNetNotice, reinterpret_cast<const char*>(&address), 4, 23, buffer_,
                                  sizeof buffer_),
            nullptr);
  EXPECT_EQ(WSAGetLastError(), WSAEAFNOSUPPORT);
}

TEST_F(LookupTest, HostNameFitsOrFails) {
  char name[256];
  ASSERT_EQ(gethostname(name, sizeof name), 0);
  EXPECT_GT(std::strlen(name), 0u);
  // One byte has room for the terminating null only, so no name fits.
  char tiny[1];
  EXPECT_EQ(gethostname(tiny, 1), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
}

}  // namespace
