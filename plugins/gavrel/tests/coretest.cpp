// The built plug-in in the real core: its settings page opens the windows, the editor
// changes a decision the core remembered and the core's next request follows it, and
// the program quits with every kind of window still open.
#include <QtTest>
#include <QApplication>
#include <QDir>
#include <QNetworkReply>
#include <QPushButton>
#include <QRadioButton>
#include <QLineEdit>
#include <QTreeView>
#include <core.h>
#include <interfaces/ihavesettings.h>
#include <interfaces/iinfo.h>
#include <network/networkaccessmanager.h>
#include <network/sslerrorsdialog.h>
#include <pluginmanager/pluginmanager.h>
#include <shell/xmlsettingsmanager.h>
#include <util/network/sslexceptionkeys.h>
#include <util/util/settingsstorefile.h>
#include <xsd/xmlsettingsdialog.h>
#include <tests/support/modalanswerer.h>
#include <tests/support/opensslpeer.h>
#include <tests/support/runincore.h>

using namespace Velnor;

namespace
{
	QList<QWidget*> Windows (const QString& name)
	{
		QList<QWidget*> result;
		for (const auto widget : QApplication::topLevelWidgets ())
			if (widget->objectName () == name && widget->isVisible ())
				result << widget;
		return result;
	}

	std::unique_ptr<QSettings> OpenExceptions ()
	{
		auto settings = Util::OpenSettingsStore (QCoreApplication::organizationName (), QCoreApplication::applicationName ());
		settings->beginGroup ("SSL exceptions");
		return settings;
	}
}

class CoreTest : public QObject
{
	Q_OBJECT

	QObject *Plugin_ = nullptr;
	QTemporaryDir Dir_;
	TestSupport::OpensslServer Server_;
public:
	explicit CoreTest (TestSupport::RecordingNotificationConsumer*)
	{
	}
private:
	void Press (const QString& button)
	{
		qobject_cast<IHaveSettings*> (Plugin_)->GetSettingsDialog ()->findChild<QPushButton*> (button)->click ();
	}

	// The core's network access manager, a fresh one a request: a manager keeps the
	// errors it was told to ignore for its open connections.
	static QNetworkReply::NetworkError Fetch (const QUrl& url)
	{
		NetworkAccessManager nam { XmlSettingsManager::Instance (), QDir::homePath () + "/.velnor/core/cookies.txt" };
		std::unique_ptr<QNetworkReply> reply { nam.get (QNetworkRequest { url }) };
		// The server ends a page by closing the connection: a whole page counts as done.
		QTest::qWaitFor ([&reply]
				{
					return reply->isFinished () ||
							reply->peek (reply->bytesAvailable ()).contains ("</HTML>");
				}, 30000);
		return reply->isFinished () || reply->bytesAvailable () ? reply->error () : QNetworkReply::TimeoutError;
	}

	// Answers the core's question on SSL errors, remembering the answer as told.
	static void AnswerSslQuestion (bool accept, const char *remember, int& asked)
	{
		TestSupport::AnswerNextModal ([accept, remember, &asked] (QWidget *widget)
				{
					const auto dialog = qobject_cast<SslErrorsDialog*> (widget);
					if (!dialog)
					{
						widget->close ();
						return;
					}
					++asked;
					dialog->findChild<QRadioButton*> (remember)->setChecked (true);
					accept ? dialog->accept () : dialog->reject ();
				});
	}
private slots:
	void initTestCase ()
	{
		const auto pm = Core::Instance ().GetPluginManager ();
		QVERIFY (QTest::qWaitFor ([pm] { return pm->GetInitStage () == PluginManager::Complete; }, 30000));
		QVERIFY2 (pm->GetPluginLoadErrors ().isEmpty (), qPrintable (pm->GetPluginLoadErrors ().join ('\n')));
		Plugin_ = pm->GetPluginByID ("org.Velnor.Gavrel");
		QVERIFY (Plugin_);
		QCOMPARE (qobject_cast<IInfo*> (Plugin_)->GetName (), QString { "Gavrel" });

		TestSupport::OpensslCerts certs { Dir_.path () };
		QVERIFY (!certs.MakeCa ("self", "/CN=localhost").isNull ());
		QVERIFY (Server_.Start (certs.CertFile ("self"), certs.KeyFile ("self")));
		OpenExceptions ()->remove ("");
	}

	void editorDecidesTheCoresNextRequest ()
	{
		const QUrl page { Server_.MakeUrl ("/first/page?session=1") };
		const auto& resource = Util::GetSslExceptionResource (page);

		// The core remembers one answer for the URL and one for the host.
		int asked = 0;
		AnswerSslQuestion (true, "RememberFile_", asked);
		QCOMPARE (Fetch (page), QNetworkReply::NoError);
		AnswerSslQuestion (false, "RememberHost_", asked);
		QCOMPARE (Fetch (QUrl { Server_.MakeUrl ("/other") }), QNetworkReply::SslHandshakeFailedError);
		QCOMPARE (asked, 2);
		QCOMPARE (OpenExceptions ()->childKeys (), (QStringList { "127.0.0.1", Util::EncodeSslExceptionKey (resource) }));

		Press ("AcceptedRejected");
		const auto editors = Windows ("AcceptedRejectedDialog");
		QCOMPARE (editors.size (), 1);
		const auto view = editors.at (0)->findChild<QTreeView*> ("View_");
		QVERIFY (QTest::qWaitForWindowExposed (editors.at (0)));
		const auto model = view->model ();
		QCOMPARE (model->rowCount (), 2);
		QCOMPARE (model->index (0, 0).data ().toString (), QString { "127.0.0.1" });
		QCOMPARE (model->index (1, 0).data ().toString (), resource);
		QCOMPARE (model->index (1, 1).data ().toString (), QString { "allow" });

		// No question is asked from now on: the decisions are remembered.
		const auto watcher = TestSupport::AnswerEveryModal ([&asked] (QWidget *widget) { ++asked; widget->close (); });
		auto doubleClick = [view, model]
		{
			// A click, then the second press: QTest's double click alone is no double click to a view.
			const auto& pos = view->visualRect (model->index (1, 1)).center ();
			QTest::mouseClick (view->viewport (), Qt::LeftButton, {}, pos);
			QTest::mouseDClick (view->viewport (), Qt::LeftButton, {}, pos);
			QTest::mouseRelease (view->viewport (), Qt::LeftButton, {}, pos);
		};

		doubleClick ();
		QCOMPARE (model->index (1, 1).data ().toString (), QString { "deny" });
		QCOMPARE (Fetch (page), QNetworkReply::SslHandshakeFailedError);

		doubleClick ();
		QCOMPARE (model->index (1, 1).data ().toString (), QString { "allow" });
		QCOMPARE (Fetch (page), QNetworkReply::NoError);
		QCOMPARE (asked, 2);

		editors.at (0)->close ();
	}

	// Left open: the program quits with them.
	void windowsOpenAtQuit ()
	{
		Press ("Certificates");
		Press ("Certificates");
		Press ("AcceptedRejected");
		QTRY_COMPARE (Windows ("ManagerDialog").size (), 2);
		QCOMPARE (Windows ("AcceptedRejectedDialog").size (), 1);
		const auto tree = Windows ("ManagerDialog").at (0)->findChild<QTreeView*> ("SystemTree_");
		QVERIFY (tree->model ()->rowCount () > 10);
	}
};

int main (int argc, char **argv)
{
	return Velnor::TestSupport::RunInCore<CoreTest> (argc, argv, { "velnor_gavrel" });
}

#include "coretest.moc"
