/*
 * Exercises TagsManager, a flat list model that gives each tag name a UUID, together with its
 * stored dictionary, tag completion and the viewer dialog. New tags appear in the model at once
 * but are written and announced later in one go, whereas renaming and removing take effect in the
 * store immediately. Tests therefore wait for the signal, call Flush or destroy the manager before
 * they look at new tags in the store. Each one starts from a cleared store, in which a new manager
 * creates "untagged".
 */
#include <stdexcept>
#include <QtTest>
#include <QAbstractItemView>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeView>
#include <tests/support/modalanswerer.h>
#include <util/tags/tagscompleter.h>
#include <util/tags/tagslineedit.h>
#include <xsd/tests/testsettingsmanager.h>
#include "tags/tagsmanager.h"
#include "tags/tagsviewer.h"

using namespace Velnor;

namespace
{
	const QString StoreName = "TagsManagerTest";

	// Has to run before a Fixture is made, as the manager loads the dictionary when it is
	// constructed.
	void Plant (const TagsDictionary& dict)
	{
		const auto& store = Test::TestSettingsManager::OpenStore (StoreName);
		store->setValue ("Tags/Dict", QVariant::fromValue (dict));
	}

	// Opens the store anew, so it shows what has been written and not what a manager still holds
	// in memory.
	TagsDictionary Stored ()
	{
		const auto& store = Test::TestSettingsManager::OpenStore (StoreName);
		return store->value ("Tags/Dict").value<TagsDictionary> ();
	}

	QStringList Rows (const QAbstractItemModel& model)
	{
		QStringList result;
		for (int i = 0; i < model.rowCount (); ++i)
			result << model.index (i, 0).data ().toString ();
		return result;
	}

	// Rows follow the random identifiers, so the place of a name differs from run to run and has
	// to be looked up each time.
	QModelIndex RowOf (const TagsManager& manager, const QString& name)
	{
		for (int i = 0; i < manager.rowCount (); ++i)
			if (manager.index (i, 0).data ().toString () == name)
				return manager.index (i, 0);
		return {};
	}

	// The order of the members matters: the store is built before the manager and destroyed after
	// it, so the manager can still write pending tags in its destructor.
	struct Fixture
	{
		Test::TestSettingsManager Store_ { StoreName };
		TagsManager Manager_ { Store_ };
	};
}

class TagsManagerTest : public QObject
{
	Q_OBJECT
private slots:
	void initTestCase ()
	{
		RegisterTagsDictionaryType ();
	}

	void init ()
	{
		Test::TestSettingsManager::OpenStore (StoreName)->clear ();
	}

	void freshStoreHasUntagged ()
	{
		Fixture f;
		QCOMPARE (f.Manager_.GetAllTags (), QStringList { "untagged" });
		QCOMPARE (Rows (f.Manager_), QStringList { "untagged" });
		// The tag made for an empty store is written during construction, without waiting for the
		// event loop.
		QCOMPARE (Stored ().values (), QStringList { "untagged" });
	}

	void newNameMakesTag ()
	{
		Fixture f;
		QSignalSpy updated { &f.Manager_, &TagsManager::tagsUpdated };
		QSignalSpy inserted { &f.Manager_, &QAbstractItemModel::rowsInserted };

		const auto& id = f.Manager_.GetID ("a");
		QVERIFY (!QUuid { id }.isNull ());
		// The identifier is the text QUuid itself produces, braces included, so it can be compared
		// as a string.
		QCOMPARE (QUuid { id }.toString (), id);
		// The row is there as soon as GetID returns, while tagsUpdated comes later and needs the
		// event loop to run.
		QCOMPARE (inserted.size (), 1);
		QTRY_COMPARE (updated.size (), 1);
		// The signal carries the full list, here "untagged" and "a", not just the new name.
		QCOMPARE (updated [0][0].toStringList ().size (), 2);
		QCOMPARE (f.Manager_.GetTag (id), QString { "a" });

		// The row is the identifier's place in the order.
		QCOMPARE (Rows (f.Manager_), f.Manager_.GetAllTags ());

		QCOMPARE (f.Manager_.GetID ("a"), id);
		QCOMPARE (updated.size (), 1);
		// GetID compares names exactly as given, so a leading space makes another tag; trimming is
		// the task of Split.
		QVERIFY (f.Manager_.GetID (" a") != id);
	}

