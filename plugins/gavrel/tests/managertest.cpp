// The certificate store: its files, the CA list it applies and the trust that follows
// from it against a real TLS server.
#include <QtTest>
#include <QDir>
#include <QFile>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QtEndian>
#include <future>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <tests/support/childprocess.h>
#include <tests/support/opensslpeer.h>
#include <plugins/gavrel/certsmodel.h>
#include <plugins/gavrel/manager.h>
#include "gavrelfixture.h"
#include "ondemand.h"
#include <tests/support/files.h>

using namespace Velnor;
using namespace Velnor::Gavrel;
using Velnor::TestSupport::ReadFile;
using Velnor::TestSupport::WriteFile;
using Test::ModelCerts;
using Test::LoadsRootsOnDemand;
using Test::HandshakeErrors;

namespace
{
	QString DataDir ()
	{
		return QDir::homePath () + "/.velnor/gavrel";
	}

	QString DataFile (const QString& name)
	{
		return DataDir () + "/" + name;
	}

	ino_t Inode (const QString& path)
	{
		struct stat st {};
		// Gives 0 when the file cannot be examined, so a file missing both before and after
		// compares equal.
		return ::stat (QFile::encodeName (path).constData (), &st) ? 0 : st.st_ino;
	}

	// A record as it lies in the files: a big-endian length, then the bytes.
	QByteArray Record (const QByteArray& data)
	{
		char length [4];
		// For 16 bytes of data the length is 00 00 00 10. The explicit size of 4 below keeps those
		// zero bytes, which would otherwise end the string.
		qToBigEndian<quint32> (data.size (), length);
		return QByteArray { length, 4 } + data;
	}

	QList<QSslCertificate> DefaultCAs ()
	{
		// The default configuration belongs to the whole process, so this shows what the Manager
		// applied last.
		return QSslConfiguration::defaultConfiguration ().caCertificates ();
	}

	using Records = QList<QStringList>;
}

// Checks a Manager from outside: by its models, its two files, the process-wide CA list and real
// handshakes. The data rows name certificates; Named turns the names into certificates made once
// in initTestCase, and RecordsBytes turns them into file contents. A Manager reads its files when
// it is constructed, so tests prepare the files first, and they construct a second Manager to
// prove that a change was saved. The data directory is emptied before each row, but the default
// SSL configuration carries over until the next Manager applies its list.
class ManagerTest : public QObject
{
	Q_OBJECT

	QTemporaryDir Dir_;
	// Made in initTestCase. The directory is declared before it and the server after it, so on
	// destruction the server goes first and its files last.
	std::unique_ptr<TestSupport::OpensslCerts> Certs_;
	QMap<QString, QSslCertificate> ByName_;
	std::unique_ptr<TestSupport::OpensslServer> Server_;

	// Keeps order and duplicates. The name "null" asks for a null certificate on purpose, but a
	// misspelt name gives one as well.
	QList<QSslCertificate> Named (const QStringList& names) const
	{
		QList<QSslCertificate> result;
		for (const auto& name : names)
			result << (name == "null" ? QSslCertificate {} : ByName_.value (name));
		return result;
	}

	// Each inner list becomes one record: { { "L1", "L2" } } is one length followed by two PEM
	// blocks, { { "L1" }, { "L2" } } is two records. No records give no bytes, which is what the
	// file holds after the last removal.
	QByteArray RecordsBytes (const Records& records) const
	{
		QByteArray result;
		for (const auto& record : records)
		{
			QByteArray pem;
			for (const auto& cert : Named (record))
				pem += cert.toPem ();
			result += Record (pem);
		}
		return result;
	}

	static void WriteFile (const QString& name, const QByteArray& data)
	{
		// The directory is missing at this point, because init removed it.
		QDir {}.mkpath (DataDir ());
		QFile file { DataFile (name) };
		QVERIFY (file.open (QIODevice::WriteOnly));
		file.write (data);
	}

