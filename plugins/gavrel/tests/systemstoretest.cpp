// The store of the operating system's certificates, which Qt also loads itself when a
// handshake needs one: what the first handshakes after a store is made trust, and when the
// system's certificates are read. Every case runs in a fresh copy of this program whose
// system store holds one test CA only ("system"), against a TLS server signed by it and
// one signed by a CA the user may import ("local").
#include <QtTest>
#include <QDir>
#include <QFile>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <tests/support/ciskip.h>
#include <tests/support/opensslpeer.h>
#include <plugins/gavrel/certfiles.h>
#include <plugins/gavrel/certsmodel.h>
#include <plugins/gavrel/manager.h>
#include "gavrelfixture.h"
#include "ondemand.h"

using namespace Velnor;
using namespace Velnor::Gavrel;
using Test::HandshakeErrors;
using Test::LoadsRootsOnDemand;
using Test::ModelCerts;

namespace
{
	// These variables carry the set-up from the outer process to the copy it starts: a marker, the
	// certificate directory and the ports of the two servers.
	const QString InsideVar = "VELNOR_TEST_IN_OWN_SYSTEM_STORE";
	const QString CertsVar = "VELNOR_TEST_CERTS";
	const QString SystemPortVar = "VELNOR_TEST_SYSTEM_SIGNED_PORT";
	const QString LocalPortVar = "VELNOR_TEST_LOCAL_SIGNED_PORT";

	bool Inside ()
	{
		// Only the presence of the marker counts, not its value.
		return qEnvironmentVariableIsSet (qPrintable (InsideVar));
	}

	// An empty name gives the directory itself with a trailing slash, which init relies on. The
	// copy's environment is built from this process's own, so both resolve the same home.
	QString DataFile (const QString& name)
	{
		return QDir::homePath () + "/.velnor/gavrel/" + name;
	}

	// Replaces the whole file, and an empty list is allowed. The file is closed on return, so a
	// copy started afterwards reads it complete. A failed check leaves only this helper, not the
	// calling case.
	void WriteFile (const QString& name, const QList<QSslCertificate>& certs)
	{
		QDir {}.mkpath (QFileInfo { DataFile (name) }.path ());
		QFile file { DataFile (name) };
		QVERIFY (file.open (QIODevice::WriteOnly));
		file.write (WriteCertRecords (certs));
	}

	// Works on both sides, as CertsVar is set in the outer process by initTestCase and in the copy
	// by RunInside. A missing file gives a null certificate instead of a crash.
	QSslCertificate Cert (const QString& name)
	{
		const auto& certs = QSslCertificate::fromPath (qEnvironmentVariable (qPrintable (CertsVar)) + "/" + name + ".pem");
		return certs.value (0);
	}

	QList<QSslCertificate> Certs (const QStringList& names)
	{
		QList<QSslCertificate> result;
		for (const auto& name : names)
			result << Cert (name);
		return result;
	}

	quint16 Port (const QString& var)
	{
		return qEnvironmentVariableIntValue (qPrintable (var));
	}

	// Whether a first handshake with the server is accepted; a refusal must be for the issuer.
	void CheckTrust (const QString& portVar, bool trusted)
	{
		const auto& errors = HandshakeErrors (Port (portVar));
		// A mismatch returns from this helper only: the case is marked as failed but goes on to
		// its next check.
		QCOMPARE (errors.isEmpty (), trusted);
		if (!trusted)
			QVERIFY (errors.contains (QSslError::UnableToGetLocalIssuerCertificate));
	}
}

// Each case runs twice: the outer process prepares files and calls RunInside, then the copy enters
// the same function, sees Inside () and does the real checks.
class SystemStoreTest : public QObject
{
	Q_OBJECT

	QTemporaryDir Dir_;
	// These stay null in the copy, where initTestCase returns early. Being declared after Dir_,
	// they are destroyed before the directory that holds their files.
	std::unique_ptr<TestSupport::OpensslCerts> Certs_;
	std::unique_ptr<TestSupport::OpensslServer> SystemSigned_;
	std::unique_ptr<TestSupport::OpensslServer> LocalSigned_;
	std::unique_ptr<TestSupport::SystemCertStore> Store_;

