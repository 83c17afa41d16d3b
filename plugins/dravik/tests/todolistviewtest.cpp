/*
 * Drives the to-do list the way a user sees it: a storage feeds a model, a sorting and filtering
 * proxy sits on the model, and a tree view with the to-do delegate paints and edits the proxy's
 * cells. Tests add tasks through the storage, then compare the proxy's rows, the pixels grabbed
 * from a cell, or what an editor wrote back to the storage. The chain is built from the bottom up
 * before a data row runs and taken down from the top afterwards, because the upper objects point
 * to the lower ones. Settings live in a singleton that outlasts a test, so the two used here are
 * reset first.
 */
#include <memory>
#include <QtTest>
#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPainter>
#include <QSettings>
#include <QStyleOptionProgressBar>
#include <QTreeView>
#include <util/tags/tagslineedit.h>
#include <xsd/xmlsettingsdialog.h>
#include <plugins/dravik/storage/storagemodel.h>
#include <plugins/dravik/tab/todolistdelegate.h>
#include <plugins/dravik/tab/todosfproxymodel.h>
#include <plugins/dravik/storage/todostorage.h>
#include <plugins/dravik/xmlsettingsmanager.h>
#include "dravikfixture.h"

using namespace Velnor::Dravik;
using namespace Velnor::Dravik::Test;

namespace
{
	// Goes both to the storage and into the name of the settings file that init empties; the two
	// must agree, or tasks of an earlier run would show up as extra rows.
	const QString Context = "ViewTest";

	// Filled by aggregate initialisation, so tests list the leading fields and leave the rest at
	// their defaults. Reordering the fields changes the meaning of the calls to Add.
	struct Task
	{
		QString Title_;
		int Percentage_ = 0;
		QStringList Tags_ = {};
		QDateTime Due_ = {};
		// Left invalid, Add does not call SetCreated and the item keeps the creation date it was
		// built with.
		QDateTime Created_ = {};
	};

	// Exposes the tag hook for the cases a filter cannot reach.
	class OpenProxy : public TodoSFProxyModel
	{
	public:
		using TodoSFProxyModel::TodoSFProxyModel;
		using TodoSFProxyModel::TagsOfSourceRow;
	};

	// Splits the grey scale in the middle: black text gives 0 and counts, a white background gives
	// 255 and does not, and a smoothed glyph edge counts when it is darker than half.
	bool IsInk (QRgb px)
	{
		return qGray (px) < 128;
	}

	// The longest horizontal run of text-coloured pixels: a few pixels for
	// the stems of "il", the width of the text for a line struck through it.
	int LongestInkRun (const QImage& image)
	{
		int longest = 0;
		for (int y = 0; y < image.height (); ++y)
		{
			// Starts anew for each line, so that ink at the right edge of one line does not join
			// ink at the left edge of the next.
			int run = 0;
			for (int x = 0; x < image.width (); ++x)
			{
				// A light pixel sets the run back to zero: dark, dark, light, dark gives 1, 2, 0,
				// 1 and leaves the longest at 2.
				run = IsInk (image.pixel (x, y)) ? run + 1 : 0;
				longest = std::max (longest, run);
			}
		}
		return longest;
	}

	// Smoothed edges are lighter than the pen, so the minimum over the cell comes closest to the
	// text colour. An image without pixels gives 255.
	int DarkestGray (const QImage& image)
	{
		int darkest = 255;
		for (int y = 0; y < image.height (); ++y)
			for (int x = 0; x < image.width (); ++x)
				darkest = std::min (darkest, qGray (image.pixel (x, y)));
		return darkest;
	}

	// Reads column 0 of the top-level rows in the order the model presents them, so it serves for
	// sorting and filtering alike. Dependency rows below a task are not visited.
	QStringList Titles (const QAbstractItemModel& model)
	{
		QStringList result;
		for (int i = 0; i < model.rowCount (); ++i)
			result << model.index (i, 0).data ().toString ();
		return result;
	}
}

