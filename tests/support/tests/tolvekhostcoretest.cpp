/*
 * Loads three fixture plug-ins through the plug-in manager and drives the host plug-in purely by
 * method name through Qt's meta-object system, so none of its types are needed here. Log lines are
 * read from a string-list property on the application object, which TakeLog also empties: one call
 * discards old lines, the next returns what the action in between logged. The host lives as long
 * as the whole run, so chats and sent texts pile up and tests compare against a snapshot taken
 * beforehand. The last test leaves this process and starts the program as a child.
 */
#include <QtTest>
#include <core.h>
#include <pluginmanager/pluginmanager.h>
#include <interfaces/iinfo.h>
#include <tests/support/childprocess.h>

using namespace Velnor;

namespace
{
	QString Fixture (const QString& name)
	{
		return ModuleFile ("velnor_fixture_" + name);
	}

	QStringList TakeLog ()
	{
		// The reference keeps the temporary list alive, so clearing the property on the next line
		// does not touch what is returned.
		const auto& log = qApp->property ("velnor.fixture.log").toStringList ();
		qApp->setProperty ("velnor.fixture.log", QStringList {});
		return log;
	}

	const QString Bob = "bob@example.org";
	const QString Alice = "alice@example.net";
}

/** The fake messenger host and its sub-plug-ins, loaded from their libraries by the
 * core's plug-in manager. The host is driven by its invokable members.
 */
class TolvekHostCoreTest : public QObject
{
	Q_OBJECT

	std::unique_ptr<PluginManager> PM_;
	QObject *Host_ = nullptr;
	// What was logged during Init alone. It is kept because later TakeLog calls empty the shared
	// property.
	QStringList InitLog_;

	// Invokes a host method by name and returns its result. If no method matches the name and
	// argument types, it only warns and returns a value-initialised T, so the caller sees an empty
	// list or 0.
	template<typename T = QStringList, typename... Args>
	T Call (const char *name, Args... args)
	{
		T result {};
		// A return value needs a direct connection, as a queued call cannot deliver one. The type
		// name comes from the meta-type registry because Q_RETURN_ARG would stringify the template
		// parameter as "T".
		const bool ok = QMetaObject::invokeMethod (Host_, name, Qt::DirectConnection,
				QReturnArgument<T> { QMetaType::typeName (qMetaTypeId<T> ()), result }, args...);
		if (!ok)
			qWarning () << "cannot invoke" << name;
		return result;
	}

	// A failed QVERIFY here returns from this helper only; the calling test is marked as failed
	// but runs on.
	void Type (const QString& entry, const QString& text, bool peer = false)
	{
		QVERIFY (QMetaObject::invokeMethod (Host_, "Type", Qt::DirectConnection,
				Q_ARG (QString, entry), Q_ARG (QString, text), Q_ARG (bool, peer)));
	}

	QStringList Shown (const QString& entry, bool peer = false)
	{
		return Call ("Shown", Q_ARG (QString, entry), Q_ARG (bool, peer));
	}

	// The tests type into Bob's entry yet read the sent texts under Alice's ID.
	QStringList Sent ()
	{
		return Call ("Sent", Q_ARG (QString, Alice), Q_ARG (bool, false));
	}
private slots:
	void initTestCase ()
	{
		// Set before the core exists, because default-constructed QSettings and QStandardPaths
		// build their locations from these names.
		QCoreApplication::setOrganizationName ("Morvane");
		QCoreApplication::setApplicationName ("Velnor");
		Core::Instance ();

		PM_ = std::make_unique<PluginManager> (Core::Instance (), QStringList {}, nullptr);
		PM_->CreateLoaders ({ Fixture ("tolvekhost"), Fixture ("tolveksub"), Fixture ("tolvekprotocol") });
		// Drops whatever loading logged, so that InitLog_ starts with Init itself.
		TakeLog ();
		PM_->Init (false);
		InitLog_ = TakeLog ();

		Host_ = PM_->GetPluginByID ("org.Velnor.Fixture.TolvekHost");
		QVERIFY (Host_);
	}

	void cleanupTestCase ()
	{
		// Teardown runs from the inside out: plug-ins are released, then their manager is
		// destroyed, and the core it was built on goes last.
		if (PM_)
			PM_->Release ();
		PM_.reset ();
		Core::Instance ().Release ();
	}

	void subPluginsHandedOver ()
	{
		auto added = Call ("AddedIds");
		// Sorting makes the comparison independent of the order in which the sub-plug-ins were
		// handed over.
		added.sort ();
		QCOMPARE (added, (QStringList { "org.Velnor.Fixture.TolvekProtocol", "org.Velnor.Fixture.TolvekSub" }));
	}

	void initPluginFirst ()
	{
		// Between the core's two stages, before any hook.
		const auto init = InitLog_.indexOf ("TolvekSub:initPlugin:proxy");
		// indexOf gives -1 for a missing line, so presence is checked before the position is
		// compared.
		QVERIFY2 (init >= 0, qPrintable (InitLog_.join (", ")));
		QVERIFY (InitLog_.indexOf ("TolvekSub:Init") < init);
		QVERIFY (init < InitLog_.indexOf ("TolvekSub:SecondInit"));

		const auto& hostLog = Call ("HostLog");
		QVERIFY (!hostLog.isEmpty ());
		QVERIFY (hostLog.first ().startsWith ("initPlugin:"));
	}

