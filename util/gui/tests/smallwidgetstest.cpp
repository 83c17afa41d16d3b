/*
 * Checks a handful of small widgets and helpers: the pixmap label, the colour button, the
 * selectable browser and the helpers that delete or move a widget. The web browser is replaced by
 * a fake that records calls, and the modal dialog is answered by a callback. Much of the behaviour
 * runs through the event loop, so the tests wait for results and use QPointer to see when a widget
 * is gone.
 */
#include <QtTest>
#include <QColorDialog>
#include <QLabel>
#include <QScreen>
#include <QTextBrowser>
#include <interfaces/iwebbrowser.h>
#include <tests/support/modalanswerer.h>
#include <util/gui/autoresizemixin.h>
#include <util/gui/colorbutton.h>
#include <util/gui/selectablebrowser.h>
#include <util/gui/showpixmaplabel.h>
#include <util/gui/unhoverdeletemixin.h>

using namespace Velnor;

namespace
{
	// Kept apart from the widget that fills it, so that the records, above all the count of
	// destroyed widgets, can be read after the widget is gone.
	struct WebCalls
	{
		QString Html_;
		QUrl Base_;
		QList<bool> NavBar_;
		int Destroyed_ = 0;
	};

	class FakeWebWidget : public QWidget
						, public IWebWidget
	{
		WebCalls& Calls_;
	public:
		explicit FakeWebWidget (WebCalls& calls)
		: Calls_ { calls }
		{
		}

		~FakeWebWidget () override
		{
			++Calls_.Destroyed_;
		}

		void Load (const QUrl&, const QString&) override {}
		void SetHtml (const QString& html, const QUrl& base) override
		{
			Calls_.Html_ = html;
			Calls_.Base_ = base;
		}
		void SetNavBarVisible (bool visible) override { Calls_.NavBar_ << visible; }
		void SetEverythingElseVisible (bool) override {}
		QWidget* Widget () override { return this; }
	};

	class FakeWebBrowser : public IWebBrowser
	{
	public:
		WebCalls Calls_;
		bool Gives_ = true;

		IWebWidget* GetWidget () const override
		{
			// Makes a new widget per call and leaves its ownership to the caller. The method is
			// const in the interface, hence the cast to let the widget record into Calls_.
			return Gives_ ? new FakeWebWidget { const_cast<WebCalls&> (Calls_) } : nullptr;
		}
	};
}

class SmallWidgetsTest : public QObject
{
	Q_OBJECT
private slots:
	void pixmapLabelScaled ();
	void pixmapLabelClosesOnEscape ();
	void colorButton ();
	void colorButtonDialog_data ();
	void colorButtonDialog ();
	void selectableBrowserInternal ();
	void selectableBrowserExternal ();
	void unhoverDelete ();
	void unhoverIgnoreNext ();
	void autoResize ();
};

void SmallWidgetsTest::pixmapLabelScaled ()
{
	const auto& available = QGuiApplication::primaryScreen ()->availableGeometry ();
	// Both sides exceed the limit, but the width decides. On an available area of 1000x800 the
	// 3000x800 picture has a limit of 900x720 and ends up as 900x240.
	QPixmap px { available.width () * 3, available.height () };
	px.fill (Qt::red);

	QPointer<QLabel> label { Util::ShowPixmapLabel (px, { 10, 20 }) };
	const QSize limit { qRound (available.width () * 0.9), qRound (available.height () * 0.9) };
	QCOMPARE (label->pixmap (Qt::ReturnByValue).size (), px.size ().scaled (limit, Qt::KeepAspectRatio));
	QCOMPARE (label->size (), label->pixmap (Qt::ReturnByValue).size ());
	QVERIFY (label->isVisible ());
	QVERIFY (label->windowFlags () & Qt::Tool);
	QCOMPARE (label->pos (), QPoint (10, 20));
	delete label;

	QPixmap small { 30, 10 };
	small.fill (Qt::blue);
	// The label is never closed here, so it does not delete itself and the pointer has to do it.
	std::unique_ptr<QLabel> same { Util::ShowPixmapLabel (small, {}) };
	QCOMPARE (same->pixmap (Qt::ReturnByValue).size (), QSize (30, 10));
}

void SmallWidgetsTest::pixmapLabelClosesOnEscape ()
{
	QPixmap px { 40, 40 };
	px.fill (Qt::green);
	QPointer<QLabel> label { Util::ShowPixmapLabel (px, {}) };

	QTest::keyRelease (label, Qt::Key_A);
	// The close is queued, so a wrong one would show only after the event loop has run.
	QTest::qWait (20);
	QVERIFY (label);

	QTest::keyRelease (label, Qt::Key_Escape);
	QTRY_VERIFY (!label);

	label = Util::ShowPixmapLabel (px, {});
	QTest::mouseRelease (label, Qt::LeftButton);
	QTRY_VERIFY (!label);
}

void SmallWidgetsTest::colorButton ()
{
	Util::ColorButton button;
	QCOMPARE (button.GetColor (), QColor { Qt::black });

	QSignalSpy spy { &button, &Util::ColorButton::colorChanged };
	// Black is already the colour, and setting it again must not emit the signal.
	button.SetColor (Qt::black);
	QCOMPARE (spy.size (), 0);

	button.SetColor (Qt::red);
	QCOMPARE (spy.size (), 1);
	QCOMPARE (spy.at (0).at (0).value<QColor> (), QColor { Qt::red });
	const auto& image = button.icon ().pixmap (button.iconSize ()).toImage ();
	QCOMPARE (image.pixelColor (1, 1), QColor { Qt::red });
}