class TodoListViewTest : public QObject
{
	Q_OBJECT

	std::unique_ptr<ProxyGuard> Proxy_;
	// Model_ gets this as a raw pointer, so the storage has to outlive it.
	std::unique_ptr<TodoStorage> Storage_;
	std::unique_ptr<StorageModel> Model_;
	std::unique_ptr<QTreeView> View_;
	// Owned by View_ as its QObject child, so the pointer is valid just from init until cleanup
	// resets View_.
	TodoSFProxyModel *Filter_ = nullptr;
	// Watches Filter_ while the tests sort, filter and change it, and turns a broken model rule,
	// such as wrong row signals, into a test failure.
	std::unique_ptr<QAbstractItemModelTester> Tester_;

	// Builds an item, stores it and returns its ID, by which tests find the task again after rows
	// have moved. Tasks hold tag IDs and not names, so the names are translated through the
	// proxy's tag manager first.
	QString Add (const Task& task)
	{
		const auto item = std::make_shared<TodoItem> ();
		item->SetTitle (task.Title_);
		item->SetPercentage (task.Percentage_);
		QStringList ids;
		for (const auto& tag : task.Tags_)
			ids << Proxy_->Tags ()->GetID (tag);
		item->SetTagIDs (ids);
		item->SetDue (task.Due_);
		if (task.Created_.isValid ())
			item->SetCreated (task.Created_);
		Storage_->AddItem (item);
		return item->GetID ();
	}

	// Makes the viewport paint the cell, so the delegate runs again at each call and picks up the
	// current settings. The rectangle is in viewport coordinates, hence the grab from the viewport
	// and not from the view. RGB32 gives the images one pixel format, which the exact comparison
	// in percentageBar depends on.
	QImage Cell (int row, int column, const QModelIndex& parent = {})
	{
		const auto& rect = View_->visualRect (Filter_->index (row, column, parent));
		return View_->viewport ()->grab (rect).toImage ().convertToFormat (QImage::Format_RGB32);
	}

	// Writes to the shared settings singleton, so the value stays after the test; init sets both
	// values used here again.
	static void SetSetting (const char *name, bool value)
	{
		XmlSettingsManager::Instance ().setProperty (name, value);
	}
private slots:
	void initTestCase ();
	void init ();
	void cleanup ();
	void strikeOut_data ();
	void strikeOut ();
	void percentageBar_data ();
	void percentageBar ();
	void finishedFirst_data ();
	void finishedFirst ();
	void textFilter_data ();
	void textFilter ();
	void tagsFilter_data ();
	void tagsFilter ();
	void tagsOfRows ();
	void greyOutFromSettingsPage ();
	void editors ();
	void dayPickedFromCalendar_data ();
	void dayPickedFromCalendar ();
};

void TodoListViewTest::initTestCase ()
{
	SetApplicationNames ();
}

