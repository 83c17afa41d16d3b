#include <QtTest>
#include <QSignalSpy>
#include <QProxyStyle>
#include <QStyleOptionProgressBar>
#include <shell/loadprocess.h>
#include <shell/loadprogressreporter.h>
#include <shell/splashscreen.h>

namespace Velnor
{
	namespace
	{
		// Keeps the progress bars it is asked to draw.
		class BarRecorder : public QProxyStyle
		{
		public:
			QList<QStyleOptionProgressBar> Bars_;

			void drawControl (ControlElement element, const QStyleOption *option,
					QPainter *painter, const QWidget *widget) const override
			{
				if (element == CE_ProgressBar)
					const_cast<BarRecorder*> (this)->Bars_ << *qstyleoption_cast<const QStyleOptionProgressBar*> (option);
				QProxyStyle::drawControl (element, option, painter, widget);
			}
		};
	}

	class LoadProgressTest : public QObject
	{
		Q_OBJECT
	private slots:
		void sameValueEmitsNothing ()
		{
			LoadProcess process { "Cache", 0, 10 };
			QSignalSpy spy { &process, &LoadProcess::changed };
			QTest::qWait (30);
			process.ReportValue (3);
			QCOMPARE (spy.count (), 1);
			QTest::qWait (30);
			process.ReportValue (3);
			QCOMPARE (spy.count (), 1);
		}

		void redrawsAreLimited ()
		{
			LoadProcess process { "Plugins", 0, 10 };
			QSignalSpy spy { &process, &LoadProcess::changed };
			process.ReportValue (1);
			process.ReportValue (2);
			process.ReportValue (3);
			QCOMPARE (process.GetValue (), 3);
			QVERIFY (spy.count () <= 1);
		}

		void incrementStartsAtZero ()
		{
			LoadProcess process { "Min", 5, 10 };
			process.Increment ();
			QCOMPARE (process.GetValue (), 1);
			QCOMPARE (process.GetMin (), 5);
		}

		void splashDrawsOneBarPerProcess ()
		{
			QPixmap pixmap { 500, 300 };
			pixmap.fill (Qt::black);
			BarRecorder style;
			SplashScreen splash { pixmap };
			splash.setStyle (&style);

			auto cache = std::make_unique<LoadProcess> ("Cache", 0, 10);
			LoadProcess plugins { "Plugins", 2, 4 };
			splash.RegisterLoadProcess (cache.get ());
			splash.RegisterLoadProcess (&plugins);
			cache->ReportValue (3);

			style.Bars_.clear ();
			splash.grab ();
			QCOMPARE (style.Bars_.size (), 2);

			const int height = splash.fontMetrics ().height () * 13 / 10;
			const auto& first = style.Bars_.at (0);
			QCOMPARE (first.rect, (QRect { 0, 10, 500, height }));
			QCOMPARE (style.Bars_.at (1).rect, (QRect { 0, 10 + height, 500, height }));
			QCOMPARE (first.text, QString { "Cache (3 of 10)" });
			QCOMPARE (first.progress, 3);
			QCOMPARE (style.Bars_.at (1).minimum, 2);
			QCOMPARE (first.palette.color (QPalette::Inactive, QPalette::Highlight), QColor { "#FF3B00" });
			QCOMPARE (first.palette.color (QPalette::Active, QPalette::HighlightedText), QColor { "#1B181F" });
			QCOMPARE (first.palette.color (QPalette::Disabled, QPalette::Base), QColor { Qt::transparent });

			// A process that goes leaves its place to the next one.
			cache.reset ();
			style.Bars_.clear ();
			splash.grab ();
			QCOMPARE (style.Bars_.size (), 1);
			QCOMPARE (style.Bars_.first ().rect.top (), 10);
			QCOMPARE (style.Bars_.first ().text, QString { "Plugins (0 of 4)" });
		}

		void reporterWithoutSplash ()
		{
			LoadProgressReporter reporter;
			QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "no splash screen already" });
			const auto process = reporter.InitiateProcess ("Lonely", 0, 4);
			QVERIFY (process);
			process->Increment ();
			QCOMPARE (std::dynamic_pointer_cast<LoadProcess> (process)->GetValue (), 1);
		}
	};
}

QTEST_MAIN (Velnor::LoadProgressTest)
#include "loadprogresstest.moc"
