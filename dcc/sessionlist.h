// The singly linked session lists of the DCC services (chats, sends, gets): one way to append, unlink,
// test and find, for every kind of session record.
#pragma once

#include <cstdlib>

#include "platform/window.h"

template <typename Session>
void AppendDccSession(Session*& head, Session* session) {
  Session** link = &head;
  while (*link != nullptr) link = &(*link)->next;
  *link = session;
}

template <typename Session>
void UnlinkDccSession(Session*& head, Session* session) {
  for (Session** link = &head; *link != nullptr; link = &(*link)->next) {
    if (*link == session) {
      *link = session->next;
      return;
    }
  }
}

template <typename Session>
int IsInDccList(const Session* head, const Session* session) {
  if (session == nullptr) return 0;
  for (const Session* s = head; s != nullptr; s = s->next)
    if (s == session) return 1;
  return 0;
}

template <typename Session>
Session* FindDccSessionBySocket(Session* head, WPARAM socket) {
  for (Session* s = head; s != nullptr; s = s->next)
    if (s->socket != -1 && static_cast<WPARAM>(s->socket) == socket) return s;
  return nullptr;
}

template <typename Session>
Session* FindDccSessionByWindow(Session* head, HWND window) {
  if (window == nullptr) return nullptr;
  for (Session* s = head; s != nullptr; s = s->next)
    if (s->window == window) return s;
  return nullptr;
}

// A token of 1..max that no session of the list holds in `token`, from a random start and wrapping.
template <typename Session>
int NewDccTransferToken(const Session* head, int max) {
  int token = std::rand() % max + 1;
  for (const Session* s = head; s != nullptr;) {
    if (s->token == token) {
      token = token >= max ? 1 : token + 1;
      s = head;
    } else {
      s = s->next;
    }
  }
  return token;
}
