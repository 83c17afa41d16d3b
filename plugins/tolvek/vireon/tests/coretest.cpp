// The built plug-in in the real program beside the fixture messenger host: its identity,
// the host's notifications routed to it (and to the notification component) by the core,
// the icons the host then shows, the switch on the settings page, and the quit.
#include <QtTest>
#include <QCheckBox>
#include <QPluginLoader>
#include <core.h>
#include <entities/entitymanager.h>
#include <interfaces/ihavesettings.h>
#include <interfaces/iinfo.h>
#include <interfaces/iplugin2.h>
#include <interfaces/pz/constants.h>
#include <interfaces/pz/entityfields.h>
#include <interfaces/tolvek/tolvekcommon.h>
#include <pluginmanager/pluginmanager.h>
#include <xsd/xmlsettingsdialog.h>
#include <tests/support/childprocess.h>
#include <tests/support/core/recordingnotificationconsumer.h>
#include <tests/support/runincore.h>

using namespace Velnor;

namespace
{
	// Carol's ID is the room's ID with a name after the slash, so one message in the room concerns
	// two entries, Room and Carol.
	const QString Bob = "bob@example.org";
	const QString Room = "room@conference.example.net";
	const QString Carol = "room@conference.example.net/carol";

	// Reads one pixel near the middle of each 22 by 22 icon and gives it as "#rrggbb".
	// QColor::name () leaves out the alpha, so a half-faded icon gives the same text as a fresh
	// one. No icons give an empty list.
	QStringList Colours (const QVariantList& icons)
	{
		QStringList result;
		for (const auto& icon : icons)
			result << icon.value<QIcon> ().pixmap (22, 22).toImage ().pixelColor (11, 11).name ();
		return result;
	}
}

// The slots share one running core and one host, and Qt Test runs them in the order they are
// declared. Later ones build on what earlier ones left: the icon of Bob's message from
// incomingMessage () is still expected in routing ().
class VireonCoreTest : public QObject
{
	Q_OBJECT

	TestSupport::RecordingNotificationConsumer * const Consumer_;
	QObject *Plugin_ = nullptr;
	QObject *Host_ = nullptr;

	QVariantList Call (const char *name, const QString& entryId)
	{
		QVariantList result;
		// The host is held as a plain QObject, so its methods are called by name, and directly,
		// because a return value is wanted. QVERIFY returns without a value on failure, which this
		// method's return type forbids. Inside the lambda it leaves just the lambda, and the
		// caller then gets an empty list.
		[&] { QVERIFY (QMetaObject::invokeMethod (Host_, name, Qt::DirectConnection,
				Q_RETURN_ARG (QVariantList, result), Q_ARG (QString, entryId))); } ();
		return result;
	}

	QStringList Shown (const QString& entryId)
	{
		return Colours (Call ("CollectedIcons", entryId));
	}

	// Picks the refresh lines out of the host's list of calls. Calls from earlier tests may be in
	// it, so callers note its size first and look at what was added.
	QStringList Refreshed ()
	{
		QStringList calls;
		QMetaObject::invokeMethod (Host_, "ProxyCalls", Qt::DirectConnection, Q_RETURN_ARG (QStringList, calls));
		return calls.filter ("RefreshEntryIcons:");
	}

	// A failed QVERIFY returns from this helper and not from the test that called it, so the test
	// runs on after the failure is noted.
	void Do (const char *name, const QString& entryId, const QString& text)
	{
		QVERIFY (QMetaObject::invokeMethod (Host_, name, Qt::DirectConnection,
				Q_ARG (QString, entryId), Q_ARG (QString, text)));
	}
public:
	explicit VireonCoreTest (TestSupport::RecordingNotificationConsumer *consumer)
	: Consumer_ { consumer }
	{
	}
private slots:
	void initTestCase ()
	{
		const auto pm = Core::Instance ().GetPluginManager ();
		// The plug-ins are looked up by ID below, so the manager has to be done with them first.
		// The wait gives up after 30 seconds.
		QVERIFY (QTest::qWaitFor ([pm] { return pm->GetInitStage () == PluginManager::Complete; }, 30000));
		QVERIFY2 (pm->GetPluginLoadErrors ().isEmpty (), qPrintable (pm->GetPluginLoadErrors ().join ('\n')));
		Plugin_ = pm->GetPluginByID ("org.Velnor.Tolvek.Vireon");
		Host_ = pm->GetPluginByID ("org.Velnor.Fixture.TolvekHost");
		QVERIFY (Plugin_);
		QVERIFY (Host_);
	}