void TodoListViewTest::init ()
{
	// The temporary QSettings is destroyed at the end of the statement, which writes the emptied
	// file out before the storage below opens it.
	QSettings { QSettings::IniFormat, QSettings::UserScope, "Morvane", "Velnor_Dravik_" + Context }.clear ();
	SetSetting ("DoneGreyOut", false);
	SetSetting ("DoneStrikeOut", true);

	Proxy_ = std::make_unique<ProxyGuard> ();
	Storage_ = std::make_unique<TodoStorage> (Context);
	Model_ = std::make_unique<StorageModel> ();
	Model_->SetStorage (Storage_.get ());

	View_ = std::make_unique<QTreeView> ();
	// Without focus the view paints no focus mark, which would add dark pixels to the ink runs and
	// make a cell differ from the expected bar.
	View_->setFocusPolicy (Qt::NoFocus);
	// The limits in strikeOut are pixel counts, so the font family and size are pinned rather than
	// taken from the desktop.
	QFont font { "DejaVu Sans" };
	font.setPixelSize (15);
	View_->setFont (font);
	View_->resize (900, 400);
	Filter_ = new TodoSFProxyModel { View_.get () };
	Filter_->setDynamicSortFilter (true);
	// Attached before the source model is set, so the change from an empty proxy to a filled one
	// is checked too.
	Tester_ = std::make_unique<QAbstractItemModelTester> (Filter_, QAbstractItemModelTester::FailureReportingMode::QtTest);
	Filter_->setSourceModel (Model_.get ());
	View_->setModel (Filter_);
	View_->setItemDelegate (new TodoListDelegate { View_.get () });
	// Five columns of 170 take 850 of the 900 pixels, which keeps them all in sight; a cell
	// scrolled out could not be grabbed.
	for (int i = 0; i < 5; ++i)
		View_->setColumnWidth (i, 170);
	View_->show ();
	// Grabbing needs a shown and laid-out view, so a window that never appears ends the test here.
	QVERIFY (QTest::qWaitForWindowExposed (View_.get ()));
}

void TodoListViewTest::cleanup ()
{
	// The tester goes first because it watches Filter_, which the next line destroys together with
	// the view.
	Tester_.reset ();
	View_.reset ();
	Model_.reset ();
	Storage_.reset ();
	Proxy_.reset ();
	XmlSettingsManager::Instance ().FlushPendingWrites ();
}

// Striking out takes both a percentage of 100 and the setting. The 99 row pins the edge: nearly
// done is not done.
void TodoListViewTest::strikeOut_data ()
{
	QTest::addColumn<int> ("percentage");
	QTest::addColumn<bool> ("setting");
	QTest::addColumn<bool> ("struck");

	QTest::newRow ("done, on") << 100 << true << true;
	QTest::newRow ("done, off") << 100 << false << false;
	QTest::newRow ("99, on") << 99 << true << false;
	QTest::newRow ("0, on") << 0 << true << false;
}

void TodoListViewTest::strikeOut ()
{
	QFETCH (int, percentage);
	QFETCH (bool, setting);
	QFETCH (bool, struck);

	SetSetting ("DoneStrikeOut", setting);
	// Narrow letters and digits leave light gaps between their stems, so only a line drawn through
	// the text can join them into a long run.
	Add ({ "il il il il il", percentage, { "il il il il" }, QDateTime { { 2026, 1, 1 }, { 11, 11 } } });

	// The percentage column is left out, as it paints a bar and not text; percentageBar covers it.
	for (const auto column : { StorageModel::Title, StorageModel::Tags, StorageModel::DueDate, StorageModel::Created })
	{
		const auto run = LongestInkRun (Cell (0, column));
		// The limits leave a gap on purpose: a run from 12 to 30 fails in either case instead of
		// passing as one of them.
		if (struck)
			QVERIFY2 (run > 30, qPrintable (QString { "column %1: run %2" }.arg (column).arg (run)));
		else
			QVERIFY2 (run < 12, qPrintable (QString { "column %1: run %2" }.arg (column).arg (run)));
	}

	// The same row is read again at the next paint.
	SetSetting ("DoneStrikeOut", !setting);
	const auto again = LongestInkRun (Cell (0, StorageModel::Title));
	// The setting is now the opposite of the fetched one. "done, on" has turned plain, "done, off"
	// has become struck out, and 99 and 0 stay plain under both.
	QCOMPARE (again > 30, percentage == 100 && !setting);
}

void TodoListViewTest::percentageBar_data ()
{
	QTest::addColumn<int> ("own");
	QTest::addColumn<QList<int>> ("deps");
	QTest::addColumn<int> ("shown");

	QTest::newRow ("40") << 40 << QList<int> {} << 40;
	QTest::newRow ("done, struck out") << 100 << QList<int> {} << 100;
	// The task's own 0 gives way to its dependencies: (50 + 25) / 2 is 37.5, shown as 38.
	QTest::newRow ("mean of the dependencies") << 0 << QList<int> { 50, 25 } << 38;
	QTest::newRow ("0") << 0 << QList<int> {} << 0;
}