	static Manager::SystemCertsSource_f Source (const QList<QSslCertificate>& certs)
	{
		// Captures a copy, so the source does not depend on the caller's list.
		return [certs] { return certs; };
	}

private slots:
	void initTestCase ()
	{
		// Installed for the whole run; init empties the collected list, so a test sees only the
		// warnings of its own row.
		qInstallMessageHandler (Test::CollectWarnings);
		Certs_ = std::make_unique<TestSupport::OpensslCerts> (Dir_.path ());
		const QMap<QString, QString> subjects
		{
			{ "A", "/O=Alpha Trust/CN=Alpha Root" },
			{ "B", "/O=Beta Trust/CN=Beta Root" },
			{ "C", "/O=Gamma Trust/CN=Gamma Root" },
			{ "D", "/O=Delta Trust/CN=Delta Root" },
			{ "X", "/O=Gone Trust/CN=Gone Root" },
			{ "L1", "/O=Local/CN=Local One" },
			{ "L2", "/O=Local/CN=Local Two" },
			{ "L3", "/O=Other Local/CN=Local Three" },
			{ "tlsca", "/O=Loopback Test/CN=Loopback Test CA" },
		};
		for (auto i = subjects.begin (); i != subjects.end (); ++i)
		{
			ByName_ [i.key ()] = Certs_->MakeCa (i.key (), i.value ());
			QVERIFY (!ByName_ [i.key ()].isNull ());
		}
		// The name matches the "localhost" that HandshakeErrors expects of its peer, so the
		// handshakes depend only on whether tlsca is trusted.
		QVERIFY (!Certs_->MakeSigned ("server", "tlsca", "/CN=localhost").isNull ());

		Server_ = std::make_unique<TestSupport::OpensslServer> ();
		QVERIFY (Server_->Start (Certs_->CertFile ("server"), Certs_->KeyFile ("server")));
	}

	void init ()
	{
		QDir { DataDir () }.removeRecursively ();
		Test::Warnings ().clear ();
	}

