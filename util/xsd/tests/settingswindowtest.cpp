/*
 * Exercises the window that Util::OpenXSD puts around a settings dialog, using real widgets on a
 * real settings manager. One description file is written for the whole run, while the manager is
 * made anew for each test and dropped after it. The tests then drive the window by its buttons or
 * by closing it, and check both the stored value and that the dialog objects are destroyed.
 */
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QRandomGenerator>
#include <QtTest>
#include <util/xsd/settingswindow.h>
#include <xsd/namedsettingsmanager.h>
#include <xsd/xmlsettingsdialog.h>

using namespace Velnor;

namespace
{
	const char *const Description = R"(<?xml version="1.0" encoding="UTF-8"?>
<settings>
	<page>
		<label value="Filter"/>
		<item type="lineedit" property="Pattern" default="abc">
			<label value="Pattern"/>
		</item>
	</page>
</settings>
)";
}

class SettingsWindowTest : public QObject
{
	Q_OBJECT

	QTemporaryDir Dir_;
	QString File_;
	std::unique_ptr<Util::NamedSettingsManager> Settings_;

	QDialog* WindowOf (Util::XmlSettingsDialog *xsd)
	{
		return qobject_cast<QDialog*> (xsd->window ());
	}
private slots:
	void initTestCase ()
	{
		File_ = Dir_.filePath ("filter.xml");
		QFile file { File_ };
		QVERIFY (file.open (QIODevice::WriteOnly));
		file.write (Description);
	}

	void init ()
	{
		// The random suffix keeps a value stored under another name, by another test or run, from
		// standing in for the default abc.
		Settings_ = std::make_unique<Util::NamedSettingsManager> ("WindowTest" + QString::number (QRandomGenerator::global ()->generate ()));
	}

	void cleanup ()
	{
		Settings_.reset ();
	}

	void buttons_data ()
	{
		QTest::addColumn<bool> ("ok");
		QTest::addColumn<QString> ("stored");
		QTest::newRow ("ok") << true << "changed";
		QTest::newRow ("cancel") << false << "abc";
	}

	void buttons ()
	{
		QFETCH (bool, ok);
		QFETCH (QString, stored);

		QPointer<Util::XmlSettingsDialog> xsd = Util::OpenXSD ("Filter options", File_, Settings_.get ());
		const QPointer<QDialog> window = WindowOf (xsd);
		QVERIFY (window);
		QVERIFY (window->isVisible ());
		QCOMPARE (window->windowTitle (), "Filter options");
		QCOMPARE (xsd->GetManagerObject (), Settings_.get ());

		const auto edit = xsd->findChild<QLineEdit*> ();
		QVERIFY (edit);
		QCOMPARE (edit->text (), "abc");
		edit->setText ("changed");
		emit edit->textChanged ("changed");

		const auto box = window->findChild<QDialogButtonBox*> ();
		box->button (ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click ();
		// No event loop runs between the click and this check, so the value must be settled by the
		// time click () returns.
		QCOMPARE (Settings_->property ("Pattern").toString (), stored);
		// The window may be deleted from the event loop, so the check retries until the QPointer
		// reads null.
		QTRY_VERIFY (!window);
		QVERIFY (!xsd);
	}

	void twoWindows ()
	{
		const auto first = Util::OpenXSD ("One", File_, Settings_.get ());
		const auto second = Util::OpenXSD ("Two", File_, Settings_.get ());
		// Both windows share one manager, yet closing the first must leave the second open.
		QVERIFY (WindowOf (first) != WindowOf (second));
		const QPointer<QDialog> firstWindow = WindowOf (first);
		QPointer<QDialog> window = WindowOf (second);
		firstWindow->close ();
		QTRY_VERIFY (!firstWindow);
		QVERIFY (window && window->isVisible ());
		window->close ();
		QTRY_VERIFY (!window);
	}
};

QTEST_MAIN (SettingsWindowTest)
#include "settingswindowtest.moc"
