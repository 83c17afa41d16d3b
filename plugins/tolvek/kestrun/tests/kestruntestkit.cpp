/*
 * Gives the client's tests a recorder of warnings, a fake core proxy, a TLS loopback service with
 * prepared replies, and a harness that starts the plug-in and notes its tabs and signals.
 * MicroblogService::Start points the client's settings at its own port, so it must run before the
 * client sends requests. ProxyScope and PluginHarness both set the proxy of the one shared Core
 * and clear it when they end, so with two alive the first to end takes the proxy from the other.
 */
#include "kestruntestkit.h"
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QUrlQuery>
#include <QtTest>
#include <plugins/tolvek/kestrun/core.h>
#include <plugins/tolvek/kestrun/credentials.h>
#include <plugins/tolvek/kestrun/twitterpage.h>
#include <plugins/tolvek/kestrun/xmlsettingsmanager.h>

namespace Velnor::Tolvek::Kestrun::Test
{
	namespace
	{
		void Record (QtMsgType type, const QMessageLogContext&, const QString& msg)
		{
			// The settings store's report of its own writes (the service's settings, written
			// in the background) is not the client's.
			if (type == QtWarningMsg && !msg.contains ("cannot write the settings store"))
				WarningRecorder::Warnings () << msg;
		}
	}

	// The handler is swapped in first and the shared list emptied after it, so a new recorder also
	// discards what an earlier one collected.
	WarningRecorder::WarningRecorder ()
	: Old_ { qInstallMessageHandler (Record) }
	{
		Warnings ().clear ();
	}

	// Puts back the handler found at construction, so nested recorders have to end in the reverse
	// order of their creation.
	WarningRecorder::~WarningRecorder ()
	{
		qInstallMessageHandler (Old_);
	}

	// One list for all recorders, because Record is a plain function and has no recorder object to
	// write to.
	QStringList& WarningRecorder::Warnings ()
	{
		static QStringList warnings;
		return warnings;
	}

	bool WarningRecorder::Has (const QString& part)
	{
		for (const auto& warning : Warnings ())
			if (warning.contains (part))
				return true;
		return false;
	}

	void FakeTab::setUpdateReady ()
	{
		++Updates_;
	}

	QByteArray MakePng ()
	{
		QImage image { 4, 4, QImage::Format_RGB32 };
		image.fill (Qt::red);
		QByteArray png;
		QBuffer buffer { &png };
		// The buffer is not opened by hand, since saving an image opens a closed device for
		// writing.
		image.save (&buffer, "PNG");
		return png;
	}

	ProxyScope::ProxyScope ()
	: Proxy_ { TestSupport::FakeCoreProxy::Make () }
	{
		Core::Instance ().SetProxy (Proxy_);
	}

	ProxyScope::~ProxyScope ()
	{
		// The Core outlives the scope, so it must not keep the proxy of a finished test.
		Core::Instance ().SetProxy ({});
	}

	const TestSupport::FakeCoreProxy_ptr& ProxyScope::Get () const
	{
		return Proxy_;
	}

	// Joins the parts as they are, with no escaping: the id goes in unquoted, user is a whole JSON
	// object, and extra has to bring its own leading comma.
	QByteArray StatusJson (const QByteArray& id, const QByteArray& text, const QByteArray& extra, const QByteArray& user)
	{
		return "{\"id\":" + id + ",\"text\":\"" + text + "\",\"user\":" + user + extra + "}";
	}

