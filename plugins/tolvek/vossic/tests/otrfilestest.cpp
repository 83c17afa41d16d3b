/*
 * Checks what OtrHandler does with its files of keys, fingerprints and instance tags when one is a
 * link, a FIFO, too large or damaged, or when the disk is full. A test puts a file in place,
 * starts Alice's handler over it, has the handler write, and then looks at the bytes on disk, the
 * libotr state and the critical notices. The order is essential: files are read at start, and one
 * that was refused then is not replaced later. Warnings have to be announced before the call that
 * causes them.
 */
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QtTest>
#include <QMessageBox>
#include <plugins/tolvek/vossic/otrfilereader.h>
#include <plugins/tolvek/vossic/otrhandler.h>
#include <tests/support/childprocess.h>
#include <tests/support/core/fakecoreproxy.h>
#include <tests/support/core/fakeentitymanager.h>
#include <tests/support/fifowatchdog.h>
#include <tests/support/modalanswerer.h>
#include <tests/support/tolvek/fakeimhost.h>
#include <tests/support/tolvek/fakeimhostplugin.h>
#include <tests/support/tolvek/fakeimproxy.h>
#include <tests/support/tolvek/otrpair.h>
#include <interfaces/priority.h>
#include <util/sys/paths.h>
#include <tests/support/files.h>
extern "C"
{
#include <libotr/instag.h>
#include <libotr/privkey.h>
}

using namespace Velnor;
using namespace Velnor::TestSupport;
using namespace Velnor::Tolvek::Vossic;

namespace
{
	const QString DirName = "tolvek/otr-files/";
	const char * const Account = "alice@example.net";

	// lstat looks at a link itself and not at its target. The result includes the file type, so
	// callers compare with S_IFREG | 0600 and not just 0600; 0 means that there is nothing at the
	// path.
	mode_t Mode (const QString& path)
	{
		struct stat st {};
		if (::lstat (QFile::encodeName (path).constData (), &st))
			return 0;
		return st.st_mode;
	}

	/** Fingerprint lines of libotr's file, about 90 bytes each, up to size bytes. */
	QByteArray FingerprintLines (int size)
	{
		QByteArray result;
		// The names repeat after 100 contacts while the fingerprint, i as 40 hex digits, differs
		// on each line. A large file thus gives many fingerprints but at most 100 contexts. The
		// loop ends with the line that reaches size, so the result can be up to 89 bytes longer.
		for (int i = 0; result.size () < size; ++i)
			result += QString { "contact%1@example.org\talice@example.net\txmpp\t%2\tsmp\n" }
					.arg (i % 100)
					.arg (i, 40, 16, QChar { '0' })
					.toLatin1 ();
		return result;
	}

	QByteArray InstagLines (int count)
	{
		QByteArray result;
		for (int i = 0; i < count; ++i)
			result += QString { "account%1@example.net\txmpp\t%2\n" }.arg (i).arg (0x100 + i, 8, 16, QChar { '0' }).toLatin1 ();
		return result;
	}

	int CountContexts (OtrlUserState us)
	{
		int count = 0;
		for (auto context = us->context_root; context; context = context->next)
			++count;
		return count;
	}

	// Sorted, so that two states compare equal whatever the order of their keys.
	QStringList Keys (OtrlUserState us)
	{
		QStringList result;
		for (auto key = us->privkey_root; key; key = key->next)
			result << QString { "%1|%2" }.arg (key->accountname, key->protocol);
		result.sort ();
		return result;
	}

	/** The file a planted link leads to: one that every reader of the handler takes
	 * without a word (an unreadable key file is kept for its own sake), so that only the
	 * link stands in the way of its being written.
	 */
	const QByteArray UserFile { "(privkeys\n)\n" };

	/** Alice's handler over a data directory that a test prepares before it starts. */
	struct Alice
	{
		FakeImHostPlugin Plugin_ { "org.Velnor.Test.TolvekHost" };
		std::shared_ptr<FakeCoreProxy> Core_ = std::make_shared<FakeCoreProxy> ();
		const QDir Dir_ = Util::CreateIfNotExists (DirName);
		// Stays empty until Start, which gives a test time to prepare the directory. As the last
		// member it is destroyed first, before the core and the host it works with.
		std::unique_ptr<OtrHandler> H_;