	void edgeCases_data ()
	{
		// The two files are written before the store starts; then add, remove and disable are
		// applied in that order. The columns from "added" on are the expected results. The warning
		// is a part of a message, and an empty one is not checked.
		QTest::addColumn<QStringList> ("systems");
		QTest::addColumn<Records> ("localsFile");
		QTest::addColumn<Records> ("blacklistFile");
		QTest::addColumn<QStringList> ("add");
		QTest::addColumn<QStringList> ("remove");
		QTest::addColumn<QStringList> ("disable");
		QTest::addColumn<int> ("added");
		QTest::addColumn<QStringList> ("cas");
		QTest::addColumn<QStringList> ("systemModel");
		QTest::addColumn<QStringList> ("blacklisted");
		QTest::addColumn<QString> ("warning");

		// The first occurrence keeps its place: A, B, A, C, B becomes A, B, C.
		QTest::newRow ("missing files: the de-duplicated system list")
				<< QStringList { "A", "B", "A", "C", "B" } << Records {} << Records {}
				<< QStringList {} << QStringList {} << QStringList {}
				<< 0 << QStringList { "A", "B", "C" } << QStringList { "A", "B", "C" } << QStringList {} << QString {};
		// X is not among the system certificates, yet it must stay in the file, ahead of the newly
		// disabled B.
		QTest::newRow ("a stale blacklist entry is kept and does nothing")
				<< QStringList { "A", "B" } << Records {} << Records { { "X" } }
				<< QStringList {} << QStringList {} << QStringList { "B" }
				<< 0 << QStringList { "A" } << QStringList { "A", "B" } << QStringList { "X", "B" } << QString {};
		// A is off the CA list, but it still counts as a system certificate, so adding it must not
		// bring it back as a local one.
		QTest::newRow ("a system copy, even blacklisted, is refused")
				<< QStringList { "A", "B" } << Records {} << Records { { "A" } }
				<< QStringList { "A", "B" } << QStringList {} << QStringList {}
				<< 0 << QStringList { "B" } << QStringList { "A", "B" } << QStringList { "A" } << "certificate is already added";
		QTest::newRow ("known and null certificates add nothing")
				<< QStringList { "A" } << Records { { "L1" } } << Records {}
				<< QStringList { "null", "L1", "A" } << QStringList {} << QStringList {}
				<< 0 << QStringList { "A", "L1" } << QStringList { "A" } << QStringList {} << "the certificate is null";
		// The second L2 is refused, so the count is 2, and the order of adding is kept: L2 before
		// L1.
		QTest::newRow ("one certificate given twice is added once")
				<< QStringList { "A" } << Records {} << Records {}
				<< QStringList { "L2", "L1", "L2" } << QStringList {} << QStringList {}
				<< 2 << QStringList { "A", "L2", "L1" } << QStringList { "A" } << QStringList {} << "certificate is already added";
		// Nothing changes the store here, so the file keeps its single record, and only the
		// loading of all three is checked.
		QTest::newRow ("a bundle of three in one record")
				<< QStringList { "A" } << Records { { "L1", "L2", "L3" } } << Records {}
				<< QStringList {} << QStringList {} << QStringList {}
				<< 0 << QStringList { "A", "L1", "L2", "L3" } << QStringList { "A" } << QStringList {} << QString {};
		// L2 was never stored, so removing it must leave L1 alone; removing L1 then empties the
		// list.
		QTest::newRow ("the last removal")
				<< QStringList { "A" } << Records { { "L1" } } << Records {}
				<< QStringList {} << QStringList { "L2", "L1" } << QStringList {}
				<< 0 << QStringList { "A" } << QStringList { "A" } << QStringList {} << QString {};
		// The second C neither adds another entry nor switches the first one back. The list keeps
		// the order of disabling: C, A.
		QTest::newRow ("disabling one twice")
				<< QStringList { "A", "B", "C" } << Records {} << Records {}
				<< QStringList {} << QStringList {} << QStringList { "C", "A", "C" }
				<< 0 << QStringList { "B" } << QStringList { "A", "B", "C" } << QStringList { "C", "A" } << QString {};
	}

