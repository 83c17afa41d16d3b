/*
 * Checks the buttons placed inside a line edit and the clear button built on top of them. Styles
 * and buttons with fixed measures make the positions exact, and fake core objects record which
 * icon is asked for. One manager per edit arranges the buttons, so the tests also cover a second
 * manager being refused and one manager being shared. The rest follows the clear button and the
 * Escape key through typing, clicking and focus changes.
 */
#include <stdexcept>
#include <QtTest>
#include <QLineEdit>
#include <QProxyStyle>
#include <QToolButton>
#include <tests/support/core/fakecoreproxy.h>
#include <tests/support/core/fakeiconthememanager.h>
#include <util/gui/clearlineeditaddon.h>
#include <util/gui/lineeditbuttonmanager.h>

using namespace Velnor;
using Velnor::Util::ClearLineEditAddon;
using Velnor::Util::LineEditButtonManager;

namespace
{
	// Replaces the frame width alone and leaves the other metrics to the base style. Frame_ can be
	// changed while the style is in use.
	class FrameStyle : public QProxyStyle
	{
	public:
		int Frame_ = 2;

		int pixelMetric (PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
		{
			if (metric == PM_DefaultFrameWidth)
				return Frame_;
			return QProxyStyle::pixelMetric (metric, option, widget);
		}
	};

	// Reports a fixed size hint, so button positions do not depend on the platform's style or
	// fonts.
	class SizedButton : public QToolButton
	{
		const QSize Size_;
	public:
		SizedButton (QSize size, QWidget *parent)
		: QToolButton { parent }
		, Size_ { size }
		{
		}

		QSize sizeHint () const override
		{
			return Size_;
		}
	};

	// A shown, focused edit: shortcuts and resize events need both.
	void ShowFocused (QLineEdit& edit)
	{
		edit.show ();
		QApplication::setActiveWindow (&edit);
		edit.setFocus ();
		QVERIFY (QTest::qWaitForWindowActive (&edit));
		QTRY_VERIFY (edit.hasFocus ());
	}
}

class LineEditButtonsTest : public QObject
{
	Q_OBJECT
private slots:
	void placesButtonsRightToLeft ()
	{
		// Declared before the edit so that it is destroyed after it: setStyle does not take
		// ownership.
		FrameStyle style;
		QLineEdit edit;
		edit.setStyle (&style);
		edit.resize (200, 30);
		edit.show ();
		QVERIFY (QTest::qWaitForWindowExposed (&edit));

		LineEditButtonManager manager { &edit };
		const auto first = new SizedButton { { 16, 16 }, &edit };
		const auto second = new SizedButton { { 20, 18 }, &edit };
		manager.Add (first);
		manager.Add (second);

		// The padding is the distance from the right edge to the last button: 16 + 20 for the
		// buttons, 2 for the frame and 1 more pixel.
		QCOMPARE (edit.styleSheet (), QString { "QLineEdit { padding-right: 39px; }" });
		// x is 200 - 16 - 2 - 1 = 181 and y is (30 - 16) / 2 = 7. The second button ends where the
		// first begins: 181 - 20 = 161.
		QCOMPARE (first->pos (), QPoint (181, 7));
		QCOMPARE (second->pos (), QPoint (161, 6));

		// The buttons follow the right edge and stay centred.
		edit.resize (300, 40);
		QCOMPARE (first->pos (), QPoint (281, 12));
		QCOMPARE (second->pos (), QPoint (261, 11));

		// The frame is read again at each placement.
		style.Frame_ = 4;
		// The new width matters, since resizing to the same size would send no resize event. The
		// wider frame gives 301 - 16 - 4 - 1 = 280, where the old one would give 282.
		edit.resize (301, 40);
		QCOMPARE (first->pos (), QPoint (280, 12));
	}

	void secondManagerIsRefused_data ()
	{
		QTest::addColumn<QString> ("objectName");
		QTest::addColumn<QString> ("message");
		// The object name goes at the end of the message; without a name the message stops after
		// "edit", with no trailing blank.
		QTest::newRow ("named") << "filter" << "LineEditButtonManager is already installed on the edit filter";
		QTest::newRow ("unnamed") << QString {} << "LineEditButtonManager is already installed on the edit";
	}

	void secondManagerIsRefused ()
	{
		QFETCH (QString, objectName);
		QFETCH (QString, message);

		QLineEdit edit;
		edit.setObjectName (objectName);
		const auto first = new LineEditButtonManager { &edit };

		QString caught;
		try
		{
			new LineEditButtonManager { &edit };
		}
		catch (const std::runtime_error& e)
		{
			caught = QString::fromUtf8 (e.what ());
		}
		QCOMPARE (caught, message);
		// The refused manager must not remain among the edit's children.
		QCOMPARE (edit.findChildren<LineEditButtonManager*> (), QList<LineEditButtonManager*> { first });

		// The first manager still works.
		edit.resize (100, 20);
		first->Add (new SizedButton { { 10, 10 }, &edit });
		QVERIFY (edit.styleSheet ().contains ("padding-right"));
	}