		Alice ()
		{
			Plugin_.BuildPairedWorld ();
		}

		void Start ()
		{
			H_ = std::make_unique<OtrHandler> (Core_, Plugin_.GetHost ()->GetProxy (), DirName);
		}

		QString Path (const QString& name) const
		{
			return Dir_.absoluteFilePath (name);
		}

		OtrlUserState State () const
		{
			return H_->GetUserState ();
		}

		/** The handler writes the file: the keys after a change, the fingerprints, or
		 * the instance tags with a new one for the account.
		 */
		void Write (const QString& name, const char *account = Account)
		{
			if (name == "privkey")
				H_->writeKeys ();
			else if (name == "fingerprints")
				H_->writeFingerprints ();
			else
				H_->GetOps ().create_instag (H_.get (), account, "xmpp");
		}

		QStringList CriticalNotices () const
		{
			QStringList result;
			// Only notices of critical priority count, the ones that tell the user about a file
			// that could not be read or written.
			for (const auto& call : Core_->GetFakeEntityManager ()->HandleCalls_)
				if (call.Entity_.Additional_ ["Priority"].toInt () == static_cast<int> (PriorityCritical))
					result << call.Entity_.Additional_ ["Text"].toString ();
			return result;
		}
	};

	/** Lowers the limit of the size of the files the process writes while it lives
	 * (SIGXFSZ ignored): a full disk for the process itself.
	 */
	class FileSizeLimit
	{
		rlimit Old_ {};
		void (*OldHandler_) (int);
	public:
		// Past the limit the system sends SIGXFSZ, which ends the process by default. With the
		// signal ignored the write fails with an error instead, as the handler would see it on a
		// full disk.
		explicit FileSizeLimit (rlim_t limit)
		: OldHandler_ { std::signal (SIGXFSZ, SIG_IGN) }
		{
			::getrlimit (RLIMIT_FSIZE, &Old_);
			// Only the soft limit is lowered. The hard one keeps its value, so the destructor may
			// raise the soft limit again without special rights.
			const rlimit lowered { limit, Old_.rlim_max };
			::setrlimit (RLIMIT_FSIZE, &lowered);
		}

		~FileSizeLimit ()
		{
			::setrlimit (RLIMIT_FSIZE, &Old_);
			// Comes after the limit is restored, so that no write can meet the old signal handling
			// under the lowered limit.
			std::signal (SIGXFSZ, OldHandler_);
		}
	};

	void FileRows ()
	{
		QTest::addColumn<QString> ("name");
		QTest::newRow ("keys") << "privkey";
		QTest::newRow ("fingerprints") << "fingerprints";
		QTest::newRow ("instance tags") << "instags";
	}

	/** Closes every message box while it lives, keeping their texts. */
	struct BoxCollector
	{
		QStringList Texts_;
		// The callback keeps a pointer to this object, so a collector has to stay where it was
		// made. The timer is declared after the texts it fills and is destroyed before them.
		std::unique_ptr<QTimer> Timer_ = AnswerEveryModal ([this] (QWidget *w)
				{
					if (const auto box = qobject_cast<QMessageBox*> (w))
					{
						Texts_ << box->text ();
						box->accept ();
					}
				});
	};
}

class OtrFilesTest : public QObject
{
	Q_OBJECT
private slots:
	void initTestCase ()
	{
		// The umask is fixed as well: a file made with default rights then has mode 0644, which
		// the link test expects of its victim and which differs from the 0600 of a private file.
		OTRL_INIT;
		::umask (022);
	}

	void init ()
	{
		// Each data row starts with an empty directory, so no file or link of an earlier one is
		// read by the next handler.
		auto dir = Util::CreateIfNotExists (DirName);
		QVERIFY (dir.removeRecursively ());
		Util::CreateIfNotExists (DirName);
	}

	void newFilesArePrivate_data ()
	{
		FileRows ();
	}

	void newFilesArePrivate ()
	{
		QFETCH (QString, name);
		Alice a;
		a.Start ();
		a.Write (name);
		QCOMPARE (Mode (a.Path (name)), mode_t { S_IFREG | 0600 });
		QCOMPARE (a.CriticalNotices (), QStringList {});
	}

