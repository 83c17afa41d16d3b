/*
 * Loads the back-end as a real module next to a fake host and checks that stored accounts, their
 * tokens and a removal reach the host and the keyring. All is prepared once in initTestCase:
 * keyring, secret and records have to exist before the modules load. The tests share that state
 * and run in the order of their declaration, so the removal comes last.
 */
#include <QtTest>
#include <QDataStream>
#include <QSettings>
#include <core.h>
#include <pluginmanager/pluginmanager.h>
#include <util/db/keychaincredentialstore.h>
#include <util/util/settingsformat.h>
#include <tests/support/childprocess.h>
#include <tests/support/modulesincore.h>
#include <tests/support/secretservice.h>

using namespace Velnor;

namespace
{
	// A trusted account with a fixed user ID. A token given here stands in the record itself, as
	// in the legacy form.
	QByteArray Record (const QString& name, const QString& token = {})
	{
		QByteArray result;
		QDataStream out { &result, QIODevice::WriteOnly };
		out << qint8 { 1 } << name << true << QString { "7" } << token;
		return result;
	}
}

/** The back-end loaded from its module by the core's plug-in manager beside the fake
 * network-storage host, with the desktop's keyring a real Secret Service.
 */
class CoreTest : public QObject
{
	Q_OBJECT

	std::unique_ptr<TestSupport::SecretService> Keyring_;
	TestSupport::ModulesInCore Modules_;
	QObject *Host_ = nullptr;

	// The host comes from a module and is known only as a QObject, so its methods are called by
	// name. A null storage selects the form without an argument. A direct call has its result
	// ready on return; a failed one warns and gives an empty list.
	QStringList Call (const char *name, const QString& storage = {})
	{
		QStringList result;
		const bool ok = storage.isNull () ?
				QMetaObject::invokeMethod (Host_, name, Qt::DirectConnection, Q_RETURN_ARG (QStringList, result)) :
				QMetaObject::invokeMethod (Host_, name, Qt::DirectConnection, Q_RETURN_ARG (QStringList, result),
						Q_ARG (QString, storage));
		if (!ok)
			qWarning () << "cannot invoke" << name;
		return result;
	}
private slots:
	void initTestCase ()
	{
		QCoreApplication::setOrganizationName ("Morvane");
		QCoreApplication::setApplicationName ("Velnor");

		Keyring_ = std::make_unique<TestSupport::SecretService> ();
		QVERIFY2 (Keyring_->Start ("velnor test password"), qPrintable (Keyring_->GetError ()));
		// Has to be set before the first use of the credential store, which would otherwise turn
		// to the keyring of the user's own session.
		qputenv ("DBUS_SESSION_BUS_ADDRESS", Keyring_->GetAddress ().toUtf8 ());
		// Account "one" has its token in the keyring already, while "two" brings it along in its
		// record.
		QVERIFY (Util::KeychainCredentialStore { "Velnor" }.Write ("Cumbrel.Brunnel_one", "token-one").IsOk ());

		{
			// The block ends the life of the store, which writes the records to disk before the
			// modules are loaded.
			QSettings store { Util::GetIniSettingsFormat (), QSettings::UserScope, "Morvane", "Velnor_CBRM_DB_Accounts" };
			store.beginWriteArray ("Accounts");
			const QList<QByteArray> records { Record ("one"), Record ("two", "legacy-two") };
			for (int i = 0; i < records.size (); ++i)
			{
				store.setArrayIndex (i);
				store.setValue ("SerializedData", records.at (i));
			}
			store.endArray ();
		}

		Modules_.Load ({ "velnor_fixture_cumbrelhost", "velnor_cumbrel_brunnel" });

		Host_ = Modules_.Plugin ("org.Velnor.Fixture.CumbrelHost");
		QVERIFY (Host_);
		QVERIFY (Modules_.Plugin ("org.Velnor.Cumbrel.Brunnel"));
	}

	void cleanupTestCase ()
	{
		// The modules go while the core they were loaded into still exists.
		Modules_.Release ();
		Core::Instance ().Release ();
	}

	void hostListsTheStoredAccounts ()
	{
		QCOMPARE (Call ("StorageNames"), QStringList { "DropBox" });
		QCOMPARE (Call ("AccountNames", "DropBox"), (QStringList { "one", "two" }));
		// Announced before the hand-off: the host asked for them.
		QCOMPARE (Call ("HostLog"), QStringList { "listed:DropBox:one,two" });
	}

	void legacyTokenWentToTheKeyring ()
	{
		QCOMPARE (Util::KeychainCredentialStore { "Velnor" }.Read ("Cumbrel.Brunnel_two").Secret_, "legacy-two");

		QSettings store { Util::GetIniSettingsFormat (), QSettings::UserScope, "Morvane", "Velnor_CBRM_DB_Accounts" };
		QCOMPARE (store.beginReadArray ("Accounts"), 2);
		store.setArrayIndex (1);
		// The second record is now the one without a token and has kept its place in the array.
		QCOMPARE (store.value ("SerializedData").toByteArray (), Record ("two"));
		store.endArray ();
	}

	void removalReachesTheHost ()
	{
		// Two results are checked: whether the call could be made, and what the host's method
		// returned.
		bool ok = false;
		QVERIFY (QMetaObject::invokeMethod (Host_, "RemoveAccount", Qt::DirectConnection, Q_RETURN_ARG (bool, ok),
				Q_ARG (QString, "DropBox"), Q_ARG (QString, "one")));
		QVERIFY (ok);
		QCOMPARE (Call ("AccountNames", "DropBox"), QStringList { "two" });
		QCOMPARE (Call ("HostLog").last (), "removed:DropBox:one");
		// Expects the definite answer that there is no such secret; a keyring that could not be
		// reached would fail the test.
		QCOMPARE (Util::KeychainCredentialStore { "Velnor" }.Read ("Cumbrel.Brunnel_one").Status_,
				Util::ICredentialStore::Status::NotFound);
	}
};

QTEST_MAIN (CoreTest)
#include "coretest.moc"