	void clearButtonFollowsText ()
	{
		const auto proxy = TestSupport::FakeCoreProxy::Make ();
		TestSupport::FakeIconThemeManager icons;
		proxy->IconThemeManager_ = &icons;

		QLineEdit edit;
		new ClearLineEditAddon { proxy, &edit };
		const auto button = edit.findChild<QToolButton*> ();
		QVERIFY (button);
		// isHidden is asked because the edit is not shown yet, and isVisible would be false for
		// any child of it.
		QVERIFY (button->isHidden ());
		// In a left-to-right layout the icon with the "rtl" suffix is expected;
		// clearIconFollowsLayoutDirection expects the opposite one.
		QCOMPARE (icons.Asked_, QStringList { "edit-clear-locationbar-rtl" });
		QCOMPARE (button->iconSize (), QSize (16, 16));

		ShowFocused (edit);
		QTest::keyClicks (&edit, "abc");
		QVERIFY (!button->isHidden ());

		QTest::mouseClick (button, Qt::LeftButton);
		QCOMPARE (edit.text (), QString {});
		QVERIFY (button->isHidden ());
	}

	void clearIconFollowsLayoutDirection ()
	{
		const auto proxy = TestSupport::FakeCoreProxy::Make ();
		TestSupport::FakeIconThemeManager icons;
		proxy->IconThemeManager_ = &icons;

		QApplication::setLayoutDirection (Qt::RightToLeft);
		QLineEdit edit;
		new ClearLineEditAddon { proxy, &edit };
		// Put back at once, as the direction belongs to the whole application and would reach the
		// later tests. The icon must therefore have been chosen during construction.
		QApplication::setLayoutDirection (Qt::LeftToRight);

		QCOMPARE (icons.Asked_, QStringList { "edit-clear-locationbar-ltr" });
	}

	void prefilledEditShowsButton ()
	{
		QLineEdit edit { "text" };
		new ClearLineEditAddon { TestSupport::FakeCoreProxy::Make (), &edit };
		// The text was there before the addon, so no change signal announces it; the addon has to
		// look at the text when it is made.
		QVERIFY (!edit.findChild<QToolButton*> ()->isHidden ());
	}

	void sharesManager ()
	{
		QLineEdit edit;
		const auto manager = new LineEditButtonManager { &edit };
		const auto own = new SizedButton { { 10, 10 }, &edit };
		manager->Add (own);
		new ClearLineEditAddon { TestSupport::FakeCoreProxy::Make (), &edit, manager };
		// The addon adds its button beside the existing one through the manager it was given.
		QCOMPARE (edit.findChildren<QToolButton*> ().size (), 2);

		// Without a manager given, the addon's own one is refused beside the first.
		QVERIFY_EXCEPTION_THROWN (new ClearLineEditAddon (TestSupport::FakeCoreProxy::Make (), &edit),
				std::runtime_error);
	}

	void escapeClears_data ()
	{
		QTest::addColumn<bool> ("focused");
		QTest::addColumn<bool> ("enabled");
		QTest::addColumn<bool> ("cleared");
		QTest::newRow ("focused") << true << true << true;
		// Both edits share a window, so this row shows that Escape depends on the focus of the
		// edit itself and not on its window being active.
		QTest::newRow ("not focused") << false << true << false;
		QTest::newRow ("disabled") << true << false << false;
	}

	void escapeClears ()
	{
		QFETCH (bool, focused);
		QFETCH (bool, enabled);
		QFETCH (bool, cleared);

		QWidget window;
		const auto edit = new QLineEdit { "text", &window };
		const auto other = new QLineEdit { &window };
		other->move (0, 40);
		const auto addon = new ClearLineEditAddon { TestSupport::FakeCoreProxy::Make (), edit };
		addon->SetEscClearsEdit (enabled);

		window.show ();
		QApplication::setActiveWindow (&window);
		QVERIFY (QTest::qWaitForWindowActive (&window));
		const auto target = focused ? edit : other;
		// The focus has to arrive before the key is sent, or the focused rows would test the wrong
		// state.
		target->setFocus ();
		QTRY_VERIFY (target->hasFocus ());

		QTest::keyClick (target, Qt::Key_Escape);
		QCOMPARE (edit->text ().isEmpty (), cleared);
	}
};

QTEST_MAIN (LineEditButtonsTest)
#include "lineeditbuttonstest.moc"
