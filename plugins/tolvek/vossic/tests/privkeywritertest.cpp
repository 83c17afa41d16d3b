/*
 * Checks how keys are saved: the exact text, the file mode and what is left after a failure. The
 * tests call WriteKeys through ErrorOf, which turns an exception into a string, then read the
 * result back with libotr. They expect the keys to go to a ".new" file beside the target, which is
 * then renamed over it. One loaded pair of keys is shared by the tests, while the directory is
 * emptied after each.
 */
#include <stdexcept>
#include <sys/stat.h>
#include <QtTest>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <plugins/tolvek/vossic/privkeywriter.h>
#include <tests/support/files.h>
extern "C"
{
#include <libotr/privkey.h>
#include <libotr/proto.h>
}

using namespace Velnor::Tolvek::Vossic;
using Velnor::TestSupport::ReadFile;
using Velnor::TestSupport::WriteFile;

namespace
{
	using State_ptr = std::shared_ptr<std::remove_pointer_t<OtrlUserState>>;

	// The shared pointer frees the state with libotr's own function, so tests can return early on
	// a failed check without leaking it.
	State_ptr MakeState ()
	{
		return { otrl_userstate_create (), &otrl_userstate_free };
	}

	// A null pointer means that libotr could not read the file, which the callers check with
	// QVERIFY.
	State_ptr ReadState (const QString& path)
	{
		auto state = MakeState ();
		if (otrl_privkey_read (state.get (), QFile::encodeName (path).constData ()))
			return {};
		return state;
	}

	// Keeps the permission bits and drops the file type: 0100600 becomes 0600. A file that cannot
	// be examined gives 0, which matches none of the expected modes.
	mode_t Mode (const QString& path)
	{
		struct stat st {};
		if (::stat (QFile::encodeName (path).constData (), &st))
			return 0;
		return st.st_mode & 07777;
	}

	// Runs WriteSexp on a memory buffer, giving the bytes it should also produce inside a complete
	// key file.
	QByteArray Printed (gcry_sexp_t sexp)
	{
		QBuffer buffer;
		buffer.open (QIODevice::WriteOnly);
		WriteSexp (&buffer, sexp);
		return buffer.data ();
	}

	// The expression is printed before its release, and the returned bytes are a copy that does
	// not depend on it.
	QByteArray PrintedNamed (const char *format, const char *value)
	{
		gcry_sexp_t sexp;
		if (gcry_sexp_build (&sexp, nullptr, format, value))
			return {};
		const auto& result = Printed (sexp);
		gcry_sexp_release (sexp);
		return result;
	}

	/** Account, protocol and fingerprint of every key, sorted: libotr reverses
	 * the order of the file when it reads it.
	 */
	QStringList Keys (OtrlUserState state)
	{
		QStringList result;
		for (auto key = state->privkey_root; key; key = key->next)
		{
			char fingerprint [OTRL_PRIVKEY_FPRINT_HUMAN_LEN];
			otrl_privkey_fingerprint (state, fingerprint, key->accountname, key->protocol);
			result << QString { "%1|%2|%3" }.arg (key->accountname, key->protocol, fingerprint);
		}
		result.sort ();
		return result;
	}

	// An empty string means success. Only runtime errors are turned into text: another exception
	// would escape and fail the test.
	QString ErrorOf (OtrlUserState state, const QString& path)
	{
		try
		{
			WriteKeys (state, path);
		}
		catch (const std::runtime_error& e)
		{
			return e.what ();
		}
		return {};
	}
}

class PrivKeyWriterTest : public QObject
{
	Q_OBJECT

	QTemporaryDir Dir_;
	// Loaded once in initTestCase and only read afterwards, so the tests do not depend on their
	// order.
	State_ptr TwoKeys_;

	QString Path () const
	{
		return Dir_.filePath ("privkey");
	}
private slots:
	void initTestCase ()
	{
		// The umask is fixed so that the modes do not depend on the caller's environment. Under
		// 022 a file created with 0666 gets 0644, so a 0600 result has to come from the writer
		// itself.
		OTRL_INIT;
		::umask (022);
		TwoKeys_ = ReadState (VELNOR_OTR_TEST_KEYS);
		QVERIFY (TwoKeys_);
		// twoKeysInListOrderReadBack follows first->next without a check, so there must be two
		// keys.
		QCOMPARE (Keys (TwoKeys_.get ()).size (), 2);
	}

	// Runs after each test function and data row. The directory is made again under the same path,
	// because Dir_ lives as long as the test object.
	void cleanup ()
	{
		QDir { Dir_.path () }.removeRecursively ();
		QDir {}.mkpath (Dir_.path ());
	}

	// The expected text has 27 visible and newline characters plus the zero, hence 28. fromRawData
	// takes the length explicitly, where a plain conversion from the literal would stop before the
	// zero.
	void printedForm ()
	{
		gcry_sexp_t sexp;
		QVERIFY (!gcry_sexp_build (&sexp, nullptr, "(name %s)", "alice@example.net"));
		const auto& printed = Printed (sexp);
		gcry_sexp_release (sexp);
		// libgcrypt's buffer, its terminating zero included.
		QCOMPARE (printed, QByteArray::fromRawData ("(name \"alice@example.net\")\n", 28));
	}