	void edgeCases ()
	{
		QFETCH (QStringList, systems);
		QFETCH (Records, localsFile);
		QFETCH (Records, blacklistFile);
		QFETCH (QStringList, add);
		QFETCH (QStringList, remove);
		QFETCH (QStringList, disable);
		QFETCH (int, added);
		QFETCH (QStringList, cas);
		QFETCH (QStringList, systemModel);
		QFETCH (QStringList, blacklisted);
		QFETCH (QString, warning);

		// With no records the file is not created at all, so these rows also cover a start without
		// files.
		if (!localsFile.isEmpty ())
			WriteFile ("locals", RecordsBytes (localsFile));
		if (!blacklistFile.isEmpty ())
			WriteFile ("blacklist", RecordsBytes (blacklistFile));
		// Taken after the test's own writing and before the store exists, so any later difference
		// is the store's doing.
		const auto localsInode = Inode (DataFile ("locals"));
		const auto& localsBefore = ReadFile (DataFile ("locals"));

		Manager manager { Source (Named (systems)) };
		// Blacklisted system certificates stay in the model; only the CA list drops them.
		QCOMPARE (ModelCerts (*manager.GetSystemModel ()), Named (systemModel));

		// Nothing added: neither "locals" is written nor the list applied again.
		auto config = QSslConfiguration::defaultConfiguration ();
		const auto& applied = config.caCertificates ();
		// D serves as a marker: it replaces the applied list, so if the store applies its list
		// again, D disappears.
		config.setCaCertificates ({ ByName_ ["D"] });
		QSslConfiguration::setDefaultConfiguration (config);

		QCOMPARE (manager.AddCerts (Named (add)), added);
		if (!add.isEmpty () && !added)
		{
			QCOMPARE (DefaultCAs (), Named ({ "D" }));
			// Equal bytes alone would not reveal a save that put a new file with the same content
			// in place; the inode does.
			QCOMPARE (Inode (DataFile ("locals")), localsInode);
			QCOMPARE (ReadFile (DataFile ("locals")), localsBefore);
		}
		// Puts back the list that the marker replaced. When something was added this is skipped,
		// since the store itself must have replaced the marker by then.
		if (!added)
		{
			config.setCaCertificates (applied);
			QSslConfiguration::setDefaultConfiguration (config);
		}

		for (const auto& cert : Named (remove))
			manager.RemoveCert (cert);
		for (const auto& cert : Named (disable))
			manager.ToggleBlacklist (cert, true);

		QCOMPARE (DefaultCAs (), Named (cas));
		// Were Qt still loading roots on demand, a root missing from the list could be trusted all
		// the same.
		QVERIFY (!LoadsRootsOnDemand ());
		// Goes through all the names, so a certificate blacklisted by mistake is found too.
		for (const auto& name : ByName_.keys ())
			QCOMPARE (manager.IsBlacklisted (ByName_ [name]), blacklisted.contains (name));
		if (!warning.isEmpty ())
			QVERIFY2 (Test::Warnings ().filter (warning).size () > 0, qPrintable (Test::Warnings ().join ("\n")));

		QStringList locals;
		// The local certificates are those on the CA list that the system source lacks: with A,
		// L2, L1 on the list and A from the system, L2 and L1 remain.
		for (const auto& name : cas)
			if (!systems.contains (name))
				locals << name;
		QCOMPARE (ModelCerts (*manager.GetLocalModel ()), Named (locals));

		// The files hold the lists as records of one certificate each.
		if (added || !remove.isEmpty ())
		{
			Records expected;
			for (const auto& name : locals)
				expected << QStringList { name };
			// After the last removal the expected content is empty, so the file's existence is
			// checked separately.
			QVERIFY (QFile::exists (DataFile ("locals")));
			QCOMPARE (ReadFile (DataFile ("locals")), RecordsBytes (expected));
		}
		if (!disable.isEmpty ())
		{
			Records expected;
			for (const auto& name : blacklisted)
				expected << QStringList { name };
			// Compared as bytes, so the order counts too: the stale X comes first, then B.
			QCOMPARE (ReadFile (DataFile ("blacklist")), RecordsBytes (expected));
		}

		// A new store reads the same state back.
		{
			// The constructor applies the CA list again from the files, so the checks below cover
			// loading and not just the first store's memory.
			Manager again { Source (Named (systems)) };
			QCOMPARE (DefaultCAs (), Named (cas));
			QCOMPARE (ModelCerts (*again.GetLocalModel ()), Named (locals));
			for (const auto& name : ByName_.keys ())
				QCOMPARE (again.IsBlacklisted (ByName_ [name]), blacklisted.contains (name));
		}
	}

	void recordsAsBytes ()
	{
		Manager manager { Source (Named ({ "A" })) };
		QCOMPARE (manager.AddCerts (Named ({ "L1", "L3" })), 2);
		manager.ToggleBlacklist (ByName_ ["A"], true);

		const auto& l1 = ByName_ ["L1"].toPem ();
		const auto& l3 = ByName_ ["L3"].toPem ();
		QVERIFY (l1.startsWith ("-----BEGIN CERTIFICATE-----\n"));
		QVERIFY (l1.endsWith ("-----END CERTIFICATE-----\n"));
		// Builds the length without the Record helper, so an error there cannot hide one in the
		// store. A size of 1200 is 4b0 in hex, padded to 000004b0, which gives the bytes 00 00 04
		// b0.
		const QByteArray expected = QByteArray::fromHex (QByteArray::number (l1.size (), 16).rightJustified (8, '0')) + l1 +
				QByteArray::fromHex (QByteArray::number (l3.size (), 16).rightJustified (8, '0')) + l3;
		QCOMPARE (ReadFile (DataFile ("locals")), expected);

		const auto& a = ByName_ ["A"].toPem ();
		QCOMPARE (ReadFile (DataFile ("blacklist")),
				QByteArray::fromHex (QByteArray::number (a.size (), 16).rightJustified (8, '0')) + a);
	}

