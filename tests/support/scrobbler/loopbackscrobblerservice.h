#pragma once

#include <functional>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QUrl>
#include <tests/support/loopbackhttpserver.h>

namespace Velnor::TestSupport
{
	/** An Audioscrobbler 1.2 service on a loopback server: handshakes at "/", now-playing
	 * notices at "/np", submissions at "/submit".
	 *
	 * It checks handshake tokens with its own MD5 and its clock, decodes form bodies with
	 * its own decoder, and answers as scripted: a queued answer if there is one, else as a
	 * real service would (OK with a new session id, BADAUTH, BADTIME, BADSESSION).
	 */
	class LoopbackScrobblerService : public QObject
	{
		Q_OBJECT
	public:
		using Fields_t = QList<QPair<QString, QString>>;

		struct Handshake
		{
			/** The query items in the order sent. */
			Fields_t Query_;
			bool TokenValid_ = false;
			bool TimeValid_ = false;
		};

		struct Post
		{
			QByteArray Body_;
			/** The decoded fields in the order sent. */
			Fields_t Fields_;

			QString Value (const QString& key) const;
			bool Has (const QString& key) const;
		};

		/** A scripted answer: a body, or a connection closed without one. */
		struct Answer
		{
			QByteArray Body_;
			bool Drop_ = false;
			/** The time the answer waits before it is sent. */
			int DelayMs_ = 0;
			/** Takes the request and never answers, leaving the connection open. */
			bool Silent_ = false;
		};

		/** Seconds a handshake time may differ from the service's clock. */
		static constexpr qint64 ClockWindow = 300;
	private:
		LoopbackHttpServer Server_;
		QHash<QString, QString> Passwords_;
		std::function<qint64 ()> Now_;
		QList<Answer> HandshakeAnswers_;
		QList<Answer> SubmissionAnswers_;
		QString SessionId_;
		int Sessions_ = 0;
	public:
		QList<Handshake> Handshakes_;
		QList<Post> NowPlaying_;
		QList<Post> Submissions_;

		explicit LoopbackScrobblerService (QObject *parent = nullptr);

		bool Start ();
		/** The handshake address, "http://127.0.0.1:<port>/". */
		QUrl GetHandshakeUrl () const;

		void SetPassword (const QString& login, const QString& password);
		/** The service's clock, seconds since the epoch; the real one by default. */
		void SetClock (std::function<qint64 ()> now);

		void QueueHandshakeAnswer (const Answer& answer);
		void QueueSubmissionAnswer (const Answer& answer);

		/** The session id of the last successful handshake. */
		const QString& GetSessionId () const;

		/** Decodes an application/x-www-form-urlencoded body. */
		static Fields_t DecodeForm (const QByteArray& body);
	private:
		LoopbackHttpServer::Response Respond (const LoopbackHttpServer::Request& request);
		LoopbackHttpServer::Response HandleHandshake (const QUrl& url);
		LoopbackHttpServer::Response HandlePost (QList<Post>& posts, const QByteArray& body, QList<Answer> *script);
	signals:
		void handshakeReceived ();
		void nowPlayingReceived ();
		void submissionReceived ();
	};
}
