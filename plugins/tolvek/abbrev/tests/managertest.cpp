/*
 * Checks the abbreviation list on its own: expansion and its limits, ordering, adding and
 * removing, and loading from stored settings. Each case runs under its own application name and so
 * begins with an empty store. Helpers write that store past the manager, either as a proper list
 * or as raw bytes, and a newly built AbbrevsManager then loads it. To see what was saved, a test
 * reads the settings directly or builds a second manager, as a restart would.
 */
#include <QtTest>
#include <QDataStream>
#include <QSettings>
#include <interfaces/tolvek/iprovidecommands.h>
#include <util/util/settingsstorefile.h>
#include <plugins/tolvek/abbrev/abbrevsmanager.h>
#include <tests/support/messagerecorder.h>
#include <tests/support/storedvariant.h>

using namespace Velnor::Tolvek;
using namespace Velnor::Tolvek::Abbrev;

namespace
{
	// Has to name the same organization, application suffix and key as the manager, or the tests
	// would prepare a store it never reads. Returned by value without a copy, as QSettings can't
	// be copied.
	QSettings Store ()
	{
		return QSettings { QCoreApplication::organizationName (),
				QCoreApplication::applicationName () + "_Tolvek_Abbrev" };
	}

	QVariant Stored ()
	{
		return Store ().value ("Abbrevs/Abbreviations");
	}

	// Bypasses Add and its checks, so that lists which Add would refuse can be stored as well.
	void StoreList (const QList<Abbreviation>& list)
	{
		Store ().setValue ("Abbrevs/Abbreviations", QVariant::fromValue (list));
	}

	QStringList Patterns (const AbbrevsManager& mgr)
	{
		QStringList result;
		for (const auto& abbrev : mgr.List ())
			result << abbrev.Pattern_;
		return result;
	}

	// Gives the message of a CommandException, or an empty string if nothing was thrown. A set
	// flag adds a prefix, so comparing with the bare message also checks that the flag is off.
	QString ErrorOf (const std::function<void ()>& func)
	{
		try
		{
			func ();
		}
		catch (const CommandException& e)
		{
			return e.GetFlag () ? "flagged: " + e.GetError () : e.GetError ();
		}
		return {};
	}

	const QString TooMany = "Too much expansions during abbreviations application. Check your rules.";

	// A stored list in the list's own stream form, its count as given.
	QByteArray ListBytes (quint32 count, const QList<Abbreviation>& records, const QByteArray& tail = {})
	{
		QByteArray bytes;
		QDataStream out { &bytes, QIODevice::WriteOnly };
		// QSettings streams custom variants in this format version, so the bytes have to be
		// written in it too.
		out.setVersion (QDataStream::Qt_4_0);
		// The count is independent of the records that follow, which lets a test store one that
		// doesn't match them.
		out << count;
		for (const auto& record : records)
			out << record;
		return bytes + tail;
	}

	void StoreBytes (const QByteArray& listBytes)
	{
		// The file is written by hand because setValue would only ever produce a well-formed list.
		// It relies on a fresh application name, so that no QSettings object has cached this file
		// yet.
		const auto path = Velnor::Util::GetUserSettingsFiles (QCoreApplication::organizationName (),
				QCoreApplication::applicationName () + "_Tolvek_Abbrev").first ();
		// QFile doesn't create missing directories, and under a new name nothing has made them
		// yet.
		QVERIFY (QDir {}.mkpath (QFileInfo { path }.path ()));
		QFile file { path };
		QVERIFY (file.open (QIODevice::WriteOnly));
		const auto& text = Velnor::TestSupport::MakeStoredVariantText ("Abbrevs/Abbreviations",
				QVariant::fromValue (QList<Abbreviation> {}), listBytes);
		QVERIFY (!text.isEmpty ());
		file.write (text);
	}
}

class ManagerTest : public QObject
{
	Q_OBJECT
private slots:
	void initTestCase ()
	{
		QCoreApplication::setOrganizationName ("Velnor");
		// Needed before the first list goes into or out of the settings, since the tests use the
		// manager without the plug-in's Init.
		RegisterAbbreviationTypes ();
	}

	void init ()
	{
		// Qt Test calls init before each test function and each data row, so the counter gives
		// every one of them an empty store of its own.
		static int counter = 0;
		QCoreApplication::setApplicationName ("abbrevtest" + QString::number (++counter));
	}

