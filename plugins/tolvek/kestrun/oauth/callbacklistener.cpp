/*
 * Runs a small loopback HTTP server that takes the verifier from the browser's redirect. Each
 * connection's bytes gather in Buffers_ until the blank line that ends the head; then the request
 * is parsed, matched against ExpectedToken_, answered and closed. Listen must succeed before
 * GetCallbackUrl, since the port is known only then, and SetExpectedToken must come before the
 * browser does.
 */
#include "callbacklistener.h"
#include <QTcpServer>
#include <QTcpSocket>
#include "oauthreplies.h"

namespace Velnor::Tolvek::Kestrun
{
	namespace
	{
		const int MaxHeadSize = 16 * 1024;
	}

	CallbackListener::CallbackListener (QObject *parent)
	: QObject { parent }
	, Server_ { new QTcpServer { this } }
	{
		connect (Server_,
				&QTcpServer::newConnection,
				this,
				&CallbackListener::HandleConnection);
	}

	bool CallbackListener::Listen ()
	{
		// Port 0 lets the system pick a free one; a repeated call keeps the port already in use.
		return Server_->isListening () || Server_->listen (QHostAddress::LocalHost, 0);
	}

	QUrl CallbackListener::GetCallbackUrl () const
	{
		QUrl url;
		url.setScheme ("http");
		url.setHost ("127.0.0.1");
		url.setPort (Server_->serverPort ());
		url.setPath ("/callback");
		return url;
	}

	void CallbackListener::SetExpectedToken (const QString& token)
	{
		ExpectedToken_ = token;
	}

	void CallbackListener::HandleConnection ()
	{
		while (const auto socket = Server_->nextPendingConnection ())
		{
			connect (socket, &QTcpSocket::readyRead, this, [this, socket] { HandleData (socket); });
			connect (socket,
					&QTcpSocket::disconnected,
					this,
					[this, socket]
					{
						Buffers_.remove (socket);
						socket->deleteLater ();
					});
		}
	}

	void CallbackListener::HandleData (QTcpSocket *socket)
	{
		auto& buffer = Buffers_ [socket];
		buffer += socket->readAll ();
		// Exactly 16384 bytes still pass; one more gets 400, even when the head is complete.
		if (buffer.size () > MaxHeadSize)
		{
			Answer (socket, 400, "Bad request");
			return;
		}
		if (!buffer.contains ("\r\n\r\n"))
			return;

		const auto& params = ParseCallbackRequest (buffer);
		if (!params || ExpectedToken_.isEmpty () || params->Token_ != ExpectedToken_)
		{
			Answer (socket, 400, "Bad request");
			return;
		}

		// Cleared before the signal, so a reloaded page gets 400 and the verifier is emitted once
		// per expected token.
		ExpectedToken_.clear ();
		Answer (socket, 200, "Authorised. You may close this page.");
		emit verifierReceived (params->Token_, params->Verifier_);
	}

	void CallbackListener::Answer (QTcpSocket *socket, int status, const QByteArray& text)
	{
		// This invalidates the buffer reference that HandleData holds, so HandleData must not read
		// the buffer after calling Answer.
		Buffers_.remove (socket);
		const QByteArray reason = status == 200 ? "OK" : "Bad Request";
		socket->write ("HTTP/1.1 " + QByteArray::number (status) + ' ' + reason + "\r\n"
				"Content-Type: text/plain; charset=utf-8\r\n"
				"Content-Length: " + QByteArray::number (text.size ()) + "\r\n"
				"Connection: close\r\n\r\n" + text);
		socket->disconnectFromHost ();
	}
}
