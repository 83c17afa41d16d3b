/*
 * Builds settings dialogs from XML documents and checks the editors they get, the values exchanged
 * with the settings manager and the treatment of unusable documents. Most tests go through
 * Fixture, which writes a document to a temporary directory and registers it together with a
 * manager; editors are then looked up by object name, which equals the property name. Edits stay
 * pending in the dialog until accept passes them to the manager or reject puts the old values
 * back. Stores are chosen by application name, so each test function uses a name of its own.
 */
#include <memory>
#include <QtTest>
#include <QBuffer>
#include <QCheckBox>
#include <QDomDocument>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTranslator>
#include <xsd/xmlsettingsdialog.h>
#include "testsettingsmanager.h"

using Velnor::Test::TestSettingsManager;
using Velnor::Util::BaseSettingsManager;
using Velnor::Util::XmlSettingsDialog;

namespace
{
	// Several entries are edge cases for the build test: the suffix child beats the suffix
	// attribute, password="false" still hides the text, and the item with an empty type must not
	// become a property of the manager.
	const char *const FullDocument = R"(<?xml version="1.0" encoding="UTF-8"?>
<settings>
	<declare defaultlang="de"/>
	<page>
		<label value="General"/>
		<groupbox>
			<label value="Network"/>
			<item type="lineedit" property="ProxyHost" default="localhost">
				<label value="Proxy host"/>
				<tooltip>  The   proxy
					to use </tooltip>
			</item>
			<item type="spinbox" property="ProxyPort" minimum="1" maximum="65535" default="8080">
				<label value="Proxy port"/>
			</item>
		</groupbox>
		<item type="checkbox" property="ShowTray" default="on">
			<label value="Show tray icon"/>
		</item>
		<item type="groupbox" property="UseCache" checkable="true" default="false">
			<label value="Use cache"/>
			<item type="doublespinbox" property="CacheRatio" minimum="0" maximum="1" step="0.1" suffix=" y" default="0.5">
				<label value="Ratio"/>
				<suffix value=" x"/>
			</item>
		</item>
	</page>
	<page>
		<label value="Appearance"/>
		<tab>
			<label value="Fonts"/>
			<item type="multiline" property="FontList" default="Sans">
				<label value="Font families"/>
			</item>
		</tab>
		<tab>
			<label value="Colours"/>
			<item type="checkbox" property="DarkMode" state="on">
				<label value="Dark mode"/>
			</item>
		</tab>
	</page>
	<page>
		<label value="Advanced"/>
		<item type="lineedit" property="Secret" password="false">
			<label value="Secret"/>
		</item>
		<item type="" property="EmptyType"/>
	</page>
</settings>
)";

	// A file that can't be opened or written in full ends the whole run through qFatal, so callers
	// use the returned path unchecked. The file is closed on return, before a dialog reads it.
	QString WriteFile (const QTemporaryDir& dir, const QString& name, const QByteArray& data)
	{
		const auto& path = dir.filePath (name);
		QFile file { path };
		if (!file.open (QIODevice::WriteOnly) || file.write (data) != data.size ())
			qFatal ("cannot write %s", qPrintable (path));
		return path;
	}

	struct Fixture
	{
		// Member order matters: destruction runs backwards, so the dialog goes before the manager
		// registered with it, and the directory goes last.
		QTemporaryDir Dir_;
		std::unique_ptr<TestSettingsManager> Manager_;
		std::unique_ptr<XmlSettingsDialog> Dialog_;

		Fixture (const QString& app, const QByteArray& doc)
		: Manager_ { std::make_unique<TestSettingsManager> (app) }
		, Dialog_ { std::make_unique<XmlSettingsDialog> () }
		{
			Dialog_->RegisterObject (Manager_.get (), WriteFile (Dir_, "testsettings.xml", doc));
		}

		// Gives null when no child has both this name and this type, so asking for the wrong
		// editor class looks the same as a missing editor.
		template<typename T>
		T* Find (const QString& name) const
		{
			return Dialog_->findChild<T*> (name);
		}

		// Parses the dialog's XML anew on each call, so the element carries the values of that
		// moment. The first item with the property wins; without a match the element is null and
		// its attributes read as empty strings.
		QDomElement ItemOf (const QString& property) const
		{
			QDomDocument doc;
			doc.setContent (Dialog_->GetXml ());
			const auto& items = doc.elementsByTagName ("item");
			for (int i = 0; i < items.size (); ++i)
				if (items.at (i).toElement ().attribute ("property") == property)
					return items.at (i).toElement ();
			return {};
		}
	};

	// The widget must sit directly in a parent whose layout is a QGridLayout. Rows of two widgets
	// compare only when both share that grid.
	int RowOf (QWidget *widget)
	{
		const auto grid = qobject_cast<QGridLayout*> (widget->parentWidget ()->layout ());
		int row = -1, col, rs, cs;
		grid->getItemPosition (grid->indexOf (widget), &row, &col, &rs, &cs);
		return row;
	}
}

