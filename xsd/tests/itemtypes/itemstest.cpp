/*
 * Drives a settings dialog through its widgets and checks that the settings manager's property,
 * the editor on screen and the dialog's XML document agree. A Fixture joins a fresh manager to a
 * dialog; free helpers then edit, read and normalise an editor by a family name such as "range" or
 * "font", so one table-driven test can cover many item types. Edits stay in the dialog until
 * accept () and are dropped by reject (), whereas a property set on the manager shows in the
 * editor at once. Warnings are part of the expected behaviour, so expectations or a message
 * handler are set up before the call that triggers them. The remaining tests cover path keywords,
 * data sources, placeholders, malformed defaults and layout.
 */
#include <QtTest>
#include <QColorDialog>
#include <QComboBox>
#include <QDomDocument>
#include <QFontDialog>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QListView>
#include <QTreeView>
#include <xsd/xmlsettingsdialog.h>
#include "../testsettingsmanager.h"
#include <tests/support/modalanswerer.h>

namespace Velnor
{
	namespace
	{
		const QString DocName = QStringLiteral (":/itemtypes/itemstest.xml");

		QString Documents ()
		{
			return QStandardPaths::writableLocation (QStandardPaths::DocumentsLocation);
		}

		/** A dialog over the test document with its own settings store.
		 */
		struct Fixture
		{
			// Declared before the dialog, so it is built first and destroyed last: the dialog
			// holds a registered pointer to it.
			std::unique_ptr<Test::TestSettingsManager> Manager_;
			std::unique_ptr<Util::XmlSettingsDialog> Dialog_;

			// The comma expression clears the store of this app name before the manager for the
			// same name is constructed. The extra parentheses are needed, since a bare comma
			// inside the braces would separate two constructor arguments.
			explicit Fixture (const QString& app, const QVariantMap& stored = {}, const QString& doc = DocName)
			: Manager_ { (Test::TestSettingsManager::OpenStore (app)->clear (),
					std::make_unique<Test::TestSettingsManager> (app)) }
			, Dialog_ { std::make_unique<Util::XmlSettingsDialog> () }
			{
				// Stored values have to be in the manager before RegisterObject, which is where
				// the document's defaults come into play. Set later, they would count as changes
				// to a registered object and not as values found at start.
				for (auto i = stored.begin (); i != stored.end (); ++i)
					Manager_->setProperty (i.key ().toLatin1 (), *i);
				Dialog_->RegisterObject (Manager_.get (), doc);
			}

			QVariant Value (const QString& prop) const
			{
				return Manager_->property (prop.toLatin1 ());
			}

			template<typename T = QWidget>
			T* Editor (const QString& name) const
			{
				return Dialog_->findChild<T*> (name);
			}

			/** The element of the dialog's current document whose "property" (or "name")
			 * is name.
			 */
			QDomElement Element (const QString& name) const
			{
				// Static, so the parsed tree outlives the call. Each call parses the dialog's XML
				// again, so an element shows the state at the time of its own call and has to be
				// fetched anew after accept () or reject ().
				static QDomDocument doc;
				doc.setContent (Dialog_->GetXml ());
				const auto& items = doc.elementsByTagName ("item");
				for (int i = 0; i < items.size (); ++i)
				{
					const auto& item = items.at (i).toElement ();
					if (item.attribute ("property") == name || item.attribute ("name") == name)
						return item;
				}
				// A null element reads as one without attributes: attribute () gives an empty
				// string and hasAttribute () gives false.
				return {};
			}
		};

		// Clicks the first button below parent whose text matches exactly. QFAIL returns from this
		// helper alone: the test is marked as failed, but its caller goes on with the next
		// statement.
		void ClickButton (QWidget *parent, const QString& text)
		{
			for (const auto button : parent->findChildren<QPushButton*> ())
				if (button->text () == text)
				{
					button->click ();
					return;
				}
			QFAIL (qPrintable ("no button " + text));
		}

		/** What an editor shows, read through its Qt widgets.
		 */
		QVariant ReadEditor (const QString& family, QWidget *editor)
		{
			if (family == "range")
			{
				// The boxes come in child order, lower bound first, which is also the order of the
				// two-element list that the range property holds.
				const auto& boxes = editor->findChildren<QSpinBox*> ();
				return QVariantList { boxes.value (0)->value (), boxes.value (1)->value () };
			}
			if (family == "path")
				return editor->findChild<QLineEdit*> ()->text ();
			if (family == "font")
				return editor->findChild<QLabel*> ()->text ();
			if (family == "color")
			{
				// The colour is taken from the top left pixel of the label's swatch. Without a
				// pixmap the result is an invalid QColor, which differs from black.
				const auto& pixmap = editor->findChild<QLabel*> ()->pixmap (Qt::ReturnByValue);
				return pixmap.isNull () ? QColor {} : pixmap.toImage ().pixelColor (0, 0);
			}
			if (family == "radio")
			{
				// A radio group is read by the object name of its checked button, as this is the
				// option's value; the visible text may be something else. With no button checked
				// the result is an empty string.
				for (const auto button : editor->findChildren<QRadioButton*> ())
					if (button->isChecked ())
						return button->objectName ();
				return QString {};
			}
			if (family == "combo")
				return qobject_cast<QComboBox*> (editor)->currentData ();
			return {};
		}

