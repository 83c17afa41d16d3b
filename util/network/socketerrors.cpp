/*
 * Maps a socket error code to a short text for the user. It is a plain switch without state; the
 * text is translated during the call, so a later change of language does not reach strings already
 * returned.
 */
#include "socketerrors.h"
#include <QObject>

namespace Velnor::Util
{
	// The English texts are also the lookup keys of their translations, in the context "QObject".
	// Rewording one, or moving it to another context, loses its translation until the translation
	// files follow.
	QString GetSocketErrorString (QAbstractSocket::SocketError error)
	{
		switch (error)
		{
		case QAbstractSocket::ConnectionRefusedError:
			return QObject::tr ("connection refused");
		case QAbstractSocket::RemoteHostClosedError:
			return QObject::tr ("remote host closed connection");
		case QAbstractSocket::HostNotFoundError:
			return QObject::tr ("host not found");
		case QAbstractSocket::SocketAccessError:
			return QObject::tr ("socket access error (lacking required privileges)");
		case QAbstractSocket::SocketResourceError:
			return QObject::tr ("system ran out of sockets");
		case QAbstractSocket::SocketTimeoutError:
			return QObject::tr ("socket operation timed out");
		case QAbstractSocket::DatagramTooLargeError:
			return QObject::tr ("datagram too large");
		case QAbstractSocket::NetworkError:
			return QObject::tr ("physical network error");
		case QAbstractSocket::AddressInUseError:
			return QObject::tr ("address already in use");
		case QAbstractSocket::SocketAddressNotAvailableError:
			return QObject::tr ("specified address doesn't belong to the host");
		case QAbstractSocket::UnsupportedSocketOperationError:
			return QObject::tr ("unsupported socket operation");
		case QAbstractSocket::UnfinishedSocketOperationError:
			return QObject::tr ("unfinished socket operation in progress");
		case QAbstractSocket::ProxyAuthenticationRequiredError:
			return QObject::tr ("proxy authentication required");
		case QAbstractSocket::SslHandshakeFailedError:
			return QObject::tr ("SSL handshake failed");
		// Failures at a proxy have texts of their own, so the user can tell them from failures at
		// the remote host.
		case QAbstractSocket::ProxyConnectionRefusedError:
			return QObject::tr ("proxy connection has been refused");
		case QAbstractSocket::ProxyConnectionClosedError:
			return QObject::tr ("proxy connection was closed unexpectedly");
		case QAbstractSocket::ProxyConnectionTimeoutError:
			return QObject::tr ("connection to the proxy server timed out");
		case QAbstractSocket::ProxyNotFoundError:
			return QObject::tr ("proxy not found");
		case QAbstractSocket::ProxyProtocolError:
			return QObject::tr ("proxy protocol error");
		// Codes without a case end here, for example OperationError and TemporaryError. Because of
		// this branch compilers usually do not warn about an enumerator that is missing above.
		default:
			return QObject::tr ("unknown error");
		}
	}
}
