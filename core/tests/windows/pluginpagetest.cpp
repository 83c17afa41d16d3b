/*
 * Tests the plug-in manager page on top of a real PluginManager with fixture libraries: check
 * boxes, Configure buttons, the filter and the column widths. The setup runs a manager twice, the
 * first time to fill the store and the second with one plug-in forbidden, and builds a single page
 * that the tests share. Helpers read rows through the tree's model, so they see what the filter
 * lets through. Checks made in allowAndForbid persist until cleanupTestCase allows everything
 * again.
 */
#include <QtTest>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTreeView>
#include <core.h>
#include <pluginmanager/pluginmanager.h>
#include <tests/support/core/fakecoreproxy.h>
#include <tests/support/core/fakeiconthememanager.h>
#include <tests/support/lookat.h>
#include <tests/support/modalanswerer.h>
#include <windows/pluginmanagerdialog.h>
#include <windows/settingstab.h>

using namespace Velnor;

namespace
{
	QString Fixture (const QString& name)
	{
		return QStringLiteral (VELNOR_FIXTURE_DIR) + "/libvelnor_" + name + ".so";
	}

	QSettings LoadListStore ()
	{
		// QSettings cannot be copied; returning the temporary directly works through guaranteed
		// elision. The names must have been set before, as initTestCase does, since they select
		// the store.
		return QSettings { QCoreApplication::organizationName (), QCoreApplication::applicationName () + "-pg" };
	}

	void SetAllowLoad (const QString& name, bool allow)
	{
		auto settings = LoadListStore ();
		// Reader and writer must build the same key, from the path with symbolic links resolved.
		// For a file that does not exist the canonical path is empty, so the fixtures have to be
		// built first.
		settings.setValue ("Plugins/" + QFileInfo { Fixture (name) }.canonicalFilePath () + "/AllowLoad", allow);
	}

	bool StoredAllowLoad (const QString& name)
	{
		// A missing entry counts as allowed. A false result therefore proves that something was
		// stored, while true may also mean no entry.
		return LoadListStore ().value ("Plugins/" + QFileInfo { Fixture (name) }.canonicalFilePath () + "/AllowLoad",
				true).toBool ();
	}
}

class PluginPageTest : public QObject
{
	Q_OBJECT

	std::unique_ptr<PluginManager> PM_;
	TestSupport::FakeIconThemeManager Icons_;
	std::shared_ptr<TestSupport::FakeCoreProxy> Proxy_;
	std::unique_ptr<SettingsTab> Dashboard_;
	std::unique_ptr<PluginManagerDialog> Page_;

	QTreeView* Tree () const
	{
		return Page_->findChild<QTreeView*> ("PluginsTree_");
	}

	QLineEdit* Filter () const
	{
		return Page_->findChild<QLineEdit*> ("FilterLine_");
	}

	QStringList Shown () const
	{
		QStringList result;
		const auto model = Tree ()->model ();
		for (int i = 0; i < model->rowCount (); ++i)
			result << model->index (i, 0).data ().toString ();
		return result;
	}

	int RowOf (const QString& name) const
	{
		// Gives -1 for a name that is absent or filtered out. The index made from it is invalid
		// and has no data, so Checked returns false and Plugin null for such a name.
		return Shown ().indexOf (name);
	}

	bool Checked (const QString& name) const
	{
		return Tree ()->model ()->index (RowOf (name), 0).data (Qt::CheckStateRole).toInt () == Qt::Checked;
	}

	// What a user does: the check box of the row's name toggled by the keyboard.
	void Toggle (const QString& name)
	{
		Tree ()->setCurrentIndex (Tree ()->model ()->index (RowOf (name), 0));
		QTest::keyClick (Tree (), Qt::Key_Space);
	}

	// The rows with Configure buttons, by name.
	QStringList Configurable () const
	{
		QStringList result;
		const auto& names = Shown ();
		// Buttons are asked for by the row in the view, which is why the names come from the same
		// filtered list.
		for (int i = 0; i < names.size (); ++i)
			if (qobject_cast<QPushButton*> (Page_->GetConfigureButton (i)))
				result << names.at (i);
		return result;
	}