		/** What an editor is expected to show for a value.
		 */
		QVariant Shown (const QString& family, const QVariant& value)
		{
			if (family == "font")
			{
				// The font dialog may resolve a family to a bold or italic face.
				const auto& font = value.value<QFont> ();
				// The family is the one the font asks for, but the size is that of the font the
				// system matched. A 9 point "Sans" that is matched at its own size gives "Sans, 9
				// pt".
				auto text = QStringLiteral ("%1, %2 pt").arg (font.family ()).arg (QFontInfo { font }.pointSize ());
				if (font.weight () > QFont::Medium)
					text += ", bold";
				if (font.style () != QFont::StyleNormal)
					text += ", italic";
				return text;
			}
			return value;
		}

		/** Edits an editor as the user would.
		 */
		void EditEditor (const QString& family, QWidget *editor, const QVariant& value)
		{
			if (family == "range")
			{
				const auto& list = value.toList ();
				const auto& boxes = editor->findChildren<QSpinBox*> ();
				// The upper bound goes first. Moving from 10, 20 to 15, 30 then passes through 10,
				// 30, and a move to 30, 40 would not pass through the inverted pair 30, 20.
				boxes.value (1)->setValue (list.value (1).toInt ());
				boxes.value (0)->setValue (list.value (0).toInt ());
			}
			else if (family == "path")
			{
				const auto edit = editor->findChild<QLineEdit*> ();
				// With the old text selected, the first typed key replaces it; otherwise the new
				// path would be added to the default one.
				edit->selectAll ();
				QTest::keyClicks (edit, value.toString ());
			}
			else if (family == "font")
			{
				// The answer is set up before the click, because the click is what brings the
				// modal dialog up. The lambda copies value, so it does not depend on this
				// function's arguments when it runs.
				TestSupport::AnswerNextModal ([value] (QWidget *modal)
						{
							const auto dialog = qobject_cast<QFontDialog*> (modal);
							dialog->setCurrentFont (value.value<QFont> ());
							dialog->accept ();
						});
				ClickButton (editor, "Choose...");
			}
			else if (family == "color")
			{
				TestSupport::AnswerNextModal ([value] (QWidget *modal)
						{
							const auto dialog = qobject_cast<QColorDialog*> (modal);
							dialog->setCurrentColor (value.value<QColor> ());
							dialog->accept ();
						});
				ClickButton (editor, "Choose...");
			}
			else if (family == "radio")
				editor->findChild<QRadioButton*> (value.toString ())->click ();
			else if (family == "combo")
			{
				const auto box = qobject_cast<QComboBox*> (editor);
				// The entry is found by its data, not by its text. For a value that is not in the
				// list findData () gives -1, which deselects the current entry.
				box->setCurrentIndex (box->findData (value));
			}
		}

		/** Fonts come back from the font dialog as it resolves them: compare the size.
		 */
		bool Same (const QString& family, const QVariant& left, const QVariant& right)
		{
			// Size alone decides here, so a 16 point "Sans" equals a 16 point bold face of another
			// family. Invalid variants turn into a default QFont, so callers that care check
			// validity first.
			if (family == "font")
				return left.value<QFont> ().pointSize () == right.value<QFont> ().pointSize ();
			return left == right;
		}

		/** The value the document carries for an item after it was written back.
		 */
		QString XmlValue (const QDomElement& item)
		{
			// An item with option children keeps its default as a mark on one of them, and the
			// result gets the prefix "option:" to tell it from an item's own "default" attribute.
			// With "right" marked the result is "option:right"; with no mark it is the bare
			// "option:".
			if (!item.firstChildElement ("option").isNull ())
			{
				for (auto opt = item.firstChildElement ("option"); !opt.isNull (); opt = opt.nextSiblingElement ("option"))
					if (opt.attribute ("default") == "true")
						return "option:" + opt.attribute ("name");
				return "option:";
			}
			return item.attribute ("default");
		}

		// Builds a list model with the id under Qt::UserRole, the role QComboBox::currentData ()
		// reads by default: "m1" shows as "Item m1" and has "m1" as its data. The parent owns the
		// model and the model owns its items. An empty id list gives a model without rows.
		QStandardItemModel* MakeComboModel (QObject *parent, const QStringList& ids)
		{
			const auto model = new QStandardItemModel { parent };
			for (const auto& id : ids)
			{
				const auto item = new QStandardItem { "Item " + id };
				item->setData (id, Qt::UserRole);
				model->appendRow (item);
			}
			return model;
		}
	}

