/*
 * Plays the provider side of OAuth 1.0a for tests: it issues request tokens, lets a user allow
 * them, swaps them for access tokens and checks the calls signed with those. Handle () routes the
 * requests. For a signed endpoint it checks the form of the parameters, then consumer and token,
 * then signature and nonce, and acts last; this order decides which problem a test sees first.
 * Tokens, nonces and problems are kept in the object between requests, and a request token leaves
 * its table when it is exchanged.
 */
#include "loopbackoauth1service.h"
#include <algorithm>
#include <QMessageAuthenticationCode>

namespace Velnor::TestSupport
{
	namespace
	{
		using Params_t = LoopbackOAuth1Service::Params_t;

		QByteArray Encode (const QByteArray& value)
		{
			// RFC 3986 unreserved characters stay, everything else is %XX in upper case.
			return value.toPercentEncoding ();
		}

		// The flag is for "+", which is a blank in a query or form body but a plain plus in the
		// Authorization header.
		QByteArray Decode (QByteArray value, bool form)
		{
			// Has to come before percent-decoding, or a plus sent as %2B would become a blank too.
			if (form)
				value.replace ('+', ' ');
			return QByteArray::fromPercentEncoding (value);
		}

		// application/x-www-form-urlencoded pairs, decoded; a name without "=" has an empty value.
		void AppendForm (Params_t& params, const QByteArray& form)
		{
			for (const auto& pair : form.split ('&'))
			{
				if (pair.isEmpty ())
					continue;
				// Only the first "=" splits the pair: "a=b=c" gives the name "a" and the value
				// "b=c".
				const auto eq = pair.indexOf ('=');
				params.append ({ Decode (eq < 0 ? pair : pair.left (eq), true),
						eq < 0 ? QByteArray {} : Decode (pair.mid (eq + 1), true) });
			}
		}

		// Gives false only for a malformed OAuth header. A missing header or another scheme adds
		// nothing and passes, as the parameters may come in the query or the body.
		bool AppendAuthorization (Params_t& params, const QByteArray& header)
		{
			const auto& trimmed = header.trimmed ();
			if (!trimmed.toLower ().startsWith ("oauth "))
				return true;
			for (const auto& item : trimmed.mid (6).split (','))
			{
				const auto& field = item.trimmed ();
				if (field.isEmpty ())
					continue;
				const auto eq = field.indexOf ('=');
				if (eq <= 0)
					return false;
				auto value = field.mid (eq + 1).trimmed ();
				// The size check stops a lone quote, which both starts and ends with a quote, from
				// passing as a quoted value.
				if (value.size () < 2 || !value.startsWith ('"') || !value.endsWith ('"'))
					return false;
				value = value.mid (1, value.size () - 2);
				const auto& name = Decode (field.left (eq).trimmed (), false);
				// The realm is not covered by the signature, so it is dropped here and reaches
				// neither the base string nor the resource handler.
				if (name != "realm")
					params.append ({ name, Decode (value, false) });
			}
			return true;
		}

		// Appends to params, which may be partly filled when the result is false.
		bool CollectAll (const LoopbackHttpServer::Request& request, Params_t& params)
		{
			const auto query = request.Target_.indexOf ('?');
			if (query >= 0)
				AppendForm (params, request.Target_.mid (query + 1));
			if (!AppendAuthorization (params, request.GetHeader ("Authorization")))
				return false;
			// Matching only the start lets a charset follow the media type.
			if (request.GetHeader ("Content-Type").trimmed ().toLower ().startsWith ("application/x-www-form-urlencoded"))
				AppendForm (params, request.Body_);

			// A protocol parameter comes once, in one place.
			QSet<QByteArray> seen;
			for (const auto& param : params)
			{
				// Other names may repeat: two "a" parameters are both kept and both signed.
				if (!param.first.startsWith ("oauth_"))
					continue;
				if (seen.contains (param.first))
					return false;
				seen << param.first;
			}
			return true;
		}

		// An absent name and an empty value give the same result; where the difference matters,
		// Has () is asked as well.
		QByteArray Value (const Params_t& params, const QByteArray& name)
		{
			for (const auto& param : params)
				if (param.first == name)
					return param.second;
			return {};
		}

		bool Has (const Params_t& params, const QByteArray& name)
		{
			return std::any_of (params.begin (), params.end (), [&] (const auto& param) { return param.first == name; });
		}

		bool SameBytes (const QByteArray& a, const QByteArray& b)
		{
			if (a.size () != b.size ())
				return false;
			// Collects the differences of all bytes instead of stopping at the first, so the
			// running time does not depend on where two values of equal length differ.
			char diff = 0;
			for (int i = 0; i < a.size (); ++i)
				diff |= a [i] ^ b [i];
			return !diff;
		}

