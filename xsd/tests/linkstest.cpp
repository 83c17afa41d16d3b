// Links that a component's labels show on its settings page are opened by the page; when
// no program can open one, the user is told. Runs under Xvfb: the offscreen platform opens
// no link at all.
#include <memory>
#include <QtTest>
#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <xsd/xmlsettingsdialog.h>
#include "testsettingsmanager.h"
#include <tests/support/files.h>
#include <tests/support/modalanswerer.h>

using Velnor::Test::TestSettingsManager;
using Velnor::Util::XmlSettingsDialog;
using Velnor::TestSupport::ReadFile;
using Velnor::TestSupport::WriteFile;

namespace
{
	const QByteArray Document = R"(<settings><page>
		<label value="Main"/>
		<item type="customwidget" name="Links" label="own"/>
	</page></settings>)";

	const QString Link = "http://127.0.0.1:9/shared/";

	QMessageBox* ShownBox ()
	{
		return Velnor::TestSupport::FindShownTopLevel<QMessageBox> ();
	}
}

class LinksTest : public QObject
{
	Q_OBJECT

	QTemporaryDir Dir_;
	std::unique_ptr<TestSettingsManager> Manager_;
	std::unique_ptr<XmlSettingsDialog> Dialog_;
	QLabel *Label_ = nullptr;

	void ClickLink () const
	{
		// The label shows the link alone, from its left edge.
		const QPoint pos { Label_->fontMetrics ().horizontalAdvance ("se"), Label_->height () / 2 };
		QTest::mouseClick (Label_, Qt::LeftButton, {}, pos);
	}
private slots:
	void initTestCase ()
	{
		QVERIFY (Dir_.isValid ());
		qunsetenv ("BROWSER");
		qunsetenv ("DEFAULT_BROWSER");

		QFile doc { Dir_.filePath ("links.xml") };
		QVERIFY (doc.open (QIODevice::WriteOnly));
		doc.write (Document);
		doc.close ();

		Manager_ = std::make_unique<TestSettingsManager> ("links");
		Dialog_ = std::make_unique<XmlSettingsDialog> ();
		Dialog_->RegisterObject (Manager_.get (), doc.fileName ());

		// As a component makes its own: the page takes over its links.
		Label_ = new QLabel { QString { "<a href=\"%1\">%1</a>" }.arg (Link) };
		Label_->setTextInteractionFlags (Qt::TextBrowserInteraction);
		Label_->setOpenExternalLinks (true);
		Dialog_->SetCustomWidget ("Links", Label_);

		Dialog_->resize (600, 300);
		Dialog_->show ();
		QVERIFY (QTest::qWaitForWindowExposed (Dialog_.get ()));
	}

	void cleanupTestCase ()
	{
		Dialog_.reset ();
		Manager_.reset ();
	}

	// First without a browser: Qt keeps the first browser it finds for the whole run.
	void clickedLink_data ()
	{
		QTest::addColumn<bool> ("browser");
		QTest::newRow ("no web browser") << false;
		QTest::newRow ("a web browser") << true;
	}

	void clickedLink ()
	{
		QFETCH (bool, browser);

		// Qt looks for xdg-open, then for browsers by name, all on PATH.
		const auto& bin = Dir_.filePath (browser ? "with" : "without");
		QVERIFY (QDir {}.mkpath (bin));
		const auto& opened = Dir_.filePath ("opened");
		if (browser)
		{
			QFile script { bin + "/xdg-open" };
			QVERIFY (script.open (QIODevice::WriteOnly));
			script.write ("#!/bin/sh\nprintf '%s' \"$1\" > '" + QFile::encodeName (opened) + "'\n");
			script.close ();
			QVERIFY (script.setPermissions (script.permissions () | QFileDevice::ExeOwner));
		}
		const auto path = qgetenv ("PATH");
		qputenv ("PATH", QFile::encodeName (bin));
		const auto restore = qScopeGuard ([path] { qputenv ("PATH", path); });

		ClickLink ();

		if (browser)
		{
			QTRY_COMPARE (ReadFile (opened), Link.toUtf8 ());
			QVERIFY (!ShownBox ());
			return;
		}

		QTRY_VERIFY (ShownBox ());
		const auto box = ShownBox ();
		QCOMPARE (box->text (), "Unable to open " + Link + ": no web browser was found.");
		QVERIFY (box->informativeText ().contains ("BROWSER"));
		QCOMPARE (box->windowModality (), Qt::WindowModal);
		QCOMPARE (box->parentWidget (), Dialog_->window ());
		box->button (QMessageBox::Ok)->click ();
		QTRY_VERIFY (!ShownBox ());
	}
};

QTEST_MAIN (LinksTest)
#include "linkstest.moc"
