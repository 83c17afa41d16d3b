/*
 * Exercises the data view item of the settings dialog through its buttons, with a real model and
 * real modal editors. The dialog is given only a model; requests come back to the model's parent,
 * AccountsOwner, which records them and changes the model. The tests click a button, answer the
 * modal dialog that opens, and then compare the recorded calls, rows and values. A fresh manager,
 * dialog and owner are built for each test, in init (), and torn down in cleanup ().
 */
#include <QtTest>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTreeView>
#include <xsd/datasourceroles.h>
#include <xsd/xmlsettingsdialog.h>
#include "../testsettingsmanager.h"
#include <tests/support/modalanswerer.h>

namespace Velnor
{
	/** The owner of a data view's model, changing it as the view asks.
	 */
	class AccountsOwner : public QObject
	{
		Q_OBJECT
	public:
		// The owner is the model's parent, which is how requests find the slots below: the tests
		// pass nothing but the model to SetDataSource ().
		QStandardItemModel *Model_;
		QStringList Calls_;
		QVariantList LastValues_;
		QList<int> LastRows_;
		// Starts at -2 because -1 is a real answer, meaning that no row is current; the initial
		// value thus can't pass for a received one.
		int LastRow_ = -2;
		QByteArray LastId_;

		AccountsOwner ()
		: Model_ { new QStandardItemModel { 0, 6, this } }
		{
			using namespace DataSources;
			// ID is the value kept in the model and sent in requests, Name the text shown for it.
			const QVariantList kinds
			{
				QVariantMap { { "ID", "tcp" }, { "Name", "TCP" } },
				QVariantMap { { "ID", "udp" }, { "Name", "UDP" } },
			};
			// Six columns, but Hidden has no field type, so add and modify requests carry five
			// values: Name, Port, Kind, Login, Colour. Login is column 4 in the model and index 3
			// in a request.
			const QList<QPair<QString, int>> columns
			{
				{ "Name", String }, { "Port", Integer }, { "Kind", Enum },
				{ "Hidden", None }, { "Login", String }, { "Colour", Color }
			};
			for (int i = 0; i < columns.size (); ++i)
			{
				Model_->setHeaderData (i, Qt::Horizontal, columns [i].first);
				if (columns [i].second != None)
					Model_->setHeaderData (i, Qt::Horizontal, columns [i].second, FieldTypeRole);
			}
			Model_->setHeaderData (2, Qt::Horizontal, kinds, FieldValuesRole);
			// The flag on Login takes its editor away when a row is modified, but not when one is
			// added.
			Model_->setHeaderData (4, Qt::Horizontal, true, FieldFlagRole);

			AddRow ({ "alpha", 21, "tcp", "h", "root", QColor { Qt::red } });
			// The port is deliberately larger than the editor's limit: modifyRow () expects to see
			// 2000000 instead of 5000000.
			AddRow ({ "beta", 5000000, "udp", "h", "guest", QColor { Qt::green } });
			AddRow ({ "gamma", 80, "tcp", "h", "www", QColor { Qt::blue } });
		}

		void AddRow (const QVariantList& values)
		{
			QList<QStandardItem*> row;
			for (const auto& value : values)
			{
				const auto item = new QStandardItem;
				item->setData (value, Qt::EditRole);
				row << item;
			}
			Model_->appendRow (row);
		}
	public slots:
		// Puts a value back for the Hidden column, which requests leave out. Without it Login and
		// Colour would land one column too far left: { "delta", 443, "udp", "admin", colour }
		// becomes a six-item row with "admin" at column 4.
		void addRequested (const QString& prop, const QVariantList& values)
		{
			Calls_ << "add:" + prop;
			LastValues_ = values;
			auto row = values;
			row.insert (3, "h");
			AddRow (row);
		}

		// Only the name is written to the model, which is enough for a test to see that the change
		// arrived at the right row.
		void modifyRequested (const QString& prop, int row, const QVariantList& values)
		{
			Calls_ << "modify:" + prop;
			LastRow_ = row;
			LastValues_ = values;
			Model_->setData (Model_->index (row, 0), values.value (0));
		}