// Checks the bar twice: roughly, by the share of highlight colour against a finished task's bar,
// and exactly, against a bar that the style draws into an image.
void TodoListViewTest::percentageBar ()
{
	QFETCH (int, own);
	QFETCH (QList<int>, deps);
	QFETCH (int, shown);

	// Takes row 0 and serves as the full bar that the others are measured against.
	Add ({ "full", 100 });
	QStringList depIds;
	for (const auto dep : deps)
		depIds << Add ({ "dep", dep });
	const auto id = Add ({ "task", own });
	for (const auto& dep : depIds)
		Storage_->AddDependency (id, dep);

	// Nothing sorts or filters in this test, so the storage's row number is also the proxy's row.
	const auto row = Storage_->FindItem (id);
	const auto& index = Filter_->index (row, StorageModel::Percentage);
	const auto& cell = Cell (row, StorageModel::Percentage);

	// The bar's filled part: highlight-coloured pixels along a line, against a full bar.
	const auto filled = [highlight = View_->palette ().color (QPalette::Highlight)] (const QImage& image)
	{
		int count = 0;
		for (int x = 0; x < image.width (); ++x)
		{
			const QColor px { image.pixel (x, image.height () / 2) };
			// Compares hue and not the exact colour, so shades of the highlight count as well. A
			// grey pixel has hue -1 and saturation 0; the saturation limit keeps it out even when
			// the highlight's hue is close to 0.
			if (std::abs (px.hue () - highlight.hue ()) < 20 && px.saturation () > 60)
				++count;
		}
		return count;
	};
	const auto full = filled (Cell (0, StorageModel::Percentage));
	// Guards the next check: if hardly a pixel were recognised as highlight, both counts would be
	// near 0 and the tolerance of 5 would let anything pass.
	QVERIFY (full > cell.width () / 2);
	// With a full bar of 160 pixels and 38 shown, 160 * 38 / 100 gives 60, so 55 to 65 pixels
	// pass. The slack covers the rounding and edges of the drawn bar.
	QVERIFY2 (std::abs (filled (cell) - full * shown / 100) <= 5,
			qPrintable (QString { "%1 of %2 filled" }.arg (filled (cell)).arg (full)));

	// The bar as the view's style draws one at that value with "<value>%", in the
	// view's font, not struck out.
	QStyleOptionProgressBar bar;
	bar.initFrom (View_->viewport ());
	// Starts at the origin, because the image holds just this cell and not the whole viewport.
	bar.rect = { { 0, 0 }, cell.size () };
	bar.minimum = 0;
	bar.maximum = 100;
	bar.progress = shown;
	bar.text = QString::number (shown) + "%";
	bar.textVisible = true;
	QImage expected { cell.size (), QImage::Format_RGB32 };
	expected.fill (View_->palette ().color (QPalette::Base));
	{
		// The block ends the painter before the image is read for the comparison.
		QPainter p { &expected };
		p.setFont (View_->font ());
		View_->style ()->drawControl (QStyle::CE_ProgressBar, &bar, &p);
	}
	// The number is compared before the pixels, so a wrong value fails with a readable message.
	QCOMPARE (index.data ().toInt (), shown);
	QCOMPARE (cell, expected);
}

