/*
 * Checks the plain and the web find bar against fake core objects. Two recording subclasses note
 * the searches a bar asks for: the plain one answers with a preset outcome, while the web one
 * passes the call on, so real selections in a QWebView can be checked as well. The fakes are
 * filled once in initTestCase, and the tests that need a bar build their own parent, layout and
 * page around it. Several expectations depend on the exact order of the recorded calls.
 */
#include <atomic>
#include <chrono>
#include <thread>
#include <QtTest>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWebFrame>
#include <QWebView>
#include <util/gui/findnotification.h>
#include <util/gui/findnotificationwk.h>
#include <util/sys/iconthemelock.h>
#include <tests/support/core/fakecoreproxy.h>
#include <tests/support/core/fakeplugin.h>
#include <tests/support/core/fakepluginsmanager.h>
#include <tests/support/core/fakeshortcutproxy.h>

using namespace Velnor;
using FindFlags = Util::FindNotification::FindFlags;

namespace
{
	class RecordingFind : public Util::FindNotification
	{
	public:
		QList<QPair<QString, FindFlags>> Calls_;
		bool Found_ = true;

		using Util::FindNotification::FindNotification;
	protected:
		void handleNext (const QString& text, FindFlags flags) override
		{
			Calls_.append ({ text, flags });
			// The preset outcome is reported at once, as if a page had been searched.
			SetSuccessful (Found_);
		}
	};

	class RecordingWebFind : public Util::FindNotificationWk
	{
	public:
		QStringList Calls_;

		using Util::FindNotificationWk::FindNotificationWk;
	protected:
		bool FindInPage (const QString& text, QWebPage::FindFlags flags) override
		{
			// The prefix tells highlighting from selecting, so one list shows the order of both.
			// An empty text leaves the bare "highlight ", which is how QtWebKit is told to drop
			// the existing highlights.
			Calls_ << (flags & QWebPage::HighlightAllOccurrences ? "highlight " : "select ") + text;
			return Util::FindNotificationWk::FindInPage (text, flags);
		}
	};

	template<typename T>
	T* Child (QWidget *bar, const char *name)
	{
		return bar->findChild<T*> (name);
	}

	QLineEdit* Pattern (QWidget *bar)
	{
		return Child<QLineEdit> (bar, "Pattern_");
	}

	QPushButton* FindButton (QWidget *bar)
	{
		return Child<QPushButton> (bar, "FindButton_");
	}

	// Key events that should trigger shortcuts need an active window, so the tests that click keys
	// wait for one first.
	void WaitActive (QWidget& window)
	{
		window.show ();
		QApplication::setActiveWindow (&window);
		QVERIFY (QTest::qWaitForWindowActive (&window));
	}
}

class FindBarsTest : public QObject
{
	Q_OBJECT

	TestSupport::FakeCoreProxy_ptr Proxy_;
	// Held by value and handed to the proxy as plain pointers, so this and Core_ have to stay in
	// place while the tests run.
	TestSupport::FakeShortcutProxy Shortcuts_;
	TestSupport::FakePlugin Core_ { "org.Velnor.CoreInstance", "Velnor" };
private slots:
	void initTestCase ()
	{
		Proxy_ = TestSupport::FakeCoreProxy::Make ();
		Proxy_->ShortcutProxy_ = &Shortcuts_;
		Proxy_->GetFakePluginsManager ()->AddPlugin (&Core_);
		Shortcuts_.Objects_ << &Core_;
		// Two sequences here and one each for the next two actions add up to the four shortcuts
		// that keys () counts.
		Shortcuts_.Sequences_ [{ &Core_, "Find.Show" }] = { QKeySequence { "Ctrl+F" }, QKeySequence { "Ctrl+F3" } };
		Shortcuts_.Sequences_ [{ &Core_, "Find.Next" }] = { QKeySequence { "F3" } };
		Shortcuts_.Sequences_ [{ &Core_, "Find.Prev" }] = { QKeySequence { "Shift+F3" } };
	}

