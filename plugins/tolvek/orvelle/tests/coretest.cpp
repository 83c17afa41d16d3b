#include <QtTest>
#include <core.h>
#include <pluginmanager/pluginmanager.h>
#include <tests/support/childprocess.h>

using namespace Velnor;

namespace
{
	const QString Room = "room@conference.example.net";
	const QString Bob = "bob@example.org";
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
		QMetaObject::invokeMethod (Host_, name, Qt::DirectConnection,
				Q_RETURN_ARG (QStringList, result), Q_ARG (QString, arg), Q_ARG (bool, false));
		return result;
	}

	void Type (const QString& entry, const QString& text)
	{
		QVERIFY (QMetaObject::invokeMethod (Host_, "Type", Qt::DirectConnection,
				Q_ARG (QString, entry), Q_ARG (QString, text), Q_ARG (bool, false)));
	}
private slots:
	void initTestCase ()
	{
		QCoreApplication::setOrganizationName ("Morvane");
		QCoreApplication::setApplicationName ("Velnor");
		Core::Instance ();

		PM_ = std::make_unique<PluginManager> (Core::Instance (), QStringList {}, nullptr);
		PM_->CreateLoaders ({ ModuleFile ("velnor_fixture_tolvekhost"),
				ModuleFile ("velnor_tolvek_orvelle") });
		PM_->Init (false);

		Host_ = PM_->GetPluginByID ("org.Velnor.Fixture.TolvekHost");
		QVERIFY (Host_);
		QStringList added;
		QMetaObject::invokeMethod (Host_, "AddedIds", Qt::DirectConnection, Q_RETURN_ARG (QStringList, added));
		QCOMPARE (added, QStringList { "org.Velnor.Tolvek.Orvelle" });
	}

	void cleanupTestCase ()
	{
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

	void subst ()
	{
		const auto before = Call ("Sent", "alice@example.net").size ();
		Type (Bob, "/subst cat dog my cat");
		QCOMPARE (Call ("Sent", "alice@example.net").mid (before), QStringList { "my dog" });
	}
};

QTEST_MAIN (OrvelleCoreTest)
#include "coretest.moc"