// Each list begins with the finished tasks "write" and "call", ordered between themselves, and
// only then the unfinished ones. By tags a plain sort would put "fix" (kiwi) before "call"
// (melon).
void TodoListViewTest::finishedFirst_data ()
{
	QTest::addColumn<int> ("column");
	QTest::addColumn<QStringList> ("ascending");

	QTest::newRow ("Title") << 0 << QStringList { "call", "write", "buy", "fix" };
	QTest::newRow ("Tags") << 1 << QStringList { "write", "call", "fix", "buy" };
	QTest::newRow ("Due date") << 2 << QStringList { "call", "write", "buy", "fix" };
	QTest::newRow ("Created") << 3 << QStringList { "write", "call", "fix", "buy" };
	// Both finished tasks have the value 100 here, so they stay in the order they were added.
	QTest::newRow ("Percentage") << 4 << QStringList { "write", "call", "fix", "buy" };
}

void TodoListViewTest::finishedFirst ()
{
	QFETCH (int, column);
	QFETCH (QStringList, ascending);

	// The hour is the same for all dates, so the day alone decides the order.
	const auto day = [] (int month, int day) { return QDateTime { { 2026, month, day }, { 9, 0 } }; };
	Add ({ "write", 100, { "apple" }, day (3, 1), day (1, 1) });
	Add ({ "buy", 30, { "zulu" }, day (1, 1), day (1, 4) });
	Add ({ "call", 100, { "melon" }, day (2, 1), day (1, 5) });
	Add ({ "fix", 0, { "kiwi" }, day (4, 1), day (1, 2) });

	View_->setSortingEnabled (true);
	View_->sortByColumn (column, Qt::AscendingOrder);
	QCOMPARE (Titles (*Filter_), ascending);

	// Descending, finished tasks come last; tasks of equal value keep their order.
	View_->sortByColumn (column, Qt::DescendingOrder);
	const auto& descending = Titles (*Filter_);
	// Descending by title, ascending call, write, buy, fix must begin with fix, buy.
	QCOMPARE (descending.mid (0, 2), (QStringList { ascending [3], ascending [2] }));
	// Compared as a set because the order within the finished pair depends on the column: by
	// percentage they are equal and stay write, call, while by tags they turn round to call,
	// write.
	QCOMPARE ((QSet<QString> { descending [2], descending [3] }), (QSet<QString> { ascending [0], ascending [1] }));

	// A task finished later joins the finished ones.
	const auto fix = Storage_->GetItemAt (3);
	fix->SetPercentage (100);
	Storage_->UpdateItem (fix);
	View_->sortByColumn (column, Qt::AscendingOrder);
	// Three finished tasks now fill rows 0 to 2, which leaves "buy" alone at the end in all five
	// columns.
	QCOMPARE (Titles (*Filter_).mid (3), QStringList { "buy" });
}

// The typed text is matched against titles and tags with regard to letter case: "milk" finds a row
// and "MILK" finds none.
void TodoListViewTest::textFilter_data ()
{
	QTest::addColumn<QString> ("typed");
	QTest::addColumn<QStringList> ("shown");

	QTest::newRow ("nothing") << "" << QStringList { "Buy milk", "Call Bob", "Fix bike" };
	QTest::newRow ("in a title") << "milk" << QStringList { "Buy milk" };
	QTest::newRow ("other letter case") << "MILK" << QStringList {};
	QTest::newRow ("in the tags") << "garage" << QStringList { "Fix bike" };
	QTest::newRow ("tag in other case") << "Garage" << QStringList {};
	QTest::newRow ("two rows") << "i" << QStringList { "Buy milk", "Fix bike" };
	QTest::newRow ("no row") << "xyz" << QStringList {};
}

