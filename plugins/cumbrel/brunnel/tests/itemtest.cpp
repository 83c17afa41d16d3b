/*
 * Feeds metadata JSON to BrunnelItem::FromJson and the resulting item to ToStorageItem, checking
 * the fields after each step. A row of fromJson_data holds one JSON object with the values it must
 * give, and fromJson compares the parsed item before the record made from it, so a failure shows
 * which conversion went wrong. Missing or unusable values must fall back to empty, zero or invalid
 * ones without spoiling the rest of the item. The rows share no state, and no GUI is needed.
 */
#include <QtTest>
#include <QJsonDocument>
#include <interfaces/cumbrel/storageitem.h>
#include "../brunnelitem.h"

using namespace Velnor::Cumbrel;
using namespace Velnor::Cumbrel::Brunnel;

/** Metadata objects into items, items into the host's listing records. */
class ItemTest : public QObject
{
	Q_OBJECT
private slots:
	void fromJson_data ()
	{
		QTest::addColumn<QByteArray> ("json");
		QTest::addColumn<QString> ("path");
		QTest::addColumn<QString> ("parent");
		QTest::addColumn<QString> ("name");
		QTest::addColumn<quint64> ("size");
		QTest::addColumn<QByteArray> ("revision");
		QTest::addColumn<bool> ("folder");
		QTest::addColumn<bool> ("deleted");
		QTest::addColumn<QString> ("folderHash");
		QTest::addColumn<QDateTime> ("modified");
		QTest::addColumn<QString> ("mime");

		// The path is the only source of three fields: "/Photos/cat.jpg" is kept whole and also
		// split at its last slash into the parent "/Photos" and the name "cat.jpg". The slash in
		// the MIME type becomes a dash.
		QTest::newRow ("cat.jpg")
				<< QByteArray { R"({"path":"/Photos/cat.jpg","bytes":2048,"rev":"1a2b","is_dir":false,"mime_type":"image/jpeg",
						"modified":"2013-05-01T10:20:30Z"})" }
				<< "/Photos/cat.jpg" << "/Photos" << "cat.jpg" << quint64 { 2048 } << QByteArray { "1a2b" }
				<< false << false << QString {} << QDateTime { { 2013, 5, 1 }, { 10, 20, 30 }, Qt::UTC } << "image-jpeg";
		// The root has neither a name nor a parent. Its "hash" goes to FolderHash_ and not to
		// Revision_, which stays empty because there is no "rev".
		QTest::newRow ("the root")
				<< QByteArray { R"({"path":"/","is_dir":true,"hash":"37eb1ba1849d4b0fb0b28caf7ef3af52","bytes":0})" }
				<< "/" << QString {} << QString {} << quint64 { 0 } << QByteArray {}
				<< true << false << "37eb1ba1849d4b0fb0b28caf7ef3af52" << QDateTime {} << QString {};
		QTest::newRow ("no path")
				<< QByteArray { R"({"bytes":5,"is_deleted":true})" }
				<< QString {} << QString {} << QString {} << quint64 { 5 } << QByteArray {}
				<< false << true << QString {} << QDateTime {} << QString {};
		// A date that is not in the ISO form of the first row gives an invalid QDateTime, while
		// path, revision and size are still read.
		QTest::newRow ("a bad modified")
				<< QByteArray { R"({"path":"/a/b/c.txt","modified":"Sat, 21 Aug 2010 22:31:20 +0000","rev":"9","bytes":3})" }
				<< "/a/b/c.txt" << "/a/b" << "c.txt" << quint64 { 3 } << QByteArray { "9" }
				<< false << false << QString {} << QDateTime {} << QString {};
		// An item directly under the root gets an empty parent, not "/". Both slashes of the MIME
		// type are replaced, not just the first.
		QTest::newRow ("/b.txt")
				<< QByteArray { R"({"path":"/b.txt","bytes":1,"mime_type":"application/vnd.ms-excel/x"})" }
				<< "/b.txt" << QString {} << "b.txt" << quint64 { 1 } << QByteArray {}
				<< false << false << QString {} << QDateTime {} << "application-vnd.ms-excel-x";
		// The size is unsigned, so -4 has to become 0; a plain conversion would wrap it to
		// 18446744073709551612.
		QTest::newRow ("a negative size")
				<< QByteArray { R"({"path":"/n","bytes":-4})" }
				<< "/n" << QString {} << "n" << quint64 { 0 } << QByteArray {}
				<< false << false << QString {} << QDateTime {} << QString {};
		// 8589934592 is 2 to the 33rd, so a size cut down to 32 bits would come out as 0 here.
		QTest::newRow ("a large size")
				<< QByteArray { R"({"path":"/big.iso","bytes":8589934592})" }
				<< "/big.iso" << QString {} << "big.iso" << quint64 { 8589934592ULL } << QByteArray {}
				<< false << false << QString {} << QDateTime {} << QString {};
	}

	void fromJson ()
	{
		QFETCH (QByteArray, json);
		QFETCH (QString, path);
		QFETCH (QString, parent);
		QFETCH (QString, name);
		QFETCH (quint64, size);
		QFETCH (QByteArray, revision);
		QFETCH (bool, folder);
		QFETCH (bool, deleted);
		QFETCH (QString, folderHash);
		QFETCH (QDateTime, modified);
		QFETCH (QString, mime);

		const auto& document = QJsonDocument::fromJson (json);
		QVERIFY (document.isObject ());
		const auto& item = BrunnelItem::FromJson (document.toVariant ());
		QCOMPARE (item.Path_, path);
		QCOMPARE (item.ParentPath_, parent);
		QCOMPARE (item.Name_, name);
		QCOMPARE (item.FileSize_, size);
		QCOMPARE (item.Revision_, revision);
		QCOMPARE (item.IsFolder_, folder);
		QCOMPARE (item.IsDeleted_, deleted);
		QCOMPARE (item.FolderHash_, folderHash);
		// Validity is compared on its own first, so a row without a usable date still proves that
		// none was made up.
		QCOMPARE (item.ModifiedDate_.isValid (), modified.isValid ());
		if (modified.isValid ())
			QCOMPARE (item.ModifiedDate_, modified);
		QCOMPARE (item.MimeType_, mime);

		const auto& storage = ToStorageItem (item);
		QCOMPARE (storage.ID_, path.toUtf8 ());
		QCOMPARE (storage.ParentID_, parent.toUtf8 ());
		QCOMPARE (storage.Name_, name);
		QCOMPARE (storage.ModifyDate_, item.ModifiedDate_);
		QCOMPARE (storage.Size_, size);
		QCOMPARE (storage.Hash_, revision);
		QCOMPARE (storage.IsDirectory_, folder);
		QCOMPARE (storage.IsTrashed_, deleted);
		QCOMPARE (storage.MimeType_, mime);
		// What the back-end does not know stays empty.
		QVERIFY (storage.DownloadUrl_.isEmpty ());
		QVERIFY (storage.ShareUrl_.isEmpty ());
		QVERIFY (storage.ExportLinks_.isEmpty ());
		QVERIFY (!storage.Shared_);
		QCOMPARE (storage.Version_, 0);
	}

	void notAnObject ()
	{
		// A list cannot be read as a map of fields, so the result must be a default item: no path,
		// zero size, invalid date.
		const auto& item = BrunnelItem::FromJson (QVariant { QStringList { "a" } });
		QVERIFY (item.Path_.isEmpty ());
		QCOMPARE (item.FileSize_, quint64 { 0 });
		QVERIFY (!item.ModifiedDate_.isValid ());
	}
};

QTEST_GUILESS_MAIN (ItemTest)
#include "itemtest.moc"
