#include <QtTest>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <entities/commonjobadder.h>
#include <shell/xmlsettingsmanager.h>
#include <tests/support/modalanswerer.h>

using namespace Velnor;

namespace
{
	QPushButton* Browse (CommonJobAdder& dialog)
	{
		return dialog.findChild<QPushButton*> ("Browse_");
	}

	// Answers the next file dialog with file (an empty name cancels); returns where it opened.
	std::shared_ptr<QString> AnswerFileDialog (const QString& file)
	{
		const auto opened = std::make_shared<QString> ();
		TestSupport::AnswerNextModal ([file, opened] (QWidget *modal)
				{
					const auto dialog = qobject_cast<QFileDialog*> (modal);
					*opened = dialog->directory ().absolutePath ();
					if (file.isEmpty ())
					{
						dialog->reject ();
						return;
					}
					dialog->selectFile (file);
					QMetaObject::invokeMethod (dialog, "accept");
				});
		return opened;
	}
}

class CommonJobAdderTest : public QObject
{
	Q_OBJECT
private slots:
	void initTestCase ()
	{
		// Qt's own file dialog, which the test can answer.
		QCoreApplication::setAttribute (Qt::AA_DontUseNativeDialogs);
	}

	void lastWhatFolder ()
	{
		auto& xsm = XmlSettingsManager::Instance ();
		QTemporaryDir dir;
		const auto& file = dir.filePath ("task.torrent");
		{
			QFile f { file };
			QVERIFY (f.open (QIODevice::WriteOnly));
		}

		{
			CommonJobAdder dialog;
			const auto what = dialog.findChild<QLineEdit*> ("What_");
			QVERIFY (what->text ().isEmpty ());
			QCOMPARE (what->placeholderText (), what->toolTip ());
			QCOMPARE (what->placeholderText (),
					QString { "Enter URL or file name or any other thing you believe Velnor can handle." });
			QCOMPARE (dialog.windowTitle (), QString { "Add task" });
			QVERIFY (!xsm.property ("LastWhatFolder").isValid ());

			// A fresh store starts the file dialog at home; cancelling changes nothing else.
			what->setText ("typed");
			const auto opened = AnswerFileDialog ({});
			emit Browse (dialog)->released ();
			QCOMPARE (*opened, QDir::homePath ());
			QCOMPARE (dialog.GetString (), QString { "typed" });
			QCOMPARE (xsm.property ("LastWhatFolder").toString (), QDir::homePath ());

			const auto picked = AnswerFileDialog (file);
			emit Browse (dialog)->released ();
			QCOMPARE (dialog.GetString (), file);
			QCOMPARE (xsm.property ("LastWhatFolder").toString (), file);
		}

		// The next dialog starts with the path, and its file dialog opens there.
		CommonJobAdder dialog;
		QCOMPARE (dialog.GetString (), file);
		const auto opened = AnswerFileDialog ({});
		emit Browse (dialog)->released ();
		QCOMPARE (*opened, dir.path ());

		// The text is handed on as typed.
		dialog.findChild<QLineEdit*> ()->setText ("  magnet:?xt=1 ");
		QCOMPARE (dialog.GetString (), QString { "  magnet:?xt=1 " });
	}
};

QTEST_MAIN (CommonJobAdderTest)
#include "commonjobaddertest.moc"