		void removeRequested (const QString& prop, const QModelIndexList& rows)
		{
			Calls_ << "remove:" + prop;
			LastRows_.clear ();
			// Row numbers are copied first, because removing rows changes the model that the
			// indexes point into.
			for (const auto& index : rows)
				LastRows_ << index.row ();
			// Relies on the rows coming in descending order. For 2, 1, 0 every number is still
			// right when its turn comes; for 0, 1, 2 the second step would remove the former row
			// 2, and the third would find no row.
			for (const auto row : LastRows_)
				Model_->removeRow (row);
		}

		void customButtonPressed (const QString& prop, const QByteArray& id, int row)
		{
			Calls_ << "custom:" + prop;
			LastId_ = id;
			LastRow_ = row;
		}
	};

	namespace
	{
		/** Tells how many connections its rowsInserted signal has. */
		class CountingModel : public QStandardItemModel
		{
		public:
			using QStandardItemModel::QStandardItemModel;

			// QObject::receivers () is protected, so counting connections takes a subclass. The
			// signature must match the signal's for the count to be found.
			int RowsInsertedReceivers () const
			{
				return receivers (SIGNAL (rowsInserted (QModelIndex, int, int)));
			}
		};

		// Compares the whole text, dots included, and returns null if no button matches.
		QPushButton* FindButton (QWidget *parent, const QString& text)
		{
			for (const auto button : parent->findChildren<QPushButton*> ())
				if (button->text () == text)
					return button;
			return nullptr;
		}

		// Clicks the dialog's own button instead of calling accept () or reject (), so the button
		// box's connections are tested as well.
		void Answer (QWidget *modal, bool ok)
		{
			const auto box = modal->findChild<QDialogButtonBox*> ();
			box->button (ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click ();
		}
	}

	class DataViewTest : public QObject
	{
		Q_OBJECT

		std::unique_ptr<Test::TestSettingsManager> Manager_;
		std::unique_ptr<Util::XmlSettingsDialog> Dialog_;
		std::unique_ptr<AccountsOwner> Owner_;
		// Belongs to Dialog_ and is valid only until cleanup (); init () looks it up again for the
		// next test.
		QWidget *View_ = nullptr;
		// Qt Test runs the test functions on one object, so this keeps counting and gives them
		// separate stores: "dataview1", "dataview2" and so on.
		int App_ = 0;

		QTreeView* Tree () const
		{
			return View_->findChild<QTreeView*> ();
		}

		// A failed QVERIFY returns from this helper only: the test is marked as failed, but its
		// function goes on after the call.
		void Click (const QString& text)
		{
			const auto button = FindButton (View_, text);
			QVERIFY (button);
			button->click ();
		}
	private slots:
		void init ()
		{
			const auto& app = QString ("dataview%1").arg (++App_);
			// Clears what an earlier run may have left under the same name, before the manager is
			// built on that store.
			Test::TestSettingsManager::OpenStore (app)->clear ();
			Manager_ = std::make_unique<Test::TestSettingsManager> (app);
			Dialog_ = std::make_unique<Util::XmlSettingsDialog> ();
			Dialog_->RegisterObject (Manager_.get (), ":/itemtypes/itemstest.xml");
			View_ = Dialog_->findChild<QWidget*> ("Accounts");
			QVERIFY (View_);
			Owner_ = std::make_unique<AccountsOwner> ();
		}

		void cleanup ()
		{
			// The dialog goes first because it still refers to the model and the manager, which
			// the other two own.
			Dialog_.reset ();
			Owner_.reset ();
			Manager_.reset ();
		}

		void buttons ()
		{
			for (const auto& name : { "Add...", "Modify...", "Remove", "Test account" })
				QVERIFY (FindButton (View_, name));
			QCOMPARE (FindButton (View_, "Add...")->property ("ActionIcon").toString (), QString { "list-add" });
			QCOMPARE (FindButton (View_, "Modify...")->property ("ActionIcon").toString (), QString { "configure" });
			QCOMPARE (FindButton (View_, "Remove")->property ("ActionIcon").toString (), QString { "list-remove" });
			// "False" is not "false".
			QVERIFY (FindButton (View_, "Modify...")->isEnabled ());

			// A second data view from the same document, with adding and removing disabled but
			// modifying allowed.
			const auto locked = Dialog_->findChild<QWidget*> ("Locked");
			QVERIFY (!FindButton (locked, "Add...")->isEnabled ());
			QVERIFY (FindButton (locked, "Modify...")->isEnabled ());
			QVERIFY (!FindButton (locked, "Remove")->isEnabled ());

			// A data view edits a model, not a setting, so no property of its name may appear on
			// the manager.
			QVERIFY (!Manager_->dynamicPropertyNames ().contains ("Accounts"));
		}