	// Qt Test runs the private slots on one object, with a slot's "_data" partner first to fill
	// its table. Since App_ lives across slots, the fixtures get different names and so do not see
	// each other's stored values.
	class ItemsTest : public QObject
	{
		Q_OBJECT

		int App_ = 0;

		// Counts up before use, so the first name is "items1". The families test alone takes four
		// names for each of its eight rows, 32 in all.
		QString NextApp ()
		{
			return QStringLiteral ("items%1").arg (++App_);
		}
	private slots:
		void families_data ()
		{
			// The columns xmlDefault and xmlAfter are in the form XmlValue returns, before any
			// edit and after an accepted one. The three value columns are in the form the
			// manager's property holds.
			QTest::addColumn<QString> ("family");
			QTest::addColumn<QString> ("property");
			QTest::addColumn<QVariant> ("defaultValue");
			QTest::addColumn<QVariant> ("storedValue");
			QTest::addColumn<QVariant> ("editValue");
			QTest::addColumn<QString> ("xmlDefault");
			QTest::addColumn<QString> ("xmlAfter");

			QFont defFont;
			defFont.fromString ("Sans,12,-1,5,50,0,0,0,0,0");

			QTest::newRow ("spinboxrange") << "range" << "Range"
					<< QVariant { QVariantList { 10, 20 } }
					<< QVariant { QVariantList { 30, 40 } }
					<< QVariant { QVariantList { 15, 30 } }
					<< "10:20" << "15:30";
			QTest::newRow ("path") << "path" << "Path"
					<< QVariant { Documents () + "/Books" }
					<< QVariant { "/stored/path" }
					<< QVariant { "/srv/books" }
					<< Documents () + "/Books" << "/srv/books";
			// The last column is empty because the font dialog may resolve the chosen font to
			// another face. The test fills it in from the value it finds after accepting.
			QTest::newRow ("font") << "font" << "Font"
					<< QVariant { defFont }
					<< QVariant { QFont { "Sans", 9 } }
					<< QVariant { QFont { "Sans", 16 } }
					<< defFont.toString () << "";
			QTest::newRow ("color") << "color" << "Color"
					<< QVariant { QColor { Qt::red } }
					<< QVariant { QColor { Qt::green } }
					<< QVariant { QColor { Qt::blue } }
					<< "#ff0000" << "#0000ff";
			// The stored and the edited value may be equal, since they are used in separate
			// fixtures; the edited one has to differ from the default, or the edit would change
			// nothing.
			QTest::newRow ("radio") << "radio" << "Radio"
					<< QVariant { "left" }
					<< QVariant { "right" }
					<< QVariant { "right" }
					<< "option:left" << "option:right";
			QTest::newRow ("combobox option") << "combo" << "Combo"
					<< QVariant { "y" }
					<< QVariant { "x" }
					<< QVariant { "x" }
					<< "option:y" << "option:x";
			// The values "alpha" and "beta" come from a script and have no option element of their
			// own. After "beta" is accepted no option is marked, hence the bare "option:".
			QTest::newRow ("combobox script") << "combo" << "Combo"
					<< QVariant { "y" }
					<< QVariant { "alpha" }
					<< QVariant { "beta" }
					<< "option:y" << "option:";
			QTest::newRow ("combobox data source") << "combo" << "ComboDS"
					<< QVariant { "m2" }
					<< QVariant { "m1" }
					<< QVariant { "m3" }
					// The item's own default stays: only option marks are written back.
					<< "m2" << "m2";
		}