	void damagedFiles_data ()
	{
		QTest::addColumn<QByteArray> ("tail");

		// Only two of the four length bytes.
		QTest::newRow ("cut short in the length") << QByteArray { "\x00\x00", 2 };
		// The text has 32 bytes, so the record has 36; the first 20 are the length and 16 of the
		// 32 bytes it announces.
		QTest::newRow ("cut short in the data") << Record ("-----BEGIN CERTIFICATE-----\nMIIB").left (20);
		// Announces 2147483647 bytes and holds three. The literal is split so that "abc" is not
		// read as part of the last hex escape.
		QTest::newRow ("a length past the end") << QByteArray { "\x7f\xff\xff\xff" "abc", 7 };
		// The framing is whole here; only the content is unusable.
		QTest::newRow ("no certificate in the record") << Record ("not a certificate");
	}

	void damagedFiles ()
	{
		QFETCH (QByteArray, tail);
		// The damage follows two good records, which must survive it.
		WriteFile ("locals", RecordsBytes ({ { "L1" }, { "L2" } }) + tail);
		Manager manager { Source (Named ({ "A" })) };
		QCOMPARE (ModelCerts (*manager.GetLocalModel ()), Named ({ "L1", "L2" }));
		QCOMPARE (DefaultCAs (), Named ({ "A", "L1", "L2" }));
	}

	void trustAgainstTlsServer ()
	{
		const auto port = Server_->GetPort ();
		const auto& ca = ByName_ ["tlsca"];
		const auto& systems = Named ({ "A", "B" });
		auto renewed = [&] (std::unique_ptr<Manager>& manager, const QList<QSslCertificate>& systems)
		{
			// The old store is destroyed before the new one is constructed, so the new one can
			// know only what was saved.
			manager.reset ();
			manager = std::make_unique<Manager> (Source (systems));
		};

		auto manager = std::make_unique<Manager> (Source (systems));
		// The server's certificate is signed by tlsca, which is neither in the system list nor
		// local yet.
		QVERIFY (HandshakeErrors (port).contains (QSslError::UnableToGetLocalIssuerCertificate));

		QCOMPARE (manager->AddCerts ({ ca }), 1);
		// Each call makes a new socket, which takes up the default configuration as it is at that
		// moment.
		QCOMPARE (HandshakeErrors (port), {});
		renewed (manager, systems);
		QCOMPARE (HandshakeErrors (port), {});

		manager->RemoveCert (ca);
		QVERIFY (!HandshakeErrors (port).isEmpty ());
		renewed (manager, systems);
		QVERIFY (!HandshakeErrors (port).isEmpty ());

		// The CA among the system's.
		const auto& withCa = Named ({ "A", "tlsca", "B" });
		renewed (manager, withCa);
		QCOMPARE (HandshakeErrors (port), {});

		// The source still delivers the CA, so only the blacklist can withhold the trust, both now
		// and after the restart below.
		manager->ToggleBlacklist (ca, true);
		QVERIFY (HandshakeErrors (port).contains (QSslError::UnableToGetLocalIssuerCertificate));
		QVERIFY (!LoadsRootsOnDemand ());
		renewed (manager, withCa);
		QVERIFY (HandshakeErrors (port).contains (QSslError::UnableToGetLocalIssuerCertificate));

		manager->ToggleBlacklist (ca, false);
		QCOMPARE (HandshakeErrors (port), {});
		// Lifting the blacklisting must be saved as well, or the new store would refuse the CA
		// again.
		renewed (manager, withCa);
		QCOMPARE (HandshakeErrors (port), {});
	}