	void noKeys ()
	{
		const auto state = MakeState ();
		QCOMPARE (ErrorOf (state.get (), Path ()), QString {});
		// An empty list is still written as a valid, empty expression.
		QCOMPARE (ReadFile (Path ()), QByteArray { "(privkeys\n)\n" });
		QVERIFY (!QFile::exists (Path () + ".new"));
	}

	void twoKeysInListOrderReadBack ()
	{
		// The old content must vanish completely, not be appended to or partly overwritten.
		QVERIFY (WriteFile (Path (), "old keys\n"));
		QCOMPARE (ErrorOf (TwoKeys_.get (), Path ()), QString {});

		// The expected file is assembled by walking the same list, so it fixes the order as well
		// as the layout.
		QByteArray expected { "(privkeys\n" };
		for (auto key = TwoKeys_->privkey_root; key; key = key->next)
			expected += " (account\n" +
					PrintedNamed ("(name %s)", key->accountname) +
					PrintedNamed ("(protocol %s)", key->protocol) +
					Printed (key->privkey) +
					" )\n";
		expected += ")\n";
		const auto& written = ReadFile (Path ());
		QCOMPARE (written, expected);
		// Confirms that the loop above really covered two accounts and did not compare two empty
		// lists.
		QCOMPARE (written.count (" (account\n"), 2);
		const auto first = TwoKeys_->privkey_root;
		QVERIFY (written.indexOf (first->accountname) < written.indexOf (first->next->accountname));

		const auto back = ReadState (Path ());
		QVERIFY (back);
		QCOMPARE (Keys (back.get ()), Keys (TwoKeys_.get ()));
		QVERIFY (!QFile::exists (Path () + ".new"));
	}

	void privateMode_data ()
	{
		QTest::addColumn<bool> ("oldNew");
		QTest::newRow ("fresh") << false;
		QTest::newRow ("over an old 0644 .new") << true;
	}

	void privateMode ()
	{
		QFETCH (bool, oldNew);
		if (oldNew)
		{
			QVERIFY (WriteFile (Path () + ".new", "stale\n"));
			QVERIFY (QFile::setPermissions (Path () + ".new",
					QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
			// Makes sure the stale file really is readable by others, or the second case would
			// prove nothing.
			QCOMPARE (Mode (Path () + ".new"), mode_t { 0644 });
		}
		QCOMPARE (ErrorOf (TwoKeys_.get (), Path ()), QString {});
		QCOMPARE (Mode (Path ()), mode_t { 0600 });
	}

	// A link planted at the temporary name is replaced, never written through.
	void linkAtNewIsNotFollowed ()
	{
		// Outside Dir_, so the link leads out of the directory being written to.
		QTemporaryDir elsewhere;
		const auto& victim = elsewhere.filePath ("victim");
		QVERIFY (WriteFile (victim, "victim\n"));
		QVERIFY (QFile::link (victim, Path () + ".new"));

		QCOMPARE (ErrorOf (TwoKeys_.get (), Path ()), QString {});
		QCOMPARE (ReadFile (victim), QByteArray { "victim\n" });
		// Renaming the link itself into place would leave the target a symbolic link.
		QVERIFY (!QFileInfo { Path () }.isSymLink ());
		QCOMPARE (Mode (Path ()), mode_t { 0600 });
		const auto back = ReadState (Path ());
		QVERIFY (back);
		QCOMPARE (Keys (back.get ()), Keys (TwoKeys_.get ()));
	}

	void unopenableNewKeepsOldFile ()
	{
		QVERIFY (WriteFile (Path (), "old keys\n"));
		// A directory cannot be opened as a file, so writing fails before the target is touched.
		QVERIFY (QDir {}.mkpath (Path () + ".new"));
		QCOMPARE (ErrorOf (TwoKeys_.get (), Path ()), QString { "cannot open keys file" });
		QCOMPARE (ReadFile (Path ()), QByteArray { "old keys\n" });
	}

	void failedRenameIsReported ()
	{
		// A non-empty directory cannot be replaced by a file, not even by root.
		QVERIFY (QDir {}.mkpath (Path ()));
		QVERIFY (WriteFile (Path () + "/inside", "kept\n"));

		QCOMPARE (ErrorOf (TwoKeys_.get (), Path ()), QString { "failed to save the keys" });
		QVERIFY (QFileInfo { Path () }.isDir ());
		QCOMPARE (ReadFile (Path () + "/inside"), QByteArray { "kept\n" });

		// The written file is left, complete and private.
		QCOMPARE (Mode (Path () + ".new"), mode_t { 0600 });
		const auto back = ReadState (Path () + ".new");
		QVERIFY (back);
		QCOMPARE (Keys (back.get ()), Keys (TwoKeys_.get ()));
	}
};

// No widgets are involved, so a core application is enough.
QTEST_GUILESS_MAIN (PrivKeyWriterTest)
#include "privkeywritertest.moc"
