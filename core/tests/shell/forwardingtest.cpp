/*
 * Checks how a second start's arguments reach the running program: the byte format of a forwarded
 * message, the parsing that turns arguments into entities, and the local socket that carries them.
 * The socket tests share one LocalSocketHandler in the test's own thread, so it works while the
 * test runs the event loop. Send plays the client, while Convert hands a parsed command line
 * straight to the handler. CollectWarnings is installed for part of a test to catch warnings, and
 * the previous message handler is then put back.
 */
#include <QtTest>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QtEndian>
#include <shell/commandline.h>
#include <shell/forwardedmessage.h>
#include <shell/localsockethandler.h>

Q_DECLARE_METATYPE (Velnor::ForwardedMessage::ReadStatus)

namespace Velnor
{
	namespace
	{
		QStringList G_Warnings;

		// Messages of other types are dropped while this handler is installed, so it should be in
		// place no longer than needed.
		void CollectWarnings (QtMsgType type, const QMessageLogContext&, const QString& message)
		{
			if (type == QtWarningMsg)
				G_Warnings << message;
		}

		QByteArray BigEndian32 (quint32 value)
		{
			QByteArray result { 4, 0 };
			qToBigEndian (value, result.data ());
			return result;
		}

		std::unique_ptr<LocalSocketHandler> G_Handler;

		// Makes the handler on first use, by which time the application object exists, and returns
		// the same one until cleanupTestCase drops it. Ownership stays with G_Handler.
		LocalSocketHandler* Handler ()
		{
			if (!G_Handler)
				G_Handler = std::make_unique<LocalSocketHandler> ();
			return G_Handler.get ();
		}

		// Connects to the handler, sends the parts with a pause between them and disconnects.
		void Send (const QByteArrayList& parts)
		{
			QLocalSocket socket;
			socket.connectToServer (GetSocketPath ());
			// A failed check here returns from Send alone; the calling test goes on with the
			// failure recorded.
			QVERIFY (socket.waitForConnected (5000));
			for (const auto& part : parts)
			{
				// Parts are told apart by address, as two may hold equal bytes. The wait runs the
				// event loop, so the handler can take up the earlier part first.
				if (&part != &parts.first ())
					QTest::qWait (300);
				socket.write (part);
				QVERIFY (socket.waitForBytesWritten (5000));
			}
			socket.disconnectFromServer ();
		}

		QList<Entity> Convert (const QStringList& args)
		{
			const auto handler = Handler ();

			QList<Entity> result;
			const auto conn = QObject::connect (handler, &LocalSocketHandler::gotEntity,
					[&result] (const Entity& e) { result << e; });
			auto visible = CommandLine::MakeVisibleDescription ();
			handler->DoLine (CommandLine::Parse (CommandLine::ToWide (args), visible));
			// The lambda writes to the local list by reference, so it must be cut off before that
			// list goes: the handler lives on and emits again in later tests.
			QObject::disconnect (conn);
			return result;
		}
	}

	class ForwardingTest : public QObject
	{
		Q_OBJECT
	private slots:
		void cleanupTestCase ()
		{
			// Drops the handler while the application object still exists, rather than at static
			// destruction, after main has returned.
			G_Handler.reset ();
		}

		void showWindowRequested_data ()
		{
			QTest::addColumn<QStringList> ("args");
			QTest::addColumn<bool> ("shown");

			QTest::newRow ("nothing") << QStringList {} << true;
			QTest::newRow ("an option that opens nothing") << QStringList { "--nolog" } << true;
			QTest::newRow ("a URL") << QStringList { "http://example.com/" } << false;
			QTest::newRow ("minimized") << QStringList { "--minimized" } << false;
		}

		// A second start with nothing to open asks for the window.
		void showWindowRequested ()
		{
			QFETCH (QStringList, args);
			QFETCH (bool, shown);

			QSignalSpy requests { Handler (), &LocalSocketHandler::showWindowRequested };
			QSignalSpy entities { Handler (), &LocalSocketHandler::gotEntity };
			Send ({ ForwardedMessage::Serialize (args) });
			// Connections are handled in order: once the second one's entity is there,
			// the first one has been handled.
			Send ({ ForwardedMessage::Serialize ({ "--minimized", "http://example.com/last" }) });
			QTRY_VERIFY (!entities.isEmpty () &&
					entities.last ().at (0).value<Entity> ().Payload_.toUrl () == QUrl { "http://example.com/last" });
			// The second message carries both --minimized and a URL, so it adds no request of its
			// own: the count is that of the first message alone.
			QCOMPARE (requests.size (), shown ? 1 : 0);
		}