	// Both ends are included and the direction follows the arguments: from 5 to 3 gives the ids 5,
	// 4, 3 by user2, user1 and user0.
	QByteArray StatusListJson (qulonglong from, qulonglong to, const QByteArray& avatarUrl)
	{
		QByteArrayList statuses;
		const auto step = from > to ? -1 : 1;
		// The end is tested after the entry is added, so a range of one id works and counting down
		// to 0 stops before the unsigned id wraps. Adding -1 to it gives one less.
		for (auto id = from; ; id += step)
		{
			const auto& number = QByteArray::number (id);
			QByteArray user = "{\"screen_name\":\"user" + QByteArray::number (id % 3) + "\"";
			if (!avatarUrl.isEmpty ())
				user += ",\"profile_image_url\":\"" + avatarUrl + "\"";
			user += "}";
			statuses << StatusJson (number, "status " + number,
					",\"created_at\":\"Mon Jan 05 10:20:30 +0000 2015\"", user);
			if (id == to)
				break;
		}
		return "[" + statuses.join (',') + "]";
	}

	const QByteArray MicroblogService::ConsumerKey = "kestrun-key";
	// Contains a space, an ampersand and a plus, which OAuth 1 percent-encodes when it builds the
	// signing key.
	const QByteArray MicroblogService::ConsumerSecret = "kestrun secret&+";

	MicroblogService::MicroblogService ()
	: Service_ { ConsumerKey, ConsumerSecret, TestSupport::LoopbackHttpServer::Transport::Tls }
	{
		Service_.SetResourcePrefix ("/1.1/");
		Service_.SetResourceHandler ([this] (const TestSupport::LoopbackHttpServer::Request& request, const Params_t& params)
				-> TestSupport::LoopbackHttpServer::Response
			{
				// Looked up for each request, so a body set after the start still takes effect. A
				// path without one answers with an empty list.
				const auto& body = Bodies_.value (request.GetPath ());
				return { 200, body ? body (params) : QByteArray { "[]" }, { { "Content-Type", "application/json" } } };
			});
	}

	bool MicroblogService::Start ()
	{
		TestSupport::LoopbackHttpServer::TrustTestCertificate ();
		if (!Service_.Start ())
			return false;
		auto& xsm = XmlSettingsManager::Instance ();
		// The port is read from the started server, so the settings are written only after that; a
		// failed start leaves them untouched.
		const auto& host = "127.0.0.1:" + QString::number (Service_.GetServer ().GetPort ());
		xsm.setProperty ("api_host", host);
		xsm.setProperty ("web_host", host);
		xsm.setProperty ("consumer_key", QString::fromUtf8 (ConsumerKey));
		xsm.setProperty ("consumer_key_secret", QString::fromUtf8 (ConsumerSecret));
		return true;
	}

	TestSupport::LoopbackOAuth1Service& MicroblogService::Get ()
	{
		return Service_;
	}

	TestSupport::LoopbackHttpServer& MicroblogService::GetServer ()
	{
		return Service_.GetServer ();
	}

	void MicroblogService::SetBody (const QByteArray& path, const QByteArray& body)
	{
		// Stores a copy of the fixed body in a function that ignores the parameters, so both
		// overloads fill the same map.
		Bodies_ [path] = [body] (const Params_t&) { return body; };
	}

	void MicroblogService::SetBody (const QByteArray& path, Body_f body)
	{
		Bodies_ [path] = std::move (body);
	}

	QList<TestSupport::LoopbackHttpServer::Request> MicroblogService::GetRequests (const QByteArray& path) const
	{
		QList<TestSupport::LoopbackHttpServer::Request> result;
		for (const auto& request : const_cast<MicroblogService*> (this)->GetServer ().GetRequests ())
			if (request.GetPath () == path)
				result << request;
		return result;
	}

	namespace
	{
		// Returns after at most 30 seconds, finished or not. The reply belongs to the browser
		// object and must not be used after it is gone.
		QNetworkReply* Fetch (QNetworkAccessManager& browser, const QUrl& url)
		{
			const auto reply = browser.get (QNetworkRequest { url });
			QTest::qWaitFor ([reply] { return reply->isFinished (); }, 30000);
			return reply;
		}
	}

