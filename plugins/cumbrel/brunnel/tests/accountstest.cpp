/*
 * Checks how the plugin loads, rewrites and removes stored accounts, and where their tokens end
 * up. A test first writes raw records and, where it needs them, secrets, and only then starts a
 * PluginWorld, because loading happens at the start. It then acts through the plugin's calls or an
 * account's signal and compares the records, the secrets, the warnings and the emitted signals.
 * The legacy tests make the credential store fail, to show that a token is not lost on its way out
 * of the records.
 */
#include <QtTest>
#include "brunneltestkit.h"

using namespace Velnor;
using namespace Velnor::Cumbrel::Brunnel;
using namespace Velnor::Cumbrel::Brunnel::Test;

namespace
{
	// QDataStream writes a null QString as the length ffffffff with no characters after it.
	const QByteArray NullString = QByteArray::fromHex ("ffffffff");
}

/** The stored accounts: loading, saving, removing, their tokens. */
class AccountsTest : public QObject
{
	Q_OBJECT
private slots:
	void initTestCase ()
	{
		SetUpApplication ();
	}

	void cleanup ()
	{
		// QtTest runs this after every test function and data row, failed ones too, so no records
		// leak into the next.
		OpenAccountsStore ()->clear ();
	}

	void noAccounts_data ()
	{
		QTest::addColumn<bool> ("withArray");
		QTest::newRow ("no array") << false;
		QTest::newRow ("size 0") << true;
	}

	void noAccounts ()
	{
		QFETCH (bool, withArray);
		if (withArray)
			WriteRecords ({});
		else
			OpenAccountsStore ()->setValue ("Other", 1);

		PluginWorld world;
		world.Start ();
		QVERIFY (world.Plugin_->ListStorageAccounts ().isEmpty ());
		QCOMPARE (world.Added_->size (), 0);
	}

	void otherVersionSkipped ()
	{
		// The last argument is the record's version. "two" is skipped with a single warning and
		// the reading goes on, so three records give two accounts and two signals, in the order of
		// the list.
		WriteRecords ({ Record ("one"), Record ("two", true, "2", {}, 2), Record ("three") });

		PluginWorld world;
		world.Credentials_->Write ("Cumbrel.Brunnel_one", "T1");
		world.Credentials_->Write ("Cumbrel.Brunnel_three", "T3");
		WarningCollector warnings;
		world.Start ();

		QCOMPARE (Names (world.Plugin_->ListStorageAccounts ()), (QStringList { "one", "three" }));
		QCOMPARE (warnings.Warnings_.size (), 1);
		QVERIFY (warnings.Warnings_.first ().contains ("unknown version 2"));

		QCOMPARE (world.Added_->size (), 2);
		QCOMPARE (world.Added_->at (0).at (0).value<QObject*> (), world.Plugin_->ListStorageAccounts ().at (0));
		QCOMPARE (world.Added_->at (1).at (0).value<QObject*> (), world.Plugin_->ListStorageAccounts ().at (1));

		// Tokens come from the credential store; the trusted flag and ID from the record.
		QCOMPARE (world.Find ("one")->GetAccessToken (), "T1");
		QCOMPARE (world.Find ("three")->GetAccessToken (), "T3");
		QVERIFY (world.Find ("one")->IsTrusted ());
		QCOMPARE (world.Find ("one")->GetUserID (), "7");
		// Nothing is written when nothing changed.
		QCOMPARE (ReadRecords ().at (1), Record ("two", true, "2", {}, 2));
	}

	void damagedCountReadsTheEntriesPresent_data ()
	{
		QTest::addColumn<QString> ("size");
		QTest::addColumn<int> ("warnings");
		// A loader that trusted this count would try 2147483647 entries. A count that is merely
		// too high is no cause for a warning; only text that is not a number is.
		QTest::newRow ("largest count") << "2147483647" << 0;
		QTest::newRow ("count far above the entries") << "200000" << 0;
		// Read as no entries, the next save would have dropped them all.
		QTest::newRow ("not a number") << "abc" << 1;
	}

