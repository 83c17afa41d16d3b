/*
 * Checks GetStoredArrayIndices against ini files in which the stored size and the numbered groups
 * of an array may disagree. Each row writes one file, reads it back inside the group Outer and
 * compares the indices found, the number of warnings and the group left open. The indices then go
 * through QSettings' own array reader, which must find the value of each entry under them.
 */
#include <QtTest>
#include <QSettings>
#include <QTemporaryDir>
#include <util/util/settingsarray.h>
#include <tests/support/messagerecorder.h>

using namespace Velnor::Util;
using Velnor::TestSupport::WarningRecorder;

class SettingsArrayTest : public QObject
{
	Q_OBJECT

	QTemporaryDir Dir_;
private slots:
	void walksOnlyTheEntriesPresent_data ()
	{
		// The size is a string so that rows can store text that is no valid int; a null one leaves
		// the key out.
		QTest::addColumn<QString> ("size");
		QTest::addColumn<QStringList> ("groups");
		QTest::addColumn<QList<int>> ("expected");
		QTest::addColumn<bool> ("warns");

		const QStringList three { "1", "2", "3" };
		QTest::newRow ("as announced") << "3" << three << QList<int> { 0, 1, 2 } << false;
		QTest::newRow ("largest count") << "2147483647" << three << QList<int> { 0, 1, 2 } << false;
		QTest::newRow ("count far above the entries") << "5000000" << three << QList<int> { 0, 1, 2 } << false;
		QTest::newRow ("entries past the count") << "2" << three << QList<int> { 0, 1 } << false;
		// Groups count from 1 and indices from 0, so groups 5, 1 and 3 give 0, 2 and 4, in rising
		// order.
		QTest::newRow ("gaps") << "5" << QStringList { "5", "1", "3" } << QList<int> { 0, 2, 4 } << false;
		QTest::newRow ("empty") << "0" << QStringList {} << QList<int> {} << false;
		QTest::newRow ("no array") << QString {} << QStringList {} << QList<int> {} << false;
		QTest::newRow ("not a number") << "abc" << three << QList<int> { 0, 1, 2 } << true;
		QTest::newRow ("negative") << "-1" << three << QList<int> { 0, 1, 2 } << true;
		QTest::newRow ("past int") << "99999999999" << three << QList<int> { 0, 1, 2 } << true;
		QTest::newRow ("no count") << QString {} << three << QList<int> { 0, 1, 2 } << true;
		// Of these names only 3 yields an index, 2: 01 and +2 would convert to numbers but are not
		// how QSettings writes them.
		QTest::newRow ("names that are no entry numbers")
				<< "10" << QStringList { "0", "01", "+2", "x", "3", "-4", " 5" } << QList<int> { 2 } << false;
	}

	void walksOnlyTheEntriesPresent ()
	{
		QFETCH (QString, size);
		QFETCH (QStringList, groups);
		QFETCH (QList<int>, expected);
		QFETCH (bool, warns);

		const auto& path = Dir_.filePath (QString { QTest::currentDataTag () } + ".ini");
		{
			QSettings settings { path, QSettings::IniFormat };
			settings.beginGroup ("Outer");
			if (!size.isNull ())
				settings.setValue ("Items/size", size);
			for (const auto& group : groups)
				settings.setValue ("Items/" + group + "/Value", group);
			// A plain key beside the groups must not count as an entry.
			settings.setValue ("Items/Other", "not an entry");
			settings.endGroup ();
		}

		QSettings settings { path, QSettings::IniFormat };
		settings.beginGroup ("Outer");
		WarningRecorder recorder;
		QCOMPARE (GetStoredArrayIndices (settings, "Items"), expected);
		QCOMPARE (settings.group (), QString { "Outer" });
		const auto& warnings = recorder.Containing ("GetStoredArrayIndices");
		QCOMPARE (warnings.size (), warns ? 1 : 0);
		if (warns)
			QVERIFY2 (warnings.first ().contains ("Outer/Items"), qPrintable (warnings.first ()));

		// The indices reach the entries through QSettings' own array reader.
		settings.beginReadArray ("Items");
		for (const auto index : expected)
		{
			// Value holds its group's name: index 2 leads to group 3 and the text 3.
			settings.setArrayIndex (index);
			QCOMPARE (settings.value ("Value").toString (), QString::number (index + 1));
		}
		settings.endArray ();
	}
};

QTEST_GUILESS_MAIN (SettingsArrayTest)
#include "settingsarraytest.moc"