void TodoListViewTest::textFilter ()
{
	QFETCH (QString, typed);
	QFETCH (QStringList, shown);

	Add ({ "Buy milk", 0, { "shop" } });
	Add ({ "Call Bob", 50 });
	const auto fix = Add ({ "Fix bike", 0, { "garage" } });
	// "spoke" is a task of its own as well as a dependency of "Fix bike", so it can appear at the
	// top level and below that task.
	const auto spoke = Add ({ "spoke", 0 });
	Storage_->AddDependency (fix, spoke);

	QLineEdit edit;
	connect (&edit, &QLineEdit::textChanged, Filter_, &TodoSFProxyModel::setFilterFixedString);
	// Types letter by letter, so "milk" passes through the filters m, mi and mil, with Tester_
	// watching each change.
	QTest::keyClicks (&edit, typed);

	auto titles = Titles (*Filter_);
	// With nothing typed the top level also holds "spoke", which the expected lists leave out.
	titles.removeAll ("spoke");
	QCOMPARE (titles, shown);

	// The dependency row under a shown task is shown whatever it says.
	if (shown.contains ("Fix bike"))
	{
		// Looked up anew because the filter moves rows: "Fix bike" is row 2 with no filter and row
		// 0 for "garage".
		const auto fixRow = Titles (*Filter_).indexOf ("Fix bike");
		const auto& parent = Filter_->index (fixRow, 0);
		QCOMPARE (Filter_->rowCount (parent), 1);
		QCOMPARE (Filter_->index (0, 0, parent).data ().toString (), "spoke");
	}
}

// The text is split at semicolons, blank parts are dropped, and a task is shown when each
// remaining part occurs within one of its tag names. "work; urgent" drops "report", which has only
// the first.
void TodoListViewTest::tagsFilter_data ()
{
	QTest::addColumn<QString> ("filter");
	QTest::addColumn<QStringList> ("shown");

	QTest::newRow ("no tags") << "" << QStringList { "report", "garden", "taxes", "untagged" };
	QTest::newRow ("one tag") << "work" << QStringList { "report", "taxes" };
	QTest::newRow ("part of a name") << "ard" << QStringList { "garden" };
	QTest::newRow ("other letter case") << "Work" << QStringList {};
	QTest::newRow ("all of two") << "work; urgent" << QStringList { "taxes" };
	QTest::newRow ("blank parts") << " ; work ;" << QStringList { "report", "taxes" };
	QTest::newRow ("a title is no tag") << "report" << QStringList {};
}

void TodoListViewTest::tagsFilter ()
{
	QFETCH (QString, filter);
	QFETCH (QStringList, shown);

	Add ({ "report", 0, { "work" } });
	Add ({ "garden", 0, { "yard" } });
	Add ({ "taxes", 0, { "urgent", "work" } });
	Add ({ "untagged", 0 });

	// The tags edit of the tab: its check list sets the text, then tags mode.
	Velnor::Util::TagsLineEdit edit;
	connect (&edit, &QLineEdit::textChanged, Filter_, &TodoSFProxyModel::setFilterFixedString);
	connect (&edit, &Velnor::Util::TagsLineEdit::tagsChosen, Filter_, &TodoSFProxyModel::enableTagsMode);
	emit edit.tagsChosen ();
	edit.setText (filter);
	QCOMPARE (Titles (*Filter_), shown);

	// Back in text mode the same text looks in the rows' texts.
	Filter_->disableTagsMode ();
	// This text tells the modes apart: no tag contains it, so tags mode shows nothing, while text
	// mode finds the title.
	if (filter == "report")
		QCOMPARE (Titles (*Filter_), QStringList { "report" });
}

void TodoListViewTest::tagsOfRows ()
{
	// A proxy without a source model must answer with an empty list.
	OpenProxy bare;
	QCOMPARE (bare.TagsOfSourceRow (0), QStringList {});

	const auto lost = Proxy_->Tags ()->GetID ("lost");
	const auto item = std::make_shared<TodoItem> ();
	// The middle ID belongs to no tag. The result holds an empty name in its place, so names and
	// IDs stay in step, and "b" stays before "a" since the order is the item's own.
	item->SetTagIDs ({ Proxy_->Tags ()->GetID ("b"), "{00000000-0000-0000-0000-00000000dead}",
			Proxy_->Tags ()->GetID ("a") });
	Storage_->AddItem (item);
	Q_UNUSED (lost);

	OpenProxy proxy;
	proxy.setSourceModel (Model_.get ());
	QCOMPARE (proxy.TagsOfSourceRow (0), (QStringList { "b", "", "a" }));
}