	void placement ()
	{
		QWidget parent;
		const auto layout = new QVBoxLayout { &parent };
		const auto above = new QWidget;
		const auto page = new QWidget;
		const auto below = new QWidget;
		layout->addWidget (above);
		layout->addWidget (page);
		layout->addWidget (below);

		// The page sits at index 1, so the bar lands at 2 and pushes the widget below from 2 to 3.
		const auto bar = new RecordingFind { Proxy_, page };
		QCOMPARE (layout->indexOf (bar), 2);
		QCOMPARE (layout->indexOf (below), 3);
		QCOMPARE (bar->objectName (), QString { "FindNotification" });
		QCOMPARE (bar->focusProxy (), static_cast<QWidget*> (Pattern (bar)));

		// A page outside the layout puts the bar on top.
		const auto stray = new QWidget { &parent };
		const auto top = new RecordingFind { Proxy_, stray };
		QCOMPARE (layout->indexOf (top), 0);

		QWidget hparent;
		// A layout of the wrong kind is refused just like the missing layout of the orphan below.
		new QHBoxLayout { &hparent };
		const auto hpage = new QWidget { &hparent };
		try
		{
			RecordingFind wrong { Proxy_, hpage };
			QFAIL ("no exception");
		}
		catch (const std::runtime_error& e)
		{
			QCOMPARE (QString { e.what () }, QString { "Passed parent object has no QVBoxLayout" });
		}
		// The failed construction must not leave half-built widgets under the page.
		QVERIFY (hpage->findChildren<QWidget*> ().isEmpty ());

		QWidget orphan;
		QVERIFY_EXCEPTION_THROWN (RecordingFind (Proxy_, &orphan), std::runtime_error);
	}

	// The bars' icons are looked up under the process-wide theme lock: a bar made while
	// another thread holds it is only finished after that thread let go.
	void iconsTakeSharedLock_data ()
	{
		QTest::addColumn<bool> ("web");
		QTest::newRow ("plain") << false;
		QTest::newRow ("web") << true;
	}

	void iconsTakeSharedLock ()
	{
		QFETCH (bool, web);

		QWidget parent;
		new QVBoxLayout { &parent };
		const auto page = new QWidget { &parent };
		const auto view = new QWebView { &parent };
		parent.layout ()->addWidget (page);
		parent.layout ()->addWidget (view);

		std::atomic<bool> locked { false };
		std::atomic<bool> released { false };
		std::thread holder { [&]
			{
				// The main thread goes on only after seeing locked, which is set once the mutex is
				// held. Without this order the bar could take the mutex first and the test would
				// prove nothing.
				Util::GetIconThemeMutex ().lock ();
				locked = true;
				// Long enough for a bar made without the lock to be finished by far.
				std::this_thread::sleep_for (std::chrono::seconds { 1 });
				// Set before the unlock, so a constructor that had to wait for the mutex is bound
				// to find it true afterwards.
				released = true;
				Util::GetIconThemeMutex ().unlock ();
			} };
		while (!locked)
			std::this_thread::yield ();

		if (web)
			new RecordingWebFind { Proxy_, view };
		else
			new RecordingFind { Proxy_, page };
		// Read before the join: after it the flag would be true whether the bar had waited or not.
		const bool finishedAfterRelease = released;
		// Joined before the check, because a failing QVERIFY returns from the function, and
		// destroying a thread that is still joinable ends the program.
		holder.join ();
		QVERIFY (finishedAfterRelease);
	}

