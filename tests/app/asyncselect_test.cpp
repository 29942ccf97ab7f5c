// Asynchronous select against loopback peers: which notices come, when, and with which errors.
#include "netpeer.h"
#include "netwindow.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Drives non-blocking sockets against plain loopback peers and checks the notices a window
// receives for them. A test registers a socket with WSAAsyncSelect, acts on the peer's side, then
// pumps messages until an expected count is reached in the shared record gNetNotices. Where a
// notice must not come, it pumps for a fixed time and checks that the count has not moved. The
// gNet switches make the window read or accept as notices arrive; otherwise the test makes those
// calls itself.
sockaddr_in LoopbackAddress(std::uint16_t port) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(port);
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return sa;
}

// Sockets and peer descriptors are kept in two lists that TearDown closes. A test that closes one
// itself must also take it off its list, or it would be closed twice.
class AsyncSelectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WSADATA data;
    ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
    window_ = MakeNetWindow();
    ASSERT_NE(window_, nullptr);
  }

  void TearDown() override {
    for (SOCKET s : sockets_) closesocket(s);
    for (int fd : peers_) PeerClose(fd);
    DestroyNetWindow(window_);
    WSACleanup();
  }

  SOCKET NewSocket() {
    SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    // EXPECT rather than ASSERT, because a fatal assertion needs a function that returns void.
    EXPECT_NE(s, INVALID_SOCKET);
    sockets_.push_back(s);
    return s;
  }

  // Hands the descriptor back, so a call that makes one can be wrapped in place.
  int Keep(int fd) {
    EXPECT_GE(fd, 0);
    peers_.push_back(fd);
    return fd;
  }

  // A connected pair: our socket registered for events, and the peer's descriptor. Waits for the
  // connect notice when it is asked for.
  SOCKET ConnectToPeer(long events, int* peer) {
    std::uint16_t port = 0;
    int listener = Keep(PeerListen(&port));
    SOCKET s = NewSocket();
    // Registered before connecting, so the connect notice has a window to go to. WSAAsyncSelect
    // also makes the socket non-blocking, which is why connect may end with WSAEWOULDBLOCK below.
    EXPECT_EQ(WSAAsyncSelect(s, window_, kNetNotice, events), 0);
    sockaddr_in sa = LoopbackAddress(port);
    int result = connect(s, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    if (result == SOCKET_ERROR) {
      EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
    }
    *peer = Keep(PeerAccept(listener, 3000));
    // When FD_CONNECT is asked for, its notice is already recorded on return; notices of other
    // kinds may or may not be there yet.
    if ((events & FD_CONNECT) != 0) {
      EXPECT_TRUE(PumpUntil([&] { return CountNotices(s, FD_CONNECT) == 1; }));
    }
    return s;
  }

  // Gives the first matching notice, or null. The pointer leads into gNetNotices, so callers first
  // wait for the notice to be counted and use the result before pumping again.
  const NetNotice* Find(SOCKET s, long event) {
    for (const NetNotice& notice : gNetNotices)
      if (notice.wParam == static_cast<WPARAM>(s) && WSAGETSELECTEVENT(notice.lParam) == event) return &notice;
    return nullptr;
  }

  HWND window_ = nullptr;
  std::vector<SOCKET> sockets_;
  std::vector<int> peers_;
};