		LoopbackHttpServer::Response Form (const QByteArray& body)
		{
			return { 200, body, { { "Content-Type", "application/x-www-form-urlencoded" } } };
		}

	}

	LoopbackOAuth1Service::LoopbackOAuth1Service (const QByteArray& consumerKey, const QByteArray& consumerSecret, QObject *parent)
	: LoopbackOAuth1Service { consumerKey, consumerSecret, LoopbackHttpServer::Transport::Plain, parent }
	{
	}

	LoopbackOAuth1Service::LoopbackOAuth1Service (const QByteArray& consumerKey, const QByteArray& consumerSecret,
			LoopbackHttpServer::Transport transport, QObject *parent)
	: QObject { parent }
	, Server_ { transport }
	, ConsumerKey_ { consumerKey }
	, ConsumerSecret_ { consumerSecret }
	{
		// Set in the constructor, so the handler is in place before Start () can let a request in.
		Server_.SetHandler ([this] (const LoopbackHttpServer::Request& request) { return Handle (request); });
	}

	void LoopbackOAuth1Service::SetResourcePrefix (const QByteArray& prefix)
	{
		ResourcePrefix_ = prefix;
	}

	void LoopbackOAuth1Service::SetResourceHandler (ResourceHandler_f handler)
	{
		ResourceHandler_ = std::move (handler);
	}

	void LoopbackOAuth1Service::SetXAuthCheck (XAuthCheck_f check)
	{
		XAuthCheck_ = std::move (check);
	}

	bool LoopbackOAuth1Service::Start ()
	{
		return Server_.Start ();
	}

	LoopbackHttpServer& LoopbackOAuth1Service::GetServer ()
	{
		return Server_;
	}

	QUrl LoopbackOAuth1Service::GetRequestTokenUrl () const
	{
		return Server_.GetUrl ("/oauth/request_token");
	}

	QUrl LoopbackOAuth1Service::GetAuthorizeUrl () const
	{
		return Server_.GetUrl ("/oauth/authorize");
	}

	QUrl LoopbackOAuth1Service::GetAccessTokenUrl () const
	{
		return Server_.GetUrl ("/oauth/access_token");
	}

	QUrl LoopbackOAuth1Service::GetApiUrl (const QString& pathAndQuery) const
	{
		// One slash has to go because pathAndQuery brings its own: "/api/" and "/me?x=1" give
		// "/api/me?x=1".
		auto prefix = QString::fromLatin1 (ResourcePrefix_);
		if (prefix.endsWith ('/'))
			prefix.chop (1);
		return Server_.GetUrl (prefix + pathAndQuery);
	}

	LoopbackOAuth1Service::TokenPair LoopbackOAuth1Service::IssueAccessToken ()
	{
		// A braced list is evaluated from left to right, so a fresh service gives "access-1" and
		// then "access-secret-2".
		TokenPair pair { NewToken ("access"), NewToken ("access-secret") };
		AccessTokens_ [pair.Token_] = pair.Secret_;
		return pair;
	}

	const QList<QByteArray>& LoopbackOAuth1Service::GetProblems () const
	{
		return Problems_;
	}

	bool LoopbackOAuth1Service::CollectParameters (const LoopbackHttpServer::Request& request, Params_t& params)
	{
		if (!CollectAll (request, params))
			return false;
		// Handle () still needs oauth_signature in its own list, so the list to be signed is built
		// separately and loses it here.
		params.erase (std::remove_if (params.begin (), params.end (),
					[] (const auto& param) { return param.first == "oauth_signature"; }),
				params.end ());
		return true;
	}

	QByteArray LoopbackOAuth1Service::BaseString (const QByteArray& method, const QByteArray& baseUri, const Params_t& params)
	{
		// Sorted by encoded name, then by encoded value: repeated names stay, in value order.
		QList<QPair<QByteArray, QByteArray>> encoded;
		for (const auto& param : params)
			encoded.append ({ Encode (param.first), Encode (param.second) });
		std::sort (encoded.begin (), encoded.end ());

		QByteArray normalized;
		for (const auto& param : encoded)
			normalized += (normalized.isEmpty () ? "" : "&") + param.first + '=' + param.second;
		// The second encoding turns the separators of the parameters into data: "a=1&b=x%20y"
		// becomes "a%3D1%26b%3Dx%2520y". That leaves two bare "&" to part the method, the address
		// and the parameters.
		return method.toUpper () + '&' + Encode (baseUri) + '&' + Encode (normalized);
	}

