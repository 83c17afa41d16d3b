/*
 * Checks the network helpers: local address listing, the private IPv4 test, socket error texts,
 * the tree built from an SSL error and the keys that store SSL exceptions. Slots named with _data
 * fill a table of rows, and Qt Test runs the slot of the matching name once for each row, which
 * reads its values with QFETCH. A failed QVERIFY or QCOMPARE returns from the slot at once, so
 * size checks here stand before the element access that relies on them.
 */
#include <QtTest>
#include <QSslCertificate>
#include <QSslError>
#include <QTreeWidgetItem>
#include <util/network/addresses.h>
#include <util/network/socketerrors.h>
#include <util/network/sslerror2treeitem.h>
#include <util/network/sslexceptionkeys.h>

namespace Velnor::Util
{
	namespace
	{
		// A self-signed certificate without any issuer field but the common name.
		const char *CertPem = R"(-----BEGIN CERTIFICATE-----
MIIBdjCCARugAwIBAgIUUrak39Dt9fKHsYErNi+xIssalNYwCgYIKoZIzj0EAwIw
DzENMAsGA1UEAwwEdGVzdDAgFw0yNjEyMjYxNzM0NTJaGA8yMTI2MTIwMjE3MzQ1
MlowDzENMAsGA1UEAwwEdGVzdDBZMBMGByqGSM49AgEGCCqGSM49AwEHA0IABH+D
lsvvzZDqTb5IZg+FsVGO8oprM8Kw6bMDajXBhyxoNq+DKxeesRi/G9T8x52SSMqJ
k9qcng4ywb1cJ/cCoFGjUzBRMB0GA1UdDgQWBBSw8o1lVl4Tgn1mIeSCkKRISiOg
5TAfBgNVHSMEGDAWgBSw8o1lVl4Tgn1mIeSCkKRISiOg5TAPBgNVHRMBAf8EBTAD
AQH/MAoGCCqGSM49BAMCA0kAMEYCIQCwSBbUkF2uwVkzbT0uT5xRqxR3qUwv9ffu
tPiLz+KYZgIhAIQoLI2aN+Ov/6tlTPFoG32WFFCSfmAwAG+y+9hRQZA5
-----END CERTIFICATE-----
)";