		void modelNotReady ()
		{
			// No data source has been set yet. The expected message is declared before the click,
			// and the test fails if it doesn't come.
			QTest::ignoreMessage (QtWarningMsg,
					QRegularExpression ("ItemHandlerDataView::handleAddRequested\\(\\) model isn't ready"));
			Click ("Add...");
			QTest::ignoreMessage (QtWarningMsg,
					QRegularExpression ("ItemHandlerDataView::handleRemoveRequested\\(\\) model isn't ready"));
			Click ("Remove");
			QTest::ignoreMessage (QtWarningMsg,
					QRegularExpression ("ItemHandlerDataView::handleCustomButton\\(const QByteArray ?&\\) model isn't ready"));
			Click ("Test account");
			// No message is declared here; the step passes if the click returns, as nothing is
			// prepared to answer an editor.
			Click ("Modify...");
		}

		void addRow ()
		{
			Dialog_->SetDataSource ("Accounts", Owner_->Model_);
			QCOMPARE (Tree ()->model (), Owner_->Model_);

			int lineEdits = -1;
			// Set up before the click, because the click returns only after the modal dialog has
			// closed. That is also why the lambda may write to local variables by reference.
			TestSupport::AnswerNextModal ([&] (QWidget *modal)
					{
						// Direct children only: a spin box contains a line edit of its own, which
						// would otherwise be counted and shift the indexes.
						const auto& edits = modal->findChildren<QLineEdit*> (QString {}, Qt::FindDirectChildrenOnly);
						// Name and Login: a new row edits flagged columns too.
						lineEdits = edits.size ();
						edits.value (0)->setText ("delta");
						edits.value (1)->setText ("admin");
						modal->findChild<QSpinBox*> ()->setValue (443);
						const auto kind = modal->findChild<QComboBox*> ();
						// The first option is preselected for a new row; the next line moves on to
						// "udp" so that the request shows a deliberate choice.
						QCOMPARE (kind->currentData (), QVariant { "tcp" });
						kind->setCurrentIndex (1);
						Answer (modal, true);
					});
			Click ("Add...");

			QCOMPARE (lineEdits, 2);
			QCOMPARE (Owner_->Calls_, QStringList { "add:Accounts" });
			QCOMPARE (Owner_->LastValues_.size (), 5);
			QCOMPARE (Owner_->LastValues_.mid (0, 4), (QVariantList { "delta", 443, "udp", "admin" }));
			// The colour was left alone in the dialog, so it arrives as an invalid QColor, yet
			// still takes its place in the list.
			QVERIFY (!Owner_->LastValues_.at (4).value<QColor> ().isValid ());
			QCOMPARE (Owner_->Model_->rowCount (), 4);

			// Cancelling must send no request, so the number of calls stays at 1.
			TestSupport::AnswerNextModal ([] (QWidget *modal) { Answer (modal, false); });
			Click ("Add...");
			QCOMPARE (Owner_->Calls_.size (), 1);
		}

