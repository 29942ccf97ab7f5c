// Loopback peers made with the system's own sockets, for tests of the socket layer (plain types only).
#pragma once

#include <cstdint>
#include <string>

// Ports are in host order. Functions that make a descriptor return -1 on failure.
int PeerListen(std::uint16_t* port);                  // on 127.0.0.1, a port the system picks
int PeerAccept(int listener, int timeoutMs);
int PeerConnect(std::uint16_t port);                  // blocking, to 127.0.0.1
std::uint16_t PeerUnusedPort();                       // a port nobody listens on now
bool PeerSendAll(int fd, const std::string& data);
std::string PeerReceive(int fd, std::size_t atMost, int timeoutMs);  // what came within the time
void PeerSetReceiveBuffer(int fd, int bytes);
void PeerClose(int fd);
void PeerReset(int fd);                                // closes with a reset (RST)