	void damagedCountReadsTheEntriesPresent ()
	{
		QFETCH (QString, size);
		QFETCH (int, warnings);

		// Entries 1, 2 and 5 (null records are not written): a gap, and a damaged count.
		WriteRecords ({ Record ("one"), Record ("two"), {}, {}, Record ("five") });
		// QSettings keeps an array's length under "size" and numbers its entries from 1. This
		// replaces the 5 that fits the records; the missing entries 3 and 4 must neither end the
		// reading nor raise a warning.
		OpenAccountsStore ()->setValue ("Accounts/size", size);

		PluginWorld world;
		WarningCollector collector;
		world.Start ();
		QCOMPARE (Names (world.Plugin_->ListStorageAccounts ()), (QStringList { "one", "two", "five" }));
		QVERIFY2 (collector.Warnings_.size () == warnings, qPrintable (collector.Warnings_.mid (0, 3).join ('\n')));
		QCOMPARE (collector.Count ("is not a count"), warnings);

		// The next save writes the accounts with their true count.
		world.Plugin_->RemoveStorageAccount (world.Find ("two"));
		QCOMPARE (ReadRecords (), (QList<QByteArray> { Record ("one"), Record ("five") }));
	}

	void removeSecondOfThree ()
	{
		WriteRecords ({ Record ("one"), Record ("two", false, "2"), Record ("three") });
		PluginWorld world;
		for (const auto& name : { "one", "two", "three" })
			world.Credentials_->Write (QString { "Cumbrel.Brunnel_" } + name, QString { "T-" } + name);
		world.Start ();

		const auto second = world.Plugin_->ListStorageAccounts ().at (1);
		// Becomes null when the account is destroyed, which shows that the plugin let go of its
		// last reference before RemoveStorageAccount () returned.
		QPointer<QObject> guard { second };
		QString nameWhenRemoved;
		connect (world.Plugin_.get (),
				&Plugin::accountRemoved,
				this,
				[&] (QObject *account) { nameWhenRemoved = qobject_cast<Account*> (account)->AccountName (); });
		world.Plugin_->RemoveStorageAccount (second);

		QCOMPARE (world.Removed_->size (), 1);
		QCOMPARE (world.Removed_->at (0).at (0).value<QObject*> (), second);
		// The account still existed when it was announced; it is gone now.
		QCOMPARE (nameWhenRemoved, "two");
		QVERIFY (!guard);

		QCOMPARE (Names (world.Plugin_->ListStorageAccounts ()), (QStringList { "one", "three" }));
		QCOMPARE (ReadRecords (), (QList<QByteArray> { Record ("one", true, "7", {}), Record ("three", true, "7", {}) }));
		// No record of the removed account stays behind the array's new size.
		QVERIFY2 (!StoredKeys ().join (' ').contains ("3/"), qPrintable (StoredKeys ().join (' ')));

		// Its token went with it; the others' stayed.
		const auto& secrets = world.Credentials_->GetSecrets ();
		QVERIFY (!secrets.contains ("Cumbrel.Brunnel_two"));
		QCOMPARE (secrets.value ("Cumbrel.Brunnel_one"), "T-one");
		QCOMPARE (secrets.value ("Cumbrel.Brunnel_three"), "T-three");

		// An object that is not an account of the list: nothing.
		QObject stranger;
		world.Plugin_->RemoveStorageAccount (&stranger);
		world.Plugin_->RemoveStorageAccount (second);
		QCOMPARE (world.Removed_->size (), 1);
	}

	void removalDuringASaveLeavesNoToken ()
	{
		WriteRecords ({ Record ("one"), Record ("two"), Record ("three") });
		PluginWorld world;
		for (const auto& name : { "one", "two", "three" })
			world.Credentials_->Write (QString { "Cumbrel.Brunnel_" } + name, QString { "T-" } + name);
		world.Start ();

		// The keyring waits on the save's first call, and the user removes an account then.
		bool removed = false;
		world.Credentials_->SetWaitUntil ([&]
				{
					// The flag is set before the removal, which calls the credential store itself
					// and could come back here, when "two" can no longer be found. The removal's
					// own save only asks for another pass; the running one then forgets the token
					// of "two", and the second writes "one" and "three".
					if (!removed)
					{
						removed = true;
						world.Plugin_->RemoveStorageAccount (world.Find ("two"));
					}
					return true;
				});
		// A user ID learnt saves the records.
		emit world.Find ("one")->recordChanged ();

		QCOMPARE (Names (world.Plugin_->ListStorageAccounts ()), (QStringList { "one", "three" }));
		QCOMPARE (ReadRecords (), (QList<QByteArray> { Record ("one"), Record ("three") }));
		const auto& secrets = world.Credentials_->GetSecrets ();
		QVERIFY (!secrets.contains ("Cumbrel.Brunnel_two"));
		QCOMPARE (secrets.value ("Cumbrel.Brunnel_one"), "T-one");
		QCOMPARE (secrets.value ("Cumbrel.Brunnel_three"), "T-three");
	}