		void modifyRow ()
		{
			Dialog_->SetDataSource ("Accounts", Owner_->Model_);
			// Column 2 is made current, not 0: the row alone decides what is edited.
			Tree ()->setCurrentIndex (Owner_->Model_->index (1, 2));

			QString shownName;
			int shownPort = 0;
			QVariant shownKind;
			int lineEdits = -1;
			TestSupport::AnswerNextModal ([&] (QWidget *modal)
					{
						const auto& edits = modal->findChildren<QLineEdit*> (QString {}, Qt::FindDirectChildrenOnly);
						lineEdits = edits.size ();
						shownName = edits.value (0)->text ();
						shownPort = modal->findChild<QSpinBox*> ()->value ();
						shownKind = modal->findChild<QComboBox*> ()->currentData ();
						edits.value (0)->setText ("beta2");
						Answer (modal, true);
					});
			Click ("Modify...");

			QCOMPARE (shownName, QString { "beta" });
			QCOMPARE (shownPort, 2000000);
			// The row's own option is preselected, not the first one.
			QCOMPARE (shownKind, QVariant { "udp" });
			// The flagged Login column has no editor when a row is modified.
			QCOMPARE (lineEdits, 1);

			QCOMPARE (Owner_->Calls_, QStringList { "modify:Accounts" });
			QCOMPARE (Owner_->LastRow_, 1);
			QCOMPARE (Owner_->LastValues_.size (), 5);
			QCOMPARE (Owner_->LastValues_.mid (0, 3), (QVariantList { "beta2", 2000000, "udp" }));
			// Login had no editor, but its place is held by an invalid value, so that Colour stays
			// at index 4 as in an add request.
			QVERIFY (!Owner_->LastValues_.at (3).isValid ());
			QCOMPARE (Owner_->LastValues_.at (4).value<QColor> (), QColor { Qt::green });
			QCOMPARE (Owner_->Model_->index (1, 0).data ().toString (), QString { "beta2" });
		}

		void removeRows ()
		{
			Dialog_->SetDataSource ("Accounts", Owner_->Model_);
			// With nothing selected the click must not reach the owner at all.
			Click ("Remove");
			QVERIFY (Owner_->Calls_.isEmpty ());

			const auto selection = Tree ()->selectionModel ();
			// Selected in the mixed order 0, 2, 1, so the expected 2, 1, 0 is neither the order of
			// selection nor its reverse: the view has to sort the rows itself.
			for (const auto row : { 0, 2, 1 })
				selection->select (Owner_->Model_->index (row, 0),
						QItemSelectionModel::Select | QItemSelectionModel::Rows);
			Click ("Remove");
			QCOMPARE (Owner_->Calls_, QStringList { "remove:Accounts" });
			QCOMPARE (Owner_->LastRows_, (QList<int> { 2, 1, 0 }));
			QCOMPARE (Owner_->Model_->rowCount (), 0);
		}

		void customButton ()
		{
			Dialog_->SetDataSource ("Accounts", Owner_->Model_);
			// No row is current yet, yet the request is still sent, with row -1.
			Click ("Test account");
			QCOMPARE (Owner_->LastId_, QByteArray { "test" });
			QCOMPARE (Owner_->LastRow_, -1);

			Tree ()->setCurrentIndex (Owner_->Model_->index (2, 0));
			Click ("Test account");
			QCOMPARE (Owner_->LastRow_, 2);
			QCOMPARE (Owner_->Calls_, (QStringList { "custom:Accounts", "custom:Accounts" }));
		}

		void enumWithoutOptions ()
		{
			Owner_->Model_->setHeaderData (2, Qt::Horizontal, QVariantList {}, DataSources::FieldValuesRole);
			Dialog_->SetDataSource ("Accounts", Owner_->Model_);

			// Adding is impossible: no row editor is shown at all.
			bool shown = false;
			// Polls instead of using AnswerNextModal (), since here the expected outcome is that
			// no dialog comes. If one does, the timer runs inside its event loop and cancels it,
			// so the test fails instead of hanging.
			const auto guard = new QTimer;
			connect (guard,
					&QTimer::timeout,
					[&shown]
					{
						if (const auto modal = QApplication::activeModalWidget ())
						{
							shown = true;
							Answer (modal, false);
						}
					});
			guard->start (10);
			Click ("Add...");
			// Leaves time for several 10 ms polls, in case a dialog opens after the click has
			// returned.
			QTest::qWait (50);
			QVERIFY (!shown);
			QVERIFY (Owner_->Calls_.isEmpty ());

			// Modifying works without that column.
			Tree ()->setCurrentIndex (Owner_->Model_->index (0, 0));
			// The guard presses Cancel on modal dialogs, so it is stopped for the Modify dialog,
			// which has to be accepted.
			QTimer::singleShot (0, guard, &QTimer::stop);
			// Starts as true, so the check below fails if the dialog never appears.
			bool hadCombo = true;
			TestSupport::AnswerNextModal ([&] (QWidget *modal)
					{
						hadCombo = modal->findChild<QComboBox*> ();
						Answer (modal, true);
					});
			Click ("Modify...");
			delete guard;
			QVERIFY (!hadCombo);
			QCOMPARE (Owner_->Calls_, QStringList { "modify:Accounts" });
			// Kind has no editor without options, but index 2 is kept for it as an invalid value.
			QVERIFY (!Owner_->LastValues_.at (2).isValid ());
		}