TEST_F(AsyncSelectTest, RefusedConnectIsReportedByTheConnectNotice) {
  SOCKET s = NewSocket();
  ASSERT_EQ(WSAAsyncSelect(s, window_, kNetNotice, FD_CONNECT | FD_READ | FD_WRITE | FD_CLOSE), 0);
  // Nobody listens on this port, so the connection is refused. The call itself only says
  // would-block; the refusal arrives as the error in the notice.
  sockaddr_in sa = LoopbackAddress(PeerUnusedPort());
  ASSERT_EQ(connect(s, reinterpret_cast<sockaddr*>(&sa), sizeof sa), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
  ASSERT_TRUE(PumpUntil([&] { return CountNotices(s, FD_CONNECT) == 1; })) << "no FD_CONNECT";
  EXPECT_EQ(WSAGETSELECTERROR(Find(s, FD_CONNECT)->lParam), WSAECONNREFUSED);
  // Leaves time for stray notices: read, write and close were asked for too, yet the record must
  // hold one notice in total.
  PumpFor(100);
  EXPECT_EQ(gNetNotices.size(), 1u) << "a failed connect brings nothing but FD_CONNECT";
}

TEST_F(AsyncSelectTest, ConnectBringsOneWriteNoticeAndSendsDoNotRepeatIt) {
  int peer;
  SOCKET s = ConnectToPeer(FD_CONNECT | FD_READ | FD_WRITE | FD_CLOSE, &peer);
  EXPECT_EQ(WSAGETSELECTERROR(Find(s, FD_CONNECT)->lParam), 0);
  ASSERT_TRUE(PumpUntil([&] { return CountNotices(s, FD_WRITE) == 1; })) << "no FD_WRITE after connect";
  EXPECT_EQ(gNetNotices.front().lParam, WSAMAKESELECTREPLY(FD_CONNECT, 0)) << "FD_CONNECT comes first";
  EXPECT_EQ(send(s, "hello", 5, 0), 5);
  EXPECT_EQ(PeerReceive(peer, 5, 2000), "hello");
  // The send succeeded in full, so there was no would-block that a second FD_WRITE would have to
  // answer.
  PumpFor(150);
  EXPECT_EQ(CountNotices(s, FD_WRITE), 1);
}

TEST_F(AsyncSelectTest, ReadNoticesRepeatUntilTheDataIsDrainedThenStop) {
  int peer;
  SOCKET s = ConnectToPeer(FD_CONNECT | FD_READ | FD_CLOSE, &peer);
  gNetReadOnNotice = true;
  std::string data;
  // A repeating alphabet makes lost or swapped pieces show in the comparison, not only in the
  // length.
  for (int i = 0; i < 10240; ++i) data += static_cast<char>('a' + i % 26);
  ASSERT_TRUE(PeerSendAll(peer, data));
  ASSERT_TRUE(PumpUntil([&] { return gNetReceived.size() == data.size(); })) << "got " << gNetReceived.size();
  EXPECT_EQ(gNetReceived, data);
  int reads = CountNotices(s, FD_READ);
  // 10240 / 699 is 14 in whole numbers, so at least 14 read notices are required.
  EXPECT_GE(reads, static_cast<int>(data.size() / 699));
  PumpFor(200);
  EXPECT_EQ(CountNotices(s, FD_READ), reads) << "FD_READ after the data was drained";
  EXPECT_EQ(gNetLastRecvError, 0) << "a read notice found no data";
}

TEST_F(AsyncSelectTest, ReadsThatPumpTheLoopFirstLoseNothing) {
  int peer;
  SOCKET s = ConnectToPeer(FD_CONNECT | FD_READ | FD_CLOSE, &peer);
  gNetReadOnNotice = true;
  // The window handles further messages before it reads, so notices can nest; the bytes must still
  // arrive complete and in order.
  gNetPumpBeforeRead = true;
  std::string data;
  for (int i = 0; i < 20000; ++i) data += static_cast<char>('0' + i % 10);
  // Twenty pieces of 1000 bytes, with a short pump after each, mix arriving data with reads in
  // progress.
  for (std::size_t at = 0; at < data.size(); at += 1000) {
    ASSERT_TRUE(PeerSendAll(peer, data.substr(at, 1000)));
    PumpFor(2);
  }
  PeerClose(peer);
  peers_.pop_back();
  // The close notice serves as the end mark: by then everything sent must have been received.
  ASSERT_TRUE(PumpUntil([&] { return CountNotices(s, FD_CLOSE) == 1; })) << "got " << gNetReceived.size();
  EXPECT_EQ(gNetReceived, data);
}

TEST_F(AsyncSelectTest, ReadNoticeIsNotRepeatedUntilRecvIsCalled) {
  int peer;
  SOCKET s = ConnectToPeer(FD_CONNECT | FD_READ | FD_CLOSE, &peer);
  ASSERT_TRUE(PeerSendAll(peer, "first"));
  ASSERT_TRUE(PumpUntil([&] { return CountNotices(s, FD_READ) == 1; }));
  u_long waiting = 0;
  // FIONREAD only reports how much is waiting; it does not count as the read that allows another
  // notice.
  ASSERT_EQ(ioctlsocket(s, FIONREAD, &waiting), 0);
  EXPECT_EQ(waiting, 5u);
  ASSERT_TRUE(PeerSendAll(peer, "second"));
  PumpFor(150);
  EXPECT_EQ(CountNotices(s, FD_READ), 1);
  char buffer[4];
  // Takes 4 of the 11 bytes from "first" and "second". The 7 left bring the second notice with no
  // new data sent.
  ASSERT_EQ(recv(s, buffer, sizeof buffer, 0), 4);
  ASSERT_TRUE(PumpUntil([&] { return CountNotices(s, FD_READ) == 2; })) << "recv with data left re-arms";
}

TEST_F(AsyncSelectTest, SendThatWouldBlockBringsWriteNoticeOnceThePeerReads) {
  int peer;
  SOCKET s = ConnectToPeer(FD_CONNECT | FD_WRITE | FD_CLOSE, &peer);
  ASSERT_TRUE(PumpUntil([&] { return CountNotices(s, FD_WRITE) == 1; }));
  // Small buffers on both sides fill sooner.
  int small = 4096;
  setsockopt(s, SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&small), sizeof small);
  PeerSetReceiveBuffer(peer, small);
  // Send until a would-block is not followed by FD_WRITE: both buffers are full then.
  std::string block(65536, 'x');
  long long sent = 0;
  // One write notice has come from the connect. If the first round brings a second, writes becomes
  // 2 and the sending goes on; if the next round leaves the count at 2, the loop ends and the
  // third notice is awaited below.
  int writes = 1;
  for (int round = 0; round < 100; ++round) {
    int error = 0;
    for (;;) {
      int n = send(s, block.data(), static_cast<int>(block.size()), 0);
      if (n == SOCKET_ERROR) {
        error = WSAGetLastError();
        break;
      }
      sent += n;
    }
    ASSERT_EQ(error, WSAEWOULDBLOCK);
    PumpFor(100);
    int now = CountNotices(s, FD_WRITE);
    ASSERT_LE(now, writes + 1) << "more than one FD_WRITE for one would-block";
    if (now == writes) break;
    writes = now;
  }
  long long got = 0;
  bool noticed = PumpUntil(
      [&] {
        // The peer reads inside the condition, since only its reading makes room for the socket to
        // become writable again.
        got += static_cast<long long>(PeerReceive(peer, 1 << 20, 5).size());
        return CountNotices(s, FD_WRITE) == writes + 1;
      },
      10000);
  EXPECT_TRUE(noticed) << "no FD_WRITE after the peer read " << got << " of " << sent << " bytes";
}

