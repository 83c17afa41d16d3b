#include <QtTest>
#include <QDirIterator>
#include <QStandardPaths>
#include <util/db/keychaincredentialstore.h>
#include <tests/support/secretservice.h>

namespace Velnor::Util
{
	namespace
	{
		// Every file below the directory that holds the text, but the keyrings'.
		QStringList FilesHolding (const QString& dir, const QByteArray& text)
		{
			const auto& keyrings = QDir { TestSupport::SecretService::GetKeyringsDir () }.absolutePath () + '/';
			QStringList result;
			QDirIterator it { dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories };
			while (it.hasNext ())
			{
				const auto& path = QFileInfo { it.next () }.absoluteFilePath ();
				if (path.startsWith (keyrings))
					continue;
				QFile file { path };
				if (file.open (QIODevice::ReadOnly) && file.readAll ().contains (text))
					result << path;
			}
			return result;
		}
	}

	// The store against a real Secret Service: gnome-keyring-daemon on a bus of the test's own.
	class KeychainTest : public QObject
	{
		Q_OBJECT

		std::unique_ptr<TestSupport::SecretService> Service_;
	private slots:
		void initTestCase ()
		{
			Service_ = std::make_unique<TestSupport::SecretService> ();
			QVERIFY2 (Service_->Start ("velnor test password"), qPrintable (Service_->GetError ()));
			// Before anything in this process connects to a session bus.
			qputenv ("DBUS_SESSION_BUS_ADDRESS", Service_->GetAddress ().toUtf8 ());
		}

		void cleanupTestCase ()
		{
			Service_.reset ();
		}

		void storeReadOverwriteRemove ()
		{
			const QString first { "first-secret-5c1e9b" };
			const QString second { "second-secret-a47d02" };

			KeychainCredentialStore store { "VelnorTest" };
			QCOMPARE (store.Read ("site key").Status_, ICredentialStore::Status::NotFound);

			auto result = store.Write ("site key", first);
			QVERIFY2 (result.IsOk (), qPrintable (result.Error_));
			result = store.Read ("site key");
			QVERIFY2 (result.IsOk (), qPrintable (result.Error_));
			QCOMPARE (result.Secret_, first);

			// Another service name is another entry.
			QCOMPARE (KeychainCredentialStore { "VelnorOther" }.Read ("site key").Status_,
					ICredentialStore::Status::NotFound);

			QVERIFY (store.Write ("site key", second).IsOk ());
			QCOMPARE (store.Read ("site key").Secret_, second);

			// A store made later finds the entry.
			QCOMPARE (KeychainCredentialStore { "VelnorTest" }.Read ("site key").Secret_, second);

			QVERIFY (store.Remove ("site key").IsOk ());
			QCOMPARE (store.Read ("site key").Status_, ICredentialStore::Status::NotFound);

			// The login keyring was written, and no other file of the test's directories holds a secret.
			QVERIFY (QFile::exists (TestSupport::SecretService::GetKeyringsDir () + "/login.keyring"));
			for (const auto location : { QStandardPaths::HomeLocation, QStandardPaths::GenericDataLocation,
						QStandardPaths::GenericConfigLocation, QStandardPaths::GenericCacheLocation,
						QStandardPaths::RuntimeLocation })
			{
				const auto& dir = QStandardPaths::writableLocation (location);
				for (const auto& secret : { first, second })
					QCOMPARE (FilesHolding (dir, secret.toUtf8 ()), QStringList {});
			}
		}
	};
}

QTEST_GUILESS_MAIN (Velnor::Util::KeychainTest)
#include "keychaintest.moc"
