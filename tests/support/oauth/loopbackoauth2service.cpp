/*
 * Plays an OAuth 2.0 server and the API behind it for tests. The authorize path gives out a code
 * or, for the implicit grant, a token; the token path swaps a code or a refresh token for new
 * tokens; paths under "/api/" want a granted bearer token. The steps meet in shared tables:
 * Authorize () stores the codes that Token () uses up, and Grant () stores the access tokens that
 * Api () looks for. Settings are read on each request, so a test can change them between two
 * requests.
 */
#include "loopbackoauth2service.h"
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

namespace Velnor::TestSupport
{
	namespace
	{
		QByteArray Encode (const QByteArray& value)
		{
			return value.toPercentEncoding ();
		}

		QByteArray ToForm (const LoopbackOAuth2Service::Fields_t& fields)
		{
			QByteArray result;
			for (const auto& field : fields)
				result += (result.isEmpty () ? "" : "&") + Encode (field.first) + '=' + Encode (field.second);
			return result;
		}

		// Form values: "+" is a blank, then percent-decoding.
		QUrlQuery FormOf (QByteArray text)
		{
			// QUrlQuery does not treat "+" as a blank, so it is replaced first; a real plus
			// arrives as %2B and is not touched.
			text.replace ('+', "%20");
			return QUrlQuery { QString::fromLatin1 (text) };
		}

		QByteArray Item (const QUrlQuery& query, const QString& name)
		{
			// The default decoding may leave some characters percent-encoded, hence FullyDecoded.
			// An absent item gives an empty value, so callers ask hasQueryItem () where presence
			// matters.
			return query.queryItemValue (name, QUrl::FullyDecoded).toUtf8 ();
		}
	}

	LoopbackOAuth2Service::LoopbackOAuth2Service (const QByteArray& clientId, const QByteArray& clientSecret,
			const QUrl& redirectUri, LoopbackHttpServer::Transport transport, QObject *parent)
	: QObject { parent }
	, Server_ { transport }
	, ClientId_ { clientId }
	, ClientSecret_ { clientSecret }
	, RedirectUri_ { redirectUri }
	{
		Server_.SetHandler ([this] (const LoopbackHttpServer::Request& request) { return Handle (request); });
	}

	bool LoopbackOAuth2Service::Start ()
	{
		return Server_.Start ();
	}

	LoopbackHttpServer& LoopbackOAuth2Service::GetServer ()
	{
		return Server_;
	}

	QUrl LoopbackOAuth2Service::GetAuthorizeUrl () const
	{
		return Server_.GetUrl (QString::fromLatin1 (AuthorizePath_));
	}

	QUrl LoopbackOAuth2Service::GetTokenUrl () const
	{
		return Server_.GetUrl (QString::fromLatin1 (TokenPath_));
	}

	QUrl LoopbackOAuth2Service::GetApiUrl (const QString& pathAndQuery) const
	{
		// pathAndQuery has to start with "/", or the path misses the "/api/" that Handle () looks
		// for.
		return Server_.GetUrl ("/api" + pathAndQuery);
	}

	void LoopbackOAuth2Service::SetExpiresIn (int seconds)
	{
		ExpiresIn_ = seconds;
	}

	void LoopbackOAuth2Service::SetAccessToken (const QByteArray& token)
	{
		FixedAccessToken_ = token;
	}

	void LoopbackOAuth2Service::SetExtraFields (const Fields_t& fields)
	{
		ExtraFields_ = fields;
	}

	void LoopbackOAuth2Service::SetSignedIn (SignedIn_f check, const QByteArray& loginPage)
	{
		SignedIn_ = std::move (check);
		LoginPage_ = loginPage;
	}

	void LoopbackOAuth2Service::SetOtherHandler (LoopbackHttpServer::Handler_f handler)
	{
		Other_ = std::move (handler);
	}

	void LoopbackOAuth2Service::SetDenied (bool denied)
	{
		Denied_ = denied;
	}