TEST_F(AsyncSelectTest, CloseComesOnceAfterTheLastDataWithNoError) {
  int peer;
  SOCKET s = ConnectToPeer(FD_CONNECT | FD_READ | FD_CLOSE, &peer);
  gNetReadOnNotice = true;
  ASSERT_TRUE(PeerSendAll(peer, std::string(3000, 'z')));
  PeerClose(peer);
  peers_.pop_back();
  ASSERT_TRUE(PumpUntil([&] { return CountNotices(s, FD_CLOSE) == 1; })) << "no FD_CLOSE";
  const NetNotice* close = Find(s, FD_CLOSE);
  EXPECT_EQ(WSAGETSELECTERROR(close->lParam), 0);
  // The notice remembers how much had been received when it came, which shows that the data was
  // read before the close was told.
  EXPECT_EQ(close->receivedBefore, 3000u) << "FD_CLOSE before the data was read";
  PumpFor(150);
  EXPECT_EQ(CountNotices(s, FD_CLOSE), 1);
  char buffer[8];
  // After an orderly close recv gives 0, not an error.
  EXPECT_EQ(recv(s, buffer, sizeof buffer, 0), 0);
}

TEST_F(AsyncSelectTest, CloseAfterAResetCarriesTheResetError) {
  int peer;
  SOCKET s = ConnectToPeer(FD_CONNECT | FD_READ | FD_CLOSE, &peer);
  gNetReadOnNotice = true;
  PeerReset(peer);
  peers_.pop_back();
  ASSERT_TRUE(PumpUntil([&] { return CountNotices(s, FD_CLOSE) == 1; })) << "no FD_CLOSE";
  EXPECT_EQ(WSAGETSELECTERROR(Find(s, FD_CLOSE)->lParam), WSAECONNRESET);
  char buffer[8];
  // The error is not used up by the notice: a later recv still fails with it.
  EXPECT_EQ(recv(s, buffer, sizeof buffer, 0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAECONNRESET);
}

TEST_F(AsyncSelectTest, OwnShutdownBringsNoCloseNotice) {
  int peer;
  SOCKET s = ConnectToPeer(FD_CONNECT | FD_READ | FD_CLOSE, &peer);
  ASSERT_EQ(shutdown(s, SD_BOTH), 0);
  // An empty result stands for the end of the connection here, as nothing was sent.
  EXPECT_EQ(PeerReceive(peer, 1, 2000), "") << "the peer sees the end";
  PumpFor(150);
  EXPECT_EQ(CountNotices(s, FD_CLOSE), 0);
  EXPECT_EQ(send(s, "x", 1, 0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAESHUTDOWN);
}

TEST_F(AsyncSelectTest, EachPendingConnectionBringsItsAcceptNotice) {
  SOCKET listener = NewSocket();
  // Port 0 lets the system choose a free port; getsockname then reads the chosen one back for the
  // peers to connect to.
  sockaddr_in sa = LoopbackAddress(0);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
  ASSERT_EQ(listen(listener, 5), 0);
  int length = sizeof sa;
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&sa), &length), 0);
  ASSERT_EQ(WSAAsyncSelect(listener, window_, kNetNotice, FD_ACCEPT), 0);
  // All three connect before any message is pumped, so several connections wait at once, within
  // the backlog of 5.
  for (int i = 0; i < 3; ++i) Keep(PeerConnect(ntohs(sa.sin_port)));
  gNetAcceptOnNotice = true;
  ASSERT_TRUE(PumpUntil([] { return gNetAccepted.size() == 3; })) << "accepted " << gNetAccepted.size();
  PumpFor(150);
  EXPECT_EQ(CountNotices(listener, FD_ACCEPT), 3);
  for (const std::string& from : gNetAcceptedFrom) EXPECT_EQ(from, "127.0.0.1");
  // The queue is empty by now, and the registration made the listener non-blocking, so accept
  // returns at once.
  SOCKET nothing = accept(listener, nullptr, nullptr);
  EXPECT_EQ(nothing, INVALID_SOCKET);
  EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
}