		void unknownFieldType ()
		{
			// Giving Hidden a type makes it a field, though one without an editor. The request
			// therefore grows from five values to six, with an invalid one at index 3.
			Owner_->Model_->setHeaderData (3, Qt::Horizontal, 9, DataSources::FieldTypeRole);
			Dialog_->SetDataSource ("Accounts", Owner_->Model_);

			QTest::ignoreMessage (QtWarningMsg, QRegularExpression ("GetEditor.*unhandled editor type 9"));
			TestSupport::AnswerNextModal ([] (QWidget *modal) { Answer (modal, true); });
			Click ("Add...");
			QCOMPARE (Owner_->Calls_, QStringList { "add:Accounts" });
			QCOMPARE (Owner_->LastValues_.size (), 6);
			QVERIFY (!Owner_->LastValues_.at (3).isValid ());
		}

		void resizeToContents ()
		{
			CountingModel model { 0, 2 };
			Dialog_->SetDataSource ("Accounts", &model);
			// The count after the first call is the reference: a second call with the same model
			// must not add connections, or every change would resize the columns repeatedly.
			const auto connections = model.RowsInsertedReceivers ();
			// Given again, the model still resizes the view once per change.
			Dialog_->SetDataSource ("Accounts", &model);
			QCOMPARE (model.RowsInsertedReceivers (), connections);

			QStandardItemModel plain { 0, 2 };
			// The Locked view serves as the contrast: it gets the same row but must not widen its
			// column.
			Dialog_->SetDataSource ("Locked", &plain);
			const auto lockedTree = Dialog_->findChild<QWidget*> ("Locked")->findChild<QTreeView*> ();

			const QString longName { 60, 'w' };
			const auto textWidth = Tree ()->fontMetrics ().horizontalAdvance (longName);
			model.appendRow ({ new QStandardItem { longName }, new QStandardItem { "x" } });
			plain.appendRow ({ new QStandardItem { longName }, new QStandardItem { "x" } });
			QVERIFY (Tree ()->columnWidth (0) >= textWidth);
			QVERIFY (lockedTree->columnWidth (0) < textWidth);

			// Changing an existing item has to resize the column too, not just inserting a row.
			// The text is doubled, so at least twice the width is needed.
			model.item (0, 0)->setText (longName + longName);
			QVERIFY (Tree ()->columnWidth (0) >= 2 * textWidth);
		}

		void failedInvocation ()
		{
			// A plain QObject has none of the request slots, so the call by name fails. Two
			// warnings follow, Qt's own "No such method" and the one from the data view.
			QObject plainOwner;
			QStandardItemModel model { 0, 1 };
			model.setParent (&plainOwner);
			model.appendRow (new QStandardItem { "x" });
			Dialog_->SetDataSource ("Accounts", &model);

			QTest::ignoreMessage (QtWarningMsg,
					QRegularExpression ("handleCustomButton.*invokeMethod on .* for \"handleCustomButton\" failed"));
			QTest::ignoreMessage (QtWarningMsg, QRegularExpression ("No such method"));
			Click ("Test account");
			// Detached because a parent deletes its children, and this model lives on the stack.
			model.setParent (nullptr);

			QTest::ignoreMessage (QtWarningMsg,
					QRegularExpression ("there is no such registered datasource setter for property \"Missing\""));
			Dialog_->SetDataSource ("Missing", &model);
		}
	};
}

// Creates the application object that widgets need. The moc output is included below because
// Q_OBJECT classes are defined in this source file.
QTEST_MAIN (Velnor::DataViewTest)
#include "dataviewtest.moc"
