/*
 * Checks that IconResolver turns a MIME type into a PNG data URL with the right icon. A theme
 * written to a temporary directory gives each icon its own colour, so one decoded pixel tells
 * which icon was chosen.
 */
#include <thread>
#include <QtTest>
#include <QDir>
#include <QIcon>
#include <QImage>
#include <QTemporaryDir>
#include <tests/support/httpclient.h>
#include "iconresolver.h"

using namespace Velnor::Fennory;
using namespace Velnor::TestSupport;

namespace
{
	// Gives a null image for a URL without the PNG prefix, which then fails the size check in
	// resolved.
	QImage Decode (const QByteArray& url)
	{
		const QByteArray prefix = "data:image/png;base64,";
		if (!url.startsWith (prefix))
			return {};
		return QImage::fromData (QByteArray::fromBase64 (url.mid (prefix.size ())), "PNG");
	}
}

// Icons of a small theme of its own, one colour per icon.
class IconResolverTest : public QObject
{
	Q_OBJECT

	QTemporaryDir Themes_;

	void AddIcon (const QString& name, QColor color)
	{
		QImage image { 16, 16, QImage::Format_ARGB32 };
		image.fill (color);
		QVERIFY (image.save (Themes_.filePath ("test/16x16/mimetypes/" + name + ".png")));
	}
private slots:
	void initTestCase ()
	{
		QVERIFY (QDir {}.mkpath (Themes_.filePath ("test/16x16/mimetypes")));
		QFile index { Themes_.filePath ("test/index.theme") };
		QVERIFY (index.open (QIODevice::WriteOnly));
		index.write ("[Icon Theme]\nName=test\nDirectories=16x16/mimetypes\n\n"
				"[16x16/mimetypes]\nSize=16\nContext=MimeTypes\nType=Fixed\n");
		// Closing flushes the index to disk before the theme is looked up.
		index.close ();

		AddIcon ("text-plain", Qt::red);
		AddIcon ("application-tar", Qt::green);
		AddIcon ("application-octet-stream", Qt::blue);
		// These settings are static and hold for the whole process, so the test functions after
		// this one use the theme too.
		QIcon::setThemeSearchPaths ({ Themes_.path () });
		QIcon::setThemeName ("test");
	}

	void resolved_data ()
	{
		QTest::addColumn<QString> ("mime");
		QTest::addColumn<QColor> ("color");

		QTest::newRow ("direct") << "text/plain" << QColor { Qt::red };
		// The theme has no "application-x-tar", so green shows that the name was tried without its
		// "x-".
		QTest::newRow ("without x-") << "application/x-tar" << QColor { Qt::green };
		QTest::newRow ("fallback") << "application/x-unknown-thing" << QColor { Qt::blue };
	}

	void resolved ()
	{
		QFETCH (QString, mime);
		QFETCH (QColor, color);

		IconResolver resolver;
		QByteArray url;
		resolver.resolveMime (mime, url, 16);
		const auto& image = Decode (url);
		QCOMPARE (image.size (), (QSize { 16, 16 }));
		QCOMPARE (QColor { image.pixel (8, 8) }, color);
	}

	void fromWorker ()
	{
		IconResolver resolver;
		const auto& url = RunAside ([&] { return resolver.Resolve ("text/plain", 16); });
		QCOMPARE (QColor { Decode (url).pixel (1, 1) }, QColor { Qt::red });

		// After Cancel even the type resolved a moment ago must give an empty result.
		resolver.Cancel ();
		QVERIFY (resolver.Resolve ("text/plain", 16).isEmpty ());
	}
};

QTEST_MAIN (IconResolverTest)
#include "iconresolvertest.moc"