	QObject* Plugin (const QString& name) const
	{
		// Null for a plug-in that is listed but not loaded, like Good.
		return Tree ()->model ()->index (RowOf (name), 0).data (PluginManager::PluginObjectRole).value<QObject*> ();
	}
private slots:
	void initTestCase ()
	{
		QCoreApplication::setOrganizationName ("Morvane");
		QCoreApplication::setApplicationName ("Velnor");

		const QStringList libraries { Fixture ("settable"), Fixture ("good"),
				Fixture ("provider"), Fixture ("middle"), Fixture ("consumer") };
		// A first start leaves the names of the plug-ins in the store.
		{
			// Kept in its own scope so that it is released and destroyed before the second manager
			// takes up the same libraries.
			PluginManager first { Core::Instance (), {}, nullptr };
			first.CreateLoaders (libraries);
			first.Init (false);
			first.Release ();
		}

		// Good may not load this time: it is listed, without a button.
		SetAllowLoad ("good", false);
		PM_ = std::make_unique<PluginManager> (Core::Instance (), QStringList {}, nullptr);
		PM_->CreateLoaders (libraries);
		PM_->Init (false);

		Proxy_ = TestSupport::FakeCoreProxy::Make ();
		Proxy_->IconThemeManager_ = &Icons_;
		Dashboard_ = std::make_unique<SettingsTab> (Proxy_, nullptr);
		Page_ = std::make_unique<PluginManagerDialog> (PM_.get (), Proxy_, Dashboard_.get ());
		// Rows follow the order in which the libraries were given, not the alphabet.
		QCOMPARE (Shown (), (QStringList { "Settable", "Good", "Provider", "Middle", "Consumer" }));
	}

	void cleanupTestCase ()
	{
		// The page was given plain pointers to the settings tab and the manager, so it goes first.
		Page_.reset ();
		Dashboard_.reset ();
		PM_->SetAllPlugins (Qt::Checked);
		PM_->Release ();
	}

	void cleanup ()
	{
		// The page outlives each test; a filter left behind would hide rows from the next one's
		// helpers.
		Filter ()->clear ();
	}

	void form ()
	{
		QCOMPARE (Page_->objectName (), QString { "PluginManagerDialog" });
		QCOMPARE (Page_->windowTitle (), QString { "Plugin Manager" });
		QCOMPARE (Filter ()->placeholderText (), QString { "Filter plugins..." });
		QVERIFY (Tree ()->wordWrap ());
		QCOMPARE (Tree ()->editTriggers (), QAbstractItemView::NoEditTriggers);
		QCOMPARE (Tree ()->iconSize (), QSize (48, 48));
		QCOMPARE (Tree ()->header ()->defaultSectionSize (), 220);
	}

	// Only a loaded plug-in with settings gets a button, and it opens exactly that plug-in's settings.
	void configureButtons ()
	{
		QCOMPARE (Configurable (), QStringList { "Settable" });
		const auto settable = Plugin ("Settable");
		QVERIFY (settable);
		QVERIFY (!Plugin ("Good"));

		const auto button = qobject_cast<QPushButton*> (Page_->GetConfigureButton (RowOf ("Settable")));
		QCOMPARE (button->toolTip (), QString { "Configure..." });
		QCOMPARE (button->maximumWidth (), 48);
		QCOMPARE (button->property ("SettableObject").value<QObject*> (), settable);
		QVERIFY (Icons_.Asked_.contains ("configure"));

		// Checked first, so that the result below can only come from the click.
		QVERIFY (!Dashboard_->GetShownPlugin ());
		button->click ();
		QCOMPARE (Dashboard_->GetShownPlugin (), settable);
	}

	void filter_data ()
	{
		QTest::addColumn<QString> ("text");
		QTest::addColumn<QStringList> ("shown");

		QTest::newRow ("empty") << "" << QStringList { "Settable", "Good", "Provider", "Middle", "Consumer" };
		QTest::newRow ("name") << "good" << QStringList { "Good" };
		// The description "Info of Middle", in other case.
		QTest::newRow ("description") << "INFO OF MID" << QStringList { "Middle" };
		// The text occurs in the name and the description of both plug-ins; each row must still
		// appear once.
		QTest::newRow ("both columns") << "er" << QStringList { "Provider", "Consumer" };
		QTest::newRow ("nothing") << "zzz" << QStringList {};
	}