		// Takes one table row through four separate fixtures: default, stored value, accept and
		// reject. None of them starts from what an earlier one left behind.
		void families ()
		{
			QFETCH (QString, family);
			QFETCH (QString, property);
			QFETCH (QVariant, defaultValue);
			QFETCH (QVariant, storedValue);
			QFETCH (QVariant, editValue);
			QFETCH (QString, xmlDefault);
			QFETCH (QString, xmlAfter);

			const bool dataSource = property == "ComboDS";
			// Declared outside the inner blocks, so the models it owns outlive the fixtures whose
			// dialogs use them.
			QObject modelOwner;
			// The data source combo gets its entries after registration, when its value is already
			// known; for the other rows this does nothing.
			const auto prepare = [&] (Fixture& f)
			{
				if (dataSource)
					f.Dialog_->SetDataSource (property, MakeComboModel (&modelOwner, { "m1", "m2", "m3" }));
			};

			// Default: no stored value, the document decides.
			{
				Fixture f { NextApp () };
				prepare (f);
				// Checked on its own because an invalid variant would turn into a default QFont,
				// whose size could match by chance.
				QVERIFY (f.Value (property).isValid ());
				QVERIFY (Same (family, f.Value (property), defaultValue));
				const auto editor = f.Editor (property);
				QVERIFY (editor);
				QCOMPARE (ReadEditor (family, editor), Shown (family, defaultValue));
				QCOMPARE (XmlValue (f.Element (property)), xmlDefault);
			}

			// Value read: a stored value wins over the default.
			{
				Fixture f { NextApp (), { { property, storedValue } } };
				prepare (f);
				QCOMPARE (f.Value (property), storedValue);
				QCOMPARE (ReadEditor (family, f.Editor (property)), Shown (family, storedValue));
			}

			// Change and accept.
			{
				Fixture f { NextApp () };
				prepare (f);
				const auto editor = f.Editor (property);
				EditEditor (family, editor, editValue);
				// The edit is pending: the editor shows the new value while the manager keeps the
				// default until accept ().
				QVERIFY (Same (family, f.Value (property), defaultValue));

				f.Dialog_->accept ();
				QVERIFY2 (Same (family, f.Value (property), editValue),
						qPrintable (f.Value (property).toString ()));
				// Compared with what the manager now holds and not with editValue, as the font
				// dialog may have changed the family or style.
				QCOMPARE (ReadEditor (family, editor), Shown (family, f.Value (property)));
				// QFETCH makes a local copy, so this assignment affects the current row alone.
				if (family == "font")
					xmlAfter = f.Value (property).value<QFont> ().toString ();
				QCOMPARE (XmlValue (f.Element (property)), xmlAfter);

				// Accepting again without edits changes nothing.
				f.Manager_->Changed_.clear ();
				f.Dialog_->accept ();
				QVERIFY (!f.Manager_->Changed_.contains (property));
			}

			// Change and reject.
			{
				Fixture f { NextApp () };
				prepare (f);
				const auto editor = f.Editor (property);
				EditEditor (family, editor, editValue);
				// Makes sure that the edit took hold. If it had not, the checks after reject ()
				// would pass without testing anything.
				QVERIFY (ReadEditor (family, editor) != Shown (family, defaultValue));
				f.Dialog_->reject ();
				QVERIFY (Same (family, f.Value (property), defaultValue));
				QCOMPARE (ReadEditor (family, editor), Shown (family, defaultValue));
				QCOMPARE (XmlValue (f.Element (property)), xmlDefault);

				// A pending edit that survived reject () would be written by this accept () and
				// replace the default.
				f.Dialog_->accept ();
				QVERIFY (Same (family, f.Value (property), defaultValue));
			}
		}

		void pathKeywords_data ()
		{
			// The expected paths come from the same Qt calls on the machine that runs the test.
			// Rows that expect braces cover keywords left as they are: one that does not open the
			// path, and one in lower case.
			QTest::addColumn<QString> ("property");
			QTest::addColumn<QString> ("expected");

			QTest::newRow ("home wins over default") << "PathHome" << QDir::homePath ();
			QTest::newRow ("keyword not at the start") << "PathInner" << "/data/{DOCUMENTS}";
			QTest::newRow ("keyword in other case") << "PathLower" << "{documents}";
			QTest::newRow ("product directory") << "PathVn" << QDir::homePath () + "/.velnor/books";
			QTest::newRow ("cache directory") << "PathCache"
					<< QStandardPaths::writableLocation (QStandardPaths::CacheLocation) + "/velnor5";
		}

		void pathKeywords ()
		{
			QFETCH (QString, property);
			QFETCH (QString, expected);

			Fixture f { NextApp () };
			QCOMPARE (f.Value (property).toString (), expected);
			QCOMPARE (f.Editor (property)->findChild<QLineEdit*> ()->text (), expected);
			// The document gets the expanded path as well, so its "default" attribute no longer
			// has the keyword where one was replaced.
			QCOMPARE (f.Element (property).attribute ("default"), expected);
		}

		void pathWithoutDefault ()
		{
			Fixture f { NextApp () };
			QVERIFY (!f.Value ("PathNone").isValid ());
			// The property is absent altogether, which is not the same as one holding an empty
			// string, although the line edit looks empty in both cases.
			QVERIFY (!f.Manager_->dynamicPropertyNames ().contains ("PathNone"));
			QCOMPARE (f.Editor ("PathNone")->findChild<QLineEdit*> ()->text (), QString {});
		}

