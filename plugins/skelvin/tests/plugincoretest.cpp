// The built plug-in in the real core: the header on what the core's network access manager
// sends, following the list as accepted in the settings dialog.
#include <QtTest>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QSettings>
#include <QTreeView>
#include <core.h>
#include <interfaces/core/ihookproxy.h>
#include <network/networkaccessmanager.h>
#include <interfaces/ihavesettings.h>
#include <interfaces/iinfo.h>
#include <pluginmanager/pluginmanager.h>
#include <plugins/skelvin/localetexts.h>
#include <tests/support/loopbackhttpserver.h>
#include <tests/support/runincore.h>
#include <util/network/localeentry.h>
#include <xsd/namedsettingsmanager.h>
#include <xsd/xmlsettingsdialog.h>

using namespace Velnor;
using TestSupport::LoopbackHttpServer;

namespace
{
	// Written as an earlier run leaves it, before the core starts.
	const Skelvin::LocaleEntries_t Planted { { QLocale::German, QLocale::Germany, 1 }, { QLocale::English, 0, 0.5 } };

	// The type is registered before the list is stored, because QSettings has to stream a custom
	// type. The temporary settings object writes the list out by the end of its statement.
	void PlantList ()
	{
		QCoreApplication::setOrganizationName ("Morvane");
		QCoreApplication::setApplicationName ("Velnor");
		Skelvin::RegisterLocaleEntryTypes ();
		QSettings { "Morvane", Util::NamedSettingsManager::GetStoreName ("Skelvin") }
				.setValue ("LocaleEntries", QVariant::fromValue (Planted));
	}

	// Records whether the hook wrote a value back.
	class RecordingHookProxy : public IHookProxy
	{
		QMap<QByteArray, QVariant> Values_;
		QVariant Return_;
	public:
		// Counts calls of SetValue only. The constructor fills the map directly, so the request it
		// plants is not counted.
		int Writes_ = 0;

		explicit RecordingHookProxy (const QNetworkRequest& request)
		{
			Values_ ["request"] = QVariant::fromValue (request);
		}

		void CancelDefault () override
		{
		}

		const QVariant& GetReturnValue () const override
		{
			return Return_;
		}

		void SetReturnValue (const QVariant& value) override
		{
			Return_ = value;
		}

		QVariant GetValue (const QByteArray& name) const override
		{
			return Values_.value (name);
		}

		void SetValue (const QByteArray& name, const QVariant& value) override
		{
			++Writes_;
			Values_ [name] = value;
		}
	};
}

class PluginCoreTest : public QObject
{
	Q_OBJECT

	LoopbackHttpServer Plain_ { LoopbackHttpServer::Transport::Plain };
	LoopbackHttpServer Tls_ { LoopbackHttpServer::Transport::Tls };
	QObject *Plugin_ = nullptr;
	// Shared by the test functions, which run in the order of their declaration: the planted list
	// is checked first, then followsTheAcceptedList leaves one row, and emptyListSendsAnyLanguage
	// removes what is left.
	XmlSettingsDialog_ptr Dialog_;
	QWidget *Page_ = nullptr;
public:
	explicit PluginCoreTest (TestSupport::RecordingNotificationConsumer*)
	{
	}
private:
	// The Accept-Language value the server received, and whether the header was there.
	QPair<bool, QByteArray> Send (LoopbackHttpServer& server, const QByteArray& ownHeader = {})
	{
		// Cleared so that the single request expected below can only be the one sent here.
		server.ClearRequests ();
		QNetworkRequest request { server.GetUrl ("/page") };
		if (!ownHeader.isEmpty ())
			request.setRawHeader ("Accept-Language", ownHeader);
		const auto reply = Core::Instance ().GetNetworkAccessManager ()->get (request);
		QSignalSpy finished { reply, &QNetworkReply::finished };
		// QVERIFY leaves its function with a plain return, which does not compile in one that
		// returns a pair. Inside the lambda it leaves only the lambda, and Send goes on to the
		// checks below.
		[&] { QVERIFY (finished.wait (60000)); } ();
		reply->deleteLater ();
		if (reply->error () != QNetworkReply::NoError || server.GetRequests ().size () != 1)
		{
			qWarning () << reply->errorString ();
			// The text keeps a failed transfer apart from a request that arrived without the
			// header, which gives an empty value.
			return { false, "failed" };
		}

		// Header names are case-insensitive, so they are compared in lower case; the first match
		// is returned.
		for (const auto& [name, value] : server.GetRequests ().at (0).Headers_)
			if (name.toLower () == "accept-language")
				return { true, value.trimmed () };
		return { false, {} };
	}

	// Works the page as a user would: selects the row, then clicks the button. The change stays in
	// the dialog until it is accepted.
	void ClickRemove (int row)
	{
		const auto tree = Page_->findChild<QTreeView*> ("LangsTree_");
		tree->setCurrentIndex (tree->model ()->index (row, 0));
		QTest::mouseClick (Page_->findChild<QPushButton*> ("Remove_"), Qt::LeftButton);
	}