TEST_F(AsyncSelectTest, AcceptedSocketTakesOverTheRegistrationAndCanWrite) {
  SOCKET listener = NewSocket();
  sockaddr_in sa = LoopbackAddress(0);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
  ASSERT_EQ(listen(listener, 5), 0);
  int length = sizeof sa;
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&sa), &length), 0);
  ASSERT_EQ(WSAAsyncSelect(listener, window_, kNetNotice, FD_ACCEPT | FD_WRITE | FD_READ), 0);
  int peer = Keep(PeerConnect(ntohs(sa.sin_port)));
  gNetAcceptOnNotice = true;
  ASSERT_TRUE(PumpUntil([] { return gNetAccepted.size() == 1; }));
  // The test never registers this socket. Its notices reach the window because an accepted socket
  // inherits the listener's registration, including FD_WRITE and FD_READ.
  SOCKET client = gNetAccepted[0];
  ASSERT_TRUE(PumpUntil([&] { return CountNotices(client, FD_WRITE) == 1; })) << "no FD_WRITE after accept";
  ASSERT_TRUE(PeerSendAll(peer, "x"));
  ASSERT_TRUE(PumpUntil([&] { return CountNotices(client, FD_READ) == 1; }));
}

TEST_F(AsyncSelectTest, RegisteringNoEventsStopsNoticesAndANewRegistrationReportsWaitingData) {
  int peer;
  SOCKET s = ConnectToPeer(FD_CONNECT | FD_READ | FD_CLOSE, &peer);
  // Zero events cancels the registration; data that arrives meanwhile stays in the socket
  // unreported.
  ASSERT_EQ(WSAAsyncSelect(s, window_, 0, 0), 0);
  std::size_t before = gNetNotices.size();
  ASSERT_TRUE(PeerSendAll(peer, "quiet"));
  PumpFor(200);
  EXPECT_EQ(gNetNotices.size(), before);
  // Another message number tells the new registration's notice from the old one's. No further data
  // is sent, so the notice can only come from what was already waiting.
  ASSERT_EQ(WSAAsyncSelect(s, window_, kNetNotice + 1, FD_READ), 0);
  ASSERT_TRUE(PumpUntil([&] { return gNetNotices.size() > before; })) << "waiting data not reported";
  EXPECT_EQ(gNetNotices.back().message, kNetNotice + 1u) << "the new registration's message";
  EXPECT_EQ(WSAGETSELECTEVENT(gNetNotices.back().lParam), FD_READ);
}

