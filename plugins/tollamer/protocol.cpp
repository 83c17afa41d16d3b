/*
 * Builds the request texts of the scrobbling protocol and reads its replies, without any network
 * access or stored state. A session makes a token for its handshake, parses the reply into a
 * session id and two addresses, and then sends bodies made from that id and a track. Failed
 * handshakes are turned into a message for the user.
 */
#include "protocol.h"
#include <QCoreApplication>
#include <QCryptographicHash>
#include "tracksubmission.h"

namespace Velnor::Tollamer
{
	QByteArray PercentEncode (const QString& text)
	{
		// For example, "a b&c" becomes "a%20b%26c", so a value cannot break the key=value pairs
		// joined by '&'.
		return text.toUtf8 ().toPercentEncoding ("", "", '%');
	}

	QByteArray MakeRequestBody (const QString& sessionId, const TrackSubmission& submission, int index)
	{
		// Index 0 gives keys such as "a[0]", a negative index plain ones such as "a".
		const QByteArray suffix = index < 0 ? QByteArray {} : "[" + QByteArray::number (index) + "]";

		QByteArray body;
		if (!sessionId.isEmpty ())
			body = "s=" + PercentEncode (sessionId);

		const auto append = [&] (const QByteArray& key, const QString& value)
		{
			// Without a session id the body is still empty here, and the first pair must get no
			// '&' before it.
			if (!body.isEmpty ())
				body += '&';
			body += key + suffix + '=' + PercentEncode (value);
		};

		const auto& info = submission.Info_;
		append ("a", info.Artist_);
		append ("b", info.Album_);
		append ("t", info.Title_);
		append ("i", QString::number (submission.Timestamp_.toSecsSinceEpoch ()));
		append ("l", QString::number (info.Length_));
		// Zero stands for an unknown number, and the key is left out.
		if (info.TrackNumber_)
			append ("n", QString::number (info.TrackNumber_));
		return body;
	}

	QByteArray MakeToken (const QString& password, const QByteArray& timestamp)
	{
		// The inner digest goes on as 32 hexadecimal characters, not as 16 raw bytes.
		const auto& first = QCryptographicHash::hash (password.toUtf8 (), QCryptographicHash::Md5).toHex ();
		return QCryptographicHash::hash (first + timestamp, QCryptographicHash::Md5).toHex ();
	}

	bool HandshakeReply::GrantsSession () const
	{
		return Status_ == "OK" && !SessionId_.isEmpty ();
	}

	HandshakeReply ParseHandshakeReply (const QByteArray& body)
	{
		const auto nul = body.indexOf ('\0');
		const auto& text = QString::fromLatin1 (nul >= 0 ? body.left (nul) : body);

		QStringList lines;
		// Trimming also drops the '\r' of a line that ends in "\r\n".
		for (const auto& part : text.split ('\n', Qt::SkipEmptyParts))
			lines << part.trimmed ();

		HandshakeReply reply;
		// value () gives an empty string for a missing line, so a short or empty reply needs no
		// checks of its own.
		reply.Status_ = lines.value (0);
		if (reply.Status_ == "OK")
		{
			reply.SessionId_ = lines.value (1);
			reply.NowPlayingUrl_ = QUrl::fromEncoded (lines.value (2).toLatin1 ());
			reply.SubmissionsUrl_ = QUrl::fromEncoded (lines.value (3).toLatin1 ());
		}
		return reply;
	}

	QString HandshakeFailureText (const QString& status, const QString& service)
	{
		const auto tr = [&service] (const char *text)
		{
			return QCoreApplication::translate ("Velnor::Tollamer::SingleAccAuth", text).arg (service);
		};
		if (status == "BADTIME")
			return QCoreApplication::translate ("Velnor::Tollamer::SingleAccAuth", "Your system clock is too incorrect.");
		// A prefix is enough here, as a reason may follow the word on the same line.
		if (status.startsWith ("FAILED"))
			return tr ("Temporary server failure for %1, please try again later.");
		if (status == "BANNED")
			return tr ("Sorry, the client is banned on %1.");
		if (status == "BADAUTH")
			return tr ("Invalid authentication on %1.");
		// Also reached with an empty status, and with an "OK" that brought no session id.
		return tr ("General server error for %1.");
	}

	bool IsSubmissionAccepted (const QByteArray& body)
	{
		// An empty body, as after a request that got no answer, counts as not accepted.
		return body.split ('\n').value (0).trimmed () == "OK";
	}
}