		void pathKeywordDirectoryFails ()
		{
			// A file where the product directory should be: it cannot be created.
			const auto& vnDir = QDir::homePath () + "/.velnor";
			// Both calls remove empty directories only. If ".velnor" has other content it stays,
			// the open () below fails on the directory, and the test stops there with the content
			// untouched.
			QDir {}.rmpath (vnDir + "/books");
			QDir {}.rmdir (vnDir);
			QFile blocker { vnDir };
			QVERIFY (blocker.open (QIODevice::WriteOnly));
			blocker.close ();

			// The handler has to be a plain function pointer, so its lambda cannot capture a
			// local; a static list is what it can reach. It is cleared as its content would last
			// into another run.
			static QStringList warnings;
			warnings.clear ();
			const auto old = qInstallMessageHandler ([] (QtMsgType type, const QMessageLogContext&, const QString& msg)
					{
						if (type == QtWarningMsg)
							warnings << msg;
					});
			// The warnings come up while the dialog is being built, so the handler is in place for
			// this line alone.
			Fixture f { NextApp () };
			qInstallMessageHandler (old);
			// The handler is restored and the blocking file removed before the first check that
			// can fail, since a failed QVERIFY returns at once and would skip the cleanup.
			QFile::remove (vnDir);

			QVERIFY (!warnings.isEmpty ());
			// Every collected warning has to match, so an unrelated one fails the test too.
			for (const auto& warning : warnings)
				QVERIFY2 (warning.contains (QRegularExpression ("ItemHandlerPath::ResolveValue.*"
								"cannot get the directory for keyword \"VNDIR\" cannot create path")),
						qPrintable (warning));

			// An unresolved keyword stays in the value literally. The checks that follow show that
			// the failure is limited to this item: other paths resolve and both pages are built.
			QCOMPARE (f.Value ("PathVn").toString (), QString { "{VNDIR}/books" });
			QCOMPARE (f.Value ("Path").toString (), Documents () + "/Books");
			QCOMPARE (f.Value ("PathCache").toString (),
					QStandardPaths::writableLocation (QStandardPaths::CacheLocation) + "/velnor5");
			QCOMPARE (f.Dialog_->GetPages ().size (), 2);
			QVERIFY (f.Editor ("Color"));
			QVERIFY (f.Editor ("Accounts"));
		}

		void fontDefaults ()
		{
			Fixture f { NextApp () };
			QCOMPARE (f.Value ("FontFamily").value<QFont> ().family (), QFont { "Serif" }.family ());
			// An item with no font of its own takes the application's font, compared here in full
			// and not by family alone.
			QCOMPARE (f.Value ("FontNone").value<QFont> (), QApplication::font ());
		}

		void colorWritesNoAlpha ()
		{
			Fixture f { NextApp () };
			// Set on the manager and not through the editor. The swatch follows at once, and
			// accept () then writes "#ff0000", without the alpha of 128.
			f.Manager_->setProperty ("Color", QColor { 255, 0, 0, 128 });
			// QColor::rgb () leaves the alpha out on both sides, so this compares red, green and
			// blue.
			QCOMPARE (ReadEditor ("color", f.Editor ("Color")).value<QColor> ().rgb (), QColor { Qt::red }.rgb ());
			f.Dialog_->accept ();
			QCOMPARE (f.Element ("Color").attribute ("default"), QString { "#ff0000" });
		}

		void searchTerms ()
		{
			Fixture f { NextApp () };
			QCOMPARE (f.Editor ("Range")->property ("SearchTerms").toString (), QString { "Port range" });
			QCOMPARE (f.Editor ("Range")->toolTip (), QString { "Ports to use" });
			QCOMPARE (f.Editor ("Path")->property ("SearchTerms").toString (), QString { "Library" });
			QCOMPARE (f.Editor ("Font")->property ("SearchTerms").toString (), QString { "Text font" });
			// An editor without search terms has no such property at all, so validity is checked
			// and not emptiness.
			QVERIFY (!f.Editor ("Color")->property ("SearchTerms").isValid ());
			// The radio group carries a list where the other editors checked here carry one
			// string, and the order of its terms is part of the check.
			QCOMPARE (f.Editor ("Radio")->property ("SearchTerms").toStringList (),
					(QStringList { "To the left", "To the right", "Direction" }));
			QCOMPARE (f.Editor ("Combo")->property ("SearchTerms").toString (), QString { "Choice" });
			QCOMPARE (f.Editor ("ClearCache")->property ("SearchTerms").toString (), QString { "Clear the cache" });
			QVERIFY (!f.Editor ("OwnWidget")->property ("SearchTerms").isValid ());
			QCOMPARE (f.Editor<QRadioButton> ("left")->toolTip (), QString { "Left it is" });
		}

		void comboEntries ()
		{
			Fixture f { NextApp () };
			const auto box = f.Editor<QComboBox> ("Combo");
			// Two options from the document come first, x at 0 and y at 1, followed by the
			// script's alpha at 2 and beta at 3. The indexes below rely on this order.
			QCOMPARE (box->count (), 4);
			QCOMPARE (box->itemText (0), QString { "Ex" });
			// This entry shows its plain value, whereas x is shown as "Ex".
			QCOMPARE (box->itemText (1), QString { "y" });
			QCOMPARE (box->itemText (2), QString { "Name of alpha" });
			QCOMPARE (box->itemData (3), QVariant { "beta" });
			QCOMPARE (box->itemData (0, Qt::ForegroundRole).value<QColor> (), QColor { Qt::green });
			QCOMPARE (box->itemData (1, Qt::BackgroundRole).value<QColor> (), QColor { Qt::blue });
			QCOMPARE (box->maxVisibleItems (), 5);
			// The first of two images is the icon.
			QCOMPARE (box->itemIcon (0).pixmap (2, 2).toImage ().pixelColor (0, 0), QColor { Qt::red });
			QVERIFY (box->itemIcon (1).isNull ());

			// Showing a value by its text when no entry has it as its data.
			f.Manager_->setProperty ("Combo", "Name of beta");
			QCOMPARE (box->currentData (), QVariant { "beta" });

			QSignalSpy more { f.Dialog_.get (), &Util::XmlSettingsDialog::moreThisStuffRequested };
			ClickButton (f.Dialog_.get (), "More stuff...");
			QCOMPARE (more.size (), 1);
			QCOMPARE (more.at (0).at (0).toString (), QString { "GetMoreCombo" });
		}

