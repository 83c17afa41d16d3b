/*
 * Checks the value and signal rules of LoadProcess and what the splash screen draws for it. Bar
 * geometry, text and colours come from the style options that BarRecorder catches during a grab.
 * Readability is judged per pixel: a mask of the glyphs is built, then PoorlyContrasted compares
 * the glyphs with their surroundings in the drawn picture. Where bars are drawn, style, splash
 * screen and processes are declared in that order, as destruction runs the other way.
 */
#include <QtTest>
#include <QSignalSpy>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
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
				// The option belongs to the caller, so a copy is kept. drawControl is const, hence
				// the cast, which works as the recorder itself is not a const object.
				if (element == CE_ProgressBar)
					const_cast<BarRecorder*> (this)->Bars_ << *qstyleoption_cast<const QStyleOptionProgressBar*> (option);
				QProxyStyle::drawControl (element, option, painter, widget);
			}
		};

		// Relative luminance as WCAG defines it, from 0 for black to 1 for white; the channels are
		// made linear before they are weighted.
		double Luminance (QRgb rgb)
		{
			const auto linear = [] (int channel)
			{
				const auto c = channel / 255.0;
				return c <= 0.03928 ? c / 12.92 : std::pow ((c + 0.055) / 1.055, 2.4);
			};
			return 0.2126 * linear (qRed (rgb)) + 0.7152 * linear (qGreen (rgb)) + 0.0722 * linear (qBlue (rgb));
		}

		// The order of the colours does not matter. Black and white give (1 + 0.05) / (0 + 0.05) =
		// 21, equal colours give 1.
		double Contrast (QRgb a, QRgb b)
		{
			const auto la = Luminance (a);
			const auto lb = Luminance (b);
			return (std::max (la, lb) + 0.05) / (std::min (la, lb) + 0.05);
		}

		/** The places of a text's opaque glyph pixels whose surroundings (the pixels no
		 * glyph touches, up to two pixels away) do not stand out from them (or from ink,
		 * when given) by 4.5:1 in the drawn picture. glyphs holds the text alone.
		 */
		QList<QPoint> PoorlyContrasted (const QImage& drawn, const QImage& glyphs, const QColor& ink = {})
		{
			QList<QPoint> result;
			// The margin keeps the neighbours, up to two pixels off, inside the picture; glyph
			// pixels in that margin are not checked.
			const auto& area = drawn.rect ().adjusted (2, 2, -2, -2);
			for (int y = area.top (); y <= area.bottom (); ++y)
				for (int x = area.left (); x <= area.right (); ++x)
				{
					// Partly covered pixels are not judged as ink, and with their alpha above 0
					// they do not count as surroundings either.
					if (qAlpha (glyphs.pixel (x, y)) != 255)
						continue;
					for (int dy = -2; dy <= 2; ++dy)
						for (int dx = -2; dx <= 2; ++dx)
							if (dx * dx + dy * dy <= 4 && !qAlpha (glyphs.pixel (x + dx, y + dy)) &&
									Contrast (ink.isValid () ? ink.rgb () : drawn.pixel (x, y), drawn.pixel (x + dx, y + dy)) < 4.5)
							{
								result << QPoint { x, y };
								// Ends both loops, so a pixel is listed once however many
								// neighbours are too close to it in colour.
								dx = dy = 3;
							}
				}
			return result;
		}

		QImage Transparent (const QSize& size)
		{
			QImage image { size, QImage::Format_ARGB32 };
			image.fill (Qt::transparent);
			return image;
		}
	}

	class LoadProgressTest : public QObject
	{
		Q_OBJECT
	private slots:
		void sameValueEmitsNothing ()
		{
			LoadProcess process { "Cache", 0, 10 };
			QSignalSpy spy { &process, &LoadProcess::changed };
			// Reports in quick succession may be merged, so the waits set them apart: the silence
			// after the second report is then due to the equal value.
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
			// Counting begins at 0 and not at the minimum of 5, so one step gives 1.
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

			// A bar is 1.3 times the font height, in whole numbers: a font height of 15 gives 195
			// / 10 = 19. The bars stack down from y = 10.
			const int height = splash.fontMetrics ().height () * 13 / 10;
			const auto& first = style.Bars_.at (0);
			QCOMPARE (first.rect, (QRect { 0, 10, 500, height }));
			QCOMPARE (style.Bars_.at (1).rect, (QRect { 0, 10 + height, 500, height }));
			QCOMPARE (first.text, QString { "Cache (3 of 10)" });
			QCOMPARE (first.progress, 3);
			QCOMPARE (style.Bars_.at (1).minimum, 2);
			// One role is looked up in each of the three colour groups, so colours set for the
			// active group alone would fail.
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

		// The message stands out from what lies around it, wherever it is put on the
		// picture: how much a message of another colour changes a pixel tells how much
		// of it the glyphs cover.
		void messageStaysReadable_data ()
		{
			QTest::addColumn<int> ("alignment");
			QTest::newRow ("bottom left") << int { Qt::AlignLeft | Qt::AlignBottom };
			QTest::newRow ("over the logo") << int { Qt::AlignHCenter | Qt::AlignVCenter };
			QTest::newRow ("over the ring") << int { Qt::AlignLeft | Qt::AlignVCenter };
		}

		void messageStaysReadable ()
		{
			QFETCH (int, alignment);
			SplashScreen splash { QPixmap { ":/resources/images/splash.svg" } };
			const QString message { "Initializing Velnor: stage two..." };
			// Red is 255 in this colour and 0 in the other, so the difference in red divided by
			// 255 is the share of the pixel the text covers: 255 against 0 gives 1, 191 against 64
			// about 0.5.
			const QColor color { "#FF3000" };
			splash.showMessage (message, alignment, color);
			const auto& drawn = splash.grab ().toImage ().convertToFormat (QImage::Format_RGB32);
			splash.showMessage (message, alignment, QColor { "#00C0FF" });
			const auto& other = splash.grab ().toImage ().convertToFormat (QImage::Format_RGB32);

			auto glyphs = Transparent (drawn.size ());
			int opaque = 0;
			for (int y = 0; y < drawn.height (); ++y)
				for (int x = 0; x < drawn.width (); ++x)
					if (const auto covered = std::abs (qRed (drawn.pixel (x, y)) - qRed (other.pixel (x, y))) / 255.0)
					{
						// From half coverage on, a pixel counts as ink; a fainter one gets alpha
						// 128, which marks it as touched by a glyph.
						opaque += covered >= 0.5;
						glyphs.setPixel (x, y, qRgba (0, 0, 0, covered >= 0.5 ? 255 : 128));
					}
			// Without text on the picture no pixel could be found wanting, and the check below
			// would pass for no reason.
			QVERIFY2 (opaque > 100, qPrintable (QString::number (opaque)));

			// The pure text colour is given as ink, as partly covered pixels show a blend of it
			// with the background.
			const auto& poor = PoorlyContrasted (drawn, glyphs, color);
			QVERIFY2 (poor.isEmpty (), qPrintable (QString { "%1 pixels, the first at %2, %3" }
					.arg (poor.size ()).arg (poor.value (0).x ()).arg (poor.value (0).y ())));
		}

		// The bars' labels stand out from what lies around them, over empty and full bars
		// stacked down over the logo, in the program's own style and in Qt's.
		void barLabelsStayReadable_data ()
		{
			QTest::addColumn<QString> ("style");
			for (const auto& style : { "Plastique", "Fusion", "Windows" })
				QTest::newRow (style) << QString { style };
		}

		void barLabelsStayReadable ()
		{
			QFETCH (QString, style);
			const std::unique_ptr<QStyle> qstyle { QStyleFactory::create (style) };
			QVERIFY2 (qstyle, qPrintable (style));

			SplashScreen splash { QPixmap { ":/resources/images/splash.svg" } };
			splash.setStyle (qstyle.get ());
			std::vector<std::unique_ptr<LoadProcess>> processes;
			for (int i = 0; i < 8; ++i)
			{
				processes.push_back (std::make_unique<LoadProcess> ("Plugins initialization: first stage...", 0, 4));
				splash.RegisterLoadProcess (processes.back ().get ());
				processes.back ()->ReportValue (i % 2 ? 4 : 0);
			}

			const auto& drawn = splash.grab ().toImage ().convertToFormat (QImage::Format_RGB32);
			const int height = splash.fontMetrics ().height () * 13 / 10;
			QStringList failures;
			for (int i = 0; i < 8; ++i)
			{
				auto glyphs = Transparent (drawn.size ());
				{
					// The label is drawn again by itself with the font, rectangle and text
					// expected of the bar; if one of them differs, the mask misses the real
					// glyphs. The painter has to be gone before the image is read.
					QPainter painter { &glyphs };
					painter.setFont (splash.font ());
					painter.drawText (QRect { 0, 10 + i * height, 500, height }, Qt::AlignCenter,
							QString { "Plugins initialization: first stage... (%1 of 4)" }.arg (i % 2 ? 4 : 0));
				}
				if (const auto& poor = PoorlyContrasted (drawn, glyphs); !poor.isEmpty ())
					failures << QString { "bar %1: %2 pixels, the first at %3, %4" }
							.arg (i).arg (poor.size ()).arg (poor.first ().x ()).arg (poor.first ().y ());
			}
			QVERIFY2 (failures.isEmpty (), qPrintable (failures.join ("; ")));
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
