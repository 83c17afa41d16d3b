#include <QtTest>
#include <QToolButton>
#include <windows/tabbar.h>

using namespace Velnor;

class TabBarTest : public QObject
{
	Q_OBJECT
private slots:
	void fitsWidths_data ()
	{
		QTest::addColumn<QVector<int>> ("wanted");
		QTest::addColumn<int> ("barWidth");
		QTest::addColumn<int> ("pseudoWidth");
		QTest::addColumn<QVector<int>> ("fitted");

		QTest::newRow ("room for all") << QVector<int> (5, 100) << 1000 << 40 << QVector<int> (5, 100);
		QTest::newRow ("fair share") << QVector<int> (10, 150) << 800 << 40 << QVector<int> (10, 76);
		QTest::newRow ("quarter cap") << QVector<int> { 400, 50 } << 1000 << 40 << QVector<int> { 250, 50 };
		QTest::newRow ("small keep theirs") << QVector<int> { 30, 200, 200 } << 400 << 40 << QVector<int> { 30, 100, 100 };
		QTest::newRow ("no tabs") << QVector<int> {} << 500 << 40 << QVector<int> {};
	}

	void fitsWidths ()
	{
		QFETCH (QVector<int>, wanted);
		QFETCH (int, barWidth);
		QFETCH (int, pseudoWidth);
		QFETCH (QVector<int>, fitted);
		QCOMPARE (SeparateTabBar::FitTabWidths (wanted, barWidth, pseudoWidth), fitted);
	}

	void closeButtonThresholds_data ()
	{
		QTest::addColumn<bool> ("current");
		QTest::addColumn<int> ("width");
		QTest::addColumn<bool> ("shown");

		QTest::newRow ("40 not current") << false << 40 << false;
		QTest::newRow ("40 current") << true << 40 << true;
		QTest::newRow ("41 not current") << false << 41 << true;
		QTest::newRow ("10 current") << true << 10 << true;
	}

	void closeButtonThresholds ()
	{
		QFETCH (bool, current);
		QFETCH (int, width);
		QFETCH (bool, shown);
		QCOMPARE (SeparateTabBar::IsCloseButtonShown (current, width, 16), shown);
	}

	void barAppliesTheThresholds ()
	{
		SeparateTabBar bar;
		bar.resize (200, 30);
		for (int i = 0; i < 6; ++i)
			bar.insertTab (bar.count () - 1, QString { "A rather long tab text %1" }.arg (i));
		const auto side = bar.GetCloseButtonPosition ();
		for (int i = 0; i < 6; ++i)
		{
			const auto button = new QToolButton;
			button->setFixedWidth (16);
			bar.SetTabClosable (i, true, button);
		}
		bar.setCurrentIndex (2);
		bar.toggleCloseButtons ();

		// 200 wide: a share of about 25 each, under 2.5 buttons.
		for (int i = 0; i < 6; ++i)
			QCOMPARE (!bar.tabButton (i, side)->isHidden (), i == 2);
		QCOMPARE (bar.tabButton (6, side), nullptr);
	}

	void pseudoTabClicks ()
	{
		SeparateTabBar bar;
		bar.resize (600, 30);
		bar.insertTab (0, "One");
		bar.setCurrentIndex (0);
		bar.show ();
		QVERIFY (QTest::qWaitForWindowExposed (&bar));

		QSignalSpy add { &bar, &SeparateTabBar::addDefaultTab };
		const auto pseudo = bar.tabRect (1).center ();
		QTest::mouseClick (&bar, Qt::LeftButton, {}, pseudo);
		QCOMPARE (add.size (), 1);
		QCOMPARE (bar.currentIndex (), 0);

		QTest::mouseClick (&bar, Qt::MiddleButton, {}, pseudo);
		QCOMPARE (add.size (), 1);
	}
};

QTEST_MAIN (TabBarTest)
#include "tabbartest.moc"
