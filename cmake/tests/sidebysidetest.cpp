#include <QtTest>
#include <QProcess>
#include <plugins/dravik/plugin.h>
#include <plugins/fennory/plugin.h>

// The code of two plug-ins linked into one program, as a test of both or a host's test with
// its sub-plug-ins links them.
class SideBySideTest : public QObject
{
	Q_OBJECT
private slots:
	void bothPluginsAreThere ()
	{
		Velnor::Dravik::Plugin dravik;
		Velnor::Fennory::Plugin fennory;
		QCOMPARE (dravik.GetUniqueID (), QByteArray { "org.Velnor.Dravik" });
		QCOMPARE (fennory.GetUniqueID (), QByteArray { "org.Velnor.Fennory" });
	}

	void bothResourcesAreThere ()
	{
		QVERIFY (QFile::exists (":/draviksettings.xml"));
		QVERIFY (QFile::exists (":/fennorysettings.xml"));
	}

	void codeHasNoEntryPoints_data ()
	{
		QTest::addColumn<QString> ("archive");
		QTest::newRow ("dravik") << VELNOR_DRAVIK_CODE;
		QTest::newRow ("fennory") << VELNOR_FENNORY_CODE;
	}

	void codeHasNoEntryPoints ()
	{
		QFETCH (QString, archive);
		QProcess nm;
		nm.start ("nm", { "--defined-only", "--format=posix", archive });
		QVERIFY (nm.waitForFinished ());
		QCOMPARE (nm.exitCode (), 0);

		const auto& entryPoints = QString { VELNOR_PLUGIN_ENTRY_POINTS }.split (',');
		QStringList local;
		for (const auto& line : QString::fromLatin1 (nm.readAllStandardOutput ()).split ('\n', Qt::SkipEmptyParts))
		{
			const auto& name = line.section (' ', 0, 0);
			if (!entryPoints.contains (name))
				continue;
			const auto& type = line.section (' ', 1, 1);
			QVERIFY2 (type == type.toLower (), qPrintable ("global entry point: " + line));
			local << name;
		}
		// The symbols are there, only local: the archive is the plug-in's whole code.
		QVERIFY (local.contains ("qt_plugin_instance"));
	}
};

QTEST_MAIN (SideBySideTest)
#include "sidebysidetest.moc"