void SmallWidgetsTest::colorButtonDialog_data ()
{
	QTest::addColumn<bool> ("accept");
	QTest::newRow ("chosen") << true;
	QTest::newRow ("cancelled") << false;
}

void SmallWidgetsTest::colorButtonDialog ()
{
	QFETCH (bool, accept);

	Util::ColorButton button;
	QString title;
	// Has to be set up before handleSelector, which does not return until the modal dialog is
	// finished.
	TestSupport::AnswerNextModal ([&] (QWidget *modal)
			{
				const auto dialog = qobject_cast<QColorDialog*> (modal);
				QVERIFY (dialog);
				title = dialog->windowTitle ();
				QVERIFY (dialog->testOption (QColorDialog::ShowAlphaChannel));
				// An alpha of 200 shows that a translucent choice reaches the button unchanged.
				dialog->setCurrentColor (QColor { 0, 128, 0, 200 });
				accept ? dialog->accept () : dialog->reject ();
			});
	button.handleSelector ();
	QCOMPARE (title, QString { "Select color" });
	QCOMPARE (button.GetColor (), (accept ? QColor { 0, 128, 0, 200 } : QColor { Qt::black }));
}

void SmallWidgetsTest::selectableBrowserInternal ()
{
	Util::SelectableBrowser browser;
	// Without a web browser the widget falls back to a QTextBrowser.
	browser.Construct (nullptr);
	const auto text = browser.findChild<QTextBrowser*> ();
	QVERIFY (text);
	QVERIFY (text->openExternalLinks ());
	browser.SetHtml ("<b>bold</b>", QUrl { "https://example.org/" });
	QCOMPARE (text->toPlainText (), QString { "bold" });
	browser.SetNavBarVisible (true);
	browser.SetEverythingElseVisible (false);

	FakeWebBrowser none;
	none.Gives_ = false;
	browser.Construct (&none);
	// A browser that gives no widget leads to the same fallback, and the earlier text browser is
	// replaced instead of getting a second one beside it.
	QCOMPARE (browser.findChildren<QTextBrowser*> ().size (), 1);
}

void SmallWidgetsTest::selectableBrowserExternal ()
{
	FakeWebBrowser web;
	{
		// The inner scope destroys the browser before the last count is read.
		Util::SelectableBrowser browser;
		browser.Construct (&web);
		QVERIFY (!browser.findChild<QTextBrowser*> ());
		QVERIFY (browser.findChild<FakeWebWidget*> ());

		browser.SetHtml ("<i>x</i>", QUrl { "https://example.org/" });
		QCOMPARE (web.Calls_.Html_, QString { "<i>x</i>" });
		QCOMPARE (web.Calls_.Base_, QUrl { "https://example.org/" });
		browser.SetNavBarVisible (false);
		QCOMPARE (web.Calls_.NavBar_, (QList<bool> { false }));

		browser.Construct (&web);
		// Constructing again deletes the previous web widget straight away, with no event loop run
		// in between.
		QCOMPARE (web.Calls_.Destroyed_, 1);

		browser.PrepareInternal ();
		QVERIFY (browser.findChild<QTextBrowser*> ());
	}
	// The first widget went with the second Construct; the other must be gone by the end of the
	// scope.
	QCOMPARE (web.Calls_.Destroyed_, 2);
}

void SmallWidgetsTest::unhoverDelete ()
{
	QPointer<QWidget> widget { new QWidget };
	const auto mixin = new Util::UnhoverDeleteMixin { widget };

	QEvent enter { QEvent::Enter };
	QCoreApplication::sendEvent (widget, &enter);
	// After an Enter the 10 ms delay may run out without the widget being deleted, as the pointer
	// counts as being over it.
	mixin->Start (10);
	QTest::qWait (50);
	QVERIFY (widget);

	QElapsedTimer timer;
	timer.start ();
	QEvent leave { QEvent::Leave };
	QCoreApplication::sendEvent (widget, &leave);
	// Leaving starts a delay of its own: the widget is still there after 600 ms and may go no
	// earlier than 800 ms after the event.
	QTest::qWait (600);
	QVERIFY (widget);
	QTRY_VERIFY (!widget);
	QVERIFY (timer.elapsed () >= 800);
}

void SmallWidgetsTest::unhoverIgnoreNext ()
{
	QPointer<QWidget> widget { new QWidget };
	const auto mixin = new Util::UnhoverDeleteMixin { widget };

	mixin->IgnoreNext ();
	QEvent leave { QEvent::Leave };
	QCoreApplication::sendEvent (widget, &leave);
	// Longer than the delay after a Leave, so the widget would be gone by now had the first Leave
	// counted. The second one is no longer ignored.
	QTest::qWait (900);
	QVERIFY (widget);

	QCoreApplication::sendEvent (widget, &leave);
	QTRY_VERIFY (!widget);
}

void SmallWidgetsTest::autoResize ()
{
	QWidget widget;
	widget.resize (100, 100);
	const QRect area { 0, 0, 1000, 800 };
	new Util::AutoResizeMixin { { 950, 700 }, [area] { return area; }, &widget };
	// 950 + 100 passes the right edge at 1000, so the widget goes to the left of the point at 850.
	// Vertically 700 + 100 just fits into 800.
	QCOMPARE (widget.pos (), QPoint (850, 700));

	// At 20x20 the widget fits to the right of the point again. Qt holds back resize events of a
	// hidden widget until it is shown, hence the show () before the position is checked.
	widget.resize (20, 20);
	QCoreApplication::processEvents ();
	widget.show ();
	QTRY_COMPARE (widget.pos (), QPoint (950, 700));
}

QTEST_MAIN (SmallWidgetsTest)
#include "smallwidgetstest.moc"
