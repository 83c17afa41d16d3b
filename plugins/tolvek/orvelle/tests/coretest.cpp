/*
 * Checks the chat commands end to end, with the plug-in and a fixture host loaded as modules by
 * the core. The host is reached as a plain QObject whose methods are invoked by name: text goes in
 * through Type, and Shown, Sent and Calls tell what came of it. The core, the manager and the host
 * are set up once for the whole run, so records pile up from test to test and the checks look at
 * the latest or the added ones.
 */
#include <QtTest>
#include <core.h>
#include <pluginmanager/pluginmanager.h>
#include <tests/support/childprocess.h>

using namespace Velnor;

namespace
{
	const QString Room = "room@conference.example.net";
	const QString Bob = "bob@example.org";
	// Passed to Sent as the sending side: what is typed to Bob is looked up under this ID.
	const QString Alice = "alice@example.net";
}

/** The chat commands' library and the fixture messenger host, loaded by the core. */
class OrvelleCoreTest : public QObject
{
	Q_OBJECT

	std::unique_ptr<PluginManager> PM_;
	QObject *Host_ = nullptr;

	QStringList Call (const char *name, const QString& arg)
	{
		QStringList result;
		// The outcome of the invocation is not checked; if the host has no such method, the list
		// just stays empty.
		QMetaObject::invokeMethod (Host_, name, Qt::DirectConnection,
				Q_RETURN_ARG (QStringList, result), Q_ARG (QString, arg), Q_ARG (bool, false));
		return result;
	}

	QStringList Calls ()
	{
		QStringList result;
		QMetaObject::invokeMethod (Host_, "Calls", Qt::DirectConnection, Q_RETURN_ARG (QStringList, result));
		return result;
	}

	// What the host did or showed for the typed text.
	int Activity (const QString& entry)
	{
		return Call ("Shown", entry).size () + Call ("Sent", Alice).size () + Calls ().size ();
	}

	void Type (const QString& entry, const QString& text)
	{
		// A failed check marks the test as failed but returns from this helper alone, so the
		// calling test runs on.
		QVERIFY (QMetaObject::invokeMethod (Host_, "Type", Qt::DirectConnection,
				Q_ARG (QString, entry), Q_ARG (QString, text), Q_ARG (bool, false)));
	}
private slots:
	void initTestCase ()
	{
		// The names are set before the core is first asked for, so they are in place while it is
		// created.
		QCoreApplication::setOrganizationName ("Morvane");
		QCoreApplication::setApplicationName ("Velnor");
		Core::Instance ();

		PM_ = std::make_unique<PluginManager> (Core::Instance (), QStringList {}, nullptr);
		PM_->CreateLoaders ({ ModuleFile ("velnor_fixture_tolvekhost"),
				ModuleFile ("velnor_tolvek_orvelle") });
		PM_->Init (false);

		Host_ = PM_->GetPluginByID ("org.Velnor.Fixture.TolvekHost");
		// If this fails, QtTest runs none of the test functions, which would otherwise call into a
		// null host.
		QVERIFY (Host_);
		QStringList added;
		QMetaObject::invokeMethod (Host_, "AddedIds", Qt::DirectConnection, Q_RETURN_ARG (QStringList, added));
		QCOMPARE (added, QStringList { "org.Velnor.Tolvek.Orvelle" });
	}

	void cleanupTestCase ()
	{
		// Setup may have stopped before the manager was made. The manager is released and
		// destroyed before the core it was built on.
		if (PM_)
			PM_->Release ();
		PM_.reset ();
		Core::Instance ().Release ();
	}

	void names ()
	{
		Type (Room, "/names");
		QCOMPARE (Call ("Shown", Room).value (Call ("Shown", Room).size () - 1),
				QString { "* MUC's participants: <ul><li>carol</li></ul>" });
	}

	void everyCommandAnswers_data ()
	{
		QTest::addColumn<QString> ("entry");
		QTest::addColumn<QString> ("text");
		const QStringList room { "/names", "/urls", "/openurl 5", "/fetchurl 5", "/vcard carol", "/version Bob",
				"/time Bob", "/disco carol", "/invite x@example.org", "/nick alice2", "/subject Hello", "/join r",
				"/leave bye", "/rejoin", "/ping carol", "/last carol", "/listperms", "/setperm role moderator nick carol",
				"/kick carol", "/ban carol", "/pm carol\nhi", "/whois carol", "/subst a b a", "/presence",
				"/chatpresence" };
		const QStringList contact { "/urls", "/openurl 5", "/fetchurl 5", "/vcard", "/version", "/time", "/disco",
				"/join r", "/ping", "/last", "/invite " + Room, "/subst a b a", "/presence", "/chatpresence" };
		for (const auto& text : room)
			QTest::newRow (qPrintable ("room " + text)) << Room << text;
		for (const auto& text : contact)
			QTest::newRow (qPrintable ("contact " + text)) << Bob << text;
	}

	// Each command is taken by the plug-in (the text is not sent as it is) and shows,
	// sends or asks the host something.
	void everyCommandAnswers ()
	{
		QFETCH (QString, entry);
		QFETCH (QString, text);
		// One link in the chat: a fifth is out of bounds.
		if (text.contains ("url 5"))
			QVERIFY (QMetaObject::invokeMethod (Host_, "Receive", Qt::DirectConnection,
					Q_ARG (QString, entry), Q_ARG (QString, "see http://example.org/")));
		// Counted after the link has been received, so that the link itself cannot pass for the
		// command's answer.
		const auto before = Activity (entry);
		Type (entry, text);
		QVERIFY (Activity (entry) > before);
		QVERIFY (!Call ("Sent", Alice).contains (text));
	}

	void subst ()
	{
		const auto before = Call ("Sent", "alice@example.net").size ();
		Type (Bob, "/subst cat dog my cat");
		// Earlier rows have sent messages too; mid (before) leaves just what this test added.
		QCOMPARE (Call ("Sent", "alice@example.net").mid (before), QStringList { "my dog" });
	}
};

QTEST_MAIN (OrvelleCoreTest)
#include "coretest.moc"