	QByteArray LoopbackOAuth1Service::SignHmacSha1 (const QByteArray& baseString,
			const QByteArray& consumerSecret, const QByteArray& tokenSecret)
	{
		// The "&" stays when there is no token secret: "cs" and an empty secret give the key
		// "cs&", as for a request token call.
		const auto& key = Encode (consumerSecret) + '&' + Encode (tokenSecret);
		return QMessageAuthenticationCode::hash (baseString, key, QCryptographicHash::Sha1).toBase64 ();
	}

	LoopbackHttpServer::Response LoopbackOAuth1Service::Refuse (int status, const QByteArray& problem)
	{
		// Only refusals made here are recorded; the 404 and 405 answers and the user's pages leave
		// no entry.
		Problems_ << problem;
		LoopbackHttpServer::Response response { status, "oauth_problem=" + problem,
				{ { "Content-Type", "application/x-www-form-urlencoded" } } };
		// HTTP wants a challenge with a 401 answer.
		if (status == 401)
			response.Headers_.append (qMakePair (QByteArray { "WWW-Authenticate" }, QByteArray { "OAuth realm=\"loopback\"" }));
		return response;
	}

	QByteArray LoopbackOAuth1Service::NewToken (const char *kind)
	{
		// One counter serves all kinds, so numbers skip within a kind but two tokens never share
		// one.
		return kind + QByteArray { "-" } + QByteArray::number (++Issued_);
	}

