/*
 * Parses the two texts the token exchange depends on: a form-encoded token reply and the head of
 * the browser's callback request. Both go through FormQuery and SingleValue, and both give nothing
 * unless each of the two values is there once and non-empty.
 */
#include "oauthreplies.h"
#include <QUrlQuery>

namespace Velnor::Tolvek::Kestrun
{
	namespace
	{
		// The single value of the name, or nothing when absent, empty or repeated.
		QString SingleValue (const QUrlQuery& query, const QString& name)
		{
			const auto& values = query.allQueryItemValues (name, QUrl::FullyDecoded);
			return values.size () == 1 ? values.front () : QString {};
		}

		QUrlQuery FormQuery (const QByteArray& form)
		{
			auto text = QString::fromUtf8 (form);
			// In form encoding '+' means a space, which QUrlQuery does not translate. A real plus
			// arrives as "%2B" and is decoded later, so it survives this step.
			text.replace ('+', ' ');
			return QUrlQuery { text };
		}
	}

	std::optional<TokenPair> ParseTokenReply (const QByteArray& body)
	{
		const auto& query = FormQuery (body.trimmed ());
		TokenPair pair { SingleValue (query, "oauth_token"), SingleValue (query, "oauth_token_secret") };
		if (pair.Token_.isEmpty () || pair.Secret_.isEmpty ())
			return {};
		return pair;
	}

	std::optional<CallbackParameters> ParseCallbackRequest (const QByteArray& head)
	{
		const auto lineEnd = head.indexOf ("\r\n");
		if (lineEnd < 0)
			return {};

		// A line such as "GET /callback?oauth_token=a&oauth_verifier=b HTTP/1.1" splits into
		// exactly three parts; an extra space makes four and is refused.
		const auto& parts = head.left (lineEnd).split (' ');
		if (parts.size () != 3 || parts [0] != "GET" || !parts [2].startsWith ("HTTP/1."))
			return {};

		const auto& target = parts [1];
		if (!target.startsWith ('/'))
			return {};
		const auto qpos = target.indexOf ('?');
		if (qpos < 0)
			return {};

		const auto& query = FormQuery (target.mid (qpos + 1));
		CallbackParameters params { SingleValue (query, "oauth_token"), SingleValue (query, "oauth_verifier") };
		if (params.Token_.isEmpty () || params.Verifier_.isEmpty ())
			return {};
		return params;
	}
}