	// Runs the current case again in a fresh copy of this program with the store in place.
	void RunInside () const
	{
		auto env = QProcessEnvironment::systemEnvironment ();
		env.insert (InsideVar, "1");
		env.insert (CertsVar, Dir_.path ());
		env.insert (SystemPortVar, QString::number (SystemSigned_->GetPort ()));
		env.insert (LocalPortVar, QString::number (LocalSigned_->GetPort ()));

		// Qt Test takes a single row as function:tag, for example "firstHandshakes:one imported";
		// a case without rows is named by its function alone.
		QString testCase = QTest::currentTestFunction ();
		if (QTest::currentDataTag ())
			testCase += QString { ":" } + QTest::currentDataTag ();

		QByteArray output;
		const auto code = Store_->Run (QCoreApplication::applicationFilePath (), { testCase }, env, &output);
		QVERIFY2 (code == 0, output.constData ());
		// An exit code of 0 is not enough, as a skipped case gives it too. The totals line shows
		// that the run reached its end.
		QVERIFY2 (output.contains ("Totals: ") && !output.contains ("SKIP"), output.constData ());
	}
private slots:
	void initTestCase ()
	{
		if (Inside ())
			return;
		if (!TestSupport::SystemCertStore::IsAvailable ())
			VELNOR_SKIP_OUTSIDE_CI ("no user and mount namespaces on this machine");

		// Cert reads this variable in the outer process as well, when a case writes its files.
		qputenv (qPrintable (CertsVar), QFile::encodeName (Dir_.path ()));
		Certs_ = std::make_unique<TestSupport::OpensslCerts> (Dir_.path ());
		QVERIFY (!Certs_->MakeCa ("system", "/O=System Trust/CN=System Root").isNull ());
		QVERIFY (!Certs_->MakeCa ("local", "/O=Local Trust/CN=Local Root").isNull ());
		QVERIFY (!Certs_->MakeSigned ("systemsigned", "system", "/CN=localhost").isNull ());
		QVERIFY (!Certs_->MakeSigned ("localsigned", "local", "/CN=localhost").isNull ());

		SystemSigned_ = std::make_unique<TestSupport::OpensslServer> ();
		QVERIFY (SystemSigned_->Start (Certs_->CertFile ("systemsigned"), Certs_->KeyFile ("systemsigned")));
		LocalSigned_ = std::make_unique<TestSupport::OpensslServer> ();
		QVERIFY (LocalSigned_->Start (Certs_->CertFile ("localsigned"), Certs_->KeyFile ("localsigned")));

		Store_ = std::make_unique<TestSupport::SystemCertStore> (Dir_.filePath ("store"));
		QVERIFY (Store_->Add ("system", Certs_->CertFile ("system")));
	}

	void init ()
	{
		// Only the outer process clears the data directory. The copy must find the files that were
		// just written for it.
		if (!Inside ())
			QDir { QFileInfo { DataFile ({}) }.path () }.removeRecursively ();
	}

	void firstHandshakes_data ()
	{
		QTest::addColumn<QStringList> ("locals");
		QTest::addColumn<QStringList> ("blacklist");
		QTest::addColumn<bool> ("systemTrusted");
		QTest::addColumn<bool> ("localTrusted");
		// On-demand loading is expected only with an empty blacklist, since Qt's own loading could
		// bring back a CA that the user disabled.
		QTest::addColumn<bool> ("onDemand");

		QTest::newRow ("nothing disabled or imported")
				<< QStringList {} << QStringList {} << true << false << true;
		QTest::newRow ("one imported")
				<< QStringList { "local" } << QStringList {} << true << true << true;
		QTest::newRow ("the system's CA disabled")
				<< QStringList {} << QStringList { "system" } << false << false << false;
		QTest::newRow ("disabled and imported")
				<< QStringList { "local" } << QStringList { "system" } << false << true << false;
		// The "local" CA is not in the system store, yet a blacklist naming it still turns
		// on-demand loading off, while the system's CA stays trusted.
		QTest::newRow ("a disabled CA the system no longer has")
				<< QStringList {} << QStringList { "local" } << true << false << false;
	}

	void firstHandshakes ()
	{
		QFETCH (QStringList, locals);
		QFETCH (QStringList, blacklist);
		QFETCH (bool, systemTrusted);
		QFETCH (bool, localTrusted);
		QFETCH (bool, onDemand);

		if (!Inside ())
		{
			// An empty list writes no file, so these rows start as a new user does, without one.
			if (!locals.isEmpty ())
				WriteFile ("locals", Certs (locals));
			if (!blacklist.isEmpty ())
				WriteFile ("blacklist", Certs (blacklist));
			RunInside ();
			return;
		}

		// As at a start: the store is made, and the next handshakes are checked against it.
		Manager manager;
		// The handshakes come before the models are used, because filling the system model reads
		// the certificates and could hide a fault in the first handshake.
		CheckTrust (SystemPortVar, systemTrusted);
		CheckTrust (LocalPortVar, localTrusted);
		QCOMPARE (LoadsRootsOnDemand (), onDemand);

		// The dialog shows the system's certificates all the same.
		QCOMPARE (ModelCerts (*manager.GetSystemModel ()), Certs ({ "system" }));
		QCOMPARE (ModelCerts (*manager.GetLocalModel ()), Certs (locals));
		// Filling the models must not have changed what is trusted.
		CheckTrust (SystemPortVar, systemTrusted);
	}

