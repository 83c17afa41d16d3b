/*
 * Checks how a file name is escaped for a multipart form and how the headers of the file part are
 * built from it. The rows of escape_data pair a raw name with the bytes expected from
 * EscapeFormFilename, while headers checks that MakeFilePartHeaders puts the escaped name into its
 * output.
 */
#include <QtTest>
#include <plugins/tribbet/formfilepart.h>

using namespace Velnor::Tribbet;

class FormFilePartTest : public QObject
{
	Q_OBJECT
private slots:
	void escape_data ();
	void escape ();
	void headers ();
};

void FormFilePartTest::escape_data ()
{
	QTest::addColumn<QString> ("name");
	QTest::addColumn<QByteArray> ("escaped");

	QTest::newRow ("plain, space kept") << "report 1.pdf" << QByteArray { "report 1.pdf" };
	QTest::newRow ("quote") << "say \"hi\".txt" << QByteArray { "say %22hi%22.txt" };
	QTest::newRow ("CR LF") << "a\r\nContent-Type: text/html" << QByteArray { "a%0D%0AContent-Type: text/html" };
	QTest::newRow ("lone LF, lone CR") << "x\ny\rz" << QByteArray { "x%0Ay%0Dz" };
	QTest::newRow ("percent kept") << "100% done.txt" << QByteArray { "100% done.txt" };
	QTest::newRow ("backslash and semicolon kept") << "a\\b; c=d" << QByteArray { "a\\b; c=d" };
	// The literal is split after \x9c because a hex escape takes in as many hex digits as follow,
	// and the b and e of "bersicht" are such digits.
	QTest::newRow ("non-ASCII as UTF-8") << QString::fromUtf8 ("Übersicht ✓.txt")
			<< QByteArray { "\xc3\x9c" "bersicht \xe2\x9c\x93.txt" };
	QTest::newRow ("empty") << QString {} << QByteArray {};
}

void FormFilePartTest::escape ()
{
	QFETCH (QString, name);
	QFETCH (QByteArray, escaped);
	QCOMPARE (EscapeFormFilename (name), escaped);
}

void FormFilePartTest::headers ()
{
	// The name holds a quote and a line feed, so the test fails if the header is built from the
	// raw name.
	const auto& headers = MakeFilePartHeaders ("q\"uote\n.bin", "application/octet-stream");
	QCOMPARE (headers.size (), 2);
	QCOMPARE (headers.at (0).first, QByteArray { "Content-Disposition" });
	QCOMPARE (headers.at (0).second, QByteArray { "form-data; name=\"file\"; filename=\"q%22uote%0A.bin\"" });
	QCOMPARE (headers.at (1).first, QByteArray { "Content-Type" });
	QCOMPARE (headers.at (1).second, QByteArray { "application/octet-stream" });
}

QTEST_MAIN (FormFilePartTest)
#include "formfileparttest.moc"