// Follows the setting from the check box on the settings page through the property and the model's
// foreground role to the painted pixels.
void TodoListViewTest::greyOutFromSettingsPage ()
{
	// The default palette's black text shows the grey-out too.
	QCOMPARE (QApplication::palette ().color (QPalette::WindowText), QColor { Qt::black });

	Add ({ "done done", 100 });
	Add ({ "open open", 10 });

	auto& xsm = XmlSettingsManager::Instance ();
	Velnor::Util::XmlSettingsDialog page;
	page.RegisterObject (&xsm, VELNOR_DRAVIK_SOURCE_DIR "/draviksettings.xml");
	const auto box = page.findChild<QCheckBox*> ("DoneGreyOut");
	QVERIFY (box);

	// Going on, off and on again shows that the same rows follow the setting both ways without
	// being reloaded.
	for (const auto on : { true, false, true })
	{
		box->setChecked (on);
		page.accept ();
		QCOMPARE (xsm.property ("DoneGreyOut").toBool (), on);

		const auto& done = Filter_->index (0, 0);
		QCOMPARE (done.data (Qt::ForegroundRole).isValid (), on);
		// The unfinished task gets no foreground colour of its own under either setting, so it is
		// painted in the palette's text colour.
		QVERIFY (!Filter_->index (1, 0).data (Qt::ForegroundRole).isValid ());

		const auto doneInk = DarkestGray (Cell (0, StorageModel::Title));
		const auto openInk = DarkestGray (Cell (1, StorageModel::Title));
		// Plain text must have a pixel darker than 40, while the greyed-out text below must have
		// none at 0x60 (96) or darker; values between fail both.
		QVERIFY2 (openInk < 40, qPrintable (QString::number (openInk)));
		if (on)
			QVERIFY2 (doneInk > 0x60, qPrintable (QString::number (doneInk)));
		else
			QVERIFY2 (doneInk < 40, qPrintable (QString::number (doneInk)));
	}
}

