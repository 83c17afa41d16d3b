/*
 * Checks the two halves of a form upload that need no network: the headers sent with the file, and
 * the address read from the answer. File names go through EscapeFormFilename, alone and inside
 * MakeFilePartHeaders. GetUploadedFileUrl takes the Location value and drops its last 8 characters
 * to get the file's address.
 */
#include <QtTest>
#include <plugins/tribbet/formupload.h>

using namespace Velnor::Tribbet;

class FormUploadTest : public QObject
{
	Q_OBJECT
private slots:
	void escape_data ();
	void escape ();
	void headers ();
	void location_data ();
	void location ();
};

void FormUploadTest::escape_data ()
{
	QTest::addColumn<QString> ("name");
	QTest::addColumn<QByteArray> ("escaped");

	QTest::newRow ("plain, space kept") << "report 1.pdf" << QByteArray { "report 1.pdf" };
	QTest::newRow ("quote") << "say \"hi\".txt" << QByteArray { "say %22hi%22.txt" };
	QTest::newRow ("CR LF") << "a\r\nContent-Type: text/html" << QByteArray { "a%0D%0AContent-Type: text/html" };
	QTest::newRow ("lone LF, lone CR") << "x\ny\rz" << QByteArray { "x%0Ay%0Dz" };
	QTest::newRow ("percent kept") << "100% done.txt" << QByteArray { "100% done.txt" };
	// The backslash turns into %5C, while the semicolon, the space and the equals sign stay as
	// they are.
	QTest::newRow ("backslash, semicolon kept") << "a\\b; c=d" << QByteArray { "a%5Cb; c=d" };
	QTest::newRow ("trailing backslash") << "trail\\" << QByteArray { "trail%5C" };
	QTest::newRow ("non-ASCII as UTF-8") << QString::fromUtf8 ("Übersicht ✓.txt")
			<< QByteArray { "\xc3\x9c" "bersicht \xe2\x9c\x93.txt" };
	QTest::newRow ("empty") << QString {} << QByteArray {};
}

void FormUploadTest::escape ()
{
	QFETCH (QString, name);
	QFETCH (QByteArray, escaped);
	QCOMPARE (EscapeFormFilename (name), escaped);
}

void FormUploadTest::headers ()
{
	const auto& headers = MakeFilePartHeaders ("q\"uote\n.bin", "application/octet-stream");
	QCOMPARE (headers.size (), 2);
	QCOMPARE (headers.at (0).first, QByteArray { "Content-Disposition" });
	// The quote and the line feed inside the name become %22 and %0A, so the only bare quotes are
	// those that delimit the values.
	QCOMPARE (headers.at (0).second, QByteArray { "form-data; name=\"file\"; filename=\"q%22uote%0A.bin\"" });
	QCOMPARE (headers.at (1).first, QByteArray { "Content-Type" });
	QCOMPARE (headers.at (1).second, QByteArray { "application/octet-stream" });
}

void FormUploadTest::location_data ()
{
	QTest::addColumn<QByteArray> ("location");
	QTest::addColumn<QUrl> ("url");

	QTest::newRow ("address and 8 more") << QByteArray { "http://127.0.0.1/f/abc/preview" } << QUrl { "http://127.0.0.1/f/abc" };
	// Nothing is left after the cut, and the result is an empty QUrl, as it is for shorter input.
	QTest::newRow ("8 characters") << QByteArray { "/preview" } << QUrl {};
	QTest::newRow ("fewer") << QByteArray { "abc" } << QUrl {};
	QTest::newRow ("none") << QByteArray {} << QUrl {};
	// Characters, not bytes: "ü" is one of the 8.
	QTest::newRow ("non-ASCII") << QByteArray { "http://127.0.0.1/\xc3\xbc/1234567\xc3\xbc" }
			<< QUrl { QString::fromUtf8 ("http://127.0.0.1/\xc3\xbc/") };
}

void FormUploadTest::location ()
{
	QFETCH (QByteArray, location);
	QFETCH (QUrl, url);
	QCOMPARE (GetUploadedFileUrl (location), url);
}

QTEST_MAIN (FormUploadTest)
#include "formuploadtest.moc"