	// Acts as the user on the authorize page: follows its first link and returns the address in
	// the answer's Location header. A page without a link gives an empty address.
	QUrl MicroblogService::Allow (const QUrl& authorizePage)
	{
		QNetworkAccessManager browser;
		const auto page = Fetch (browser, authorizePage);
		const auto& html = QString::fromUtf8 (page->readAll ());
		const auto& link = QRegularExpression { "href=\"([^\"]+)\"" }.match (html).captured (1);
		if (link.isEmpty ())
			return {};
		// The link may be relative, so it is resolved against the page it was found on.
		const auto allow = Fetch (browser, authorizePage.resolved (QUrl { link }));
		return allow->header (QNetworkRequest::LocationHeader).toUrl ();
	}

	QStringList RequestParams (const TestSupport::LoopbackHttpServer::Request& request)
	{
		const auto form = [] (const QByteArray& text)
		{
			auto decoded = QString::fromLatin1 (text);
			// A plus stands for a space in form data, but QUrlQuery leaves it alone. Replacing it
			// before decoding keeps a real plus, sent as %2B: a+b%2Bc reads as "a b+c".
			decoded.replace ('+', ' ');
			return QUrlQuery { decoded }.queryItems (QUrl::FullyDecoded);
		};

		QStringList result;
		const auto qpos = request.Target_.indexOf ('?');
		QList<QPair<QString, QString>> items;
		if (qpos >= 0)
			items += form (request.Target_.mid (qpos + 1));
		items += form (request.Body_);
		for (const auto& [name, value] : items)
			result << name + "=" + value;
		// Query and body parameters end up in one sorted list, so tests can compare it whatever
		// order the client sent.
		result.sort ();
		return result;
	}

	PluginHarness::PluginHarness ()
	: Proxy_ { TestSupport::FakeCoreProxy::Make (&PM_) }
	{
		// Lets the plug-in's "vnicons:" paths resolve to the resources built into the test.
		QDir::addSearchPath ("vnicons", ":/");
		Browser_.Reset (10);
		PM_.AddPlugin (&Storage_);
		PM_.AddPlugin (&Notifications_);
		PM_.AddPlugin (&Browser_);
		PM_.AddPlugin (&Plugin_);

		connect (&Plugin_, &Plugin::addNewTab, this,
				[this] (const QString& name, QWidget *tab)
				{
					Signals_ << "addNewTab " + name;
					Tabs_ << tab;
				});
		connect (&Plugin_, &Plugin::changeTabIcon, this, [this] { Signals_ << "changeTabIcon"; });
		connect (&Plugin_, &Plugin::raiseTab, this, [this] { Signals_ << "raiseTab"; });
		connect (&Plugin_, &Plugin::removeTab, this, [this] { Signals_ << "removeTab"; });
		// Comes last, so the fake plug-ins are registered and the signals connected before the
		// client starts.
		Plugin_.Init (Proxy_);
	}

	PluginHarness::~PluginHarness ()
	{
		// The pages are deleted while the Core still has its proxy, which is cleared only
		// afterwards.
		for (const auto& tab : Tabs_)
			delete tab.data ();
		Core::Instance ().SetProxy ({});
	}

	TwitterPage* PluginHarness::LastPage () const
	{
		// Null when no tab was opened, and also when the newest one is not a TwitterPage.
		return Tabs_.isEmpty () ? nullptr : qobject_cast<TwitterPage*> (Tabs_.last ());
	}

	void PluginHarness::StorePair (const QString& token, const QString& secret)
	{
		// Writes straight into the fake storage under the client's own key names, so a test can
		// begin with a token pair already stored.
		auto& values = Storage_.GetStorage ().Values_;
		values [Credentials::TokenKey.toUtf8 ()] = token;
		values [Credentials::SecretKey.toUtf8 ()] = secret;
	}

	QList<QUrl> PluginHarness::BrowserUrls () const
	{
		QList<QUrl> result;
		for (const auto& entity : Browser_.Received_)
			result << entity.Payload_.toUrl ();
		return result;
	}
}
