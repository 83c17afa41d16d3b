#pragma once

#include <optional>
#include <QByteArray>
#include <QString>

namespace Velnor::Tolvek::Kestrun
{
	/** A token pair of a temporary-credentials or access-token reply.
	 */
	struct TokenPair
	{
		QString Token_;
		QString Secret_;
	};

	/** The token and the verifier that the user's browser brings to the callback.
	 */
	struct CallbackParameters
	{
		QString Token_;
		QString Verifier_;
	};

	/** Reads a form-encoded token reply; both "oauth_token" and "oauth_token_secret"
	 * must be present and non-empty.
	 */
	std::optional<TokenPair> ParseTokenReply (const QByteArray& body);

	/** Reads the head of an HTTP request to the callback: a GET whose query has a
	 * non-empty "oauth_token" and "oauth_verifier". Nothing for anything else.
	 */
	std::optional<CallbackParameters> ParseCallbackRequest (const QByteArray& head);
}