	void commands_data ()
	{
		// An empty "shown" or "sent" means that no line is expected, not an empty line. For
		// example, "/yell loud" must show "> LOUD" and send "LOUD", while "/echo hello" shows an
		// answer and sends nothing.
		QTest::addColumn<QString> ("typed");
		QTest::addColumn<QString> ("shown");
		QTest::addColumn<QString> ("sent");

		QTest::newRow ("string result") << "/echo hello" << "* echo: hello" << QString {};
		QTest::newRow ("exception") << "/fail to open" << "* cannot to open" << QString {};
		QTest::newRow ("replacement") << "/shout quiet words" << "> QUIET WORDS" << "QUIET WORDS";
		QTest::newRow ("alias") << "/yell loud" << "> LOUD" << "LOUD";
		QTest::newRow ("false: typed text sent") << "/skip this" << "> /skip this" << "/skip this";
		QTest::newRow ("true: nothing sent") << "/done" << QString {} << QString {};
		// The text begins with "/echo" but is a longer word, so a command must match as a whole
		// word and not as a prefix.
		QTest::newRow ("no command") << "/echoes are words" << "> /echoes are words" << "/echoes are words";
	}

	void commands ()
	{
		QFETCH (QString, typed);
		QFETCH (QString, shown);
		QFETCH (QString, sent);

		const auto& shownBefore = Shown (Bob);
		const auto& sentBefore = Sent ();
		TakeLog ();
		Type (Bob, typed);
		const auto& log = TakeLog ();

		// With three lines before and four after, mid (3) leaves just the new one.
		const auto& newShown = Shown (Bob).mid (shownBefore.size ());
		QCOMPARE (newShown, shown.isEmpty () ? QStringList {} : QStringList { shown });
		const auto& newSent = Sent ().mid (sentBefore.size ());
		QCOMPARE (newSent, sent.isEmpty () ? QStringList {} : QStringList { sent });

		// What is sent passed hookMessageCreated; answers of commands did not.
		QCOMPARE (log.contains ("TolvekSub:hookMessageCreated:" + sent), !sent.isEmpty ());
		// The log is joined and searched for the bare hook name, so a match is found whatever
		// arguments follow it.
		if (sent.isEmpty ())
			QVERIFY (!log.join ('\n').contains ("hookMessageSendRequested"));
	}

	void cancelledNotSent ()
	{
		// Earlier tests' texts may still be on the wire.
		QTRY_COMPARE_WITH_TIMEOUT (Call<int> ("WirePending"), 0, 60000);
		// Snapshots are taken once the wire is idle, so a late delivery cannot change the records
		// between the two reads.
		const auto& recordsBefore = Call ("WireRecords");
		const auto& sentBefore = Sent ();
		const auto& shownBefore = Shown (Bob);
		Type (Bob, "drop this [cancel]");
		QCOMPARE (Sent (), sentBefore);
		QCOMPARE (Shown (Bob), shownBefore);
		// A sent text would have entered the wire inside the call.
		QCOMPARE (Call<int> ("WirePending"), 0);
		QCOMPARE (Call ("WireRecords"), recordsBefore);
	}

	void hiddenNotShown ()
	{
		const auto& shownBefore = Shown (Bob);
		QVERIFY (QMetaObject::invokeMethod (Host_, "Receive", Qt::DirectConnection,
				Q_ARG (QString, Bob), Q_ARG (QString, "secret [hide]")));
		// The visible message comes second, so finding it alone shows that the hidden one before
		// it was handled and left out.
		QVERIFY (QMetaObject::invokeMethod (Host_, "Receive", Qt::DirectConnection,
				Q_ARG (QString, Bob), Q_ARG (QString, "plain")));
		QCOMPARE (Shown (Bob).mid (shownBefore.size ()), QStringList { "< plain" });

		// The hidden outgoing copy was still sent.
		Type (Bob, "out [hide]");
		QVERIFY (Sent ().contains ("out [hide]"));
		QVERIFY (!Shown (Bob).contains ("> out [hide]"));
	}

	void sentMessageCrossesTheWire ()
	{
		Type (Bob, "hello Bob");
		// Never inside the sender's call.
		QVERIFY (!Shown (Alice, true).contains ("< hello Bob"));
		QTRY_VERIFY (Shown (Alice, true).contains ("< hello Bob"));
		QVERIFY (Call ("WireRecords").contains ("hello Bob"));

		// And back, into the first host's chat.
		TakeLog ();
		// The last argument types on the peer side. The log was emptied just before, so the hook
		// line checked below belongs to this reply.
		Type (Alice, "hi Alice", true);
		QTRY_VERIFY (Shown (Bob).contains ("< hi Alice"));
		QVERIFY (TakeLog ().contains ("TolvekSub:hookGotMessage:hi Alice"));
		QVERIFY (Call<int> ("NotificationCount") > 0);
	}

	void realProgramStartsAndQuitsWithTheHost ()
	{
		Sandbox sandbox;
		QVERIFY (!sandbox.InstallProgram ({ "velnor_fixture_tolvekhost", "velnor_fixture_tolveksub",
				"velnor_fixture_tolvekprotocol" }).isEmpty ());

		const auto process = sandbox.Start ({ "--nolog" });
		QByteArray out;
		QVERIFY2 (WaitForOutput (*process, out, "the main window is shown"), out.constData ());
		QCOMPARE (Terminate (*process), 0);
		// Release messages appear during shutdown, after WaitForOutput has returned, so the
		// remaining output is appended before searching.
		out += process->readAllStandardOutput ();
		const auto& err = process->readAllStandardError ();
		QVERIFY2 (!err.contains ("Sanitizer") && !err.contains ("runtime error:"), err.constData ());
		for (const auto& name : { "TolvekSub", "TolvekProtocol", "org.Velnor.Fixture.TolvekHost" })
			QVERIFY2 (out.contains (QByteArray { "Releasing \"" } + name + '"'), out.constData ());
	}
};

QTEST_MAIN (TolvekHostCoreTest)
#include "tolvekhostcoretest.moc"