	int Rows () const
	{
		return Page_->findChild<QTreeView*> ("LangsTree_")->model ()->rowCount ();
	}
private slots:
	void initTestCase ()
	{
		QVERIFY (Plain_.Start ());
		QVERIFY (Tls_.Start ());
		// Without this the https requests would end in a certificate error and Send would return
		// "failed".
		LoopbackHttpServer::TrustTestCertificate ();
		Plain_.SetResponse ("/page", "ok");
		Tls_.SetResponse ("/page", "ok");

		const auto pm = Core::Instance ().GetPluginManager ();
		// The plug-in can only be looked up reliably once the manager has finished its
		// initialization.
		QVERIFY (QTest::qWaitFor ([pm] { return pm->GetInitStage () == PluginManager::Complete; }, 60000));
		QVERIFY2 (pm->GetPluginLoadErrors ().isEmpty (), qPrintable (pm->GetPluginLoadErrors ().join ('\n')));
		Plugin_ = pm->GetPluginByID ("org.Velnor.Skelvin");
		QVERIFY (Plugin_);
		Dialog_ = qobject_cast<IHaveSettings*> (Plugin_)->GetSettingsDialog ();
		QVERIFY (Dialog_);
		Page_ = Dialog_->findChild<QWidget*> ("AcceptLangWidget");
		QVERIFY (Page_);
	}

	void storedListOnEveryRequest_data ()
	{
		QTest::addColumn<bool> ("tls");
		QTest::addColumn<QByteArray> ("own");
		QTest::newRow ("http") << false << QByteArray {};
		QTest::newRow ("https") << true << QByteArray {};
		// A request that brings its own language header must still go out with the stored list
		// instead.
		QTest::newRow ("http with its own header") << false << QByteArray { "fr;q=1" };
		QTest::newRow ("https with its own header") << true << QByteArray { "fr;q=1" };
	}

	void storedListOnEveryRequest ()
	{
		QFETCH (bool, tls);
		QFETCH (QByteArray, own);
		// Holds only while the list is as planted, so this has to run before the functions that
		// remove rows.
		QCOMPARE (Rows (), Planted.size ());
		const auto expected = Skelvin::BuildHeaderValue (Planted).toUtf8 ();
		// The literal checks BuildHeaderValue itself; otherwise a mistake in it could be on both
		// sides of the next comparison. Country 0 leaves the region out, hence "en" and not "en-"
		// with a country.
		QCOMPARE (expected, QByteArray { "de-DE;q=1, en;q=0.5" });
		QCOMPARE (Send (tls ? Tls_ : Plain_, own), qMakePair (true, expected));
	}

	void followsTheAcceptedList ()
	{
		ClickRemove (0);
		QCOMPARE (Rows (), 1);
		// Not accepted yet.
		QCOMPARE (Send (Plain_), qMakePair (true, QByteArray { "de-DE;q=1, en;q=0.5" }));
		// Rejecting brings the removed row back to the page, and the header has not changed in the
		// meantime.
		Dialog_->reject ();
		QCOMPARE (Rows (), 2);
		QCOMPARE (Send (Plain_), qMakePair (true, QByteArray { "de-DE;q=1, en;q=0.5" }));

		// Once accepted, the shorter list applies to the next request without a restart.
		ClickRemove (0);
		Dialog_->accept ();
		QCOMPARE (Send (Tls_), qMakePair (true, QByteArray { "en;q=0.5" }));
	}

	// Qt would send the system's languages without the header or with an empty value; an
	// empty list asks for no language in particular, which "*" says (one element, as the
	// header's grammar needs).
	void emptyListSendsAnyLanguage ()
	{
		// Removing the first row until none is left works for whatever number of rows the earlier
		// functions left.
		while (Rows ())
			ClickRemove (0);
		Dialog_->accept ();
		QCOMPARE (Send (Plain_), qMakePair (true, QByteArray { "*" }));
		QCOMPARE (Send (Tls_), qMakePair (true, QByteArray { "*" }));
	}

	void otherSchemesUntouched_data ()
	{
		QTest::addColumn<QUrl> ("url");
		QTest::newRow ("file") << QUrl { "file:///etc/hostname" };
		QTest::newRow ("ftp") << QUrl { "ftp://127.0.0.1/file" };
		QTest::newRow ("no request") << QUrl {};
	}

	void otherSchemesUntouched ()
	{
		QFETCH (QUrl, url);
		const auto proxy = std::make_shared<RecordingHookProxy> (QNetworkRequest { url });
		// The empty URL marks the case where the value is no request at all but a string.
		if (url.isEmpty ())
			proxy->SetValue ("request", "not a request");
		// The replacement above went through SetValue and was counted, so the count starts again
		// just before the hook runs.
		proxy->Writes_ = 0;

		auto op = QNetworkAccessManager::GetOperation;
		QIODevice *dev = nullptr;
		// The hook is called by name, so the check also fails if the plug-in has no invokable
		// method with these argument types. The direct connection makes it finish before the
		// checks below.
		QVERIFY (QMetaObject::invokeMethod (Plugin_, "hookNAMCreateRequest", Qt::DirectConnection,
				Q_ARG (Velnor::IHookProxy_ptr, proxy),
				Q_ARG (QNetworkAccessManager*, Core::Instance ().GetNetworkAccessManager ()),
				Q_ARG (QNetworkAccessManager::Operation*, &op),
				Q_ARG (QIODevice**, &dev)));
		QCOMPARE (proxy->Writes_, 0);
		// A string converts to a default request without headers, so this check also works for the
		// last case.
		QVERIFY (!proxy->GetValue ("request").value<QNetworkRequest> ().hasRawHeader ("Accept-Language"));
	}

	void cleanupTestCase ()
	{
		// Releases the test's hold on the plug-in's dialog now rather than when the test object is
		// destroyed.
		Dialog_.reset ();
	}
};

int main (int argc, char **argv)
{
	// Must come before the core starts, so that the plug-in finds the list when it loads.
	PlantList ();
	return Velnor::TestSupport::RunInCore<PluginCoreTest> (argc, argv, { "velnor_skelvin" });
}

#include "plugincoretest.moc"