	void stepsAndFlags ()
	{
		QWidget parent;
		const auto layout = new QVBoxLayout { &parent };
		const auto page = new QWidget;
		layout->addWidget (page);
		const auto bar = new RecordingFind { Proxy_, page };

		// An empty pattern searches nothing.
		QVERIFY (!FindButton (bar)->isEnabled ());
		bar->findNext ();
		bar->findPrevious ();
		QVERIFY (bar->Calls_.isEmpty ());
		// Wrapping around is on from the start, with no other flag set.
		QCOMPARE (bar->GetFlags (), FindFlags { Util::FindNotification::WrapAround });

		bar->SetText ("needle");
		QVERIFY (FindButton (bar)->isEnabled ());
		Child<QCheckBox> (bar, "MatchCase_")->setChecked (true);
		Child<QCheckBox> (bar, "SearchBackwards_")->setChecked (true);

		// The backwards box is ticked from here on, yet findNext is expected to search forwards.
		// Only the button follows the box, which is why the third expected entry has
		// SearchBackwards and the second has not.
		bar->findPrevious ();
		bar->findNext ();
		// Emitting the signal directly spares the test a shown window and a real mouse click.
		emit FindButton (bar)->released ();
		Child<QCheckBox> (bar, "WrapAround_")->setChecked (false);
		bar->findNext ();

		using F = Util::FindNotification;
		const QList<QPair<QString, FindFlags>> expected
		{
			{ "needle", F::CaseSensitive | F::SearchBackwards | F::WrapAround },
			{ "needle", F::CaseSensitive | F::WrapAround },
			{ "needle", F::CaseSensitive | F::SearchBackwards | F::WrapAround },
			{ "needle", F::CaseSensitive }
		};
		QCOMPARE (bar->Calls_, expected);

		bar->SetSuccessful (false);
		QCOMPARE (Pattern (bar)->styleSheet (), QString { "QLineEdit {background-color:rgb(255,0,0) }" });
		const auto& base = QApplication::palette ().color (QPalette::Base);
		bar->SetSuccessful (true);
		// Success halves the red and blue of the palette's base colour and keeps its green: a
		// white base of 255,255,255 gives 127,255,127.
		QCOMPARE (Pattern (bar)->styleSheet (),
				QString { "QLineEdit {background-color:rgb(%1,%2,%3) }" }
					.arg (base.red () / 2).arg (base.green ()).arg (base.blue () / 2));

		bar->reject ();
		QVERIFY (bar->GetText ().isEmpty ());
		QVERIFY (bar->isHidden ());
	}

	void keys ()
	{
		QWidget window;
		const auto layout = new QVBoxLayout { &window };
		const auto page = new QLineEdit;
		layout->addWidget (page);
		const auto bar = new RecordingFind { Proxy_, page };
		// Hidden first, so that the visibility check after Ctrl+F shows the shortcut at work.
		bar->hide ();
		WaitActive (window);
		page->setFocus ();

		// The core's keys make shortcuts on the page.
		QCOMPARE (page->findChildren<QShortcut*> ().size (), 4);

		QTest::keyClick (page, Qt::Key_F, Qt::ControlModifier);
		QVERIFY (bar->isVisible ());
		QTRY_VERIFY (Pattern (bar)->hasFocus ());

		QTest::keyClicks (Pattern (bar), "abc");
		// These keys go to the bar's field, not to the page: stepping has to work while the user
		// is still typing the pattern.
		QTest::keyClick (Pattern (bar), Qt::Key_F3);
		QTest::keyClick (Pattern (bar), Qt::Key_F3, Qt::ShiftModifier);
		QCOMPARE (bar->Calls_.size (), 2);
		QVERIFY (bar->Calls_.at (1).second & Util::FindNotification::SearchBackwards);

		QTest::keyClick (Pattern (bar), Qt::Key_Return);
		QTRY_COMPARE (bar->Calls_.size (), 3);

		// Escape closes the bar and clears the field.
		QTest::keyClick (Pattern (bar), Qt::Key_Escape);
		QVERIFY (bar->isHidden ());
		QVERIFY (bar->GetText ().isEmpty ());

		// The second sequence of Find.Show must open the bar just as the first did.
		QTest::keyClick (page, Qt::Key_F3, Qt::ControlModifier);
		QVERIFY (bar->isVisible ());

		bar->SetEscCloses (false);
		QTest::keyClick (Pattern (bar), Qt::Key_Escape);
		QVERIFY (bar->isVisible ());

		// Without the core's sequences there are no shortcuts.
		QWidget other;
		const auto otherLayout = new QVBoxLayout { &other };
		const auto otherPage = new QWidget;
		otherLayout->addWidget (otherPage);
		// A fresh proxy has none of the sequences set in initTestCase.
		new RecordingFind { TestSupport::FakeCoreProxy::Make (), otherPage };
		QVERIFY (otherPage->findChildren<QShortcut*> ().isEmpty ());
	}

