#pragma once
// The WebSocket the game's client speaks over: Qt's where it is built, our own elsewhere (and
// in the tests that put our own through the client's suite).

#ifdef ZUMBAR_SOQUETE_PROPRIO
#include "soquete.h"
namespace rede {
using transporte = soquete;
namespace protocolo = soqueteprotocolo;
}  // namespace rede
#else
#include <QWebSocket>
namespace rede {
using transporte = QWebSocket;
namespace protocolo = QWebSocketProtocol;
}  // namespace rede
#endif
