#include "loopbackscrobblerservice.h"
#include <limits>
#include <QCryptographicHash>
#include <QDateTime>
#include <QUrlQuery>

namespace Velnor::TestSupport
{
	namespace
	{
		LoopbackHttpServer::Response Text (const QByteArray& body)
		{
			return { 200, body, { { "Content-Type", "text/plain" } } };
		}

		LoopbackHttpServer::Response FromScript (const LoopbackScrobblerService::Answer& answer)
		{
			auto response = Text (answer.Body_);
			response.Drop_ = answer.Drop_;
			response.DelayMs_ = answer.Silent_ ? std::numeric_limits<int>::max () : answer.DelayMs_;
			return response;
		}

		QByteArray Md5Hex (const QByteArray& data)
		{
			return QCryptographicHash::hash (data, QCryptographicHash::Md5).toHex ();
		}
	}

	QString LoopbackScrobblerService::Post::Value (const QString& key) const
	{
		for (const auto& [name, value] : Fields_)
			if (name == key)
				return value;
		return {};
	}

	bool LoopbackScrobblerService::Post::Has (const QString& key) const
	{
		for (const auto& field : Fields_)
			if (field.first == key)
				return true;
		return false;
	}

	LoopbackScrobblerService::LoopbackScrobblerService (QObject *parent)
	: QObject { parent }
	, Now_ { [] { return QDateTime::currentSecsSinceEpoch (); } }
	{
		Server_.SetHandler ([this] (const LoopbackHttpServer::Request& request) { return Respond (request); });
	}

	bool LoopbackScrobblerService::Start ()
	{
		return Server_.Start ();
	}

	QUrl LoopbackScrobblerService::GetHandshakeUrl () const
	{
		return Server_.GetUrl ("/");
	}

	void LoopbackScrobblerService::SetPassword (const QString& login, const QString& password)
	{
		Passwords_ [login] = password;
	}

	void LoopbackScrobblerService::SetClock (std::function<qint64 ()> now)
	{
		Now_ = std::move (now);
	}

	void LoopbackScrobblerService::QueueHandshakeAnswer (const Answer& answer)
	{
		HandshakeAnswers_ << answer;
	}

	void LoopbackScrobblerService::QueueSubmissionAnswer (const Answer& answer)
	{
		SubmissionAnswers_ << answer;
	}

	const QString& LoopbackScrobblerService::GetSessionId () const
	{
		return SessionId_;
	}

	LoopbackScrobblerService::Fields_t LoopbackScrobblerService::DecodeForm (const QByteArray& body)
	{
		Fields_t result;
		for (const auto& pair : body.split ('&'))
		{
			if (pair.isEmpty ())
				continue;
			const auto eq = pair.indexOf ('=');
			const auto& key = eq < 0 ? pair : pair.left (eq);
			auto value = eq < 0 ? QByteArray {} : pair.mid (eq + 1);
			value.replace ('+', ' ');
			result.append ({ QString::fromUtf8 (QByteArray::fromPercentEncoding (key)),
					QString::fromUtf8 (QByteArray::fromPercentEncoding (value)) });
		}
		return result;
	}

	LoopbackHttpServer::Response LoopbackScrobblerService::Respond (const LoopbackHttpServer::Request& request)
	{
		const auto& path = request.GetPath ();
		if (request.Method_ == "GET" && path == "/")
			return HandleHandshake (QUrl::fromEncoded ("http://127.0.0.1" + request.Target_));
		if (request.Method_ == "POST" && path == "/np")
		{
			const auto& response = HandlePost (NowPlaying_, request.Body_, nullptr);
			emit nowPlayingReceived ();
			return response;
		}
		if (request.Method_ == "POST" && path == "/submit")
		{
			const auto& response = HandlePost (Submissions_, request.Body_, &SubmissionAnswers_);
			emit submissionReceived ();
			return response;
		}
		return Text ("FAILED unknown request");
	}

	LoopbackHttpServer::Response LoopbackScrobblerService::HandleHandshake (const QUrl& url)
	{
		Handshake handshake;
		const QUrlQuery query { url };
		for (const auto& [key, value] : query.queryItems (QUrl::FullyDecoded))
			handshake.Query_.append ({ key, value });

		const auto& login = query.queryItemValue ("u", QUrl::FullyDecoded);
		const auto& timestamp = query.queryItemValue ("t", QUrl::FullyDecoded);
		const auto& token = query.queryItemValue ("a", QUrl::FullyDecoded).toLatin1 ();
		if (Passwords_.contains (login))
			handshake.TokenValid_ = token == Md5Hex (Md5Hex (Passwords_.value (login).toUtf8 ()) + timestamp.toLatin1 ());
		bool isNumber = false;
		const auto seconds = timestamp.toLongLong (&isNumber);
		handshake.TimeValid_ = isNumber && std::abs (seconds - Now_ ()) <= ClockWindow;

		Handshakes_ << handshake;
		emit handshakeReceived ();

		if (!HandshakeAnswers_.isEmpty ())
			return FromScript (HandshakeAnswers_.takeFirst ());
		if (!handshake.TimeValid_)
			return Text ("BADTIME\n");
		if (!handshake.TokenValid_)
			return Text ("BADAUTH\n");

		SessionId_ = "session-" + QString::number (++Sessions_);
		return Text ("OK\n" + SessionId_.toLatin1 () + "\n" +
				Server_.GetUrl ("/np").toEncoded () + "\n" +
				Server_.GetUrl ("/submit").toEncoded () + "\n");
	}

	LoopbackHttpServer::Response LoopbackScrobblerService::HandlePost (QList<Post>& posts,
			const QByteArray& body, QList<LoopbackScrobblerService::Answer> *script)
	{
		Post post { body, DecodeForm (body) };
		posts << post;

		if (script && !script->isEmpty ())
			return FromScript (script->takeFirst ());
		if (SessionId_.isEmpty () || post.Value ("s") != SessionId_)
			return Text ("BADSESSION\n");
		return Text ("OK\n");
	}
}