// Keeps each value passed to its slot, in order of arrival. The manager is given the slot by name,
// as the string "selected", so a rename here must be repeated at the registration.
class SelectReceiver : public QObject
{
	Q_OBJECT
public:
	QVariantList Values_;
public slots:
	void selected (const QVariant& value)
	{
		Values_ << value;
	}
};

/** Marks every text with the context it was looked up in. */
class MarkingTranslator : public QTranslator
{
public:
	// Main looked up in the context transsettings becomes "transsettings|Main", so a check on the
	// text also proves which context was used.
	QString translate (const char *context, const char *source, const char*, int) const override
	{
		return QString { "%1|%2" }.arg (QString::fromUtf8 (context), QString::fromUtf8 (source));
	}

	// A translator with no loaded file counts as empty, and installTranslator returns false for an
	// empty one.
	bool isEmpty () const override
	{
		return false;
	}
};

class SettingsDialogTest : public QObject
{
	Q_OBJECT
private slots:
	void buildsPagesFromTheDocument ()
	{
		Fixture f { "dialogbuild", FullDocument };
		const auto& dialog = *f.Dialog_;
		const auto& manager = *f.Manager_;

		QCOMPARE (dialog.GetPages (), (QStringList { "General", "Appearance", "Advanced" }));
		// With three pages the valid indices are 0 to 2; the nearest ones outside must give a null
		// icon.
		QVERIFY (dialog.GetPageIcon (-1).isNull ());
		QVERIFY (dialog.GetPageIcon (3).isNull ());

		const auto host = f.Find<QLineEdit> ("ProxyHost");
		QVERIFY (host);
		QCOMPARE (host->text (), QString { "localhost" });
		// The line break, the tabs and the repeated spaces of the tooltip element collapse into
		// single spaces.
		QCOMPARE (host->toolTip (), QString { "The proxy to use" });
		QCOMPARE (host->property ("SearchTerms").toString (), QString { "Proxy host" });
		QCOMPARE (qobject_cast<QGroupBox*> (host->parentWidget ())->title (), QString { "Network" });

		QCOMPARE (f.Find<QSpinBox> ("ProxyPort")->value (), 8080);
		QCOMPARE (f.Find<QCheckBox> ("ShowTray")->isChecked (), true);
		QCOMPARE (f.Find<QCheckBox> ("DarkMode")->isChecked (), true);
		QCOMPARE (f.Find<QLineEdit> ("Secret")->echoMode (), QLineEdit::Password);

		const auto cache = f.Find<QGroupBox> ("UseCache");
		QVERIFY (cache->isCheckable ());
		QVERIFY (!cache->isChecked ());
		const auto ratio = f.Find<QDoubleSpinBox> ("CacheRatio");
		QCOMPARE (ratio->parentWidget (), cache);
		QCOMPARE (ratio->suffix (), QString { " x" });
		QCOMPARE (ratio->value (), 0.5);

		// Items come first, whatever the document's order.
		const auto tray = f.Find<QCheckBox> ("ShowTray");
		// The host's parent is the Network group box, which precedes the tray item in the document
		// but must get a later row of the same page grid.
		QVERIFY (RowOf (tray) < RowOf (host->parentWidget ()));

		// Going up from the editor, the parents are the tab's own page, the stacked widget inside
		// QTabWidget and the tab widget itself.
		const auto tabs = f.Find<QTextEdit> ("FontList")->parentWidget ()->parentWidget ()->parentWidget ();
		QCOMPARE (qobject_cast<QTabWidget*> (tabs)->count (), 2);
		QCOMPARE (qobject_cast<QTabWidget*> (tabs)->tabText (1), QString { "Colours" });

		// Defaults reach the manager, but in init mode: nothing is written.
		QCOMPARE (manager.property ("ProxyHost").toString (), QString { "localhost" });
		QCOMPARE (manager.property ("ProxyPort").toInt (), 8080);
		QCOMPARE (manager.property ("ShowTray").toBool (), true);
		QVERIFY (!manager.dynamicPropertyNames ().contains ("EmptyType"));
		// The flush comes before the look into the store, so a default that was merely queued for
		// writing would be caught too.
		BaseSettingsManager::FlushAllPendingWrites ();
		QVERIFY (TestSettingsManager::OpenStore ("dialogbuild")->allKeys ().isEmpty ());

		// The document carries the current values.
		QCOMPARE (f.ItemOf ("ShowTray").attribute ("default"), QString { "true" });
		// In the source DarkMode has only state="on", so this default attribute was added by the
		// dialog.
		QCOMPARE (f.ItemOf ("DarkMode").attribute ("default"), QString { "true" });
	}

