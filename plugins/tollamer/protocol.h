#pragma once

#include <QByteArray>
#include <QStringList>
#include <QUrl>

namespace Velnor::Tollamer
{
	struct TrackSubmission;

	/** The text's UTF-8 bytes, all but the unreserved characters as %XX. */
	QByteArray PercentEncode (const QString& text);

	/** A form body for a now-playing notice (index -1) or a submission (index 0 on). */
	QByteArray MakeRequestBody (const QString& sessionId, const TrackSubmission& submission, int index);

	/** The handshake's authentication token: md5 (md5 (password) + timestamp), hexadecimal. */
	QByteArray MakeToken (const QString& password, const QByteArray& timestamp);

	struct HandshakeReply
	{
		/** The first line, empty when there is none. */
		QString Status_;
		QString SessionId_;
		QUrl NowPlayingUrl_;
		QUrl SubmissionsUrl_;

		/** "OK" with a session id: anything else is a failed handshake. */
		bool GrantsSession () const;
	};

	/** Reads a handshake reply: Latin-1 up to the first NUL, non-empty trimmed lines. */
	HandshakeReply ParseHandshakeReply (const QByteArray& body);

	/** The user's message for a failed handshake status on the service. */
	QString HandshakeFailureText (const QString& status, const QString& service);

	/** Whether a submission reply reports success ("OK" as its first line). */
	bool IsSubmissionAccepted (const QByteArray& body);
}