	void osCertificatesAreDebians ()
	{
		const auto& os = Manager::GetOSCertificates ();
		QVERIFY (os.size () > 50);
		// Needs the certificate bundle at this path, as Debian installs it.
		const auto& bundle = QSslCertificate::fromPath ("/etc/ssl/certs/ca-certificates.crt");
		QVERIFY (!bundle.isEmpty ());
		QVERIFY (os.contains (bundle.first ()));

		// The real list minus one: that one is no longer trusted. Before, it is trusted
		// through the list or through Qt's own loading of the system's store.
		Manager manager;
		// An empty list is accepted only together with loading on demand; without that, nothing
		// would be trusted.
		QVERIFY (DefaultCAs ().contains (bundle.first ()) || (DefaultCAs ().isEmpty () && LoadsRootsOnDemand ()));
		// Leaving one root out takes an explicit list, so loading on demand must be off
		// afterwards.
		manager.ToggleBlacklist (bundle.first (), true);
		QVERIFY (!DefaultCAs ().contains (bundle.first ()));
		QVERIFY (!LoadsRootsOnDemand ());
	}

	void failedSaveKeepsOldFile ()
	{
		const auto& systems = Named ({ "A", "B", "C", "D" });
		{
			// Its own scope, so this store is gone before the file is read and the child starts.
			Manager manager { Source (systems) };
			manager.ToggleBlacklist (ByName_ ["A"], true);
		}
		const auto& before = ReadFile (DataFile ("blacklist"));
		QVERIFY (!before.isEmpty ());

		const auto& errPath = Dir_.filePath ("child.err");
		// The limit leaves room for the old record and 200 bytes more, which is too little for a
		// second certificate. Thus each save in the child fails, while the old file alone would
		// fit.
		const auto result = RunWithFileSizeLimit (before.size () + 200, errPath, [systems]
				{
					Manager manager { [systems] { return systems; } };
					manager.ToggleBlacklist (systems.at (1), true);
					manager.ToggleBlacklist (systems.at (2), true);
					// Exit code 0 means that the change holds in the child's memory although it
					// could not be saved.
					return manager.IsBlacklisted (systems.at (2)) ? 0 : 1;
				});
		QCOMPARE (result, 0);
		// A failed save must leave the old file complete, without a shortened or partly written
		// list.
		QCOMPARE (ReadFile (DataFile ("blacklist")), before);
		QVERIFY2 (ReadFile (errPath).contains ("cannot write file"), ReadFile (errPath).constData ());

		Manager manager { Source (systems) };
		QVERIFY (manager.IsBlacklisted (ByName_ ["A"]));
		QVERIFY (!DefaultCAs ().contains (ByName_ ["A"]));
	}

	void notRegularFilesRefused_data ()
	{
		QTest::addColumn<QString> ("file");
		QTest::addColumn<bool> ("throughLink");

		QTest::newRow ("locals a FIFO") << "locals" << false;
		QTest::newRow ("blacklist a FIFO") << "blacklist" << false;
		QTest::newRow ("locals a link to a FIFO") << "locals" << true;
	}