// Commits through the delegate's setModelData instead of simulated keys, so each check sees just
// the step from editor to storage.
void TodoListViewTest::editors ()
{
	const auto home = Proxy_->Tags ()->GetID ("home");
	const auto due = QDateTime { { 2026, 6, 1 }, { 8, 30 } };
	const auto id = Add ({ "task", 0, { "home" }, due });

	// Tags: an edit of tag names over exactly the cell; new names become tags.
	const auto& tagsIndex = Filter_->index (0, StorageModel::Tags);
	View_->edit (tagsIndex);
	const auto tagsEdit = View_->viewport ()->findChild<Velnor::Util::TagsLineEdit*> ();
	QVERIFY (tagsEdit);
	QCOMPARE (tagsEdit->text (), "home");
	QVERIFY (!tagsEdit->hasFrame ());
	QCOMPARE (tagsEdit->geometry (), View_->visualRect (tagsIndex));
	tagsEdit->setText ("home; garden");
	View_->itemDelegate ()->setModelData (tagsEdit, Filter_, tagsIndex);
	const auto garden = Proxy_->Tags ()->GetID ("garden");
	// The IDs are stored in the order typed. Asking for "garden" after the commit returns the ID
	// that the commit stored for it.
	QCOMPARE (Storage_->GetItemByID (id)->GetTagIDs (), (QStringList { home, garden }));
	View_->closePersistentEditor (tagsIndex);

	// Dates: a frameless date-time edit with a calendar, at the cell's value.
	for (const auto column : { StorageModel::DueDate, StorageModel::Created })
	{
		const auto& index = Filter_->index (0, column);
		QStyleOptionViewItem option;
		option.rect = View_->visualRect (index);
		// Made by the delegate directly and not by the view, so the test owns the editor and has
		// to delete it.
		std::unique_ptr<QWidget> editor { View_->itemDelegate ()->createEditor (View_->viewport (), option, index) };
		const auto dateEdit = qobject_cast<QDateTimeEdit*> (editor.get ());
		QVERIFY (dateEdit);
		QVERIFY (dateEdit->calendarPopup ());
		QVERIFY (!dateEdit->hasFrame ());
		// The value is there straight after createEditor; setEditorData has not been called.
		QCOMPARE (dateEdit->dateTime (), index.data (Qt::EditRole).toDateTime ());
	}
	const auto later = due.addDays (2);
	{
		const auto& index = Filter_->index (0, StorageModel::DueDate);
		QStyleOptionViewItem option;
		std::unique_ptr<QWidget> editor { View_->itemDelegate ()->createEditor (View_->viewport (), option, index) };
		qobject_cast<QDateTimeEdit*> (editor.get ())->setDateTime (later);
		View_->itemDelegate ()->setModelData (editor.get (), Filter_, index);
		QCOMPARE (Storage_->GetItemByID (id)->GetDue (), later);
	}

	// The title keeps the base line edit.
	{
		const auto& index = Filter_->index (0, StorageModel::Title);
		QStyleOptionViewItem option;
		std::unique_ptr<QWidget> editor { View_->itemDelegate ()->createEditor (View_->viewport (), option, index) };
		QVERIFY (qobject_cast<QLineEdit*> (editor.get ()));
		// A TagsLineEdit is a QLineEdit too, so the check above would accept it; this one rules it
		// out.
		QVERIFY (!qobject_cast<Velnor::Util::TagsLineEdit*> (editor.get ()));
	}
}

void TodoListViewTest::dayPickedFromCalendar_data ()
{
	QTest::addColumn<QDateTime> ("due");
	QTest::addColumn<QDateTime> ("stored");

	const QDate day { 2026, 12, 30 };
	// Uses startOfDay rather than 00:00, because in some time zones a day's midnight is skipped by
	// a clock change.
	QTest::newRow ("no due date yet: the start of that day") << QDateTime {} << day.startOfDay ();
	QTest::newRow ("a due time: kept on the day picked")
			<< QDateTime { { 2026, 6, 1 }, { 8, 30 } } << QDateTime { day, { 8, 30 } };
}

// A day picked in the due date's calendar without a time means that day, not the clock's time.
void TodoListViewTest::dayPickedFromCalendar ()
{
	QFETCH (QDateTime, due);
	QFETCH (QDateTime, stored);

	// The fixed time is easy to recognise: if it leaked into the result, the first row would store
	// 18:11:34 on the 30th instead of the start of that day.
	const FixedClock clock { { { 2026, 12, 28 }, { 18, 11, 34 } } };
	const auto id = Add ({ "task", 0, {}, due });
	const auto& index = Filter_->index (0, StorageModel::DueDate);
	QStyleOptionViewItem option;
	std::unique_ptr<QWidget> editor { View_->itemDelegate ()->createEditor (View_->viewport (), option, index) };
	const auto dateEdit = qobject_cast<QDateTimeEdit*> (editor.get ());
	QVERIFY (dateEdit);
	View_->itemDelegate ()->setEditorData (dateEdit, index);

	const auto calendar = dateEdit->calendarWidget ();
	calendar->setSelectedDate (stored.date ());
	// setSelectedDate does not send clicked, so the signal of a real mouse click is sent by hand.
	emit calendar->clicked (stored.date ());
	View_->itemDelegate ()->setModelData (dateEdit, Filter_, index);
	QCOMPARE (Storage_->GetItemByID (id)->GetDue (), stored);
}

// Creates a full QApplication, which the widgets, palette and painting above need.
QTEST_MAIN (TodoListViewTest)
#include "todolistviewtest.moc"
