/*
 * Checks how the user's own sites are edited, stored and read back. The first test plays the data
 * view by calling the manager's add, modify and remove methods, then compares the model, the
 * parsed addresses and the stored setting. The other two pin the binary form of the list and its
 * handling of broken data. They rely on initTestCase having registered the list type under its
 * name.
 */
#include <QtTest>
#include <QBuffer>
#include <QStandardItemModel>
#include <xsd/datasourceroles.h>
#include "addrlist.h"
#include "customsitesmanager.h"
#include "xmlsettingsmanager.h"

using namespace Velnor;
using namespace Velnor::Mirvast::Tessit;

namespace
{
	// The texts of one column from top to bottom; a missing item would be a null pointer here, so
	// the column has to be filled in each row.
	QStringList Column (QStandardItemModel *model, int column)
	{
		QStringList texts;
		for (int i = 0; i < model->rowCount (); ++i)
			texts << model->item (i, column)->text ();
		return texts;
	}
}

/** The custom sites as the settings page's data view edits them. */
class CustomSitesTest : public QObject
{
	Q_OBJECT
private slots:
	void initTestCase ()
	{
		QCoreApplication::setOrganizationName ("Velnor");
		QCoreApplication::setApplicationName ("velnor");
		Util::RegisterUrlPairListType (AddrListTypeName);
	}

	void editInTheDataView ()
	{
		CustomSitesManager sites;
		const auto model = sites.GetModel ();
		QCOMPARE (model->rowCount (), 0);
		QCOMPARE (model->headerData (1, Qt::Horizontal).toString (), QString { "URL" });
		// The header items carry the field types by which the data view tells the text column from
		// the address column.
		QCOMPARE (model->horizontalHeaderItem (0)->data (DataSources::FieldTypeRole).toInt (),
				static_cast<int> (DataSources::DataFieldType::String));
		QCOMPARE (model->horizontalHeaderItem (1)->data (DataSources::FieldTypeRole).toInt (),
				static_cast<int> (DataSources::DataFieldType::Url));

		for (int i = 0; i < 7; ++i)
			sites.addRequested ({}, { QString { "Site %1" }.arg (i), QString { "HTTP://S%1.test" }.arg (i) });
		// Added: shown parsed at once.
		QCOMPARE (model->item (0, 1)->text (), QString { "http://s0.test" });
		// The item refuses editing in place; changes come through modifyRequested.
		QVERIFY (!model->item (0, 0)->isEditable ());

		// Modified: the typed text until the next start, parsed when saved.
		sites.modifyRequested ({}, 1, { "Renamed", "HTTP://Typed.test/a b" });
		QCOMPARE (model->item (1, 0)->text (), QString { "Renamed" });
		QCOMPARE (model->item (1, 1)->text (), QString { "HTTP://Typed.test/a b" });
		// The model still shows the typed text, but the address is already parsed: the host in
		// lower case and the space encoded.
		QCOMPARE (sites.GetAddresses ().at (1).second, QUrl { "http://typed.test/a%20b" });

		// Rows 5 and 2, given highest first as the view does.
		sites.removeRequested ({}, { model->index (5, 0), model->index (2, 0) });
		// Of Site 0 to Site 6, Site 2 and Site 5 are gone. Taken lowest first, row number 5 would
		// have meant Site 6 by the second removal.
		QCOMPARE (Column (model, 0), (QStringList { "Site 0", "Renamed", "Site 3", "Site 4", "Site 6" }));

		const auto& stored = XmlSettingsManager::Instance ().property ("Addresses");
		// The setting must carry the registered list type itself, not a generic list of variants.
		QCOMPARE (stored.userType (), QMetaType::type (AddrListTypeName));
		QCOMPARE (stored.value<AddrList_t> (), sites.GetAddresses ());

		// Read back by a new manager, as after a restart.
		CustomSitesManager again;
		QCOMPARE (Column (again.GetModel (), 0), Column (model, 0));
		// The typed text is lost by now: the row is filled from the stored address, shown with its
		// space decoded.
		QCOMPARE (Column (again.GetModel (), 1).at (1), QString { "http://typed.test/a b" });
		// GetSites gives the address first and the title second, the reverse of the pairs in
		// AddrList_t.
		QCOMPARE (again.GetSites ().at (0), (Entry_t { QUrl { "http://s0.test" }, "Site 0" }));
	}

	void storedAsTheListStream ()
	{
		const AddrList_t list { { "A", QUrl { "http://a.test/" } }, { "B", QUrl { "http://b.test/x" } } };
		QByteArray expected;
		{
			QDataStream out { &expected, QIODevice::WriteOnly };
			// The form is a 32-bit count, then title and address for each pair. A change to it
			// would make lists stored earlier unreadable.
			out << quint32 { 2 } << QString { "A" } << QUrl { "http://a.test/" }
					<< QString { "B" } << QUrl { "http://b.test/x" };
		}

		QByteArray written;
		{
			QDataStream out { &written, QIODevice::WriteOnly };
			// Goes through the operators registered for the type name, as a QVariant does when it
			// is streamed.
			QVERIFY (QMetaType::save (out, QMetaType::type (AddrListTypeName), &list));
		}
		QCOMPARE (written, expected);

		QDataStream in { expected };
		AddrList_t read;
		QVERIFY (QMetaType::load (in, QMetaType::type (AddrListTypeName), &read));
		QCOMPARE (read, list);
	}

	void badStreamsGiveEmptyLists_data ()
	{
		QTest::addColumn<QByteArray> ("data");

		// The count promises far more pairs than the few bytes after it can hold, so the reader
		// has to stop at the end of the data and not rely on the count.
		QTest::newRow ("huge count") << QByteArray::fromHex ("7fffffff0000000000000000");
		QTest::newRow ("short entry") << QByteArray::fromHex ("00000001000000020041");
		QTest::newRow ("no count") << QByteArray::fromHex ("0000");
	}

	void badStreamsGiveEmptyLists ()
	{
		QFETCH (QByteArray, data);
		QDataStream in { data };
		// Starts with an entry, so that an empty list afterwards proves that the failed read
		// cleared it.
		AddrList_t list { { "old", QUrl { "http://old.test/" } } };
		QVERIFY (!Util::ReadUrlPairList (in, list));
		QVERIFY (list.isEmpty ());
		QVERIFY (in.status () != QDataStream::Ok);
	}
};

QTEST_MAIN (CustomSitesTest)
#include "customsitestest.moc"