	// Opening a FIFO would block the start until a writer came; it is read as empty instead.
	void notRegularFilesRefused ()
	{
		QFETCH (QString, file);
		QFETCH (bool, throughLink);

		QDir {}.mkpath (DataDir ());
		// For the link rows the FIFO lies outside the data directory, and only the link carries
		// the store's file name.
		const auto& fifo = throughLink ? Dir_.filePath ("fifo") : DataFile (file);
		// Unlike the data directory, Dir_ is not emptied between rows, and mkfifo fails on a path
		// that exists.
		QFile::remove (fifo);
		QVERIFY (!::mkfifo (QFile::encodeName (fifo).constData (), 0600));
		if (throughLink)
			QVERIFY (QFile::link (fifo, DataFile (file)));

		const auto& systems = Named ({ "A", "B" });
		// The store starts in a thread of its own, so that a blocked open can be noticed and does
		// not hang the test.
		auto made = std::async (std::launch::async, [systems]
				{
					Manager manager { [systems] { return systems; } };
					// Adds the number of local groups to the blacklist flag as 0 or 1, so the sum
					// is 0 only if both files were read as empty.
					return manager.GetLocalModel ()->rowCount () + manager.IsBlacklisted (systems.at (0));
				});
		if (made.wait_for (std::chrono::seconds { 30 }) != std::future_status::ready)
		{
			// A writer that comes and goes lets the blocked open return.
			const auto writer = ::open (QFile::encodeName (fifo).constData (), O_WRONLY | O_NONBLOCK);
			::close (writer);
			// The future of std::async waits in its destructor, so the thread must be able to
			// finish before QFAIL returns from here.
			made.wait ();
			QFAIL ("the store blocked on the FIFO");
		}
		QCOMPARE (made.get (), 0);
		// Read only after get has returned, as the thread appends to the same unlocked list.
		// Filtering by path as well ties the one warning to the file of this row.
		QCOMPARE (Test::Warnings ().filter ("refusing what is not a regular file").filter (DataFile (file)).size (), 1);

		// The next change writes a regular file in its place (through a link, at its target).
		{
			// Changes both lists, so whichever file was the FIFO gets written.
			Manager manager { Source (systems) };
			QCOMPARE (manager.AddCerts (Named ({ "L1" })), 1);
			manager.ToggleBlacklist (ByName_ ["A"], true);
		}
		// Follows links, so in the link row it is the target that must be a regular file.
		QVERIFY (QFileInfo { DataFile (file) }.isFile ());
		Manager manager { Source (systems) };
		QCOMPARE (ModelCerts (*manager.GetLocalModel ()), Named ({ "L1" }));
		QVERIFY (manager.IsBlacklisted (ByName_ ["A"]));
	}

	void dataDirGoneAtLaterSave ()
	{
		Manager manager { Source (Named ({ "A" })) };
		QCOMPARE (manager.AddCerts (Named ({ "L1" })), 1);
		const auto& before = ReadFile (DataFile ("locals"));

		// A file where the directory was: it cannot be made again.
		const auto& aside = QDir::homePath () + "/.velnor/gavrel-aside";
		// Moved and not deleted, so the saved file can be compared at the end.
		QVERIFY (QDir {}.rename (DataDir (), aside));
		{
			QFile blocker { DataDir () };
			QVERIFY (blocker.open (QIODevice::WriteOnly));
			blocker.write ("in the way");
		}
		QVERIFY (QFileInfo { DataDir () }.isFile ());

		// The count is still 1: the certificate is added in memory and applied even though it
		// cannot be saved.
		QCOMPARE (manager.AddCerts (Named ({ "L2" })), 1);
		manager.ToggleBlacklist (ByName_ ["A"], true);
		// At least one warning for each of the two failed saves, that of the locals and that of
		// the blacklist.
		QVERIFY (Test::Warnings ().filter ("cannot get the data directory").size () >= 2);
		// A is disabled and L2 is added, although neither change reached the disk.
		QCOMPARE (DefaultCAs (), Named ({ "L1", "L2" }));

		QVERIFY (QFile::remove (DataDir ()));
		// Must be moved back here, since init removes only the data directory and would leave the
		// renamed one behind.
		QVERIFY (QDir {}.rename (aside, DataDir ()));
		// The file still holds L1 alone, and no blacklist was ever written.
		QCOMPARE (ReadFile (DataFile ("locals")), before);
		QVERIFY (!QFile::exists (DataFile ("blacklist")));
	}
};

// Needs no widgets, so a QCoreApplication is enough and no display is required.
QTEST_GUILESS_MAIN (ManagerTest)
#include "managertest.moc"