	void process_data ()
	{
		QTest::addColumn<QList<Abbreviation>> ("abbrevs");
		QTest::addColumn<QString> ("text");
		QTest::addColumn<QString> ("result");
		QTest::addColumn<QString> ("error");

		const QList<Abbreviation> brb { { "brb", "be right back" } };
		QTest::newRow ("exclamation") << brb << "brb!" << "be right back!" << QString {};
		QTest::newRow ("parentheses") << brb << "(brb)" << "(be right back)" << QString {};
		QTest::newRow ("letter after") << brb << "brbx" << "brbx" << QString {};
		QTest::newRow ("letter before") << brb << "xbrb" << "xbrb" << QString {};
		QTest::newRow ("accented letter before") << brb << QString::fromUtf8 ("ébrb") << QString::fromUtf8 ("ébrb") << QString {};
		// Only letters next to a pattern block it. A digit, as here, or an underscore, as in the
		// next row, does not.
		QTest::newRow ("digit before") << brb << "2brb" << "2be right back" << QString {};
		QTest::newRow ("underscore after") << brb << "brb_" << "be right back_" << QString {};
		QTest::newRow ("other case") << brb << "BRB" << "BRB" << QString {};
		QTest::newRow ("every occurrence") << brb << "brb, brbx brb\nbrb" << "be right back, brbx be right back\nbe right back" << QString {};
		// The result is searched again: "brb" becomes "be right back", then "be" becomes "bee".
		// There it ends, because in "bee" the letter after "be" blocks the match.
		QTest::newRow ("expansion of an expansion") << QList<Abbreviation> { { "brb", "be right back" }, { "be", "bee" } }
				<< "brb" << "bee right back" << QString {};
		QTest::newRow ("never settles") << QList<Abbreviation> { { "x", "x y" } } << "x" << QString {} << TooMany;
		// The number of words doubles with each pass, 1, 2, 4, 8, so this has to stop long before
		// a limit on passes alone would be reached.
		QTest::newRow ("doubles the text") << QList<Abbreviation> { { "x", "x x" } } << "x" << QString {} << TooMany;
		QTest::newRow ("empty list") << QList<Abbreviation> {} << "brb x" << "brb x" << QString {};
		// Length by itself is no error: 100000 characters without a pattern come back unchanged,
		// while the next row's 70003 characters fail because there is something to expand.
		QTest::newRow ("long text without patterns") << brb << QString (100000, 'a') << QString (100000, 'a') << QString {};
		QTest::newRow ("long text with a pattern") << brb << QString (70000, ' ') + "brb" << QString {} << TooMany;
	}

	void process ()
	{
		QFETCH (QList<Abbreviation>, abbrevs);
		QFETCH (QString, text);
		QFETCH (QString, result);
		QFETCH (QString, error);

		StoreList (abbrevs);
		const AbbrevsManager mgr;
		QString got;
		// On an error got is never assigned, which is why the failing rows expect an empty result.
		QCOMPARE (ErrorOf ([&] { got = mgr.Process (text); }), error);
		QCOMPARE (got, result);
	}

	void passLimit_data ()
	{
		QTest::addColumn<int> ("changes");
		QTest::addColumn<QString> ("error");
		// The two rows stand on either side of the limit: 1023 changes still finish, one more is
		// refused.
		QTest::newRow ("1023 changing passes") << 1023 << QString {};
		QTest::newRow ("1024 changing passes") << 1024 << TooMany;
	}

	// A chain w0000 → w0001 → … changes the text in one pass per link.
	void passLimit ()
	{
		QFETCH (int, changes);
		QFETCH (QString, error);

		// Padding to four digits, as in w0007, keeps one word from being the start of another, as
		// w1 would be of w10.
		const auto word = [] (int i) { return QString { "w%1" }.arg (i, 4, 10, QChar { '0' }); };
		QList<Abbreviation> chain;
		for (int i = 0; i < changes; ++i)
			chain << Abbreviation { word (i), word (i + 1) };
		// Stored in one go instead of through Add, which would save the list again for each of the
		// thousand links.
		StoreList (chain);

		const AbbrevsManager mgr;
		QString got;
		QCOMPARE (ErrorOf ([&] { got = mgr.Process (word (0)); }), error);
		if (error.isEmpty ())
			QCOMPARE (got, word (changes));
	}

	void order ()
	{
		AbbrevsManager mgr;
		for (const auto& pattern : { "brb", "b", "abc", "xyz" })
			mgr.Add ({ pattern, "e" });
		// Longer patterns come first, and among equal lengths the one added last: xyz, abc, brb,
		// then b. It is not alphabetical order.
		QCOMPARE (Patterns (mgr), (QStringList { "xyz", "abc", "brb", "b" }));

		// The list across a restart, in its order.
		const AbbrevsManager restarted;
		QCOMPARE (restarted.List (), mgr.List ());
	}

