// The program under a hostile environment and careless users: simultaneous starts, long and
// broken second starts, a full descriptor table, many clients, restart spellings, early
// signals, file-size limits, forged log lines, unwritable and blocking settings stores.
#include <algorithm>
#include <csignal>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>
#include <QtTest>
#include <shell/forwardedmessage.h>
#include <shell/localsockethandler.h>
#include <tests/support/childprocess.h>

namespace Velnor
{
	namespace
	{
		const QByteArray Shown = "the main window is shown";

		int RoundsFromEnvironment (int fallback)
		{
			bool ok = false;
			const auto rounds = qEnvironmentVariableIntValue ("VELNOR_STRESS_ROUNDS", &ok);
			return ok && rounds > 0 ? rounds : fallback;
		}

		QString SocketPath (const Sandbox& sandbox)
		{
			return sandbox.Runtime () + '/' + GetSocketName ();
		}

		// A client of the single-instance socket that does what no second start would.
		class RawClient
		{
			int Fd_ = -1;
		public:
			explicit RawClient (const QString& path)
			{
				Fd_ = socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
				sockaddr_un address {};
				address.sun_family = AF_UNIX;
				const auto& encoded = QFile::encodeName (path);
				std::memcpy (address.sun_path, encoded.constData (), encoded.size ());
				if (::connect (Fd_, reinterpret_cast<const sockaddr*> (&address), sizeof (address)))
				{
					close (Fd_);
					Fd_ = -1;
				}
			}

			~RawClient ()
			{
				if (Fd_ >= 0)
					close (Fd_);
			}

			RawClient (const RawClient&) = delete;
			RawClient& operator= (const RawClient&) = delete;

			bool IsConnected () const
			{
				return Fd_ >= 0;
			}

			// Writes what the peer takes within the time.
			bool Write (const QByteArray& data, int timeoutMs = 5000)
			{
				QElapsedTimer timer;
				timer.start ();
				qint64 written = 0;
				while (written < data.size ())
				{
					const auto rc = send (Fd_, data.constData () + written, data.size () - written, MSG_NOSIGNAL);
					if (rc > 0)
					{
						written += rc;
						continue;
					}
					if (rc < 0 && errno != EAGAIN)
						return false;
					pollfd pfd { Fd_, POLLOUT, 0 };
					const auto left = timeoutMs - timer.elapsed ();
					if (left <= 0 || poll (&pfd, 1, static_cast<int> (left)) <= 0)
						return false;
				}
				return true;
			}

			// The answer byte; 0 if the peer closed without one, -1 on time-out.
			int ReadAnswer (int timeoutMs)
			{
				pollfd pfd { Fd_, POLLIN, 0 };
				if (poll (&pfd, 1, timeoutMs) <= 0)
					return -1;
				char byte = 0;
				return recv (Fd_, &byte, 1, 0) == 1 ? byte : 0;
			}
		};

		// What the instance keeps resident, in KiB.
		qint64 ResidentKiB (pid_t pid)
		{
			QFile file { QString { "/proc/%1/status" }.arg (pid) };
			if (!file.open (QIODevice::ReadOnly))
				return -1;
			for (const auto& line : file.readAll ().split ('\n'))
				if (line.startsWith ("VmRSS:"))
					return line.mid (6).trimmed ().split (' ').value (0).toLongLong ();
			return -1;
		}

		// Whether the process has installed its own SIGTERM handler yet.
		bool CatchesSigterm (pid_t pid)
		{
			QFile file { QString { "/proc/%1/status" }.arg (pid) };
			if (!file.open (QIODevice::ReadOnly))
				return false;
			for (const auto& line : file.readAll ().split ('\n'))
				if (line.startsWith ("SigCgt:"))
					return line.mid (7).trimmed ().toULongLong (nullptr, 16) & (1ull << (SIGTERM - 1));
			return false;
		}

		struct Instance
		{
			std::unique_ptr<QProcess> Process_;
			QByteArray Out_;
			QByteArray Err_;

			// Warnings go to the standard error with "--nolog".
			bool WaitForWarning (const QByteArray& text)
			{
				return WaitForOutput (*Process_, Err_, text, QProcess::StandardError);
			}
		};

		// Starts the first instance and waits for its window.
		bool StartFirst (const Sandbox& sandbox, Instance& instance, const QStringList& args = { "--nolog" })
		{
			instance.Process_ = sandbox.Start (args);
			return WaitForOutput (*instance.Process_, instance.Out_, Shown);
		}
	}

