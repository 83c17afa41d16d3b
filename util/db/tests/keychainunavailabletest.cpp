/*
 * Points the process at a session bus that does not exist, then checks that writing and reading
 * both report Unavailable and that the secret turns up in no readable file below the home
 * directory.
 */
#include <QtTest>
#include <QDirIterator>
#include <util/db/keychaincredentialstore.h>

namespace Velnor::Util
{
	class KeychainUnavailableTest : public QObject
	{
		Q_OBJECT

		const QString Secret_ { "keychain-test-secret-7f3a" };
	private slots:
		void initTestCase ()
		{
			// A session bus where nobody listens, before anything connects to one.
			qputenv ("DBUS_SESSION_BUS_ADDRESS",
					"unix:path=" + QFile::encodeName (QDir::homePath ()) + "/no-bus-here");
		}

		// Without a session keyring the store fails visibly; it never falls back to a file.
		void failsVisibly ()
		{
			KeychainCredentialStore store { "VelnorTest" };
			// Announced in advance, as the test fails if the warning does not come. One
			// announcement covers one message, hence the second before Read.
			QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "credential store failed for \"test key\"" });
			const auto& written = store.Write ("test key", Secret_);
			QCOMPARE (written.Status_, ICredentialStore::Status::Unavailable);
			QVERIFY (!written.Error_.isEmpty ());

			QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "credential store failed for \"test key\"" });
			const auto& read = store.Read ("test key");
			QCOMPARE (read.Status_, ICredentialStore::Status::Unavailable);
			QVERIFY (read.Secret_.isEmpty ());

			// Hidden files are included, since a fallback could just as well write to a dot file.
			QDirIterator it { QDir::homePath (), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories };
			while (it.hasNext ())
			{
				QFile file { it.next () };
				if (file.open (QIODevice::ReadOnly))
					QVERIFY2 (!file.readAll ().contains (Secret_.toUtf8 ()), qPrintable (file.fileName ()));
			}
		}
	};
}

QTEST_GUILESS_MAIN (Velnor::Util::KeychainUnavailableTest)
#include "keychainunavailabletest.moc"