	// Many new tags at once (an import) are written once and announced once.
	void manyNewTagsAtOnce ()
	{
		Fixture f;
		QSignalSpy updated { &f.Manager_, &TagsManager::tagsUpdated };
		const auto madeBefore = f.Store_.Made_.load ();

		QStringList ids;
		for (int i = 0; i < 2000; ++i)
			ids << f.Manager_.GetID (QString { "new %1" }.arg (i));
		// A tag that is still waiting to be written is already found by its name, so asking again
		// makes no second one.
		QCOMPARE (f.Manager_.GetID ("new 1999"), ids.last ());
		// The 2000 new tags and "untagged".
		QCOMPARE (f.Manager_.rowCount (), 2001);

		QTRY_COMPARE (updated.size (), 1);
		QCOMPARE (updated [0][0].toStringList ().size (), 2001);
		QCOMPARE (f.Store_.Made_.load () - madeBefore, 1);
		QCOMPARE (Stored ().size (), 2001);

		// Nothing more comes later.
		QCoreApplication::processEvents ();
		QCOMPARE (updated.size (), 1);
	}

	// A new tag not yet written when the manager goes is written all the same.
	void pendingTagIsWrittenAtTheEnd ()
	{
		{
			Fixture f;
			f.Manager_.GetID ("last minute");
		}
		QVERIFY (Stored ().values ().contains ("last minute"));
	}

	void unknownIds ()
	{
		Fixture f;
		QCOMPARE (f.Manager_.GetTag ("not a uuid"), QString {});
		QCOMPARE (f.Manager_.GetTag (QUuid::createUuid ().toString ()), QString {});
	}

	void splitAndJoin ()
	{
		Fixture f;
		// Empty parts are dropped before trimming, blank ones are not: the gap in ";;" disappears,
		// while the space in "; ;" remains as an empty string.
		QCOMPARE (f.Manager_.Split ("a;; b ; ;c"), (QStringList { "a", "b", "", "c" }));
		QCOMPARE (f.Manager_.Join ({ "a", "b" }), QString { "a; b" });

		const auto& a = f.Manager_.GetID ("a");
		// An unknown identifier is not skipped but joined as an empty name, hence the leading ";
		// ".
		QCOMPARE (f.Manager_.JoinIDs ({ QUuid::createUuid ().toString (), a }), QString { "; a" });

		const auto& ids = f.Manager_.SplitToIDs ("a;  b   c ; ");
		// Runs of spaces inside a name shrink to one, so "b   c" becomes "b c", and the blank part
		// at the end still gets an entry.
		QCOMPARE (ids.size (), 3);
		QCOMPARE (ids [0], a);
		QCOMPARE (f.Manager_.GetTag (ids [1]), QString { "b c" });
		QCOMPARE (f.Manager_.GetTag (ids [2]), QString {});
	}

	void keptInStore ()
	{
		QString id;
		{
			Fixture f;
			id = f.Manager_.GetID ("kept");
		}
		Fixture again;
		QCOMPARE (again.Manager_.GetID ("kept"), id);
		// "untagged" and "kept": the second start finds the first one in the store and does not
		// add it again.
		QCOMPARE (again.Manager_.rowCount (), 2);

		// The store names the type.
		const auto& store = Test::TestSettingsManager::OpenStore (StoreName);
		QFile file { store->fileName () };
		QVERIFY (file.open (QIODevice::ReadOnly));
		QVERIFY (file.readAll ().contains ("Velnor::TagsManager::TagsDictionary_t"));
	}

	void badStoredValue ()
	{
		// A string does not convert to the dictionary type, so the manager starts as it would with
		// an empty store.
		Test::TestSettingsManager::OpenStore (StoreName)->setValue ("Tags/Dict", "garbage");
		Fixture f;
		QCOMPARE (f.Manager_.GetAllTags (), QStringList { "untagged" });
	}

	// A store holding one name twice loads; only that name is ambiguous.
	void duplicatesInStoreLoad ()
	{
		TagsDictionary dict;
		dict [QUuid::createUuid ()] = "a";
		dict [QUuid::createUuid ()] = "a";
		dict [QUuid::createUuid ()] = "untagged";
		dict [QUuid::createUuid ()] = "untagged";
		Plant (dict);

		Fixture f;
		// All four entries are kept, and no further "untagged" is added.
		QCOMPARE (f.Manager_.rowCount (), 4);
		// Checks the type of the exception; the block below repeats the call to check its text.
		QVERIFY_EXCEPTION_THROWN (f.Manager_.GetID ("a"), std::runtime_error);
		try
		{
			f.Manager_.GetID ("a");
		}
		catch (const std::runtime_error& e)
		{
			QCOMPARE (QString { e.what () }, QString { "More than one key for a" });
		}
		QVERIFY (!f.Manager_.GetID ("b").isEmpty ());
	}