		void readMessage_data ()
		{
			using ForwardedMessage::ReadStatus;
			QTest::addColumn<QByteArray> ("data");
			QTest::addColumn<ReadStatus> ("status");

			// A message is a count, then for each string a byte length and UTF-16 data, with the
			// numbers as big-endian 32-bit values. The null and the empty string differ in their
			// length: 0xFFFFFFFF against 0.
			const QStringList args { "--type", "url", "http://example.com/ä", {}, "" };
			const auto& valid = ForwardedMessage::Serialize (args);
			QTest::newRow ("complete") << valid << ReadStatus::Complete;
			// Incomplete means that more bytes could still finish the message, Invalid that none
			// could.
			QTest::newRow ("empty") << QByteArray {} << ReadStatus::Incomplete;
			QTest::newRow ("cut in a string") << valid.left (valid.size () - 3) << ReadStatus::Incomplete;
			QTest::newRow ("cut in a length") << valid.left (6) << ReadStatus::Incomplete;
			QTest::newRow ("trailing bytes") << valid + "x" << ReadStatus::Complete;
			QTest::newRow ("negative count") << BigEndian32 (0xFFFFFFF0u) << ReadStatus::Invalid;
			QTest::newRow ("huge count") << BigEndian32 (0x7FFFFFFFu) + BigEndian32 (0) << ReadStatus::Invalid;
			// A count of 1000 is acceptable in itself, so the missing strings may still arrive.
			QTest::newRow ("count beyond data") << BigEndian32 (1000) + BigEndian32 (0) << ReadStatus::Incomplete;
			// UTF-16 data comes in units of two bytes, so a length of 3 cannot be right.
			QTest::newRow ("odd length") << BigEndian32 (1) + BigEndian32 (3) + "abc" << ReadStatus::Invalid;
			// This length is even, so it has to be refused for its size, before more data is
			// waited for.
			QTest::newRow ("huge length") << BigEndian32 (1) + BigEndian32 (0x7FFFFFFEu) << ReadStatus::Invalid;
		}

		void readMessage ()
		{
			QFETCH (QByteArray, data);
			QFETCH (ForwardedMessage::ReadStatus, status);

			const auto& result = ForwardedMessage::Read (data);
			QCOMPARE (result.Status_, status);
			if (status == ForwardedMessage::ReadStatus::Complete)
			{
				QCOMPARE (result.Arguments_, (QStringList { "--type", "url", "http://example.com/ä", {}, "" }));
				// QCOMPARE takes a null and an empty QString for equal, so the null one needs its
				// own check.
				QVERIFY (result.Arguments_.at (3).isNull ());

				QStringList viaQt;
				QDataStream in { data };
				// Reading the same bytes with QDataStream ties the format to Qt's own encoding of
				// a QStringList, at a fixed stream version.
				in.setVersion (QDataStream::Qt_5_5);
				in >> viaQt;
				QCOMPARE (viaQt, result.Arguments_);
			}
		}

		void everyPrefixIsIncomplete ()
		{
			// The strings take 6, 8 and 20 bytes after the 4 of the count, so the prefixes run
			// from 0 to 37 bytes.
			const auto& valid = ForwardedMessage::Serialize ({ "a", "bc", "http://x" });
			for (int i = 0; i < valid.size (); ++i)
				QCOMPARE (ForwardedMessage::Read (valid.left (i)).Status_, ForwardedMessage::ReadStatus::Incomplete);
		}