	void filter ()
	{
		QFETCH (QString, text);
		QFETCH (QStringList, shown);
		QTest::keyClicks (Filter (), text);
		QCOMPARE (Shown (), shown);
	}

	// Rows the filter brings back get their buttons again.
	void filterKeepsButtons_data ()
	{
		QTest::addColumn<QString> ("text");
		// This text removes the row of Settable, so its button has to be made anew afterwards,
		// whereas "sett" keeps the row and its button must survive the others leaving.
		QTest::newRow ("hidden") << "zzz";
		QTest::newRow ("kept") << "sett";
	}

	void filterKeepsButtons ()
	{
		QFETCH (QString, text);
		Filter ()->setText (text);
		QCOMPARE (Configurable (), Shown ().contains ("Settable") ? QStringList { "Settable" } : QStringList {});
		Filter ()->clear ();
		QCOMPARE (Configurable (), QStringList { "Settable" });

		// A change of the model that reorders the rows keeps them too.
		emit PM_->layoutAboutToBeChanged ();
		emit PM_->layoutChanged ();
		QCOMPARE (Configurable (), QStringList { "Settable" });
	}

	// Unchecking and checking store at once; the plug-ins that depend on one are asked about.
	void allowAndForbid ()
	{
		QVERIFY (!Checked ("Good"));
		// Good is not loaded, yet its check box works, as it controls what may load rather than
		// what is running.
		Toggle ("Good");
		QVERIFY (Checked ("Good"));
		QVERIFY (StoredAllowLoad ("good"));
		Toggle ("Good");
		QVERIFY (!Checked ("Good"));
		QVERIFY (!StoredAllowLoad ("good"));

		QString question;
		// Armed before the toggle, because the message box blocks inside the key press until it is
		// answered. Answering No must leave boxes and store as they were.
		TestSupport::AnswerNextModal ([&question] (QWidget *modal)
				{
					const auto box = qobject_cast<QMessageBox*> (modal);
					question = box->text ();
					box->button (QMessageBox::No)->click ();
				});
		Toggle ("Provider");
		QVERIFY (question.contains ("<li>Middle (Info of Middle)</li>"));
		QVERIFY (question.contains ("Consumer (Info of Consumer)"));
		QVERIFY (Checked ("Provider") && Checked ("Middle") && Checked ("Consumer"));
		QVERIFY (StoredAllowLoad ("provider"));

		TestSupport::AnswerNextModal ([] (QWidget *modal)
				{
					qobject_cast<QMessageBox*> (modal)->button (QMessageBox::Yes)->click ();
				});
		// With Yes the two dependent plug-ins are forbidden together with Provider, while
		// Settable, which is not among them, keeps its check.
		Toggle ("Provider");
		QVERIFY (!Checked ("Provider") && !Checked ("Middle") && !Checked ("Consumer"));
		for (const auto& name : { "provider", "middle", "consumer" })
			QVERIFY (!StoredAllowLoad (name));
		QVERIFY (Checked ("Settable"));

		// Nothing is left for the surrounding settings page to do.
		Page_->accept ();
		Page_->reject ();
		QVERIFY (!Checked ("Provider"));
		QVERIFY (Checked ("Settable"));
	}

	// Widening the page widens the description only.
	void columns ()
	{
		Page_->resize (700, 400);
		Page_->show ();
		QVERIFY (QTest::qWaitForWindowExposed (Page_.get ()));
		const auto header = Tree ()->header ();
		const auto name = header->sectionSize (0);
		QCOMPARE (header->sectionSize (2), 48);
		// Name and button columns keep their sizes and the description takes the rest of the
		// viewport.
		QCOMPARE (header->sectionSize (1), Tree ()->viewport ()->width () - name - 48);

		const auto before = header->sectionSize (1);
		Page_->resize (900, 400);
		// The page grows from 700 to 900, so the description must gain exactly 200. The wait
		// allows for a layout that follows only with later events.
		QTRY_COMPARE (header->sectionSize (1), before + 200);
		QCOMPARE (header->sectionSize (0), name);
		QCOMPARE (header->sectionSize (2), 48);

		TestSupport::LookAt (Page_.get ());
	}
};

QTEST_MAIN (PluginPageTest)
#include "pluginpagetest.moc"
