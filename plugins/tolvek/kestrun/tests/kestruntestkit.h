#pragma once

#include <functional>
#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <tests/support/core/fakecoreproxy.h>
#include <tests/support/core/fakepluginsmanager.h>
#include <tests/support/core/fakeroutinghandler.h>
#include <tests/support/core/memorystorageplugin.h>
#include <tests/support/core/recordingnotificationconsumer.h>
#include <plugins/tolvek/kestrun/plugin.h>
#include <tests/support/oauth/loopbackoauth1service.h>

namespace Velnor::Tolvek::Kestrun::Test
{
	/** Records the warnings logged while it lives, but the settings store's own.
	 */
	class WarningRecorder
	{
		QtMessageHandler Old_;
	public:
		WarningRecorder ();
		~WarningRecorder ();

		static QStringList& Warnings ();
		static bool Has (const QString& part);
	};

	/** A timeline tab's stand-in: counts avatar updates.
	 */
	class FakeTab : public QObject
	{
		Q_OBJECT
	public:
		int Updates_ = 0;
	public slots:
		void setUpdateReady ();
	};

	/** A small PNG image.
	 */
	QByteArray MakePng ();

	/** A fake core proxy, the client's proxy while the scope lives.
	 */
	class ProxyScope
	{
		const TestSupport::FakeCoreProxy_ptr Proxy_;
	public:
		ProxyScope ();
		~ProxyScope ();

		const TestSupport::FakeCoreProxy_ptr& Get () const;
	};

	/** A status as the service sends it: id (a JSON number), text, the author object
	 * and further fields (",\"name\":value...").
	 */
	QByteArray StatusJson (const QByteArray& id, const QByteArray& text, const QByteArray& extra = {},
			const QByteArray& user = "{\"screen_name\":\"bob\"}");

	/** A JSON list of statuses with the ids from..to (descending when from > to),
	 * text "status <id>" by "user<id % 3>", as the service lists them.
	 */
	QByteArray StatusListJson (qulonglong from, qulonglong to, const QByteArray& avatarUrl = {});

	/** The microblog service for the client: the shared OAuth 1.0a fake over TLS,
	 * its REST paths under "/1.1/", its host and the application's keys in the settings.
	 * Timeline paths answer with the body set for them ("[]" otherwise).
	 */
	class MicroblogService
	{
		TestSupport::LoopbackOAuth1Service Service_;
	public:
		using Params_t = TestSupport::LoopbackOAuth1Service::Params_t;
		using Body_f = std::function<QByteArray (const Params_t&)>;
	private:
		QHash<QByteArray, Body_f> Bodies_;
	public:
		static const QByteArray ConsumerKey;
		static const QByteArray ConsumerSecret;

		MicroblogService ();

		/** Starts it and points the settings at it (api_host, web_host, the keys).
		 */
		bool Start ();

		TestSupport::LoopbackOAuth1Service& Get ();
		TestSupport::LoopbackHttpServer& GetServer ();

		void SetBody (const QByteArray& path, const QByteArray& body);
		void SetBody (const QByteArray& path, Body_f body);

		/** The recorded requests for the path.
		 */
		QList<TestSupport::LoopbackHttpServer::Request> GetRequests (const QByteArray& path) const;

		/** The user in the browser: opens the authorisation page, follows its "Allow"
		 * link and returns the address the service redirects to (not fetched).
		 */
		QUrl Allow (const QUrl& authorizePage);
	};

	/** The plug-in, initialised on a fake core with a password storage, a notification
	 * consumer and a browser stand-in (a routing handler taking every address), and the
	 * tab signals it emits. The pages it opens are deleted with it.
	 */
	class PluginHarness : public QObject
	{
		Q_OBJECT
	public:
		TestSupport::FakePluginsManager PM_;
		TestSupport::MemoryStoragePlugin Storage_;
		TestSupport::RecordingNotificationConsumer Notifications_;
		TestSupport::FakeRoutingHandler Browser_ { "org.Velnor.Tests.Browser" };
		const TestSupport::FakeCoreProxy_ptr Proxy_;
		Plugin Plugin_;
		/** "addNewTab <name>", "changeTabIcon", "raiseTab", "removeTab", in order. */
		QStringList Signals_;
		QList<QPointer<QWidget>> Tabs_;

		PluginHarness ();
		~PluginHarness () override;

		/** The last tab opened, as a page. */
		TwitterPage* LastPage () const;

		/** Puts the pair into the password storage, as an earlier authorisation did. */
		void StorePair (const QString& token, const QString& secret);

		/** The addresses the browser stand-in was handed, in order. */
		QList<QUrl> BrowserUrls () const;
	};

	/** The query and form parameters of a request, "name=value", sorted.
	 */
	QStringList RequestParams (const TestSupport::LoopbackHttpServer::Request& request);
}