	void identity ()
	{
		const auto info = qobject_cast<IInfo*> (Plugin_);
		QCOMPARE (info->GetUniqueID (), QByteArray { "org.Velnor.Tolvek.Vireon" });
		QCOMPARE (info->GetName (), QString { "Tolvek Vireon" });
		QVERIFY (info->GetIcon ().isNull ());
		QCOMPARE (qobject_cast<IPlugin2*> (Plugin_)->GetPluginClasses (),
				QSet<QByteArray> { "org.Velnor.Plugins.Tolvek.Plugins.IGeneralPlugin" });

		// The loader reads the metadata from the module file, so the ID and class name are checked
		// apart from the instance the core is running.
		QPluginLoader loader { ModuleFile ("velnor_tolvek_vireon") };
		QCOMPARE (loader.metaData ().value ("IID").toString (), QString { "org.Velnor.Tolvek.Vireon" });
		QCOMPARE (loader.metaData ().value ("className").toString (), QString { "Plugin" });

		QStringList added;
		QMetaObject::invokeMethod (Host_, "AddedIds", Qt::DirectConnection, Q_RETURN_ARG (QStringList, added));
		QCOMPARE (added, QStringList { "org.Velnor.Tolvek.Vireon" });
		QVERIFY (qobject_cast<IHaveSettings*> (Plugin_)->GetSettingsDialog ());
	}

	// The core hands the host's notification to the plug-in and to the notification
	// component; the host then shows the entry's icon.
	void incomingMessage ()
	{
		// The consumer may already hold entities from before this test, so the count is compared
		// with one taken just now.
		const auto before = Consumer_->Entities_.size ();
		Do ("Receive", Bob, "hello");
		QCOMPARE (Consumer_->Entities_.size (), before + 1);
		QCOMPARE (Consumer_->Entities_.last ().Additional_.value (PZ::EntityKeyEventType).toString (),
				PZ::TypeIMIncomingMessage);
		QCOMPARE (Shown (Bob), QStringList { "#ff00ff" });
		QCOMPARE (Colours (Call ("CollectIcons", Bob)), QStringList { "#ff00ff" });
		// Room has no icon yet at this point, as its first message comes in the next test.
		QVERIFY (Colours (Call ("CollectIcons", Room)).isEmpty ());
	}

	void roomMessageMarksRoomAndParticipant ()
	{
		Do ("ReceiveInRoom", Carol, "in the room");
		QCOMPARE (Shown (Room), QStringList { "#008000" });
		QCOMPARE (Shown (Carol), QStringList { "#008000" });
	}

	// A status change is a kind the default table leaves unchecked.
	void statusChangeNotDrawn ()
	{
		const auto before = Consumer_->Entities_.size ();
		const auto refreshed = Refreshed ().size ();
		Do ("ChangeStatus", Bob, "lunch");
		QCOMPARE (Consumer_->Entities_.size (), before + 1);
		// Bob is refreshed once although nothing new is drawn; his icon is still the one from his
		// earlier message.
		QCOMPARE (Refreshed ().size (), refreshed + 1);
		QCOMPARE (Shown (Bob), QStringList { "#ff00ff" });
	}