	void renameToTakenNameRefused ()
	{
		Fixture f;
		f.Manager_.GetID ("a");
		const auto& b = f.Manager_.GetID ("b");
		// Writes and announces the two new tags now. Otherwise their delayed signal could reach
		// the spy created next and spoil its count.
		f.Manager_.Flush ();
		QSignalSpy updated { &f.Manager_, &TagsManager::tagsUpdated };

		QVERIFY (!f.Manager_.SetTag (RowOf (f.Manager_, "b"), "a"));
		QCOMPARE (f.Manager_.GetTag (b), QString { "b" });
		// The refused name reached neither memory nor the store.
		QCOMPARE (Stored ().value (QUuid { b }), QString { "b" });
		QCOMPARE (updated.size (), 0);

		// Its own name and a free one are fine.
		QVERIFY (f.Manager_.SetTag (RowOf (f.Manager_, "b"), "b"));
		QSignalSpy changed { &f.Manager_, &QAbstractItemModel::dataChanged };
		QVERIFY (f.Manager_.SetTag (RowOf (f.Manager_, "b"), "c"));
		QCOMPARE (f.Manager_.GetTag (b), QString { "c" });
		QCOMPARE (Stored ().value (QUuid { b }), QString { "c" });
		QCOMPARE (changed.size (), 1);
		// Two announcements, as renaming "b" to itself counts as well. The dataChanged spy was
		// created between the two renames and saw only the second.
		QCOMPARE (updated.size (), 2);

		QVERIFY (!f.Manager_.SetTag ({}, "d"));
	}

	void removeTag ()
	{
		Fixture f;
		const auto& a = f.Manager_.GetID ("a");
		QSignalSpy removed { &f.Manager_, &QAbstractItemModel::rowsRemoved };
		f.Manager_.RemoveTag (RowOf (f.Manager_, "a"));
		QCOMPARE (removed.size (), 1);
		QCOMPARE (f.Manager_.GetTag (a), QString {});
		QVERIFY (!Stored ().contains (QUuid { a }));

		// An invalid index is ignored, so "untagged" remains as the single row.
		f.Manager_.RemoveTag ({});
		QCOMPARE (f.Manager_.rowCount (), 1);

		// Even "untagged" goes; the next start makes it again.
		f.Manager_.RemoveTag (RowOf (f.Manager_, "untagged"));
		QCOMPARE (f.Manager_.rowCount (), 0);
		// The first manager is still alive here; the new one sees an empty dictionary because the
		// removal has already been written.
		Fixture again;
		QCOMPARE (again.Manager_.GetAllTags (), QStringList { "untagged" });
	}

	void modelShape ()
	{
		Fixture f;
		f.Manager_.GetID ("a");
		const auto& first = f.Manager_.index (0, 0);
		// A row has no children, as the model is a list and not a tree.
		QCOMPARE (f.Manager_.rowCount (first), 0);
		QCOMPARE (f.Manager_.columnCount (first), 1);
		QVERIFY (!f.Manager_.parent (first).isValid ());
		// There are two tags, so row 2 is the first one out of range.
		QVERIFY (!f.Manager_.index (2, 0).isValid ());
		QVERIFY (!f.Manager_.index (0, 1).isValid ());
		QVERIFY (!first.data (Qt::EditRole).isValid ());
	}