	void linkIsNeverWrittenThrough_data ()
	{
		FileRows ();
	}

	void linkIsNeverWrittenThrough ()
	{
		QFETCH (QString, name);
		QTemporaryDir elsewhere;
		const auto& victim = elsewhere.filePath ("victim");
		QVERIFY (WriteFile (victim, UserFile));

		Alice a;
		QVERIFY (QFile::link (victim, a.Path (name)));
		a.Start ();
		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "cannot write .* symbolic link" });
		a.Write (name);

		// The target keeps its bytes and its mode, the link is still a link, and the user is told
		// exactly once.
		QCOMPARE (ReadFile (victim), UserFile);
		QCOMPARE (Mode (victim), mode_t { S_IFREG | 0644 });
		QVERIFY (QFileInfo { a.Path (name) }.isSymLink ());
		QCOMPARE (a.CriticalNotices ().size (), 1);
		QVERIFY (a.CriticalNotices ().first ().contains ("symbolic link"));
		// The new tag stays in the state although it could not be saved.
		if (name == "instags")
			QVERIFY (otrl_instag_find (a.State (), Account, "xmpp"));
	}

	void generatedKeyNotThroughLink ()
	{
		QTemporaryDir elsewhere;
		const auto& victim = elsewhere.filePath ("victim");
		QVERIFY (WriteFile (victim, UserFile));

		Alice a;
		QVERIFY (QFile::link (victim, a.Path ("privkey")));
		a.Start ();
		BoxCollector boxes;
		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "cannot write private keys .* symbolic link" });
		QSignalSpy finished { a.H_.get (), &OtrHandler::keyGenerationFinished };
		// The handler starts without keys here, so a key left in the state afterwards could only
		// be this one.
		a.H_->generateKeys (Account, "irc");
		QVERIFY (finished.wait (240000));

		QCOMPARE (ReadFile (victim), UserFile);
		QVERIFY (QFileInfo { a.Path ("privkey") }.isSymLink ());
		// A key that could not be saved is not kept in memory either, so the state does not
		// promise an identity that is gone after a restart.
		QCOMPARE (Keys (a.State ()), QStringList {});
		QCOMPARE (a.CriticalNotices ().size (), 1);
		QVERIFY (boxes.Texts_.isEmpty ());
	}

	// A child whose files cannot grow past half the old file rewrites it.
	void fullDiskKeepsOldFile_data ()
	{
		QTest::addColumn<QString> ("name");
		QTest::addColumn<QByteArray> ("old");
		QTest::newRow ("keys") << "privkey" << ReadFile (OtrTestKeys ());
		// 2000 lines of about 90 bytes make some 180000 bytes, so the child may write no more than
		// about 90000 to one file.
		QTest::newRow ("fingerprints") << "fingerprints" << FingerprintLines (2000 * 90);
		QTest::newRow ("instance tags") << "instags" << InstagLines (2000);
	}

	void fullDiskKeepsOldFile ()
	{
		QFETCH (QString, name);
		QFETCH (QByteArray, old);
		QVERIFY (!old.isEmpty ());

		Alice a;
		QVERIFY (WriteFile (a.Path (name), old));
		a.Start ();
		// Shows that the old file was really read: depending on the row there are keys, contexts
		// or the tag of the last line, account1999. Without this an unchanged file would say
		// little about the writing.
		QVERIFY (Keys (a.State ()).size () + CountContexts (a.State ()) +
				(otrl_instag_find (a.State (), "account1999@example.net", "xmpp") ? 1 : 0) > 0);

		const auto& errPath = a.Dir_.absoluteFilePath ("../child.err");
		// The limit holds for the child process only, so the test itself can go on writing files.
		const auto status = RunWithFileSizeLimit (old.size () / 2, errPath,
				[&]
				{
					a.Write (name, "newcomer@example.net");
					// The new instance tag is there for the run all the same.
					return name != "instags" || otrl_instag_find (a.State (), "newcomer@example.net", "xmpp") ? 0 : 1;
				});
		QCOMPARE (status, 0);
		QCOMPARE (ReadFile (a.Path (name)), old);
		// The child's messages go to a file of their own, which shows that the write was tried and
		// reported.
		QVERIFY2 (ReadFile (errPath).contains ("cannot write"), ReadFile (errPath).constData ());
	}

	void generationOnFullDiskKeepsOldKeys ()
	{
		Alice a;
		const auto& old = ReadFile (OtrTestKeys ());
		QVERIFY (WriteFile (a.Path ("privkey"), old));
		a.Start ();
		const auto& keys = Keys (a.State ());
		QCOMPARE (keys.size (), 2);

		BoxCollector boxes;
		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "cannot write private keys .*failed to save the keys" });
		QSignalSpy finished { a.H_.get (), &OtrHandler::keyGenerationFinished };
		{
			// Three keys do not fit where two did.
			FileSizeLimit limit { static_cast<rlim_t> (old.size ()) };
			a.H_->generateKeys (Account, "irc");
			// The wait belongs inside the block: the keys are saved when the calculation ends, and
			// the limit has to hold until then.
			QVERIFY (finished.wait (240000));
		}

		QCOMPARE (ReadFile (a.Path ("privkey")), old);
		// The state is back to the two keys of the file; the third, which could not be saved, is
		// gone.
		QCOMPARE (Keys (a.State ()), keys);
		QCOMPARE (a.CriticalNotices ().size (), 1);
		QVERIFY (boxes.Texts_.isEmpty ());
	}

	void refusedAtStartAndKept_data ()
	{
		QTest::addColumn<QString> ("name");
		QTest::addColumn<bool> ("fifo");
		QTest::addColumn<QString> ("warning");
		QTest::newRow ("FIFO at the keys") << "privkey" << true << "not a regular file";
		QTest::newRow ("FIFO at the fingerprints") << "fingerprints" << true << "not a regular file";
		QTest::newRow ("FIFO at the instance tags") << "instags" << true << "not a regular file";
		QTest::newRow ("fingerprints past the bound") << "fingerprints" << false << "larger than";
	}

	void refusedAtStartAndKept ()
	{
		QFETCH (QString, name);
		QFETCH (bool, fifo);
		QFETCH (QString, warning);

		Alice a;
		const auto& path = a.Path (name);
		// At least one byte above the bound, so the handler must refuse the file although each of
		// its lines is well formed.
		const auto& big = FingerprintLines (MaxOtrFileSize + 1);
		if (fifo)
			QCOMPARE (::mkfifo (QFile::encodeName (path).constData (), 0600), 0);
		else
			QVERIFY (WriteFile (path, big));

		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { warning });
		// Opening a FIFO for reading normally waits for a writer, which would hang the test. Stop
		// tells whether the handler got stuck on it.
		FifoWatchdog watchdog { { path } };
		a.Start ();
		QVERIFY2 (!watchdog.Stop (), "the handler blocked on the FIFO");
		QCOMPARE (CountContexts (a.State ()), 0);

		// What was refused is never replaced.
		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "cannot write .* not read at start" });
		a.Write (name);
		if (fifo)
			QVERIFY (S_ISFIFO (Mode (path)));
		else
			QCOMPARE (ReadFile (path), big);
		// The one notice is for the refused write. The refusal at start is only logged, unlike
		// that of a damaged key file in unreadableKeysKept.
		QCOMPARE (a.CriticalNotices ().size (), 1);
	}

	// What libotr cannot read may be the user's keys: kept as it is, and the user is told.
	void unreadableKeysKept_data ()
	{
		QTest::addColumn<QByteArray> ("keys");
		QTest::addColumn<QString> ("error");
		QTest::addColumn<int> ("read");
		QTest::addColumn<bool> ("generate");

		const auto& good = ReadFile (OtrTestKeys ());
		const auto second = good.lastIndexOf (" (account");
		// The first account stays whole, while the second has a name but neither protocol nor key.
		// libotr adds accounts to the state as it goes, so one key is there when it fails at the
		// second.
		const auto& secondDamaged = good.left (second) + " (account\n(name \"bob@example.net\"))\n)\n";
		QTest::newRow ("cut short, written") << good.left (300) << "Unmatched parentheses in S-expression" << 0 << false;
		QTest::newRow ("not an S-expression, written") << QByteArray { "garbage\n" } << "Unusable secret key" << 0 << false;
		QTest::newRow ("second account damaged, written") << secondDamaged << "Unusable secret key" << 1 << false;
		QTest::newRow ("second account damaged, generation") << secondDamaged << "Unusable secret key" << 1 << true;
	}

	void unreadableKeysKept ()
	{
		QFETCH (QByteArray, keys);
		QFETCH (QString, error);
		QFETCH (int, read);
		QFETCH (bool, generate);

		Alice a;
		const auto& path = a.Path ("privkey");
		QVERIFY (WriteFile (path, keys));
		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "cannot read the private keys .*" + error });
		a.Start ();
		QCOMPARE (Keys (a.State ()).size (), read);

		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "cannot write private keys .* not read at start" });
		if (generate)
		{
			BoxCollector boxes;
			QSignalSpy finished { a.H_.get (), &OtrHandler::keyGenerationFinished };
			a.H_->generateKeys (Account, "irc");
			QVERIFY (finished.wait (240000));
			QVERIFY (boxes.Texts_.isEmpty ());
		}
		else
			a.Write ("privkey");
		QCOMPARE (ReadFile (path), keys);
		// With generation too the count stays the same: the new key is dropped when it cannot be
		// saved.
		QCOMPARE (Keys (a.State ()).size (), read);

		// Once at the start with libotr's reason, once for the refused write.
		const auto& notices = a.CriticalNotices ();
		QCOMPARE (notices.size (), 2);
		QVERIFY2 (notices.first ().contains (error), qPrintable (notices.first ()));
		// The notice holds the path in HTML-escaped form, so it is searched for in that form.
		QVERIFY2 (notices.first ().contains (path.toHtmlEscaped ()), qPrintable (notices.first ()));
	}

	// Files libotr reads without a word, and a missing one, are no reason to keep anything.
	void readableKeysReplaced_data ()
	{
		QTest::addColumn<QByteArray> ("keys");
		QTest::addColumn<int> ("read");

		// A null array stands for no file at all, an empty one for a file of zero bytes; isNull
		// tells them apart in the test.
		QTest::newRow ("missing") << QByteArray {} << 0;
		QTest::newRow ("empty") << QByteArray { "" } << 0;
		QTest::newRow ("no accounts") << QByteArray { "(privkeys\n)\n" } << 0;
		QTest::newRow ("two accounts") << ReadFile (OtrTestKeys ()) << 2;
	}

	void readableKeysReplaced ()
	{
		QFETCH (QByteArray, keys);
		QFETCH (int, read);

		Alice a;
		if (!keys.isNull ())
			QVERIFY (WriteFile (a.Path ("privkey"), keys));
		// Whatever errno holds when libotr looks at an empty file.
		errno = ENOENT;
		a.Start ();
		QCOMPARE (Keys (a.State ()).size (), read);

		a.Write ("privkey");
		QCOMPARE (a.CriticalNotices (), QStringList {});
		const auto written = otrl_userstate_create ();
		// Reading the file into a fresh state proves that it is whole; the keys in it must be
		// those of the handler.
		QCOMPARE (otrl_privkey_read (written, QFile::encodeName (a.Path ("privkey")).constData ()), gcry_error_t {});
		QCOMPARE (Keys (written), Keys (a.State ()));
		otrl_userstate_free (written);
	}

	void fingerprintsUpToTheBoundAreRead ()
	{
		Alice a;
		// A line has at most 90 bytes, so the text ends at most 89 bytes above MaxOtrFileSize -
		// 100, that is at least 11 below the bound. Newlines then fill it up to exactly the
		// largest size that is accepted.
		auto lines = FingerprintLines (MaxOtrFileSize - 100);
		lines += QByteArray (MaxOtrFileSize - lines.size (), '\n');
		QVERIFY (WriteFile (a.Path ("fingerprints"), lines));
		a.Start ();
		// The names run from contact0 to contact99, and the blank lines add no context.
		QCOMPARE (CountContexts (a.State ()), 100);

		// A file that was read at start may be replaced, so this write raises no notice.
		a.Write ("fingerprints");
		QCOMPARE (a.CriticalNotices (), QStringList {});
	}
};

QTEST_MAIN (OtrFilesTest)
#include "otrfilestest.moc"
