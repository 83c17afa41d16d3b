// What a user makes through each writer of the core's store outlives a quit on SIGTERM:
// made on a first start (no store yet) and on a later one, it is there on the next starts.
// A fixture plug-in drives the writers (tags, the main window, the shortcut page, the
// core's question on certificates, the certificate manager's editor, the choice of
// handler, the plug-in list) as a user would and prints what the core gives back.
#include <QtTest>
#include <util/network/sslexceptionkeys.h>
#include <tests/support/childprocess.h>
#include <tests/support/opensslpeer.h>

namespace Velnor
{
	namespace
	{
		// What one start printed.
		class Output
		{
			QList<QByteArray> Lines_;
		public:
			Output () = default;

			explicit Output (const QByteArray& out)
			: Lines_ { out.split ('\n') }
			{
			}

			// The rest of each line that starts with the prefix, in order.
			QStringList Values (const QString& prefix) const
			{
				QStringList result;
				for (const auto& line : Lines_)
					if (line.startsWith (prefix.toUtf8 ()))
						result << QString::fromUtf8 (line.mid (prefix.toUtf8 ().size ()));
				return result;
			}

			QString First (const QString& prefix) const
			{
				return Values (prefix).value (0);
			}
		};
	}

	class StoreTest : public QObject
	{
		Q_OBJECT

		Sandbox Sandbox_;
		QTemporaryDir CertDir_;
		TestSupport::OpensslServer Server_;
		QList<Output> Runs_;

		// Starts the program, lets the fixture do its writes (if write is not 0) and quits
		// the program on SIGTERM.
		bool Run (const QString& tags, int write, const QString& disable)
		{
			Sandbox_.SetVariable ("VELNOR_FIXTURE_TAGS", tags);
			Sandbox_.SetVariable ("VELNOR_FIXTURE_WRITE", write ? QString::number (write) : QString {});
			Sandbox_.SetVariable ("VELNOR_FIXTURE_DISABLE", disable);

			const auto program = Sandbox_.Start ({ "--nolog" });
			QByteArray out;
			const QByteArray end = write ? "writes done" : "plugins: ";
			const bool done = WaitForOutput (*program, out, end);
			const auto code = Terminate (*program);
			out += program->readAllStandardOutput ();
			Runs_ << Output { out };
			if (done && code == 0 && !out.contains ("write failed"))
				return true;
			qWarning ().noquote () << out << program->readAllStandardError ();
			return false;
		}

		QVariant Stored (const QString& key) const
		{
			return Sandbox_.ReadSetting (key);
		}

		QString SslKey (const QString& path) const
		{
			const QUrl url { Server_.MakeUrl (path) };
			return "SSL exceptions/" + Util::EncodeSslExceptionKey (Util::GetSslExceptionResource (url));
		}
	private slots:
		void initTestCase ()
		{
			TestSupport::OpensslCerts certs { CertDir_.path () };
			QVERIFY (!certs.MakeCa ("self", "/CN=localhost").isNull ());
			QVERIFY (Server_.Start (certs.CertFile ("self"), certs.KeyFile ("self")));
			Sandbox_.SetVariable ("VELNOR_FIXTURE_SSL_URL", Server_.MakeUrl ({}));

			QVERIFY (!Sandbox_.InstallProgram ({ "velnor_fixture_storewriter", "velnor_fixture_good",
					"velnor_fixture_provider", "velnor_gavrel" }).isEmpty ());
			QVERIFY (!QFile::exists (Sandbox_.SettingsFile ()));

			// The first start makes the store, the second one changes what it holds, the
			// third one only reads.
			QVERIFY (Run ("first", 1, "Good"));
			QVERIFY (Run ("first;later", 2, "Provider"));
			QVERIFY (Run ("first;later", 0, {}));
		}

		void tagsKeepTheirIdentifiers ()
		{
			const auto& first = Runs_.at (0).First ("tag first = ");
			QVERIFY (!QUuid { first }.isNull ());
			QCOMPARE (Runs_.at (1).First ("tag first = "), first);
			QCOMPARE (Runs_.at (2).First ("tag first = "), first);

			const auto& later = Runs_.at (1).First ("tag later = ");
			QVERIFY (!QUuid { later }.isNull ());
			QVERIFY (later != first);
			QCOMPARE (Runs_.at (2).First ("tag later = "), later);
		}

		void shortcutsStay ()
		{
			// Each start applies the sequence stored last; the second start then stores its own.
			QCOMPARE (Runs_.at (0).Values ("shortcut StoreWriter.Act = "), QStringList { "Ctrl+Alt+1" });
			QCOMPARE (Runs_.at (1).Values ("shortcut StoreWriter.Act = "), (QStringList { "Ctrl+Alt+1", "Ctrl+Alt+2" }));
			QCOMPARE (Runs_.at (2).Values ("shortcut StoreWriter.Act = "), QStringList { "Ctrl+Alt+2" });
		}

		void windowStateStays ()
		{
			QCOMPARE (Runs_.at (1).First ("window "), QString { "601x401" });
			QCOMPARE (Runs_.at (2).First ("window "), QString { "602x402" });
		}

		void certificateDecisionsStay ()
		{
			// Allowed by the core's question, then denied or removed in the editor.
			for (const auto& path : { "/kept-1", "/kept-2" })
				QCOMPARE (Stored (SslKey (path)).toString (), QString { "true" });
			for (const auto& path : { "/edited-1", "/edited-2" })
				QCOMPARE (Stored (SslKey (path)).toString (), QString { "false" });
			for (const auto& path : { "/removed-1", "/removed-2" })
				QVERIFY2 (!Stored (SslKey (path)).isValid (), path);
		}

		void savePathsStay ()
		{
			const auto& home = QDir { Sandbox_.Home () };
			QCOMPARE (Runs_.at (1).First ("download to "), home.filePath ("saved-2"));
			QCOMPARE (Stored ("PreviousEntitySavePath").toString (), home.filePath ("saved-2"));
			QCOMPARE (Stored ("SavePaths/org.Velnor.Fixture.StoreWriter").toStringList (),
					(QStringList { home.filePath ("saved-2"), home.filePath ("saved-1") }));
		}

		void loadListStays ()
		{
			QCOMPARE (Runs_.at (0).First ("plugins: "), QString { "Gavrel, Good, Provider, StoreWriter, Velnor" });
			QCOMPARE (Runs_.at (1).First ("plugins: "), QString { "Gavrel, Provider, StoreWriter, Velnor" });
			QCOMPARE (Runs_.at (2).First ("plugins: "), QString { "Gavrel, StoreWriter, Velnor" });
		}
	};
}

QTEST_GUILESS_MAIN (Velnor::StoreTest)
#include "storetest.moc"