	void addErrors_data ()
	{
		QTest::addColumn<QString> ("pattern");
		QTest::addColumn<QString> ("expansion");
		QTest::addColumn<QString> ("error");

		QTest::newRow ("exists") << "brb" << "other" << "Abbreviation with this pattern already exists.";
		// Both faults apply here; the expected text fixes that the duplicate is reported before
		// the empty expansion.
		QTest::newRow ("exists, empty expansion") << "brb" << "" << "Abbreviation with this pattern already exists.";
		QTest::newRow ("empty pattern") << "" << "text" << "Abbeviation pattern is empty.";
		QTest::newRow ("empty expansion") << "new" << "" << "Abbeviation expansion is empty.";
	}

	void addErrors ()
	{
		QFETCH (QString, pattern);
		QFETCH (QString, expansion);
		QFETCH (QString, error);

		AbbrevsManager mgr;
		mgr.Add ({ "brb", "be right back" });
		const auto before = Stored ();

		QCOMPARE (ErrorOf ([&] { mgr.Add ({ pattern, expansion }); }), error);
		QCOMPARE (mgr.List (), (QList<Abbreviation> { { "brb", "be right back" } }));
		// Compared as lists, because Qt 5 compares variants of a custom type by address unless
		// comparators are registered.
		QCOMPARE (Stored ().value<QList<Abbreviation>> (), before.value<QList<Abbreviation>> ());
	}

	void remove_data ()
	{
		QTest::addColumn<int> ("index");
		QTest::addColumn<QStringList> ("left");

		// The list under test is abc, b, since the longer pattern goes first. So -1 and 2 lie just
		// outside it, and 0 removes abc although b was added first.
		QTest::newRow ("-1") << -1 << QStringList { "abc", "b" };
		QTest::newRow ("size") << 2 << QStringList { "abc", "b" };
		QTest::newRow ("first") << 0 << QStringList { "b" };
		QTest::newRow ("last") << 1 << QStringList { "abc" };
	}

	// An index outside the list writes nothing: what another writer stored stays.
	void remove ()
	{
		QFETCH (int, index);
		QFETCH (QStringList, left);

		AbbrevsManager mgr;
		mgr.Add ({ "b", "bee" });
		mgr.Add ({ "abc", "alphabet" });
		const QList<Abbreviation> other { { "other", "writer" } };
		// Replaces the stored list behind the manager's back, so that any save by Remove becomes
		// visible.
		StoreList (other);

		mgr.Remove (index);
		QCOMPARE (Patterns (mgr), left);
		// Two patterns left means nothing was removed, and the other writer's list must still be
		// there. Otherwise the manager has saved its own list over it.
		if (left.size () == 2)
			QCOMPARE (Stored ().value<QList<Abbreviation>> (), other);
		else
			QCOMPARE (Stored ().value<QList<Abbreviation>> (), mgr.List ());
	}