	LoopbackHttpServer::Response LoopbackOAuth1Service::Handle (const LoopbackHttpServer::Request& request)
	{
		const auto& path = request.GetPath ();
		Params_t params;
		// Comes before the routing, so a repeated protocol parameter gives 400 on the user's pages
		// and on unknown paths as well.
		if (!CollectAll (request, params))
			return Refuse (400, "parameter_rejected");

		// The user's pages are not signed.
		if (path == "/oauth/authorize" || path == "/oauth/authorize/allow")
		{
			const auto& token = Value (params, "oauth_token");
			const auto pos = RequestTokens_.find (token);
			if (token.isEmpty () || pos == RequestTokens_.end ())
				return LoopbackHttpServer::HtmlPage (400, "<p>Unknown request token.</p>");
			if (path == "/oauth/authorize")
				return LoopbackHttpServer::HtmlPage (200, "<p>Allow the application access?</p><a id=\"allow\" href=\"/oauth/authorize/allow?oauth_token=" +
						Encode (token) + "\">Allow</a>");

			// Each visit to the allow link replaces the verifier, so only the latest one can be
			// exchanged.
			pos->Verifier_ = NewToken ("verifier");
			if (pos->Callback_ == "oob")
				return LoopbackHttpServer::HtmlPage (200, "<p>Your verifier: <span id=\"verifier\">" + pos->Verifier_ + "</span></p>");
			// A callback with a query of its own is continued: "cb?x=1" gets "&oauth_token=...",
			// while "cb" gets "?oauth_token=...".
			const auto& location = pos->Callback_ + (pos->Callback_.contains ('?') ? '&' : '?') +
					"oauth_token=" + Encode (token) + "&oauth_verifier=" + Encode (pos->Verifier_);
			return { 302, {}, { { "Location", location } } };
		}

		const bool issuesRequestToken = path == "/oauth/request_token";
		const bool issuesAccessToken = path == "/oauth/access_token";
		if (!issuesRequestToken && !issuesAccessToken && !path.startsWith (ResourcePrefix_))
			return { 404, "not found", { { "Content-Type", "text/plain" } } };
		if ((issuesRequestToken || issuesAccessToken) && request.Method_ != "POST")
			return { 405, "POST only", { { "Content-Type", "text/plain" }, { "Allow", "POST" } } };

		// Empty counts as absent. The token is not in this list because a request token call has
		// none.
		for (const auto name : { "oauth_consumer_key", "oauth_signature_method", "oauth_signature", "oauth_timestamp", "oauth_nonce" })
			if (Value (params, name).isEmpty ())
				return Refuse (400, "parameter_absent");
		if (Value (params, "oauth_signature_method") != "HMAC-SHA1")
			return Refuse (400, "signature_method_rejected");
		if (Has (params, "oauth_version") && Value (params, "oauth_version") != "1.0")
			return Refuse (400, "version_rejected");
		bool timestampOk = false;
		// Any unsigned decimal number passes. It is not compared with the clock, so tests can sign
		// with fixed timestamps.
		Value (params, "oauth_timestamp").toULongLong (&timestampOk);
		if (!timestampOk)
			return Refuse (400, "timestamp_refused");
		if (issuesRequestToken && Value (params, "oauth_callback").isEmpty ())
			return Refuse (400, "parameter_absent");
		// xAuth: the consumer asks for the user's access token with the user's password.
		const bool xAuth = issuesAccessToken && Has (params, "x_auth_mode");
		// Has () is used for the token and verifier because even an empty one rules xAuth out.
		if (xAuth && (Value (params, "x_auth_mode") != "client_auth" || Has (params, "oauth_token") ||
					Has (params, "oauth_verifier")))
			return Refuse (400, "parameter_rejected");
		// This flow carries the user's password in the request itself, so over plain HTTP it ends
		// before the check is asked.
		if (xAuth && Server_.GetUrl ("/").scheme () != "https")
			return Refuse (400, "ssl_required");
		if (issuesAccessToken && !xAuth && Value (params, "oauth_verifier").isEmpty ())
			return Refuse (400, "parameter_absent");

		if (Value (params, "oauth_consumer_key") != ConsumerKey_)
			return Refuse (401, "consumer_key_unknown");

		const auto& token = Value (params, "oauth_token");
		// Stays empty for request token and xAuth calls, which are signed with the consumer secret
		// alone. The other calls take it from the table that fits their endpoint, so a request
		// token cannot open a resource.
		QByteArray tokenSecret;
		if (issuesAccessToken && !xAuth)
		{
			if (!RequestTokens_.contains (token))
				return Refuse (401, "token_rejected");
			tokenSecret = RequestTokens_ [token].Secret_;
		}
		else if (!issuesRequestToken && !xAuth)
		{
			if (!AccessTokens_.contains (token))
				return Refuse (401, "token_rejected");
			tokenSecret = AccessTokens_ [token];
		}

		const auto& signature = Decode (Value (params, "oauth_signature"), false);
		Params_t signedParams;
		// The result needs no check, since the same request already passed CollectAll () above.
		CollectParameters (request, signedParams);
		auto host = request.GetHeader ("Host").toLower ();
		if (host.isEmpty ())
			host = "127.0.0.1:" + QByteArray::number (Server_.GetPort ());
		const bool tls = Server_.GetUrl ("/").scheme () == "https";
		// The signed address has a lower-case host and no default port: over HTTP "Host:80"
		// becomes "host", while "host:8080" stays whole.
		if (host.endsWith (tls ? ":443" : ":80"))
			host.chop (tls ? 4 : 3);
		const auto& base = BaseString (request.Method_, (tls ? "https://" : "http://") + host + path, signedParams);
		if (!SameBytes (SignHmacSha1 (base, ConsumerSecret_, tokenSecret), signature))
			return Refuse (401, "signature_invalid");

		// The nonce counts together with consumer, token and timestamp, so the same nonce with
		// another timestamp is new.
		const auto& nonce = Value (params, "oauth_consumer_key") + '&' + token + '&' +
				Value (params, "oauth_timestamp") + '&' + Value (params, "oauth_nonce");
		if (Nonces_.contains (nonce))
			return Refuse (401, "nonce_used");
		// Recorded only once the signature holds, so a badly signed request does not use its nonce
		// up. A later refusal, such as a wrong verifier, does.
		Nonces_ << nonce;

		if (xAuth)
		{
			if (!XAuthCheck_ || !XAuthCheck_ (Value (params, "x_auth_username"), Value (params, "x_auth_password")))
				return Refuse (401, "permission_denied");
			const auto& pair = IssueAccessToken ();
			return Form ("oauth_token=" + Encode (pair.Token_) + "&oauth_token_secret=" + Encode (pair.Secret_));
		}
		if (issuesRequestToken)
		{
			const auto& newToken = NewToken ("request");
			// The empty verifier marks the token as not yet allowed by the user.
			RequestTokens_ [newToken] = { NewToken ("request-secret"), Value (params, "oauth_callback"), {} };
			return Form ("oauth_token=" + Encode (newToken) + "&oauth_token_secret=" +
					Encode (RequestTokens_ [newToken].Secret_) + "&oauth_callback_confirmed=true");
		}
		if (issuesAccessToken)
		{
			// Refers into the table, so it must not be used after the token is removed below. A
			// wrong verifier leaves the token there for another try with a new nonce.
			const auto& verifier = RequestTokens_ [token].Verifier_;
			if (verifier.isEmpty () || !SameBytes (verifier, Value (params, "oauth_verifier")))
				return Refuse (401, "verifier_invalid");
			// A request token is exchanged once.
			RequestTokens_.remove (token);
			const auto& pair = IssueAccessToken ();
			return Form ("oauth_token=" + Encode (pair.Token_) + "&oauth_token_secret=" + Encode (pair.Secret_));
		}
		// The handler gets the full list, oauth_signature and the other protocol parameters
		// included.
		if (ResourceHandler_)
			return ResourceHandler_ (request, params);
		return { 200, "authorized " + token, { { "Content-Type", "text/plain" } } };
	}
}