	void systemsReadWhenNeeded_data ()
	{
		QTest::addColumn<bool> ("blacklistOnDisk");
		QTest::addColumn<QString> ("action");
		QTest::addColumn<int> ("readsAtStart");
		// Both numbers are totals since the store was made. In the last row 1 and 1 mean that the
		// model reuses what was read for the blacklist at the start.
		QTest::addColumn<int> ("readsAfter");

		QTest::newRow ("nothing asked") << false << "none" << 0 << 0;
		QTest::newRow ("the model shown") << false << "model" << 0 << 1;
		QTest::newRow ("a certificate imported") << false << "import" << 0 << 1;
		// The "local" CA was never imported, so there is nothing to remove and no reason to read
		// the system's list.
		QTest::newRow ("an unknown certificate removed") << false << "remove" << 0 << 0;
		QTest::newRow ("a certificate disabled") << false << "disable" << 0 << 1;
		QTest::newRow ("a blacklist on disk") << true << "model" << 1 << 1;
	}

	void systemsReadWhenNeeded ()
	{
		QFETCH (bool, blacklistOnDisk);
		QFETCH (QString, action);
		QFETCH (int, readsAtStart);
		QFETCH (int, readsAfter);

		if (!Inside ())
		{
			if (blacklistOnDisk)
				WriteFile ("blacklist", Certs ({ "system" }));
			RunInside ();
			return;
		}

		// The store's callback holds a reference to this counter, so it is declared first and
		// outlives the store.
		int reads = 0;
		Manager manager
		{
			[&reads]
			{
				++reads;
				return Manager::GetOSCertificates ();
			},
			Manager::SystemTrust::LoadedOnDemand
		};
		QCOMPARE (reads, readsAtStart);

		if (action == "model")
			QCOMPARE (ModelCerts (*manager.GetSystemModel ()), Certs ({ "system" }));
		else if (action == "import")
		{
			// The system already has this CA, so nothing counts as added. Finding that out is what
			// costs the one read.
			QCOMPARE (manager.AddCerts (Certs ({ "system" })), 0);
			CheckTrust (SystemPortVar, true);
		}
		else if (action == "remove")
			manager.RemoveCert (Cert ("local"));
		else if (action == "disable")
		{
			manager.ToggleBlacklist (Cert ("system"), true);
			CheckTrust (SystemPortVar, false);
		}
		QCOMPARE (reads, readsAfter);
	}

	// A store made after another one set a CA list does not take that list for Qt's own.
	void storeAfterAListWasSet ()
	{
		if (!Inside ())
		{
			RunInside ();
			return;
		}

		{
			const auto& local = Certs ({ "local" });
			// This store is told that the local CA is the system's whole list. The default
			// configuration belongs to the process, so what it sets there can outlast the block.
			Manager first { [local] { return local; } };
			CheckTrust (LocalPortVar, true);
		}

		Manager manager;
		CheckTrust (LocalPortVar, false);
		CheckTrust (SystemPortVar, true);
		QCOMPARE (QSslConfiguration::defaultConfiguration ().caCertificates (), Certs ({ "system" }));
	}

	// Stores made one after another, the imported list changed between them.
	void storesOneAfterAnother ()
	{
		if (!Inside ())
		{
			RunInside ();
			return;
		}

		WriteFile ("locals", Certs ({ "local" }));
		// The second pass starts with the list set by the first. It must again end with exactly
		// one "local" and with on-demand loading still on.
		for (int i = 0; i < 2; ++i)
		{
			Manager manager;
			CheckTrust (LocalPortVar, true);
			QCOMPARE (QSslConfiguration::defaultConfiguration ().caCertificates (), Certs ({ "local" }));
			QVERIFY (LoadsRootsOnDemand ());
		}

		// With no imports left on disk, the CA set by the earlier stores must go from the default
		// configuration too.
		WriteFile ("locals", {});
		Manager manager;
		CheckTrust (LocalPortVar, false);
		CheckTrust (SystemPortVar, true);
	}
};

QTEST_MAIN (SystemStoreTest)
#include "systemstoretest.moc"