TEST_F(AsyncSelectTest, NoticeQueuedForAClosedSocketFindsNoSocket) {
  int peer;
  SOCKET s = ConnectToPeer(FD_CONNECT | FD_READ | FD_CLOSE, &peer);
  ASSERT_TRUE(PeerSendAll(peer, "late"));
  MSG message;
  // PM_NOREMOVE looks at the notice but leaves it queued, so that it is delivered only after the
  // socket is closed.
  ASSERT_TRUE(PumpUntil([&] { return PeekMessage(&message, window_, kNetNotice, kNetNotice, PM_NOREMOVE) != 0; }))
      << "no notice queued";
  ASSERT_EQ(message.wParam, static_cast<WPARAM>(s));
  ASSERT_EQ(closesocket(s), 0);
  sockets_.clear();
  SOCKET next = NewSocket();
  // Were the handle reused at once, the late notice would be taken for one about the new socket.
  EXPECT_NE(next, s) << "a closed socket's handle came back at once";
  // Makes the window call recv on the closed handle when the late notice arrives, which must fail
  // without touching the new socket.
  gNetReadOnNotice = true;
  ASSERT_TRUE(PumpUntil([&] { return CountNotices(s, FD_READ) == 1; }));
  EXPECT_EQ(gNetLastRecvError, WSAENOTSOCK);
  EXPECT_TRUE(gNetReceived.empty());
}