	class StressTest : public QObject
	{
		Q_OBJECT
	private slots:
		void simultaneousStartsMakeOneInstance ()
		{
			// Several sandboxes run their rounds side by side.
			constexpr int Starters = 10;
			constexpr int Groups = 4;
			const int rounds = RoundsFromEnvironment (200);

			std::vector<std::unique_ptr<Sandbox>> sandboxes;
			for (int g = 0; g < Groups; ++g)
			{
				sandboxes.push_back (std::make_unique<Sandbox> ());
				// Thousands of short runs: the leak check at each exit costs more than the run.
				sandboxes.back ()->SetVariable ("ASAN_OPTIONS", qEnvironmentVariable ("ASAN_OPTIONS") + ":detect_leaks=0");
			}

			for (int round = 0; round < rounds; round += Groups)
			{
				std::vector<std::vector<std::unique_ptr<QProcess>>> starters (Groups);
				for (int g = 0; g < Groups; ++g)
					for (int i = 0; i < Starters; ++i)
						starters [g].push_back (sandboxes [g]->Start ({ "--nolog", QString { "http://example.com/%1/%2" }.arg (round).arg (i) }));

				for (int g = 0; g < Groups; ++g)
				{
					const auto& sandbox = *sandboxes [g];
					auto& group = starters [g];
					// All but the instance end soon; the instance runs on.
					const auto ended = [&group]
					{
						return std::count_if (group.begin (), group.end (),
								[] (const auto& process) { return process->state () == QProcess::NotRunning; });
					};
					QVERIFY (QTest::qWaitFor ([&] { return ended () >= Starters - 1; }, 60000));

					std::vector<QProcess*> running;
					QStringList forwarded;
					for (int i = 0; i < Starters; ++i)
					{
						auto& process = *group [i];
						if (process.state () != QProcess::NotRunning)
						{
							running.push_back (&process);
							continue;
						}
						QVERIFY2 (process.exitStatus () == QProcess::NormalExit, qPrintable (process.readAllStandardError ()));
						QCOMPARE (process.exitCode (), 1);
						forwarded << QString { "http://example.com/%1/%2" }.arg (round).arg (i);
					}
					QCOMPARE (running.size (), size_t { 1 });

					const auto instance = running.front ();
					QCOMPARE (ListeningPid (sandbox), static_cast<pid_t> (instance->processId ()));
					QByteArray out;
					for (const auto& url : forwarded)
						QVERIFY2 (WaitForOutput (*instance, out, url.toUtf8 ()), qPrintable (url));
					QCOMPARE (Terminate (*instance), 0);
				}
			}
		}

		void overlongCommandLineIsReported ()
		{
			Sandbox sandbox;
			Instance first;
			QVERIFY (StartFirst (sandbox, first));

			// Far more than the running instance takes in one message.
			QStringList urls;
			for (int i = 0; i < 28; ++i)
				urls << "http://example.com/" + QString { 60000, QChar { 'a' + i % 26 } };
			QByteArray err;
			const auto code = sandbox.Run (urls, nullptr, &err);
			QCOMPARE (code, 7);
			QVERIFY2 (err.contains ("did not take the command line"), err.constData ());
			QVERIFY2 (err.contains ("longer than"), err.constData ());

			// The running instance still serves, and the second start never took over.
			QCOMPARE (ListeningPid (sandbox), static_cast<pid_t> (first.Process_->processId ()));
			QCOMPARE (sandbox.Run ({ "http://example.com/after" }), 1);
			QVERIFY (WaitForOutput (*first.Process_, first.Out_, "http://example.com/after"));
			QCOMPARE (Terminate (*first.Process_), 0);
		}