		void comboDataSourceLacksValue ()
		{
			Fixture f { NextApp (), { { "ComboDS", "gone" } } };
			QObject owner;

			// An ignored message is also an expected one: Qt Test fails the test if it does not
			// arrive. It has to be announced before the call that logs it.
			QTest::ignoreMessage (QtWarningMsg, QRegularExpression ("SetDataSource.*\"gone\".* not found"));
			// An empty model offers nothing to fall back on, so the stored value "gone" is kept.
			f.Dialog_->SetDataSource ("ComboDS", new QStandardItemModel { &owner });
			QCOMPARE (f.Value ("ComboDS"), QVariant { "gone" });

			QTest::ignoreMessage (QtWarningMsg, QRegularExpression ("SetDataSource.*\"gone\".* not found"));
			f.Dialog_->SetDataSource ("ComboDS", MakeComboModel (&owner, { "m7", "m8" }));
			// With entries to choose from, the first one replaces the unknown value, and it
			// reaches the manager without an accept ().
			QCOMPARE (f.Value ("ComboDS"), QVariant { "m7" });
			QCOMPARE (f.Editor<QComboBox> ("ComboDS")->currentData (), QVariant { "m7" });

			// No pending change is left behind: rejecting keeps the new value.
			f.Dialog_->reject ();
			QCOMPARE (f.Value ("ComboDS"), QVariant { "m7" });

			QTest::ignoreMessage (QtWarningMsg, QRegularExpression ("there is no such registered datasource setter for property \"Nothing\""));
			f.Dialog_->SetDataSource ("Nothing", nullptr);
		}

		// A box with nothing to choose says so and cannot be opened, until its list fills.
		void emptyChoice ()
		{
			Fixture f { NextApp () };
			const auto box = f.Editor<QComboBox> ("ComboDS");
			// The box is disabled before it has been given a data source, just as it is later with
			// an empty one.
			QVERIFY (!box->isEnabled ());
			QCOMPARE (box->placeholderText (), QString { "None available" });
			QVERIFY (f.Editor<QComboBox> ("Combo")->isEnabled ());

			QObject owner;
			const auto model = MakeComboModel (&owner, {});
			f.Dialog_->SetDataSource ("ComboDS", model);
			QVERIFY (!box->isEnabled ());

			// The row goes into the model directly. The box has to follow the model's own changes,
			// without another call to SetDataSource.
			model->appendRow (new QStandardItem { "Item m2" });
			QVERIFY (box->isEnabled ());
			QVERIFY (box->placeholderText ().isEmpty ());

			model->removeRow (0);
			QVERIFY (!box->isEnabled ());
			QCOMPARE (box->placeholderText (), QString { "None available" });

			f.Dialog_->SetDataSource ("ComboDS", MakeComboModel (&owner, { "m1" }));
			QVERIFY (box->isEnabled ());
			// The first model is still alive but has been replaced. Emptying it must not disable
			// the box, which would happen if its changes were still being followed.
			model->appendRow (new QStandardItem { "Item m3" });
			model->clear ();
			QVERIFY (box->isEnabled ());
		}

		void buttonsAndPlaceholders ()
		{
			Fixture f { NextApp () };
			QSignalSpy clicked { f.Dialog_.get (), &Util::XmlSettingsDialog::pushButtonClicked };
			f.Editor<QPushButton> ("ClearCache")->click ();
			f.Editor<QPushButton> ("ClearCache")->click ();
			QCOMPARE (clicked.size (), 2);
			// The first index picks the emission, the second the argument: the second click again
			// reports the item's name.
			QCOMPARE (clicked.at (1).at (0).toString (), QString { "ClearCache" });

			// Neither a button nor a placeholder holds a value, so registration creates no
			// property for them on the manager.
			QVERIFY (!f.Manager_->dynamicPropertyNames ().contains ("ClearCache"));
			QVERIFY (!f.Manager_->dynamicPropertyNames ().contains ("OwnWidget"));
			QVERIFY (!f.Element ("ClearCache").hasAttribute ("default"));

			for (const auto& name : { "OwnWidget", "InlineWidget" })
			{
				// Created without a parent. SetCustomWidget puts it below the placeholder, which
				// from then on owns and deletes it.
				const auto own = new QLabel { "mine" };
				f.Dialog_->SetCustomWidget (name, own);
				QCOMPARE (own->parentWidget (), f.Editor (name));
				// Both placeholders are on the page.
				const auto page = f.Editor ("Range")->parentWidget ();
				const auto grid = qobject_cast<QGridLayout*> (page->layout ());
				QVERIFY (grid->indexOf (f.Editor (name)) >= 0);
			}

			const auto page = f.Editor ("Range")->parentWidget ();
			const auto grid = qobject_cast<QGridLayout*> (page->layout ());
			int row, col, rowSpan, colSpan;
			// Finds the row the placeholder landed in, so the checks do not depend on how many
			// items come before it. "OwnWidget" spans all columns in a row that stretches; the row
			// of "InlineWidget" does not stretch.
			grid->getItemPosition (grid->indexOf (f.Editor ("OwnWidget")), &row, &col, &rowSpan, &colSpan);
			QCOMPARE (grid->rowStretch (row), 1);
			QCOMPARE (colSpan, grid->columnCount ());
			grid->getItemPosition (grid->indexOf (f.Editor ("InlineWidget")), &row, &col, &rowSpan, &colSpan);
			QCOMPARE (grid->rowStretch (row), 0);
		}