	void LoopbackOAuth2Service::SetPaths (const QByteArray& authorizePath, const QByteArray& tokenPath)
	{
		// The paths steer both the routing and the URLs given out, so URLs taken before this call
		// no longer reach the endpoints if the paths differ.
		AuthorizePath_ = authorizePath;
		TokenPath_ = tokenPath;
	}

	void LoopbackOAuth2Service::ScriptTokenAnswers (const QList<LoopbackHttpServer::Response>& answers)
	{
		// Replaces what is left of an earlier script; an empty list brings back the normal
		// answers.
		TokenScript_ = answers;
	}

	const QList<LoopbackOAuth2Service::Fields_t>& LoopbackOAuth2Service::GetTokenForms () const
	{
		return TokenForms_;
	}

	LoopbackOAuth2Service::Fields_t LoopbackOAuth2Service::DecodeForm (const QByteArray& body)
	{
		Fields_t result;
		for (auto pair : body.split ('&'))
		{
			if (pair.isEmpty ())
				continue;
			// Done while a real plus is still %2B, so that only blanks are replaced.
			pair.replace ('+', ' ');
			const auto eq = pair.indexOf ('=');
			const auto& name = eq < 0 ? pair : pair.left (eq);
			const auto& value = eq < 0 ? QByteArray { "" } : pair.mid (eq + 1);
			result.append ({ QByteArray::fromPercentEncoding (name), QByteArray::fromPercentEncoding (value) });
		}
		return result;
	}

	// The first field of a repeated name wins, and an absent name gives an empty value.
	QByteArray LoopbackOAuth2Service::FieldValue (const Fields_t& fields, const QByteArray& name)
	{
		for (const auto& field : fields)
			if (field.first == name)
				return field.second;
		return {};
	}

	bool LoopbackOAuth2Service::IsAccessTokenValid (const QByteArray& token) const
	{
		return AccessTokens_.contains (token);
	}

	const QList<QByteArray>& LoopbackOAuth2Service::GetErrors () const
	{
		return Errors_;
	}

	QByteArray LoopbackOAuth2Service::NewToken (const char *kind)
	{
		return kind + QByteArray { "-" } + QByteArray::number (++Issued_);
	}

	LoopbackHttpServer::Response LoopbackOAuth2Service::Error (int status, const QByteArray& error)
	{
		// Authorize () and Api () answer in other forms than JSON, so they record their errors
		// themselves.
		Errors_ << error;
		LoopbackHttpServer::Response response { status,
				QJsonDocument { QJsonObject { { "error", QString::fromLatin1 (error) } } }.toJson (QJsonDocument::Compact),
				{ { "Content-Type", "application/json" }, { "Cache-Control", "no-store" } } };
		if (status == 401)
			response.Headers_.append (qMakePair (QByteArray { "WWW-Authenticate" }, QByteArray { "Basic realm=\"loopback\"" }));
		return response;
	}

	// Serves the implicit, code and refresh grants; the implicit one gets no refresh token.
	LoopbackOAuth2Service::Fields_t LoopbackOAuth2Service::Grant (const QByteArray& scope, bool withRefresh)
	{
		const auto& access = FixedAccessToken_.isEmpty () ? NewToken ("access") : FixedAccessToken_;
		AccessTokens_ << access;
		Fields_t fields { { "access_token", access }, { "token_type", "bearer" } };
		// A negative lifetime leaves the field out, while 0 is still sent. The number is only told
		// to the client: nothing here expires with time.
		if (ExpiresIn_ >= 0)
			fields.append ({ "expires_in", QByteArray::number (ExpiresIn_) });
		if (withRefresh)
		{
			const auto& refresh = NewToken ("refresh");
			// The access token is kept so that a refresh can withdraw it, and the scope so that
			// the new token inherits it.
			Refresh_ [refresh] = { access, scope };
			fields.append ({ "refresh_token", refresh });
		}
		if (!scope.isEmpty ())
			fields.append ({ "scope", scope });
		// The extra fields come last, so in the JSON answer of Token () an extra "token_type"
		// replaces "bearer". In a fragment both would appear.
		return fields + ExtraFields_;
	}