		void convert_data ()
		{
			QTest::addColumn<QStringList> ("args");
			QTest::addColumn<QVariantList> ("payloads");
			QTest::addColumn<int> ("params");
			QTest::addColumn<QVariantMap> ("extras");

			const QUrl web { "http://example.com/page" };
			QTest::newRow ("url") << QStringList { "http://example.com/page" }
					<< QVariantList { web } << int { FromEnvironment | UserAction } << QVariantMap {};
			QTest::newRow ("automatic handle") << QStringList { "--automatic", "--handle", "http://example.com/page" }
					<< QVariantList { web } << int { FromEnvironment | DontAsk | HandleOnly } << QVariantMap {};
			QTest::newRow ("download") << QStringList { "-D", "-E", "http://example.com/page" }
					<< QVariantList { web } << int { FromEnvironment | UserAction | DownloadOnly | DontAsk } << QVariantMap {};
			// A path given with the type "file" becomes a file URL even when nothing is there;
			// without a type, a missing path becomes a URL with no scheme.
			QTest::newRow ("file type, missing") << QStringList { "-T", "file", "/no/such/file" }
					<< QVariantList { QUrl::fromLocalFile ("/no/such/file") } << int { FromEnvironment | UserAction } << QVariantMap {};
			QTest::newRow ("no type, missing path") << QStringList { "/no/such/file" }
					<< QVariantList { QUrl::fromEncoded ("/no/such/file", QUrl::TolerantMode) } << int { FromEnvironment | UserAction } << QVariantMap {};
			QTest::newRow ("text") << QStringList { "http://[bad" }
					<< QVariantList { QString { "http://[bad" } } << int { FromEnvironment | UserAction } << QVariantMap {};
			// Of the four pairs, "a:b:c" has a colon too many and ":x" has no name; neither
			// reaches the expected map.
			QTest::newRow ("additional") << QStringList { "-A", "name1:value1", "-A", "a:b:c", "-A", ":x", "-A", "name2:value2", "http://example.com/page" }
					<< QVariantList { web } << int { FromEnvironment | UserAction }
					<< QVariantMap { { "name1", "value1" }, { "name2", "value2" } };
			QTest::newRow ("non-ASCII") << QStringList { "-A", "näme:välue", "-T", "url", "http://example.com/ä" }
					<< QVariantList { QUrl { "http://example.com/ä" } } << int { FromEnvironment | UserAction }
					<< QVariantMap { { "näme", "välue" } };
			QTest::newRow ("no entities") << QStringList { "--minimized" }
					<< QVariantList {} << 0 << QVariantMap {};
		}

		void convert ()
		{
			QFETCH (QStringList, args);
			QFETCH (QVariantList, payloads);
			QFETCH (int, params);
			QFETCH (QVariantMap, extras);

			const auto& entities = Convert (args);
			QCOMPARE (entities.size (), payloads.size ());
			for (int i = 0; i < entities.size (); ++i)
			{
				QCOMPARE (entities.at (i).Payload_, payloads.at (i));
				QCOMPARE (static_cast<int> (entities.at (i).Parameters_), params);
				QCOMPARE (entities.at (i).Additional_, extras);
				QVERIFY (entities.at (i).Location_.isEmpty ());
				QVERIFY (entities.at (i).Mime_.isEmpty ());
			}
		}

		void rejectedCommandLine_data ()
		{
			QTest::addColumn<QStringList> ("args");
			QTest::newRow ("type without value") << QStringList { "--type" };
			QTest::newRow ("type twice") << QStringList { "--type", "a", "--type", "b" };
			QTest::newRow ("non-ASCII short option") << QStringList { "-é", "x" };
		}

		void rejectedCommandLine ()
		{
			QFETCH (QStringList, args);
			auto visible = CommandLine::MakeVisibleDescription ();
			QVERIFY_EXCEPTION_THROWN (CommandLine::Parse (CommandLine::ToWide (args), visible),
					std::exception);
			// A line the parser refuses comes back unchanged, so making paths absolute must not
			// throw on it.
			QCOMPARE (CommandLine::MakeFileEntitiesAbsolute (args), args);
		}

		// What a restart passes on: every spelling of the option goes, entities stay.
		void withoutRestart_data ()
		{
			QTest::addColumn<QStringList> ("args");
			QTest::addColumn<QStringList> ("kept");
			QTest::newRow ("full") << QStringList { "--restart", "--minimized" } << QStringList { "--minimized" };
			QTest::newRow ("abbreviated") << QStringList { "--rest", "-E", "x" } << QStringList { "-E", "x" };
			// "--res" with a non-ASCII letter is no prefix of "--restart" and stays; what follows
			// "--" is an entity even if it looks like the option.
			QTest::newRow ("entities after the terminator")
					<< QStringList { "--restart", "--res\u00fe", "--", "--restart", "--re" }
					<< QStringList { "--res\u00fe", "--", "--restart", "--re" };
			// Here "--re" is the value of the option before it, so nothing is removed.
			QTest::newRow ("abbreviation as the value of an option")
					<< QStringList { "--x\u00fe", "--addi", "--re", "-HD", "--" }
					<< QStringList { "--x\u00fe", "--addi", "--re", "-HD", "--" };
			QTest::newRow ("entity beginning with \"=\"") << QStringList { "--restart", "--x\u00fe", "=--re", "--", "x" }
					<< QStringList { "--x\u00fe", "=--re", "--", "x" };
		}