		void brokenMessagesAreAnswered ()
		{
			Sandbox sandbox;
			Instance first;
			QVERIFY (StartFirst (sandbox, first));
			const auto& message = ForwardedMessage::Serialize ({ "http://example.com/trailing" });

			// A writer slower than the receive time-out is told so.
			{
				RawClient slow { SocketPath (sandbox) };
				QVERIFY (slow.IsConnected ());
				QVERIFY (slow.Write (message.left (message.size () / 2)));
				QCOMPARE (slow.ReadAnswer (10000), static_cast<int> (ForwardedMessage::Answer::TooSlow));
			}

			// Bytes after the list do not cost the command line.
			{
				RawClient trailing { SocketPath (sandbox) };
				QVERIFY (trailing.Write (message + "garbage"));
				QCOMPARE (trailing.ReadAnswer (10000), static_cast<int> (ForwardedMessage::Answer::Taken));
				QVERIFY (WaitForOutput (*first.Process_, first.Out_, "http://example.com/trailing"));
				QVERIFY (first.WaitForWarning ("ignoring bytes after the forwarded command line"));
			}

			// A command line the parser rejects is answered as such.
			{
				RawClient rejected { SocketPath (sandbox) };
				QVERIFY (rejected.Write (ForwardedMessage::Serialize ({ "--type=url", "--type=file" })));
				QCOMPARE (rejected.ReadAnswer (10000), static_cast<int> (ForwardedMessage::Answer::Rejected));
			}

			QCOMPARE (ListeningPid (sandbox), static_cast<pid_t> (first.Process_->processId ()));
			QCOMPARE (Terminate (*first.Process_), 0);
		}

		void fullDescriptorTableIsSurvived ()
		{
			Sandbox sandbox;
			sandbox.SetProgram ("/bin/sh");
			Instance first;
			QVERIFY (StartFirst (sandbox, first, { "-c", "ulimit -n 48 && exec \"$0\" --nolog", VELNOR_PROGRAM }));
			const auto firstPid = ListeningPid (sandbox);
			QVERIFY (firstPid > 0);

			// More clients than the instance has descriptors left.
			std::vector<std::unique_ptr<RawClient>> clients;
			for (int i = 0; i < 120; ++i)
				clients.push_back (std::make_unique<RawClient> (SocketPath (sandbox)));
			QVERIFY (first.WaitForWarning ("cannot accept a connection"));
			clients.clear ();

			// Once they are gone, it listens again, as the same instance.
			sandbox.SetProgram (VELNOR_PROGRAM);
			QVERIFY (QTest::qWaitFor ([&] { return sandbox.Run ({ "http://example.com/after-the-flood" }) == 1; }, 30000));
			QVERIFY (WaitForOutput (*first.Process_, first.Out_, "http://example.com/after-the-flood"));
			QCOMPARE (ListeningPid (sandbox), firstPid);
			QCOMPARE (Terminate (*first.Process_), 0);
		}

		void connectionsBeyondTheCapAreClosed ()
		{
			Sandbox sandbox;
			Instance first;
			QVERIFY (StartFirst (sandbox, first));

			std::vector<std::unique_ptr<RawClient>> clients;
			for (int i = 0; i < 80; ++i)
				clients.push_back (std::make_unique<RawClient> (SocketPath (sandbox)));

			// The first ones wait for their messages; the rest are closed unanswered at once.
			int closed = 0;
			for (const auto& client : clients)
				if (client->ReadAnswer (1000) == 0)
					++closed;
			QVERIFY2 (closed >= 80 - 64, qPrintable (QString::number (closed)));
			QVERIFY (first.WaitForWarning ("too many connections at once"));

			// A second start that meets the full house says so and never reports success.
			QByteArray err;
			std::vector<std::unique_ptr<RawClient>> more;
			for (int i = 0; i < 64; ++i)
				more.push_back (std::make_unique<RawClient> (SocketPath (sandbox)));
			const auto code = sandbox.Run ({ "http://example.com/crowded" }, nullptr, &err);
			QVERIFY2 (code == 1 || code == 7, qPrintable (QString::number (code)));
			if (code == 7)
				QVERIFY (err.contains ("did not take the command line"));
			more.clear ();
			clients.clear ();

			QCOMPARE (sandbox.Run ({ "http://example.com/after" }), 1);
			QCOMPARE (Terminate (*first.Process_), 0);
		}