		// The dialog resolves an item's value once and hands it to the handler's editor:
		// each of the two ranges with a wrong default is warned about once.
		void valueResolvedOnce ()
		{
			// Static for the same reason as in pathKeywordDirectoryFails: the handler cannot
			// capture.
			static QStringList warnings;
			warnings.clear ();
			const auto old = qInstallMessageHandler ([] (QtMsgType type, const QMessageLogContext&, const QString& msg)
					{
						if (type == QtWarningMsg)
							warnings << msg;
					});
			Fixture f { NextApp (), {}, ":/itemtypes/edgecases.xml" };
			qInstallMessageHandler (old);

			// Counted and not merely ignored, because ignoreMessage would let a third warning pass
			// unnoticed.
			QCOMPARE (warnings.filter ("spinboxrange parse error, wrong default value").size (), 2);
		}

		void edgeCases ()
		{
			// All four messages are announced before the fixture, since they are logged while its
			// constructor registers the object. The first is expected twice, once for each range
			// with a wrong default.
			for (int i = 0; i < 2; ++i)
				QTest::ignoreMessage (QtWarningMsg, "spinboxrange parse error, wrong default value");
			QTest::ignoreMessage (QtWarningMsg,
					QRegularExpression ("UpdateValue.*spinboxrange value error, not 2 elems in list"));
			QTest::ignoreMessage (QtWarningMsg, QRegularExpression ("could not find button for \"\""));
			Fixture f { NextApp (), { { "RangeStored", QVariantList { 1, 2, 3 } } }, ":/itemtypes/edgecases.xml" };

			QVERIFY (!f.Value ("RangeThree").isValid ());
			QVERIFY (!f.Value ("RangeOne").isValid ());
			QCOMPARE (ReadEditor ("range", f.Editor ("RangeThree")), (QVariant { QVariantList { 0, 0 } }));
			// Of the stored list 1, 2, 3 the first two elements are written back, which gives
			// "1:2".
			QCOMPARE (f.Element ("RangeStored").attribute ("default"), QString { "1:2" });

			// Without "maximum" both boxes end at 0.
			const auto& noMax = f.Editor ("RangeNoMax")->findChildren<QSpinBox*> ();
			// The lower box ends one below the upper one, so with an upper end of 0 it stops at
			// -1.
			QCOMPARE (noMax.value (0)->maximum (), -1);
			QCOMPARE (noMax.value (1)->maximum (), 0);
			QCOMPARE (f.Value ("RangeNoMax"), (QVariant { QVariantList { -3, -1 } }));

			// Neither a stored value nor a default option: nothing is checked.
			for (const auto button : f.Editor ("RadioNone")->findChildren<QRadioButton*> ())
				QVERIFY (!button->isChecked ());

			// Opens the picker of an item, notes whether it is set up for opening or saving, and
			// cancels it. The mode is captured by reference, so the dialog has to be answered
			// before ClickButton returns.
			const auto pickerMode = [&f] (const QString& name)
			{
				QFileDialog::AcceptMode mode {};
				TestSupport::AnswerNextModal ([&mode] (QWidget *modal)
						{
							const auto dialog = qobject_cast<QFileDialog*> (modal);
							mode = dialog->acceptMode ();
							dialog->reject ();
						});
				ClickButton (f.Editor (name), "Browse...");
				return mode;
			};
			// The field is filled first, so that the clearing by a cancelled save picker can be
			// seen further down.
			f.Editor ("PathSave")->findChild<QLineEdit*> ()->setText ("/some/file");
			QCOMPARE (pickerMode ("PathSave"), QFileDialog::AcceptSave);
			QCOMPARE (pickerMode ("PathSaveCase"), QFileDialog::AcceptOpen);

			// The save picker clears on cancel, and the edit is pending until accepted.
			QCOMPARE (f.Editor ("PathSave")->findChild<QLineEdit*> ()->text (), QString {});
			// A value set on the manager replaces the pending empty text in the editor.
			f.Manager_->setProperty ("PathSave", "/kept");
			QCOMPARE (f.Editor ("PathSave")->findChild<QLineEdit*> ()->text (), QString { "/kept" });
		}