	LoopbackHttpServer::Response LoopbackOAuth2Service::Handle (const LoopbackHttpServer::Request& request)
	{
		const auto& path = request.GetPath ();
		if (path == AuthorizePath_)
			return Authorize (request);
		if (path == TokenPath_)
			return Token (request);
		if (path.startsWith ("/api/"))
			return Api (request);
		// Sees only what the three branches above leave, so it cannot take over their paths.
		if (Other_)
			return Other_ (request);
		return { 404, "not found", { { "Content-Type", "text/plain" } } };
	}

	LoopbackHttpServer::Response LoopbackOAuth2Service::Authorize (const LoopbackHttpServer::Request& request)
	{
		const auto query = request.Target_.indexOf ('?');
		const auto& params = FormOf (query < 0 ? QByteArray {} : request.Target_.mid (query + 1));

		// Neither an unknown client nor another address is redirected to.
		if (Item (params, "client_id") != ClientId_)
		{
			Errors_ << "unknown client";
			return LoopbackHttpServer::HtmlPage (400, "<p>Unknown client.</p>");
		}
		const auto& redirect = Item (params, "redirect_uri");
		// Compares both the encoded and the readable spelling with the registered address. A
		// request without redirect_uri passes.
		if (params.hasQueryItem ("redirect_uri") && QUrl::fromEncoded (redirect) != RedirectUri_ &&
				QUrl { QString::fromUtf8 (redirect) } != RedirectUri_)
		{
			Errors_ << "redirect_uri mismatch";
			return LoopbackHttpServer::HtmlPage (400, "<p>The redirect address is not registered.</p>");
		}

		// Nothing has been issued yet, so the user can sign in and open the same address again.
		if (SignedIn_ && !SignedIn_ (request))
			return { 200, LoginPage_, { { "Content-Type", "text/html; charset=utf-8" } } };

		const auto& type = Item (params, "response_type");
		const auto& scope = Item (params, "scope");
		Fields_t fields;
		if (Denied_)
		{
			Errors_ << "access_denied";
			fields = { { "error", "access_denied" } };
		}
		else if (type == "code")
		{
			const auto& code = NewToken ("code");
			// The address is kept as sent, empty when left out, because Token () later compares
			// the text.
			Codes_ [code] = { redirect, scope };
			fields = { { "code", code } };
		}
		else if (type == "token")
			fields = Grant (scope, false);
		else
		{
			Errors_ << "unsupported_response_type";
			fields = { { "error", "unsupported_response_type" } };
		}
		// Sent back with errors too, so that the client can match any answer to its request.
		if (params.hasQueryItem ("state"))
			fields.append ({ "state", Item (params, "state") });

		// Without a redirect address the user reads the code off the page.
		if (RedirectUri_.isEmpty () && type == "code" && !params.hasQueryItem ("redirect_uri"))
		{
			// No code at this point means that the request was denied above.
			const auto& code = FieldValue (fields, "code");
			if (code.isEmpty ())
				return LoopbackHttpServer::HtmlPage (200, "<p>The application is refused: " +
						FieldValue (fields, "error") + "</p>");
			return LoopbackHttpServer::HtmlPage (200, "<p>Enter this code in the application:</p><code id=\"code\">" +
					code + "</code>");
		}

		// The implicit grant answers in the fragment, errors included.
		auto location = RedirectUri_.toEncoded (QUrl::RemoveFragment);
		if (type == "token")
			location += '#' + ToForm (fields);
		else
			location += (RedirectUri_.hasQuery () ? '&' : '?') + ToForm (fields);
		return { 302, {}, { { "Location", location } } };
	}