	void webHighlighting ()
	{
		QWidget window;
		const auto layout = new QVBoxLayout { &window };
		const auto view = new QWebView;
		layout->addWidget (view);
		const auto bar = new RecordingWebFind { Proxy_, view };

		// The spy is made before the first load, so no loadFinished is missed. It is not cleared
		// later, which is why the expected sizes go 1, 2, 3.
		QSignalSpy loaded { view, &QWebView::loadFinished };
		view->setHtml ("<p>one fish two fish red fish</p>");
		QTRY_COMPARE (loaded.size (), 1);
		QVERIFY (bar->Calls_.isEmpty ());

		bar->SetText ("fish");
		bar->findNext ();
		bar->findNext ();
		// A new text first drops the old highlights, then highlights the matches and selects one.
		// The second findNext has the same text, so it adds just one more select.
		QCOMPARE (bar->Calls_, (QStringList { "highlight ", "highlight fish", "select fish", "select fish" }));
		QCOMPARE (view->page ()->selectedText (), QString { "fish" });
		// Together the two checks say that a colour was set and that it is not the red of a failed
		// search.
		QVERIFY (Pattern (bar)->styleSheet ().contains ("rgb("));
		QVERIFY (!Pattern (bar)->styleSheet ().contains ("255,0,0"));

		bar->Calls_.clear ();
		bar->SetText ("cat");
		bar->findNext ();
		QCOMPARE (bar->Calls_, (QStringList { "highlight ", "highlight cat", "select cat" }));
		QVERIFY (Pattern (bar)->styleSheet ().contains ("255,0,0"));

		// A load repeats the search in progress.
		bar->SetText ("red");
		bar->findNext ();
		bar->Calls_.clear ();
		view->setHtml ("<p>red again</p>");
		QTRY_COMPARE (loaded.size (), 2);
		// One more clearing call than for a new text typed by hand: the highlights are dropped
		// twice before the search for "red" is repeated on the new page.
		QCOMPARE (bar->Calls_, (QStringList { "highlight ", "highlight ", "highlight red", "select red" }));
		QCOMPARE (view->page ()->selectedText (), QString { "red" });

		// Closing drops the highlights; the next load searches nothing.
		bar->Calls_.clear ();
		bar->reject ();
		// Closing makes a single clearing call and no selection.
		QCOMPARE (bar->Calls_, QStringList { "highlight " });
		bar->Calls_.clear ();
		view->setHtml ("<p>red</p>");
		QTRY_COMPARE (loaded.size (), 3);
		QVERIFY (bar->Calls_.isEmpty ());
	}

	// The bar's own flags and those of QWebPage are separate types, so the mapping is checked both
	// for no flags and for the three flags together.
	void pageFlags ()
	{
		using F = Util::FindNotification;
		QCOMPARE (Util::FindNotificationWk::ToPageFlags ({}), QWebPage::FindFlags {});
		QCOMPARE (Util::FindNotificationWk::ToPageFlags (F::CaseSensitive | F::SearchBackwards | F::WrapAround),
				QWebPage::FindCaseSensitively | QWebPage::FindBackward | QWebPage::FindWrapsAroundDocument);
	}
};

QTEST_MAIN (FindBarsTest)
#include "findbarstest.moc"