	void storedValuesWinOverDefaults ()
	{
		{
			// The values must be in the store before the fixture exists, because its constructor
			// registers the document and the editors are filled from then on.
			const auto store = TestSettingsManager::OpenStore ("dialogstored");
			store->setValue ("ProxyHost", "proxy.example");
			store->setValue ("ProxyPort", 3128);
			store->setValue ("ShowTray", false);
			store->setValue ("CacheRatio", 0.25);
			store->setValue ("FontList", QStringList { "Serif", "", "Mono" });
		}

		Fixture f { "dialogstored", FullDocument };
		QCOMPARE (f.Find<QLineEdit> ("ProxyHost")->text (), QString { "proxy.example" });
		QCOMPARE (f.Find<QSpinBox> ("ProxyPort")->value (), 3128);
		QCOMPARE (f.Find<QCheckBox> ("ShowTray")->isChecked (), false);
		QCOMPARE (f.Find<QDoubleSpinBox> ("CacheRatio")->value (), 0.25);
		// A blank entry of a stored list is shown as a blank line. Accepting edited text behaves
		// differently: there blank lines are dropped.
		QCOMPARE (f.Find<QTextEdit> ("FontList")->toPlainText (), QString { "Serif\n\nMono" });
	}

	void acceptStoresAndRejectRestores ()
	{
		const QString app = "dialogaccept";
		{
			// This fixture's scope ends before a second manager reads the same store, so the later
			// checks see what was stored and not what this manager holds in memory.
			Fixture f { app, FullDocument };
			auto& manager = *f.Manager_;

			SelectReceiver selection;
			manager.RegisterObject ("ProxyHost", &selection, "selected", BaseSettingsManager::SelectEvent);

			f.Find<QLineEdit> ("ProxyHost")->setText ("edited.example");
			f.Find<QCheckBox> ("ShowTray")->setChecked (false);
			f.Find<QSpinBox> ("ProxyPort")->setValue (99);
			f.Find<QGroupBox> ("UseCache")->setChecked (true);
			f.Find<QTextEdit> ("FontList")->setPlainText ("One\n\nTwo");

			// One edit gives one select event with the new text at once, while the property itself
			// keeps the old value until accept.
			QCOMPARE (selection.Values_, QVariantList { "edited.example" });
			QCOMPARE (manager.property ("ProxyHost").toString (), QString { "localhost" });

			f.Dialog_->reject ();
			QCOMPARE (f.Find<QLineEdit> ("ProxyHost")->text (), QString { "localhost" });
			QCOMPARE (f.Find<QCheckBox> ("ShowTray")->isChecked (), true);
			QCOMPARE (f.Find<QSpinBox> ("ProxyPort")->value (), 8080);
			QCOMPARE (manager.property ("ProxyHost").toString (), QString { "localhost" });

			// Nothing pending after reject: accept changes nothing.
			f.Dialog_->accept ();
			// ShowTray was unchecked before the reject, so a change left pending would turn the
			// property false here.
			QCOMPARE (manager.property ("ShowTray").toBool (), true);

			f.Find<QLineEdit> ("ProxyHost")->setText ("edited.example");
			f.Find<QCheckBox> ("ShowTray")->setChecked (false);
			f.Find<QTextEdit> ("FontList")->setPlainText ("One\n\nTwo");
			f.Dialog_->accept ();

			QCOMPARE (manager.property ("ProxyHost").toString (), QString { "edited.example" });
			QCOMPARE (manager.property ("ShowTray").toBool (), false);
			// "One\n\nTwo" becomes a list of two entries, as the blank line between them is not
			// kept.
			QCOMPARE (manager.property ("FontList").toStringList (), (QStringList { "One", "Two" }));
			QCOMPARE (f.ItemOf ("ProxyHost").attribute ("default"), QString { "edited.example" });
			QCOMPARE (f.ItemOf ("ShowTray").attribute ("default"), QString { "false" });
			// Every line of a multi-line value stays in the document, and reads back.
			QCOMPARE (f.ItemOf ("FontList").attribute ("default"), QString { "One\nTwo" });
			{
				// This store name is used nowhere else, so the text shown by the second dialog
				// comes from the default attribute of the written document. The manager is
				// declared first so that it outlives that dialog.
				TestSettingsManager blank { app + "blank" };
				XmlSettingsDialog again;
				again.RegisterObject (&blank, WriteFile (f.Dir_, "again.xml", f.Dialog_->GetXml ().toUtf8 ()));
				QCOMPARE (again.findChild<QTextEdit*> ("FontList")->toPlainText (), QString { "One\nTwo" });
			}

			// A change made by code shows in the editor at once.
			manager.setProperty ("ProxyPort", 1234);
			QCOMPARE (f.Find<QSpinBox> ("ProxyPort")->value (), 1234);
		}

		TestSettingsManager fresh { app };
		QCOMPARE (fresh.property ("ProxyHost").toString (), QString { "edited.example" });
		QCOMPARE (fresh.property ("ShowTray").toBool (), false);
		// 1234 was set on the manager after the last accept, so a property changed by code is
		// stored without the dialog's help.
		QCOMPARE (fresh.property ("ProxyPort").toInt (), 1234);
		QCOMPARE (fresh.property ("FontList").toStringList (), (QStringList { "One", "Two" }));
		// DarkMode was never edited and this manager has no document, so the property would exist
		// here only if its default had been written to the store.
		QVERIFY (!fresh.dynamicPropertyNames ().contains ("DarkMode"));
	}

