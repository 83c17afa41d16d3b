#include <QtTest>
#include <QDirIterator>
#include <util/db/keychaincredentialstore.h>

namespace Velnor::Util
{
	class KeychainTest : public QObject
	{
		Q_OBJECT
	private slots:
		// Without a session keyring (as in the test sandbox) the store fails
		// visibly; it never falls back to a file.
		void writeReadOrFailVisibly ()
		{
			const QString secret { "keychain-test-secret-7f3a" };
			KeychainCredentialStore store { "VelnorTest" };
			const auto& written = store.Write ("test key", secret);
			if (written.IsOk ())
			{
				const auto& read = store.Read ("test key");
				QVERIFY (read.IsOk ());
				QCOMPARE (read.Secret_, secret);
				QVERIFY (store.Remove ("test key").IsOk ());
				QCOMPARE (store.Read ("test key").Status_, ICredentialStore::Status::NotFound);
			}
			else
			{
				QCOMPARE (written.Status_, ICredentialStore::Status::Unavailable);
				QVERIFY (!written.Error_.isEmpty ());
				QVERIFY (!store.Read ("test key").IsOk ());
			}

			QDirIterator it { QDir::homePath (), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories };
			while (it.hasNext ())
			{
				QFile file { it.next () };
				if (file.open (QIODevice::ReadOnly))
					QVERIFY2 (!file.readAll ().contains (secret.toUtf8 ()), qPrintable (file.fileName ()));
			}
		}
	};
}

QTEST_GUILESS_MAIN (Velnor::Util::KeychainTest)
#include "keychaintest.moc"