	void savedRecordsHoldNoToken ()
	{
		WriteRecords ({ Record ("one"), Record ("two") });
		PluginWorld world;
		world.Credentials_->Write ("Cumbrel.Brunnel_one", "secret-1");
		world.Credentials_->Write ("Cumbrel.Brunnel_two", "secret-2");
		world.Start ();

		// A removal rewrites the store.
		world.Plugin_->RemoveStorageAccount (world.Find ("two"));
		const auto& records = ReadRecords ();
		QCOMPARE (records.size (), 1);
		for (const auto& record : records)
		{
			// The token is the record's last field, so a record without one ends in the null
			// string.
			QVERIFY (record.endsWith (NullString));
			// The text "sec" in two-byte characters: s, 0, e, 0, c and the literal's closing zero
			// make the 6 bytes. "secret" contains this run in either byte order.
			QVERIFY (!record.contains (QByteArray { "s\0e\0c", 6 }));
		}
		QFile file { OpenAccountsStore ()->fileName () };
		QVERIFY (file.open (QIODevice::ReadOnly));
		QVERIFY (!file.readAll ().contains ("secret"));
	}

	void legacyTokenMovesToTheCredentialStore_data ()
	{
		QTest::addColumn<bool> ("storeAvailable");
		QTest::newRow ("store takes it") << true;
		QTest::newRow ("store fails") << false;
	}

	void legacyTokenMovesToTheCredentialStore ()
	{
		QFETCH (bool, storeAvailable);

		const auto& legacy = Record ("old", true, "5", "legacy-token");
		WriteRecords ({ Record ("plain"), legacy });

		PluginWorld world;
		// Set before the start, because loading a record with a token saves at once and so tries
		// to move it.
		world.Credentials_->SetAvailable (storeAvailable);
		WarningCollector warnings;
		world.Start ();

		const auto old = world.Find ("old");
		QVERIFY (old);
		QCOMPARE (old->GetAccessToken (), "legacy-token");
		if (storeAvailable)
		{
			QCOMPARE (world.Credentials_->GetSecrets ().value ("Cumbrel.Brunnel_old"), "legacy-token");
			QCOMPARE (ReadRecords ().at (1), Record ("old", true, "5", {}));
			QCOMPARE (warnings.Count ("is not saved"), 0);
		}
		else
		{
			// The record stays as it was, token included: without the credential store it is the
			// token's only lasting copy.
			QCOMPARE (ReadRecords ().at (1), legacy);
			QCOMPARE (warnings.Count ("is not saved"), 1);

			// Kept also when the store is written again for another reason.
			world.Plugin_->RemoveStorageAccount (world.Find ("plain"));
			QCOMPARE (ReadRecords (), QList<QByteArray> { legacy });
		}
	}

	void legacyTokenMovesOnTheNextSave ()
	{
		const auto& legacy = Record ("old", true, "5", "legacy-token");
		WriteRecords ({ legacy, Record ("other") });

		PluginWorld world;
		world.Credentials_->SetAvailable (false);
		world.Start ();
		QCOMPARE (ReadRecords ().at (0), legacy);

		world.Credentials_->SetAvailable (true);
		// Any save tries the move again: removing another account is enough, without a restart.
		world.Plugin_->RemoveStorageAccount (world.Find ("other"));
		QCOMPARE (ReadRecords (), QList<QByteArray> { Record ("old", true, "5", {}) });
		QCOMPARE (world.Credentials_->GetSecrets ().value ("Cumbrel.Brunnel_old"), "legacy-token");
	}
};

// The Q_OBJECT class is defined in this source file, so its moc output has to be included after
// it.
QTEST_MAIN (AccountsTest)
#include "accountstest.moc"