	void strayPendingChangeDoesNotStopTheOthers ()
	{
		Fixture f { "dialogstray", FullDocument };
		const auto host = f.Find<QLineEdit> ("ProxyHost");
		// The rename must come before the edit, so that the change is recorded under a name for
		// which the document has no item. AAAStray also sorts before Secret: if changes are
		// applied in name order, stopping at the stray one would lose the other.
		host->setObjectName ("AAAStray");
		host->setText ("stray");
		f.Find<QLineEdit> ("Secret")->setText ("hidden");

		QTest::ignoreMessage (QtWarningMsg,
				QRegularExpression { "element for property \"AAAStray\" not found" });
		f.Dialog_->accept ();
		QCOMPARE (f.ItemOf ("Secret").attribute ("default"), QString { "hidden" });
		QCOMPARE (f.Manager_->property ("Secret").toString (), QString { "hidden" });
	}

	void badDocumentsGiveAnEmptyDialog_data ()
	{
		QTest::addColumn<QByteArray> ("document");
		// An empty message means that the row expects no warning.
		QTest::addColumn<QString> ("message");
		QTest::newRow ("malformed") << QByteArray { "<settings><page><item type=\"checkbox\"" }
				<< "Could not parse file, line";
		QTest::newRow ("wrong root") << QByteArray { "<config><page><label value=\"x\"/></page></config>" }
				<< "Bad settings file";
		// The length is given because the third byte is zero, where a plain string would end;
		// three bytes and the seven letters of garbage make 10.
		QTest::newRow ("not xml") << QByteArray { "\xff\xfe\x00garbage", 10 }
				<< "Could not parse file, line";
		QTest::newRow ("no pages") << QByteArray { "<settings><declare defaultlang=\"en\"/></settings>" }
				<< QString {};
	}