		void editorOfAnotherClass_data ()
		{
			// Each row pairs an item of one type with the part of the warning that names the
			// widget class its handler expects.
			QTest::addColumn<QString> ("property");
			QTest::addColumn<QString> ("failure");

			QTest::newRow ("checkbox") << "Check" << "not a QCheckBox";
			QTest::newRow ("groupbox") << "Group" << "not a QGroupBox";
			QTest::newRow ("lineedit") << "Line" << "not a QLineEdit";
			QTest::newRow ("multiline") << "Multi" << "not a QTextEdit";
			QTest::newRow ("spinbox") << "Spin" << "not a QSpinBox";
			QTest::newRow ("doublespinbox") << "DoubleSpin" << "not a QDoubleSpinBox";
			QTest::newRow ("spinboxrange") << "Range" << "not a RangeWidget";
			QTest::newRow ("path") << "Path" << "not a FilePicker";
			QTest::newRow ("font") << "Font" << "not a FontPicker";
			QTest::newRow ("color") << "Color" << "not a ColorPicker";
			QTest::newRow ("radio") << "Radio" << "not a RadioGroup";
			QTest::newRow ("combobox") << "Combo" << "not a QComboBox";
		}

		void editorOfAnotherClass ()
		{
			QFETCH (QString, property);
			QFETCH (QString, failure);

			Fixture f { NextApp () };
			// The genuine editor carries its handler as a property, and this is how the test gets
			// hold of it without knowing the handler's class.
			const auto handler = f.Editor (property)->property ("ItemHandler");
			QVERIFY (handler.value<QObject*> ());

			// A widget of a class the handler does not build, claiming to be its editor.
			const auto impostor = new QPushButton { f.Dialog_.get () };
			// The object name equals the property name set below, which ties the widget to that
			// property.
			impostor->setObjectName ("Impostor");
			impostor->setProperty ("ItemHandler", handler);

			QTest::ignoreMessage (QtWarningMsg,
					QRegularExpression ("::SetValue\\(.* " + failure + " QPushButton"));
			// First direction, manager to widget: the handler is asked to show a value in a widget
			// it cannot cast, and it warns instead.
			f.Manager_->setProperty ("Impostor", 1);

			// Second direction, widget to manager. The string-based connect is used because the
			// handler is known here as a plain QObject, so its slot has to be looked up by name at
			// run time.
			QObject::connect (impostor, SIGNAL (clicked ()), handler.value<QObject*> (), SLOT (updatePreferences ()));
			QTest::ignoreMessage (QtWarningMsg,
					QRegularExpression ("::GetObjectValue\\(.* " + failure + " QPushButton"));
			impostor->click ();
			// Nothing reached the manager.
			QCOMPARE (f.Value ("Impostor").toInt (), 1);
		}

		void listAndTreeViews ()
		{
			Fixture f { NextApp () };
			QObject owner;
			const auto model = MakeComboModel (&owner, { "a" });
			// Both views get the same model, which shows that a data source can be shared.
			f.Dialog_->SetDataSource ("List", model);
			f.Dialog_->SetDataSource ("Tree", model);
			QCOMPARE (f.Editor<QAbstractItemView> ("List")->model (), model);
			QCOMPARE (f.Editor<QTreeView> ("Tree")->model (), model);
			QVERIFY (f.Editor<QTreeView> ("Tree")->isHeaderHidden ());
			QCOMPARE (f.Editor ("List")->property ("SearchTerms").toString (), QString { "Plain list" });
			QCOMPARE (f.Editor<QTreeView> ("Tree")->sizePolicy ().verticalPolicy (), QSizePolicy::Expanding);

			// Below its label; the tree spans every column, the list only the first.
			const auto columns = [] (QWidget *view)
			{
				const auto grid = qobject_cast<QGridLayout*> (view->parentWidget ()->layout ());
				int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
				grid->getItemPosition (grid->indexOf (view), &row, &column, &rowSpan, &columnSpan);
				const auto label = qobject_cast<QLabel*> (grid->itemAtPosition (row - 1, 0)->widget ());
				return QStringList { label ? label->text () : QString {},
						QString::number (column), QString::number (columnSpan),
						QString::number (grid->columnCount ()) };
			};
			QCOMPARE (columns (f.Editor ("List")), (QStringList { "Plain list", "0", "1", "2" }));
			QCOMPARE (columns (f.Editor ("Tree")), (QStringList { "Plain tree", "0", "2", "2" }));

			// They hold no value.
			QVERIFY (!f.Value ("List").isValid ());
			QVERIFY (!f.Value ("Tree").isValid ());
		}
	};
}

// Creates a full QApplication, which the widgets need. The moc file is included below because a
// class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN (Velnor::ItemsTest)
#include "itemstest.moc"