	// Tag edits complete from the core's tags while the manager lives.
	void completesFromManager ()
	{
		auto f = std::make_unique<Fixture> ();
		f->Manager_.GetID ("football");
		f->Manager_.GetID ("fog");
		// The manager offers itself through a shared static pointer, so a completer needs no
		// reference to it.
		QCOMPARE (Util::TagsCompleter::CompletionModel_, &f->Manager_);

		QWidget window;
		const auto edit = new Util::TagsLineEdit { &window };
		const auto completer = new Util::TagsCompleter { edit };
		window.show ();
		// Typed keys and the completion popup need an active window with focus, hence the wait
		// before typing.
		QApplication::setActiveWindow (&window);
		edit->setFocus ();
		QVERIFY (QTest::qWaitForWindowActive (&window));

		QTest::keyClicks (edit, "foo");
		QTRY_VERIFY (completer->popup ()->isVisible ());
		// "foo" fits "football" but not "fog".
		QCOMPARE (completer->completionCount (), 1);
		QTest::keyClick (completer->popup (), Qt::Key_Return);
		QCOMPARE (edit->text (), QString { "football" });

		// A renamed tag completes under its new name.
		f->Manager_.SetTag (RowOf (f->Manager_, "fog"), "foggy");
		edit->clear ();
		QTest::keyClicks (edit, "fogg");
		QTRY_COMPARE (completer->completionCount (), 1);

		f.reset ();
		// The pointer is taken back when the manager is destroyed, so that completers do not keep
		// using a dead model.
		QCOMPARE (Util::TagsCompleter::CompletionModel_, nullptr);
	}

	void viewerForm ()
	{
		Fixture f;
		TagsViewer viewer { f.Manager_ };
		QCOMPARE (viewer.windowTitle (), QString { "Form" });
		QCOMPARE (viewer.size (), QSize (431, 300));
		QCOMPARE (viewer.findChild<QPushButton*> ("Rename_")->text (), QString { "Rename..." });
		QCOMPARE (viewer.findChild<QPushButton*> ("Remove_")->text (), QString { "Remove" });
		const auto view = viewer.findChild<QTreeView*> ("TagsView_");
		QCOMPARE (view->model (), &f.Manager_);
		QVERIFY (view->isHeaderHidden ());
		QVERIFY (!view->rootIsDecorated ());
	}

	void viewerRenames ()
	{
		Fixture f;
		const auto& id = f.Manager_.GetID ("old");
		TagsViewer viewer { f.Manager_ };
		viewer.findChild<QTreeView*> ()->setCurrentIndex (RowOf (f.Manager_, "old"));

		QString prefilled;
		// Queued before the click, because the click returns only after the rename dialog has
		// closed.
		TestSupport::AnswerNextModal ([&prefilled] (QWidget *modal)
				{
					const auto input = qobject_cast<QInputDialog*> (modal);
					QVERIFY (input);
					prefilled = input->textValue ();
					input->setTextValue ("new");
					input->accept ();
				});
		viewer.findChild<QPushButton*> ("Rename_")->click ();
		QCOMPARE (prefilled, QString { "old" });
		// The identifier still leads to the tag: a rename changes the name under the same key.
		QCOMPARE (f.Manager_.GetTag (id), QString { "new" });
	}

	void viewerRefusesTakenName ()
	{
		Fixture f;
		const auto& id = f.Manager_.GetID ("mine");
		TagsViewer viewer { f.Manager_ };
		viewer.findChild<QTreeView*> ()->setCurrentIndex (RowOf (f.Manager_, "mine"));

		QString warning;
		TestSupport::AnswerNextModal ([&warning] (QWidget *modal)
				{
					// The warning opens once the input has been accepted, so its answer must be
					// queued from inside the first handler, ahead of accept ().
					TestSupport::AnswerNextModal ([&warning] (QWidget *box)
							{
								warning = qobject_cast<QMessageBox*> (box)->text ();
								box->close ();
							});
					const auto input = qobject_cast<QInputDialog*> (modal);
					// A manager on an empty store always has this name, so it is sure to be taken.
					input->setTextValue ("untagged");
					input->accept ();
				});
		viewer.findChild<QPushButton*> ("Rename_")->click ();
		QCOMPARE (f.Manager_.GetTag (id), QString { "mine" });
		QVERIFY (warning.contains ("untagged"));
	}

	void viewerRemoves ()
	{
		Fixture f;
		const auto& id = f.Manager_.GetID ("gone");
		TagsViewer viewer { f.Manager_ };

		// Nothing without a current row.
		viewer.findChild<QPushButton*> ("Remove_")->click ();
		// "untagged" and "gone" are both still there.
		QCOMPARE (f.Manager_.rowCount (), 2);

		viewer.findChild<QTreeView*> ()->setCurrentIndex (RowOf (f.Manager_, "gone"));
		viewer.findChild<QPushButton*> ("Remove_")->click ();
		QCOMPARE (f.Manager_.GetTag (id), QString {});
		QCOMPARE (f.Manager_.rowCount (), 1);
	}
};

// The viewer and the completer are widgets, so these tests need a full QApplication.
QTEST_MAIN (TagsManagerTest)
#include "tagsmanagertest.moc"