	void badDocumentsGiveAnEmptyDialog ()
	{
		QFETCH (QByteArray, document);
		QFETCH (QString, message);

		// The warning must be announced before the fixture is built, since its constructor parses
		// the document. QTest also fails the test if an announced warning does not come.
		if (!message.isEmpty ())
			QTest::ignoreMessage (QtWarningMsg, QRegularExpression { QRegularExpression::escape (message) });
		Fixture f { "dialogbad", document };
		QVERIFY (f.Dialog_->GetPages ().isEmpty ());
		QVERIFY (f.Dialog_->HighlightMatches ("x").isEmpty ());
		// With no pages built, both calls must still return normally.
		f.Dialog_->accept ();
		f.Dialog_->reject ();
	}

	void relativeNamesIgnoreTheCurrentDirectory ()
	{
		QTemporaryDir dir;
		WriteFile (dir, "relsettings.xml", FullDocument);
		const auto oldCwd = QDir::currentPath ();
		// Makes the bare file name resolvable through the current directory, which the dialog must
		// not use: it has to warn and stay empty, while the absolute path to the same file gives
		// three pages.
		QDir::setCurrent (dir.path ());

		TestSettingsManager manager { "dialogrelative" };
		XmlSettingsDialog dialog;
		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "cannot open file" });
		dialog.RegisterObject (&manager, "relsettings.xml");
		// The current directory belongs to the whole process, so it is put back before the checks,
		// where a failure would leave the function early.
		QDir::setCurrent (oldCwd);

		QVERIFY (dialog.GetPages ().isEmpty ());
		QVERIFY (dialog.GetDocumentDirectory ().isEmpty ());

		XmlSettingsDialog absolute;
		absolute.RegisterObject (&manager, dir.filePath ("relsettings.xml"));
		QCOMPARE (absolute.GetPages ().size (), 3);
		QCOMPARE (absolute.GetDocumentDirectory (), QFileInfo { dir.path () }.absoluteFilePath ());
	}

	void applicationSettingsDirectoryIsSearched ()
	{
		// A bare name is looked up in the settings directory next to the test executable, so the
		// document has to be placed there.
		const auto& settingsDir = QCoreApplication::applicationDirPath () + "/settings";
		QDir {}.mkpath (settingsDir);
		const auto& path = settingsDir + "/appdirsettings.xml";
		{
			QFile file { path };
			QVERIFY (file.open (QIODevice::WriteOnly));
			file.write (FullDocument);
		}

		TestSettingsManager manager { "dialogappdir" };
		XmlSettingsDialog dialog;
		dialog.RegisterObject (&manager, "appdirsettings.xml");
		// The document was read during registration, so the file can go now; removing it before
		// the check keeps a failure from leaving it behind.
		QFile::remove (path);
		QCOMPARE (dialog.GetPages ().size (), 3);
	}

	// A default attribute decides alone, and state counts only without one: default="off" with
	// state="on" stays unchecked. The comparison is exact, so "True" does not check the box, and
	// neither does a state of "yes".
	void checkboxDefaults_data ()
	{
		QTest::addColumn<QString> ("attributes");
		QTest::addColumn<bool> ("checked");
		QTest::newRow ("default on") << "default=\"on\"" << true;
		QTest::newRow ("default true") << "default=\"true\"" << true;
		QTest::newRow ("default True") << "default=\"True\"" << false;
		QTest::newRow ("default off, state on") << "default=\"off\" state=\"on\"" << false;
		QTest::newRow ("state on") << "state=\"on\"" << true;
		QTest::newRow ("state yes") << "state=\"yes\"" << false;
		QTest::newRow ("nothing") << "" << false;
	}

	void checkboxDefaults ()
	{
		QFETCH (QString, attributes);
		QFETCH (bool, checked);

		const auto& doc = QString { "<settings><page><item type=\"checkbox\" property=\"Box\" %1>"
				"<label value=\"Box\"/></item></page></settings>" }.arg (attributes);
		Fixture f { "dialogcheckbox", doc.toUtf8 () };
		QCOMPARE (f.Find<QCheckBox> ("Box")->isChecked (), checked);
	}

	// Labels use the file name minus a .xml suffix as context, while default values use the part
	// before the first dot. Hence trans.settings.v2 stays whole for labels but gives trans for
	// defaults; with transsettings.xml both agree.
	void textsAreTranslatedInTheFileContext_data ()
	{
		QTest::addColumn<QString> ("fileName");
		QTest::addColumn<QString> ("labelContext");
		QTest::addColumn<QString> ("defaultContext");
		QTest::newRow ("xml") << "transsettings.xml" << "transsettings" << "transsettings";
		QTest::newRow ("other suffix") << "trans.settings.v2" << "trans.settings.v2" << "trans";
	}

	void textsAreTranslatedInTheFileContext ()
	{
		QFETCH (QString, fileName);
		QFETCH (QString, labelContext);
		QFETCH (QString, defaultContext);

		const QByteArray doc = R"(<settings><page><label value="Main"/>
			<item type="lineedit" property="Greeting" default="Hello" translatable="true">
				<label value="Greeting"/><tooltip>Say   it</tooltip>
			</item>
			<item type="lineedit" property="Plain" default="As is"><label value="Plain"/></item>
			<item type="spinbox" property="Size" suffix=" raw"><label value="Size"/><suffix value=" px"/></item>
		</page></settings>)";

		MarkingTranslator translator;
		QCoreApplication::installTranslator (&translator);

		QTemporaryDir dir;
		TestSettingsManager manager { "dialogtranslate" };
		XmlSettingsDialog dialog;
		dialog.RegisterObject (&manager, WriteFile (dir, fileName, doc));
		// The translator is active only during registration, so the texts checked below must have
		// been translated while the dialog was built. Removing it also keeps its marks out of
		// later tests.
		QCoreApplication::removeTranslator (&translator);

		QCOMPARE (dialog.GetPages (), QStringList { labelContext + "|Main" });
		const auto greeting = dialog.findChild<QLineEdit*> ("Greeting");
		QCOMPARE (greeting->text (), defaultContext + "|Hello");
		QCOMPARE (greeting->toolTip (), labelContext + "|Say it");
		QCOMPARE (greeting->property ("SearchTerms").toString (), labelContext + "|Greeting");
		// Without translatable="true" a default value is left as written, although the label of
		// the same item is still translated.
		QCOMPARE (dialog.findChild<QLineEdit*> ("Plain")->text (), QString { "As is" });
		QCOMPARE (dialog.findChild<QSpinBox*> ("Size")->suffix (), labelContext + "| px");
	}

	void customWidgetNeedsOnePlaceholder ()
	{
		const QByteArray doc = R"(<settings><page>
			<item type="lineedit" property="Twice"><label value="One"/></item>
			<item type="lineedit" property="Twice"><label value="Two"/></item>
		</page></settings>)";
		Fixture f { "dialogcustom", doc };

		QWidget widget;
		// Two placeholders are as wrong as none: both calls throw. The widget lives on the stack
		// and must come back without a parent, still owned by the caller.
		QVERIFY_EXCEPTION_THROWN (f.Dialog_->SetCustomWidget ("Twice", &widget), std::runtime_error);
		QVERIFY_EXCEPTION_THROWN (f.Dialog_->SetCustomWidget ("Nowhere", &widget), std::runtime_error);
		QVERIFY (!widget.parent ());
	}

	void imagesOfBinaryChildren ()
	{
		QImage image { 3, 2, QImage::Format_ARGB32 };
		image.fill (Qt::red);
		QByteArray png;
		{
			// The block closes the buffer before png is used as file content and as inline data.
			QBuffer buffer { &png };
			buffer.open (QIODevice::WriteOnly);
			image.save (&buffer, "PNG");
		}
		QTemporaryDir dir;
		const auto& file = WriteFile (dir, "image.png", png);

		// Of the five children two yield an image, in document order: the inline PNG, then the PNG
		// file. The missing file gives a warning, the text child is passed over although it holds
		// the same PNG data, and the remaining inline data adds nothing.
		QDomDocument doc;
		doc.setContent (QString { R"(<option>
				<binary type="image" place="rcc">%1/missing.png</binary>
				<binary type="image">%2</binary>
				<binary type="text">%2</binary>
				<binary type="image">bm90IGFuIGltYWdl</binary>
				<binary type="image" place="rcc">%3</binary>
			</option>)" }.arg (dir.path (), QString::fromLatin1 (png.toBase64 ()), file));

		XmlSettingsDialog dialog;
		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "could not open file .*missing.png.* , because" });
		const auto& images = dialog.GetImages (doc.documentElement ());
		QCOMPARE (images.size (), 2);
		QCOMPARE (images.at (0).size (), (QSize { 3, 2 }));
		QCOMPARE (images.at (1).pixelColor (0, 0), QColor { Qt::red });
	}

	void handlerLayoutRules ()
	{
		const QByteArray doc = R"(<settings><page>
			<item type="lineedit" property="Before"><label value="Before"/></item>
			<item type="multiline" property="Lines" position="top"><label value="Lines"/></item>
			<item type="spinbox" property="Count" minimum="5" maximum="many"><label value="Count"/></item>
			<item type="groupbox" property="Plain"><label value="Plain"/></item>
		</page></settings>)";
		// An unknown type is warned once.
		static QStringList warnings;
		warnings.clear ();
		// A message handler is a plain function pointer, so the lambda can't capture anything and
		// the list has to be static. It is cleared first because a static keeps its content
		// between runs of the function.
		const auto old = qInstallMessageHandler ([] (QtMsgType type, const QMessageLogContext&, const QString& msg)
				{
					if (type == QtWarningMsg)
						warnings << msg;
				});
		Fixture f { "dialoglayout", doc };
		// Restored before the first check, since a failing check returns at once and would leave
		// this handler installed for later tests.
		qInstallMessageHandler (old);
		QCOMPARE (warnings.filter ("unhandled").size (), 1);
		// The group box here lacks checkable="true", unlike UseCache in the full document, and
		// that alone makes its type unhandled.
		QVERIFY (warnings.filter ("unhandled").value (0).contains ("unhandled type \"groupbox\""));

		const auto lines = f.Find<QTextEdit> ("Lines");
		const auto page = lines->parentWidget ();
		const auto grid = qobject_cast<QGridLayout*> (page->layout ());
		QCOMPARE (grid->contentsMargins (), (QMargins { 2, 2, 2, 2 }));
		const auto before = RowOf (f.Find<QLineEdit> ("Before"));
		// The list editor comes in the very next row, so its label takes no grid row of its own
		// even with position="top".
		QCOMPARE (RowOf (lines), before + 1);

		const auto count = f.Find<QSpinBox> ("Count");
		// The text "many" converts to 0. QSpinBox keeps its range valid, so a maximum of 0 set
		// after the minimum of 5 pulls the minimum down to 0 too; set in the other order, both
		// would end at 5.
		QCOMPARE (count->maximum (), 0);
		QCOMPARE (count->minimum (), 0);

		QVERIFY (!f.Find<QGroupBox> ("Plain"));
	}
};

QTEST_MAIN (SettingsDialogTest)
#include "settingsdialogtest.moc"