		void incompleteMessagesAreCapped ()
		{
			Sandbox sandbox;
			// Freed memory would otherwise wait in the sanitizer's quarantine.
			sandbox.SetVariable ("ASAN_OPTIONS", qEnvironmentVariable ("ASAN_OPTIONS") + ":quarantine_size_mb=4");
			Instance first;
			QVERIFY (StartFirst (sandbox, first));
			const auto pid = static_cast<pid_t> (first.Process_->processId ());
			const auto before = ResidentKiB (pid);

			// A valid beginning of a message that never ends.
			QByteArray start;
			{
				QDataStream out { &start, QIODevice::WriteOnly };
				out.setByteOrder (QDataStream::BigEndian);
				out << qint32 { 1 } << quint32 { 1000000 };
			}
			const QByteArray filler (900 * 1024, 'x');

			qint64 peak = before;
			int busy = 0;
			for (int batch = 0; batch < 5; ++batch)
			{
				std::vector<std::unique_ptr<RawClient>> clients;
				for (int i = 0; i < 40; ++i)
				{
					clients.push_back (std::make_unique<RawClient> (SocketPath (sandbox)));
					clients.back ()->Write (start + filler, 50);
				}
				peak = std::max (peak, ResidentKiB (pid));
				for (const auto& client : clients)
					if (client->ReadAnswer (20) == static_cast<int> (ForwardedMessage::Answer::Busy))
						++busy;
			}
			QVERIFY (busy > 0);
			QVERIFY (first.WaitForWarning ("too many bytes of incomplete messages held"));
			QVERIFY2 (peak - before < 64 * 1024, qPrintable (QString { "%1 KiB more" }.arg (peak - before)));

			QCOMPARE (sandbox.Run ({ "http://example.com/after" }), 1);
			QCOMPARE (Terminate (*first.Process_), 0);
		}

		void restartInAnySpelling_data ()
		{
			QTest::addColumn<QString> ("option");
			QTest::newRow ("full") << "--restart";
			QTest::newRow ("abbreviated") << "--restar";
			QTest::newRow ("short abbreviation") << "--rest";
		}

		void restartInAnySpelling ()
		{
			QFETCH (QString, option);

			Sandbox sandbox;
			Instance first;
			QVERIFY (StartFirst (sandbox, first));

			const auto restarter = sandbox.Start ({ option, "--minimized" });
			QVERIFY (!restarter->waitForFinished (1500));
			QCOMPARE (Terminate (*first.Process_), 0);
			QVERIFY (restarter->waitForFinished (30000));
			QCOMPARE (restarter->exitCode (), 0);

			pid_t relaunched = 0;
			QVERIFY (QTest::qWaitFor ([&] { return (relaunched = ListeningPid (sandbox)) > 0; }, 60000));
			QCOMPARE (CommandLineOf (relaunched).mid (1), QStringList { "--minimized" });

			// It serves on and does not restart itself again.
			QTest::qWait (2500);
			QCOMPARE (ListeningPid (sandbox), relaunched);
			::kill (relaunched, SIGTERM);
			QVERIFY (QTest::qWaitFor ([&] { return ::kill (relaunched, 0) || IsZombie (relaunched); }, 60000));
		}

		void sigtermDuringStartupQuitsNormally ()
		{
			for (int i = 0; i < 3; ++i)
			{
				Sandbox sandbox;
				const auto process = sandbox.Start ({});
				const auto pid = static_cast<pid_t> (process->processId ());
				// As soon as main has run its first line, well before the application object.
				QVERIFY (QTest::qWaitFor ([pid] { return CatchesSigterm (pid); }, 30000));
				::kill (pid, SIGTERM);
				QVERIFY (process->waitForFinished (60000));
				QCOMPARE (process->exitStatus (), QProcess::NormalExit);
				QCOMPARE (process->exitCode (), 0);
			}
		}

		void fileSizeLimitDoesNotKill ()
		{
			Sandbox sandbox;
			sandbox.SetProgram ("/bin/bash");
			const auto process = sandbox.Start ({ "-c", "ulimit -f 2 && exec \"$0\"", VELNOR_PROGRAM });
			// The logs outgrow the limit (2 blocks of 1024 bytes); the program goes on. A clean
			// start warns of little: rejected forwarded lines add warnings until they do.
			QVERIFY (WaitForFile (sandbox.LogFile ("warning.log"), "APPLICATION STARTUP"));
			QVERIFY (QTest::qWaitFor ([&]
					{
						const auto reached = [&] (const char *log) { return QFileInfo { sandbox.LogFile (log) }.size () >= 2048; };
						if (reached ("warning.log") || reached ("debug.log") || process->state () != QProcess::Running)
							return true;
						RawClient client { SocketPath (sandbox) };
						if (client.IsConnected () && client.Write (ForwardedMessage::Serialize ({ "--no-such-option" })))
							client.ReadAnswer (10000);
						return false;
					}, 60000));
			QCOMPARE (process->state (), QProcess::Running);
			const auto code = Terminate (*process);
			QVERIFY2 (code == 0, process->readAllStandardError ().right (4000).constData ());
		}

