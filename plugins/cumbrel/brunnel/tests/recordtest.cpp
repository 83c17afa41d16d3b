/*
 * Checks the byte form of an account by reading records with Account::Deserialize and comparing
 * what Serialize writes back. A row of record_data gives the bytes, the expected fields and either
 * the rewritten bytes or the warning for a record that must be refused. record then builds a
 * second account through the setters and expects the same output, so the bytes depend on the
 * fields and not on how the account came about.
 */
#include <QtTest>
#include "brunneltestkit.h"

using namespace Velnor::Cumbrel::Brunnel;
using namespace Velnor::Cumbrel::Brunnel::Test;

/** The account record as bytes, both ways. */
class RecordTest : public QObject
{
	Q_OBJECT
private slots:
	void record_data ()
	{
		QTest::addColumn<QByteArray> ("bytes");
		QTest::addColumn<bool> ("read");
		QTest::addColumn<QString> ("name");
		QTest::addColumn<bool> ("trusted");
		QTest::addColumn<QString> ("userId");
		QTest::addColumn<QString> ("token");
		// What the account read writes back; the token field is always null.
		QTest::addColumn<QByteArray> ("written");
		QTest::addColumn<QString> ("warning");

		// QByteArray::fromHex skips the spaces, so they can set the fields apart in the rows
		// below.
		const auto hex = [] (const char *text) { return QByteArray::fromHex (text); };

		// Read in order: version 1, a name of 2 bytes (0061, "a"), the trusted flag, a user ID of
		// 4 bytes (0031 0032, "12"), and ffffffff, which marks a null string. Lengths count bytes,
		// at two for each UTF-16 unit.
		const auto& example = hex ("01 00000002 0061 01 00000004 00310032 ffffffff");
		QTest::newRow ("worked example") << example << true << "a" << true << "12" << QString {} << example << QString {};

		const auto& nullId = hex ("01 00000002 0061 00 ffffffff ffffffff");
		QTest::newRow ("null user ID") << nullId << true << "a" << false << QString {} << QString {} << nullId << QString {};

		const auto& roundTrip = hex ("01 00000006 0048 00e9 2713 01 00000002 0039 ffffffff");
		QTest::newRow ("round trip") << roundTrip << true << "H\u00e9\u2713" << true << "9" << QString {} << roundTrip << QString {};

		// A token found in a record is read and usable, yet it is dropped on writing: its six
		// bytes become ffffffff.
		QTest::newRow ("token in the record") << hex ("01 00000002 0061 01 00000002 0031 00000002 0074")
				<< true << "a" << true << "1" << "t"
				<< hex ("01 00000002 0061 01 00000002 0031 ffffffff") << QString {};

		QTest::newRow ("version 2") << hex ("02 00000002 0061 01 00000004 00310032 ffffffff")
				<< false << QString {} << false << QString {} << QString {} << QByteArray {} << "unknown version 2";
		// Nothing can be read, so the version comes out as 0 and is refused like any other unknown
		// one.
		QTest::newRow ("empty SerializedData") << QByteArray {}
				<< false << QString {} << false << QString {} << QString {} << QByteArray {} << "unknown version 0";
		// The user ID claims 4 bytes but only 2 follow.
		QTest::newRow ("cut short") << hex ("01 00000002 0061 01 00000004 0031")
				<< false << QString {} << false << QString {} << QString {} << QByteArray {} << "the record ends early";
	}

	void record ()
	{
		QFETCH (QByteArray, bytes);
		QFETCH (bool, read);
		QFETCH (QString, name);
		QFETCH (bool, trusted);
		QFETCH (QString, userId);
		QFETCH (QString, token);
		QFETCH (QByteArray, written);
		QFETCH (QString, warning);

		QObject plugin;
		WarningCollector warnings;
		const auto account = Account::Deserialize (bytes, &plugin);
		QCOMPARE (static_cast<bool> (account), read);
		QCOMPARE (warnings.Warnings_.size (), warning.isEmpty () ? 0 : 1);
		if (!read)
		{
			QVERIFY2 (warnings.Warnings_.first ().contains (warning), qPrintable (warnings.Warnings_.first ()));
			return;
		}

		QCOMPARE (account->AccountName (), name);
		QCOMPARE (account->IsTrusted (), trusted);
		QCOMPARE (account->GetUserID (), userId);
		// QCOMPARE takes a null and an empty string as equal, so the difference, which the bytes
		// do keep, is checked separately.
		QCOMPARE (account->GetUserID ().isNull (), userId.isNull ());
		QCOMPARE (account->GetAccessToken (), token);
		QCOMPARE (account->parent (), &plugin);
		QCOMPARE (account->OwningPlugin (), &plugin);
		QCOMPARE (account->Serialize (), written);

		// Built from its fields, the account writes the same.
		Account built { name, &plugin };
		built.SetTrusted (trusted);
		built.SetUserID (userId);
		built.SetAccessToken (token);
		QCOMPARE (built.Serialize (), written);
	}

	void accountId ()
	{
		QObject plugin;
		QCOMPARE (Account ("Home", &plugin).AccountId (), QByteArray { "Cumbrel.Brunnel_Home" });
		// The name goes into the ID as UTF-8, so the single character U+00E9 becomes the two bytes
		// c3 a9.
		QCOMPARE (Account ("H\u00e9", &plugin).AccountId (), QByteArray { "Cumbrel.Brunnel_H\xc3\xa9" });
	}
};

QTEST_GUILESS_MAIN (RecordTest)
#include "recordtest.moc"