	void record ()
	{
		const Abbreviation written { "brb", "be right\nback" };
		QByteArray bytes;
		{
			QDataStream out { &bytes, QIODevice::WriteOnly };
			out << written;
		}
		// A record begins with its version byte; changing this byte below turns the same bytes
		// into an unknown version.
		QCOMPARE (bytes.at (0), char { 1 });
		Abbreviation read;
		{
			QDataStream in { bytes };
			in >> read;
		}
		QCOMPARE (read, written);

		// Version 2: nothing more is read, the target stays as it was.
		bytes [0] = 2;
		Abbreviation target { "keep", "this" };
		QDataStream in { bytes };
		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "unknown version 2$" });
		in >> target;
		QCOMPARE (target, (Abbreviation { "keep", "this" }));

		// In a list such a record becomes one with an empty pattern.
		QByteArray listBytes;
		{
			QDataStream out { &listBytes, QIODevice::WriteOnly };
			// Laid out as a list stream: the count, one whole record, then a lone version byte
			// that promises a second one.
			out << quint32 { 2 } << Abbreviation { "brb", "be right back" } << qint8 { 2 };
		}
		QList<Abbreviation> list;
		QDataStream listIn { listBytes };
		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "unknown version 2$" });
		listIn >> list;
		// The second element keeps its default value, because reading it stopped at the version.
		QCOMPARE (list, (QList<Abbreviation> { { "brb", "be right back" }, {} }));
	}

	// A stored record with an empty pattern stays out of the list: Process would
	// never end on it.
	void loadSkipsEmptyPattern ()
	{
		// The last two records both have an empty pattern, the final one being a default record.
		// Each causes a warning of its own.
		StoreList ({ { "brb", "be right back" }, { "", "nothing" }, {} });
		// One ignoreMessage call accounts for one message, hence the repeated line.
		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "empty pattern" });
		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "empty pattern" });
		const AbbrevsManager mgr;
		QCOMPARE (Patterns (mgr), QStringList { "brb" });
		QCOMPARE (mgr.Process ("brb"), QString { "be right back" });
	}

	void damagedCount_data ()
	{
		QTest::addColumn<QByteArray> ("bytes");
		QTest::addColumn<QList<Abbreviation>> ("loaded");
		QTest::addColumn<bool> ("damaged");

		// Already in the manager's order, longer pattern first, so the loaded list can be compared
		// directly.
		const QList<Abbreviation> two { { "brb", "be right back" }, { "ty", "thank you" } };
		QTest::newRow ("as counted") << ListBytes (2, two) << two << false;
		// The counts here are the largest signed value, then the largest unsigned one, which is -1
		// when read as a signed int. Neither may decide how much is allocated or read.
		QTest::newRow ("largest count") << ListBytes (0x7fffffff, two) << two << true;
		QTest::newRow ("largest count, no records") << ListBytes (0x7fffffff, {}) << QList<Abbreviation> {} << true;
		QTest::newRow ("largest unsigned count") << ListBytes (0xffffffff, two) << two << true;
		QTest::newRow ("count far above the records") << ListBytes (1000000, two) << two << true;

		// A record cut short: its string claims 100 bytes, 10 follow.
		QByteArray cut;
		{
			QDataStream out { &cut, QIODevice::WriteOnly };
			// A valid version byte and a string length of 100; the ten bytes added below end the
			// data inside that string.
			out << qint8 { 1 } << quint32 { 100 };
		}
		cut += QByteArray (10, 'x');
		QTest::newRow ("last record cut") << ListBytes (3, two, cut) << two << true;

		// Nothing after a record of another version can be read: its length is its own.
		QByteArray later;
		{
			QDataStream out { &later, QIODevice::WriteOnly };
			out << qint8 { 2 } << QString { "a longer record" } << Abbreviation { "ty", "thank you" };
		}
		QTest::newRow ("another version between") << ListBytes (3, { two.first () }, later)
				<< QList<Abbreviation> { two.first () } << true;
		// Each byte looks like the start of a version 2 record. The test allows one warning for
		// the whole list, not one per record.
		QTest::newRow ("a million of another version") << ListBytes (1000000, {}, QByteArray (1000000, 2))
				<< QList<Abbreviation> {} << true;
		QTest::newRow ("no count") << QByteArray { "\0\0" } << QList<Abbreviation> {} << true;
	}

	// The list is read as far as its bytes go, whatever count it stores; one warning tells
	// of the damage, and the next save writes a whole list.
	void damagedCount ()
	{
		QFETCH (QByteArray, bytes);
		QFETCH (QList<Abbreviation>, loaded);
		QFETCH (bool, damaged);

		StoreBytes (bytes);
		std::unique_ptr<AbbrevsManager> mgr;
		{
			// Limited to this block, so that it records the loading alone and is gone before the
			// list is saved.
			Velnor::TestSupport::WarningRecorder recorder;
			mgr = std::make_unique<AbbrevsManager> ();
			QCOMPARE (recorder.Warnings ().size (), damaged ? 1 : 0);
		}
		QCOMPARE (mgr->List (), loaded);

		mgr->Add ({ "np", "no problem" });
		// Started after the save, so a warning here could only come from reading the newly written
		// list.
		Velnor::TestSupport::WarningRecorder recorder;
		const AbbrevsManager restarted;
		QCOMPARE (restarted.List (), mgr->List ());
		QCOMPARE (recorder.Warnings (), QStringList {});
	}

	void loadOtherValues_data ()
	{
		QTest::addColumn<QVariant> ("value");
		// Values of another type, and no value at all, load as an empty list.
		QTest::newRow ("string") << QVariant { "brb" };
		QTest::newRow ("number") << QVariant { 42 };
		QTest::newRow ("nothing") << QVariant {};
	}

	void loadOtherValues ()
	{
		QFETCH (QVariant, value);
		Store ().setValue ("Abbrevs/Abbreviations", value);
		QVERIFY (AbbrevsManager {}.List ().isEmpty ());
	}
};

// A core application is enough, as the manager needs no widgets.
QTEST_GUILESS_MAIN (ManagerTest)
#include "managertest.moc"