TEST_F(AsyncSelectTest, CallsFailWithTheirErrorNumbers) {
  SOCKET a = NewSocket();
  SOCKET b = NewSocket();
  sockaddr_in sa = LoopbackAddress(0);
  ASSERT_EQ(bind(a, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
  ASSERT_EQ(listen(a, 5), 0);
  int length = sizeof sa;
  // Puts the real port into sa, so that binding b to the same address collides with a.
  ASSERT_EQ(getsockname(a, reinterpret_cast<sockaddr*>(&sa), &length), 0);
  char buffer[4];
  auto* address = reinterpret_cast<sockaddr*>(&sa);
  struct Case {
    const char* what;
    std::function<int()> call;
    int error;
  };
  // The rows share a and b and rely on the calls failing: b stays unbound and unconnected
  // throughout. The length of 8 is shorter than a sockaddr_in, which has 16 bytes.
  const Case cases[] = {
      {"bind to a port in use", [&] { return bind(b, address, sizeof sa); }, WSAEADDRINUSE},
      {"recv on no socket", [&] { return recv(123456789, buffer, 4, 0); }, WSAENOTSOCK},
      {"send unconnected", [&] { return send(b, "x", 1, 0); }, WSAENOTCONN},
      {"connect a listener", [&] { return connect(a, address, sizeof sa); }, WSAEINVAL},
      {"accept on no listener", [&] { return accept(b, nullptr, nullptr); }, WSAEINVAL},
      {"socket of another family", [] { return socket(23, SOCK_STREAM, 0); }, WSAEAFNOSUPPORT},
      {"bind with a short address", [&] { return bind(b, address, 8); }, WSAEFAULT},
      {"recv on a listener", [&] { return recv(a, buffer, 4, 0); }, WSAENOTCONN},
  };
  for (const Case& c : cases) {
    // Clears the error first, so a row cannot pass on the number left by the row before.
    WSASetLastError(0);
    // accept and socket return a SOCKET; INVALID_SOCKET turned into int is -1, the same as
    // SOCKET_ERROR, so one comparison serves all rows.
    EXPECT_EQ(c.call(), SOCKET_ERROR) << c.what;
    EXPECT_EQ(WSAGetLastError(), c.error) << c.what;
  }
}

TEST_F(AsyncSelectTest, RecvWithNothingWaitingWouldBlock) {
  int peer;
  SOCKET s = ConnectToPeer(FD_CONNECT, &peer);
  char buffer[4];
  EXPECT_EQ(recv(s, buffer, sizeof buffer, 0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
  sockaddr_in local{};
  sockaddr_in remote{};
  int length = sizeof local;
  ASSERT_EQ(getsockname(s, reinterpret_cast<sockaddr*>(&local), &length), 0);
  length = sizeof remote;
  ASSERT_EQ(getpeername(s, reinterpret_cast<sockaddr*>(&remote), &length), 0);
  // Copied into a string because inet_ntoa returns a buffer that its next call overwrites.
  EXPECT_EQ(std::string(inet_ntoa(local.sin_addr)), "127.0.0.1");
  EXPECT_NE(local.sin_port, 0);
  EXPECT_NE(remote.sin_port, local.sin_port);
}

// A closed connection is a condition that holds: every new registration that asks for FD_CLOSE hears
// it again, so a reader that put its notice aside and registers anew still learns of the close.
TEST_F(AsyncSelectTest, EachNewRegistrationReportsAClosedConnectionAgain) {
  int peer;
  SOCKET s = ConnectToPeer(FD_CONNECT | FD_READ | FD_CLOSE, &peer);
  PeerClose(peer);
  peers_.pop_back();
  ASSERT_TRUE(PumpUntil([&] { return CountNotices(s, FD_CLOSE) == 1; })) << "no FD_CLOSE";
  // The peer closed once, but each of the two new registrations adds a close notice, taking the
  // count from 1 to 2 and then 3.
  for (int again = 2; again <= 3; ++again) {
    ASSERT_EQ(WSAAsyncSelect(s, window_, kNetNotice, FD_READ | FD_WRITE | FD_CLOSE), 0);
    EXPECT_TRUE(PumpUntil([&] { return CountNotices(s, FD_CLOSE) == again; }))
        << "registration " << again << " did not report the close";
  }
  ASSERT_EQ(WSAAsyncSelect(s, window_, kNetNotice, FD_READ), 0);
  PumpFor(100);
  EXPECT_EQ(CountNotices(s, FD_CLOSE), 3) << "a registration without FD_CLOSE hears no close";
}

}  // namespace