		// Reads column 0 of the direct children in order, so one comparison covers the labels,
		// their order and their count.
		QStringList ChildLabels (const QTreeWidgetItem *item)
		{
			QStringList result;
			for (int i = 0; i < item->childCount (); ++i)
				result << item->child (i)->text (0);
			return result;
		}
	}

	class NetworkUtilsTest : public QObject
	{
		Q_OBJECT
	private slots:
		void addresses ()
		{
			const auto& all = GetAllAddresses ();
			QVERIFY (all.contains (QHostAddress { QHostAddress::Any }));
			// contains () alone would let a duplicate through, so the count pins the wildcard
			// address to one entry.
			QCOMPARE (all.count (QHostAddress { QHostAddress::Any }), 1);
			for (const auto& address : all)
				QVERIFY (address.scopeId ().isEmpty ());

			// Port 8080 must come back as text beside each host. With no address returned the loop
			// body doesn't run.
			for (const auto& [host, port] : GetLocalAddresses (8080))
			{
				QVERIFY (IsPrivateIPv4 (QHostAddress { host }));
				QCOMPARE (port, QString { "8080" });
			}
		}

		void privateNetworks_data ()
		{
			QTest::addColumn<QString> ("address");
			QTest::addColumn<bool> ("isPrivate");
			QTest::newRow ("192.168") << "192.168.1.5" << true;
			QTest::newRow ("10") << "10.1.2.3" << true;
			QTest::newRow ("172.16") << "172.16.0.1" << true;
			QTest::newRow ("172.31") << "172.31.255.255" << true;
			QTest::newRow ("172.32") << "172.32.0.1" << false;
			QTest::newRow ("loopback") << "127.0.0.1" << false;
			QTest::newRow ("public") << "8.8.8.8" << false;
			QTest::newRow ("ipv6") << "fd00::1" << false;
		}

		void privateNetworks ()
		{
			QFETCH (QString, address);
			QFETCH (bool, isPrivate);
			QCOMPARE (IsPrivateIPv4 (QHostAddress { address }), isPrivate);
		}

		void socketErrors_data ()
		{
			QTest::addColumn<int> ("code");
			QTest::addColumn<QString> ("text");
			QTest::newRow ("refused") << 0 << "connection refused";
			QTest::newRow ("resource") << 4 << "system ran out of sockets";
			QTest::newRow ("address") << 9 << "specified address doesn't belong to the host";
			QTest::newRow ("ssl") << 13 << "SSL handshake failed";
			QTest::newRow ("proxy protocol") << 18 << "proxy protocol error";
			QTest::newRow ("unknown") << -1 << "unknown error";
			// 19 follows the proxy protocol row and must get the same fallback text as -1.
			QTest::newRow ("19") << 19 << "unknown error";
		}

		void socketErrors ()
		{
			QFETCH (int, code);
			QFETCH (QString, text);
			QCOMPARE (GetSocketErrorString (static_cast<QAbstractSocket::SocketError> (code)), text);
		}

		void sslTreeWithoutCertificate ()
		{
			// The caller owns the returned item; deleting it frees its children too.
			std::unique_ptr<QTreeWidgetItem> item { SslError2TreeItem (QSslError { QSslError::UnspecifiedError }) };
			QCOMPARE (item->text (0), QString { "Error:" });
			QCOMPARE (item->childCount (), 1);
			QCOMPARE (item->child (0)->text (1), QString { "(No certificate available for this error)" });
		}

		void sslTreeWithCertificate ()
		{
			const auto& certs = QSslCertificate::fromData (CertPem);
			QCOMPARE (certs.size (), 1);
			const QSslError error { QSslError::SelfSignedCertificate, certs.at (0) };
			std::unique_ptr<QTreeWidgetItem> item { SslError2TreeItem (error) };
			QCOMPARE (item->text (1), error.errorString ());
			QCOMPARE (ChildLabels (item.get ()), (QStringList {
						"Valid:", "Effective date:", "Expiry date:", "Version:", "Serial number:",
						"MD5 digest:", "SHA1 digest:", "Issuer info", "Subject info" }));
			QCOMPARE (item->child (5)->text (1), QString::fromLatin1 (certs.at (0).digest (QCryptographicHash::Md5).toHex ()));
			// Children 7 and 8 are the issuer and subject nodes by the label list above; the
			// certificate's issuer holds one field, so one label is expected.
			QCOMPARE (ChildLabels (item->child (7)), QStringList { "Common name:" });
			QCOMPARE (item->child (8)->child (0)->text (1), QString { "test" });
		}

		void exceptionKeys_data ()
		{
			QTest::addColumn<QString> ("url");
			QTest::addColumn<QString> ("resource");
			QTest::newRow ("path") << "https://example.com/a/b" << "https://example.com/a/b";
			QTest::newRow ("query and fragment") << "https://example.com:8443/p?token=secret#x" << "https://example.com:8443/p";
			QTest::newRow ("user info") << "https://user:pw@example.com/" << "https://example.com/";
			// Escapes already in the URL must stay as they are: were %2F decoded, the resource
			// would read a/b and name another path.
			QTest::newRow ("percent and backslash") << "https://example.com/a%2Fb%5C" << "https://example.com/a%2Fb%5C";
		}

		void exceptionKeys ()
		{
			QFETCH (QString, url);
			QFETCH (QString, resource);
			QCOMPARE (GetSslExceptionResource (QUrl { url }), resource);

			const auto& key = EncodeSslExceptionKey (resource);
			// QSettings takes both slashes in a key as group separators, so the encoded key may
			// hold neither.
			QVERIFY (!key.contains ('/'));
			QVERIFY (!key.contains ('\\'));
			QCOMPARE (DecodeSslExceptionKey (key), resource);

			// The key survives a settings store.
			QSettings settings { QDir::temp ().filePath ("keys.ini"), QSettings::IniFormat };
			settings.beginGroup ("SSL exceptions");
			settings.setValue (key, true);
			// childKeys () lists the direct keys of the group, so a key split into subgroups would
			// be missing.
			QVERIFY (settings.childKeys ().contains (key));
			settings.endGroup ();
			settings.clear ();
		}
	};
}

QTEST_MAIN (Velnor::Util::NetworkUtilsTest)
#include "networkutilstest.moc"