		void withoutRestart ()
		{
			QFETCH (QStringList, args);
			QFETCH (QStringList, kept);
			QCOMPARE (CommandLine::WithoutOption (args, "restart"), kept);
		}

		void absoluteFileEntities ()
		{
			QTemporaryDir dir;
			QVERIFY (QDir::setCurrent (dir.path ()));
			QFile file { "doc.txt" };
			QVERIFY (file.open (QIODevice::WriteOnly));
			file.close ();
			const auto& abs = dir.path () + "/doc.txt";

			using CommandLine::MakeFileEntitiesAbsolute;
			// A bare name is made absolute when such a file exists. "missing" stays as it is
			// unless the type is "file", and the value of -A is left alone even when it names a
			// file.
			QCOMPARE (MakeFileEntitiesAbsolute ({ "--nolog", "doc.txt" }), (QStringList { "--nolog", abs }));
			QCOMPARE (MakeFileEntitiesAbsolute ({ "--entity=doc.txt" }), (QStringList { "--entity=" + abs }));
			QCOMPARE (MakeFileEntitiesAbsolute ({ "-E", "doc.txt", "-A", "doc.txt" }), (QStringList { "-E", abs, "-A", "doc.txt" }));
			QCOMPARE (MakeFileEntitiesAbsolute ({ "-T", "file", "missing" }), (QStringList { "-T", "file", dir.path () + "/missing" }));
			QCOMPARE (MakeFileEntitiesAbsolute ({ "missing" }), (QStringList { "missing" }));
			QCOMPARE (MakeFileEntitiesAbsolute ({ "--type", "url", "doc.txt" }), (QStringList { "--type", "url", "doc.txt" }));
			QCOMPARE (MakeFileEntitiesAbsolute ({ "http://example.com", "--desktop" }), (QStringList { "http://example.com", "--desktop" }));
			QVERIFY (QDir::setCurrent (QDir::homePath ()));
		}

		void server ()
		{
			QList<Entity> received;
			// Passing this as the context allows the disconnect at the end of the test, which is
			// needed because received is a local variable.
			connect (Handler (), &LocalSocketHandler::gotEntity,
					this, [&received] (const Entity& e) { received << e; });

			G_Warnings.clear ();
			const auto previous = qInstallMessageHandler (&CollectWarnings);

			// A message sent in two parts, with a pause between them.
			const auto& message = ForwardedMessage::Serialize ({ "--automatic", "http://example.com/split" });
			// Seven bytes are the count and three bytes of the first length, so the handler has to
			// keep them until the rest comes.
			Send ({ message.left (7), message.mid (7) });
			// A probe that only connects.
			Send ({});
			// Garbage.
			Send ({ BigEndian32 (0xFFFFFFFFu) });
			// A message that ends before it is complete.
			Send ({ ForwardedMessage::Serialize ({ "http://example.com/cut" }).left (10) });

			// The garbage and the cut message give one warning apiece, in the order sent; the bare
			// connection gives none.
			QTRY_COMPARE_WITH_TIMEOUT (G_Warnings.size (), 2, 30000);
			QTRY_COMPARE_WITH_TIMEOUT (received.size (), 1, 30000);
			qInstallMessageHandler (previous);

			QCOMPARE (G_Warnings.size (), 2);
			QVERIFY (G_Warnings.at (0).contains ("invalid message"));
			QVERIFY (G_Warnings.at (1).contains ("incomplete message"));

			QCOMPARE (received.size (), 1);
			QCOMPARE (received.first ().Payload_, QVariant { QUrl { "http://example.com/split" } });
			QCOMPARE (static_cast<int> (received.first ().Parameters_), int { FromEnvironment | DontAsk });
			disconnect (Handler (), nullptr, this, nullptr);
		}

		void silentClient ()
		{
			Handler ();
			G_Warnings.clear ();
			const auto previous = qInstallMessageHandler (&CollectWarnings);

			QLocalSocket socket;
			socket.connectToServer (GetSocketPath ());
			QVERIFY (socket.waitForConnected (5000));
			// The client stays connected and sends nothing, so the warning must come from its
			// silence and not from a disconnect.
			QTRY_VERIFY_WITH_TIMEOUT (!G_Warnings.isEmpty (), 5000);
			qInstallMessageHandler (previous);
			QCOMPARE (G_Warnings.first (),
					QString { "void Velnor::LocalSocketHandler::handleNewLocalServerConnection() no data read from the socket" });
		}
	};
}

QTEST_MAIN (Velnor::ForwardingTest)
#include "forwardingtest.moc"