		void forwardedTextCannotForgeLogLines ()
		{
			Sandbox sandbox;
			const auto first = sandbox.Start ({});
			QVERIFY (WaitForFile (sandbox.LogFile ("debug.log"), Shown));

			const QString forged = "--x\n[01.01.2000 00:00:00.000] [0x1] [000] FORGED=";
			RawClient client { SocketPath (sandbox) };
			QVERIFY (client.Write (ForwardedMessage::Serialize ({ forged })));
			QCOMPARE (client.ReadAnswer (10000), static_cast<int> (ForwardedMessage::Answer::Rejected));
			QVERIFY (WaitForFile (sandbox.LogFile ("warning.log"), "cannot parse the forwarded command line"));

			for (const auto& line : sandbox.ReadLog ("warning.log").split ('\n'))
				QVERIFY2 (line.isEmpty () || line.startsWith ('['), qPrintable (line));
			QVERIFY (sandbox.ReadLog ("warning.log").contains ("FORGED"));
			QVERIFY (!sandbox.ReadLog ("warning.log").contains ("\n[01.01.2000"));
			QCOMPARE (Terminate (*first), 0);
		}

		void userFilesArePrivate ()
		{
			Sandbox sandbox;
			const auto first = sandbox.Start ({});
			QVERIFY (WaitForFile (sandbox.LogFile ("debug.log"), Shown));
			QCOMPARE (Terminate (*first), 0);

			struct stat st {};
			QVERIFY (!stat (QFile::encodeName (sandbox.Home () + "/.velnor").constData (), &st));
			QCOMPARE (st.st_mode & 0777, 0700u);
			for (const auto& name : { "debug.log", "warning.log" })
			{
				QVERIFY (!stat (QFile::encodeName (sandbox.LogFile (name)).constData (), &st));
				QCOMPARE (st.st_mode & 0777, 0600u);
			}

			// A directory the user made himself keeps its mode.
			Sandbox own;
			QVERIFY (QDir {}.mkpath (own.Home () + "/.velnor"));
			chmod (QFile::encodeName (own.Home () + "/.velnor").constData (), 0750);
			const auto second = own.Start ({});
			QVERIFY (WaitForFile (own.LogFile ("debug.log"), Shown));
			QCOMPARE (Terminate (*second), 0);
			QVERIFY (!stat (QFile::encodeName (own.Home () + "/.velnor").constData (), &st));
			QCOMPARE (st.st_mode & 0777, 0750u);
		}

		void unwritableStoreIsReported ()
		{
			Sandbox sandbox;
			const auto& settingsDir = QFileInfo { sandbox.SettingsFile () }.absolutePath ();
			// A regular file where the store's directory belongs: no write can succeed, also as root.
			QVERIFY (QDir {}.mkpath (QFileInfo { settingsDir }.absolutePath ()));
			QFile blocker { settingsDir };
			QVERIFY (blocker.open (QIODevice::WriteOnly));
			blocker.close ();

			const auto process = sandbox.Start ({});
			QVERIFY (WaitForFile (sandbox.LogFile ("debug.log"), Shown));
			QCOMPARE (Terminate (*process), 0);

			const auto& warnings = sandbox.ReadLog ("warning.log");
			QVERIFY2 (warnings.contains ("cannot write the settings store"), qPrintable (warnings));
			QVERIFY (warnings.contains (sandbox.SettingsFile ()));
			QCOMPARE (warnings.count ("cannot write the settings store \"" + sandbox.SettingsFile ()), 1);
		}

		void fifoStoreIsRefused ()
		{
			Sandbox sandbox;
			QVERIFY (QDir {}.mkpath (QFileInfo { sandbox.SettingsFile () }.absolutePath ()));
			QCOMPARE (mkfifo (QFile::encodeName (sandbox.SettingsFile ()).constData (), 0600), 0);

			const auto process = sandbox.Start ({});
			QVERIFY (WaitForFile (sandbox.LogFile ("debug.log"), Shown));
			const auto code = Terminate (*process);
			const auto& err = process->readAllStandardError ();
			QVERIFY2 (code == 0, err.constData ());
			// Before the logger is installed: the warning goes to the standard error.
			QVERIFY2 (err.contains ("refusing a settings store that is not a regular file"), err.constData ());
		}
	};
}

QTEST_GUILESS_MAIN (Velnor::StressTest)
#include "stresstest.moc"