	// The user unticks the switch on the page: every entry is refreshed without icons.
	void switchOnThePage ()
	{
		const auto dialog = qobject_cast<IHaveSettings*> (Plugin_)->GetSettingsDialog ();
		const auto box = dialog->findChild<QCheckBox*> ("EnableVireon");
		QVERIFY (box);
		QVERIFY (box->isChecked ());

		const auto refreshed = Refreshed ().size ();
		box->setChecked (false);
		dialog->accept ();
		// mid () drops the calls made before the switch was touched. The loop looks just for
		// presence, so the order of the refreshes does not matter.
		const auto& calls = Refreshed ().mid (refreshed);
		for (const auto& entry : { Bob, Room, Carol })
			QVERIFY2 (calls.contains ("RefreshEntryIcons:" + entry), qPrintable (calls.join (' ')));
		QVERIFY (Shown (Bob).isEmpty ());
		QVERIFY (Shown (Room).isEmpty ());

		// Bob's icon comes back without a new message, so his event is kept while the switch is
		// off. routing () needs the switch on again too.
		box->setChecked (true);
		dialog->accept ();
		QCOMPARE (Shown (Bob), QStringList { "#ff00ff" });
	}

	// Entities another component raises, as the core routes them: only notifications of
	// the host's entries reach the plug-in, which asks the host to show the new icons.
	void routing_data ()
	{
		QTest::addColumn<QString> ("mime");
		QTest::addColumn<QVariantMap> ("additional");
		QTest::addColumn<bool> ("recorded");
		// Bob's icons after it, sorted: his message's, and the highlight's once drawn.
		QTest::addColumn<QStringList> ("shown");

		const QVariantMap highlight
		{
			{ Tolvek::EntityKeySourceID, Bob },
			{ PZ::EntityKeyEventCategory, PZ::CategoryIM },
			{ PZ::EntityKeyEventType, PZ::TypeIMMUCHighlightMessage }
		};
		// The three copies change one key each, so a failing row points to the key that matters.
		auto cancel = highlight;
		cancel [PZ::EntityKeyEventCategory] = PZ::CategoryCancel;
		auto noSource = highlight;
		noSource.remove (Tolvek::EntityKeySourceID);
		auto noType = highlight;
		noType.remove (PZ::EntityKeyEventType);

		const QStringList message { "#ff00ff" };
		QTest::newRow ("the cancel category") << "x-velnor/notification" << cancel << false << message;
		QTest::newRow ("no source") << "x-velnor/notification" << noSource << false << message;
		QTest::newRow ("no event type: recorded, not drawn") << "x-velnor/notification" << noType << true << message;
		// This row has to stay last: its highlight gives Bob a second, red icon that remains,
		// while the rows before it expect his message's icon alone.
		QTest::newRow ("a kind that begins with the notification kind")
				<< "x-velnor/notification-digest" << highlight << true << QStringList { "#ff0000", "#ff00ff" };
	}

	void routing ()
	{
		QFETCH (QString, mime);
		QFETCH (QVariantMap, additional);
		QFETCH (bool, recorded);
		QFETCH (QStringList, shown);

		Entity e;
		e.Mime_ = mime;
		e.Parameters_ = HandleOnly | DontAsk;
		e.Additional_ = additional;
		const auto before = Refreshed ().size ();
		Core::Instance ().GetEntityManager ()->HandleEntity (e);
		// A recorded event brings one refresh even if no icon is drawn for it, as in the row
		// without an event type. The rows that are not recorded must bring none.
		QCOMPARE (Refreshed ().size (), before + (recorded ? 1 : 0));

		auto icons = Shown (Bob);
		// Sorted, "#ff0000" comes before "#ff00ff", as the row lists them, whatever order the host
		// gives the icons in.
		std::sort (icons.begin (), icons.end ());
		QCOMPARE (icons, shown);
	}
};

int main (int argc, char **argv)
{
	return Velnor::TestSupport::RunInCore<VireonCoreTest> (argc, argv,
			{ "velnor_fixture_tolvekhost", "velnor_tolvek_vireon" });
}

#include "coretest.moc"