	LoopbackHttpServer::Response LoopbackOAuth2Service::Token (const LoopbackHttpServer::Request& request)
	{
		if (request.Method_ != "POST")
			return { 405, "POST only", { { "Content-Type", "text/plain" }, { "Allow", "POST" } } };
		const auto& form = DecodeForm (request.Body_);
		// Recorded before any check, so refused and scripted requests show up in GetTokenForms ()
		// as well.
		TokenForms_ << form;
		// Each POST uses up one scripted answer, whatever its client or grant; after the last one
		// the normal checks return.
		if (!TokenScript_.isEmpty ())
			return TokenScript_.takeFirst ();

		QByteArray id = FieldValue (form, "client_id");
		QByteArray secret = FieldValue (form, "client_secret");
		const auto& authorization = request.GetHeader ("Authorization").trimmed ();
		if (authorization.toLower ().startsWith ("basic "))
		{
			// The header takes the place of both form values. The two halves are percent-encoded
			// before base64, so a colon in the id arrives as %3A and is not taken for the
			// separator.
			const auto& pair = QByteArray::fromBase64 (authorization.mid (6).trimmed ());
			const auto colon = pair.indexOf (':');
			id = QByteArray::fromPercentEncoding (pair.left (colon));
			secret = colon < 0 ? QByteArray {} : QByteArray::fromPercentEncoding (pair.mid (colon + 1));
		}
		if (id != ClientId_ || secret != ClientSecret_)
			return Error (401, "invalid_client");

		const auto& grant = FieldValue (form, "grant_type");
		Fields_t fields;
		if (grant == "authorization_code")
		{
			const auto& code = FieldValue (form, "code");
			const auto pos = Codes_.find (code);
			if (code.isEmpty () || pos == Codes_.end ())
				return Error (400, "invalid_grant");
			// A copy, since erasing the entry ends the life of what pos points to.
			const auto issued = *pos;
			// A code is exchanged once.
			Codes_.erase (pos);
			// The code is already gone here, so a wrong redirect_uri uses it up as well.
			if (!issued.RedirectUri_.isEmpty () && FieldValue (form, "redirect_uri") != issued.RedirectUri_)
				return Error (400, "invalid_grant");
			fields = Grant (issued.Scope_, true);
		}
		else if (grant == "refresh_token")
		{
			const auto& refresh = FieldValue (form, "refresh_token");
			const auto pos = Refresh_.find (refresh);
			if (refresh.isEmpty () || pos == Refresh_.end ())
				return Error (400, "invalid_grant");
			const auto old = *pos;
			// A refresh token works once; the grant below brings its successor.
			Refresh_.erase (pos);
			// Has to come before Grant (): with a fixed access token the old and the new one are
			// equal, and a later removal would withdraw the token just granted.
			AccessTokens_.remove (old.first);
			fields = Grant (old.second, true);
		}
		else
			return Error (400, grant.isEmpty () ? "invalid_request" : "unsupported_grant_type");

		// The fields hold text, but expires_in is a number in JSON: "3600" becomes 3600.
		// Everything else, extra fields included, stays a string.
		QJsonObject object;
		for (const auto& field : fields)
			if (field.first == "expires_in")
				object [field.first] = field.second.toInt ();
			else
				object [field.first] = QString::fromUtf8 (field.second);
		return { 200, QJsonDocument { object }.toJson (QJsonDocument::Compact),
				{ { "Content-Type", "application/json" }, { "Cache-Control", "no-store" } } };
	}

	LoopbackHttpServer::Response LoopbackOAuth2Service::Api (const LoopbackHttpServer::Request& request)
	{
		const auto& authorization = request.GetHeader ("Authorization").trimmed ();
		// Only the comparison is in lower case; the token is cut from the header as sent, since
		// its case counts. Without a bearer header it is empty, which Grant () never stores, so
		// the answer is 401.
		const auto& token = authorization.toLower ().startsWith ("bearer ") ? authorization.mid (7).trimmed () : QByteArray {};
		if (!AccessTokens_.contains (token))
		{
			Errors_ << "invalid_token";
			return { 401, {}, { { "WWW-Authenticate", "Bearer realm=\"loopback\", error=\"invalid_token\"" } } };
		}
		return { 200, "authorized " + token, { { "Content-Type", "text/plain" } } };
	}
}
