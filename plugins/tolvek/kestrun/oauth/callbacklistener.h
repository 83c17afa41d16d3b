#pragma once

#include <QHash>
#include <QObject>
#include <QUrl>

class QTcpServer;
class QTcpSocket;

namespace Velnor::Tolvek::Kestrun
{
	/** Waits on 127.0.0.1 and a free port for the user's browser to bring the
	 * verifier of the expected temporary token; every other request gets 400.
	 */
	class CallbackListener : public QObject
	{
		Q_OBJECT

		QTcpServer * const Server_;
		QString ExpectedToken_;
		QHash<QTcpSocket*, QByteArray> Buffers_;
	public:
		explicit CallbackListener (QObject *parent = nullptr);

		/** Starts listening (if not yet); false when it cannot.
		 */
		bool Listen ();

		/** The address to send as "oauth_callback".
		 */
		QUrl GetCallbackUrl () const;

		/** The temporary token that the callback must carry; empty stops accepting.
		 */
		void SetExpectedToken (const QString& token);
	private:
		void HandleConnection ();
		void HandleData (QTcpSocket *socket);
		void Answer (QTcpSocket *socket, int status, const QByteArray& text);
	signals:
		void verifierReceived (const QString& token, const QString& verifier);
	};
}
