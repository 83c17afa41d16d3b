/*
 * Checks the night mode from the pixel arithmetic up to whole browser tabs. The draw and measure
 * tests work on plain widgets and images; the others open tabs in a fake host, which passes its
 * views to the one Plugin_ shared by the whole run, and look at the action, the effect or the
 * painted page. Because the plugin, the host and the settings singleton live on between tests, a
 * test that changes a setting puts it back.
 */
#include <QtTest>
#include <QAction>
#include <QMenu>
#include <QWebView>
#include <tests/support/core/fakecoreproxy.h>
#include <tests/support/mirvast/fakemirvasthostplugin.h>
#include "inverteffect.h"
#include "plugin.h"
#include "viewsmanager.h"
#include "xmlsettingsmanager.h"

using namespace Velnor;
using namespace Velnor::Mirvast::HULVANE;
using TestSupport::FakeMirvastHostPlugin;

namespace
{
	// Alpha is forced to opaque so that the result compares equal to a qRgb() value; the centre
	// keeps clear of the edges.
	QRgb CentreOf (QWidget *widget)
	{
		const auto& image = widget->grab ().toImage ();
		return image.pixel (image.width () / 2, image.height () / 2) | 0xff000000;
	}

	// A widget of one colour with the effect on it.
	struct Swatch
	{
		QWidget Widget_;
		InvertEffect *Effect_;

		Swatch (const QColor& color, int threshold)
		: Effect_ { new InvertEffect { &Widget_ } }
		{
			Widget_.resize (40, 30);
			Widget_.setAutoFillBackground (true);
			auto palette = Widget_.palette ();
			palette.setColor (QPalette::Window, color);
			Widget_.setPalette (palette);
			Effect_->SetThreshold (threshold);
			Widget_.setGraphicsEffect (Effect_);
		}
	};

	void SetPage (QWebView *view, const QString& colour)
	{
		// The spy is set up before setHtml(), so a load that finishes at once is counted too;
		// checking the list rather than waiting for a new signal covers both cases.
		QSignalSpy loaded { view, &QWebView::loadFinished };
		view->setHtml ("<html><body style='background: " + colour + "; margin: 0'></body></html>");
		QTRY_VERIFY_WITH_TIMEOUT (!loaded.isEmpty (), 30000);
	}
}

class NightModeTest : public QObject
{
	Q_OBJECT

	Plugin Plugin_;
	std::unique_ptr<FakeMirvastHostPlugin> Host_;
private slots:
	void initTestCase ()
	{
		QCoreApplication::setOrganizationName ("Velnor");
		QCoreApplication::setApplicationName ("velnor");
		Plugin_.Init (TestSupport::FakeCoreProxy::Make ());
		Host_ = std::make_unique<FakeMirvastHostPlugin> ("org.Velnor.Test.Mirvast");
		Host_->AddPlugin (&Plugin_);
	}

	void cleanupTestCase ()
	{
		// The host was given a pointer to Plugin_, so it goes first, while the views manager is
		// still there.
		Host_.reset ();
		Plugin_.Release ();
	}

	void draw_data ()
	{
		QTest::addColumn<QColor> ("colour");
		QTest::addColumn<int> ("threshold");
		QTest::addColumn<QRgb> ("shown");

		const auto white = qRgb (255, 255, 255);
		const auto black = qRgb (0, 0, 0);
		QTest::newRow ("white, 127") << QColor { Qt::white } << 127 << black;
		QTest::newRow ("white, 0") << QColor { Qt::white } << 0 << black;
		// The test is "not below": 255 < 255 is false, so white is still inverted here, while 256
		// is out of reach for any image.
		QTest::newRow ("white, 255") << QColor { Qt::white } << 255 << black;
		QTest::newRow ("white, 256") << QColor { Qt::white } << 256 << white;
		// As unsigned, -1 becomes the largest quint64, so 255 is below it and nothing is inverted.
		QTest::newRow ("white, -1") << QColor { Qt::white } << -1 << white;
		QTest::newRow ("black, 127") << QColor { Qt::black } << 127 << black;
		QTest::newRow ("black, 0") << QColor { Qt::black } << 0 << white;
		QTest::newRow ("dark grey, 127") << QColor { 100, 100, 100 } << 127 << qRgb (100, 100, 100);
		// The mean 200 is not below 127, so each channel becomes 255 - 200 = 55; the grey of 100
		// above is below it and stays.
		QTest::newRow ("light grey, 127") << QColor { 200, 200, 200 } << 127 << qRgb (55, 55, 55);
	}

	void draw ()
	{
		QFETCH (QColor, colour);
		QFETCH (int, threshold);
		QFETCH (QRgb, shown);

		Swatch swatch { colour, threshold };
		QCOMPARE (QColor { CentreOf (&swatch.Widget_) }, QColor { shown });
	}

	void invertAndMeasure_data ()
	{
		QTest::addColumn<QImage> ("image");
		QTest::addColumn<quint64> ("brightness");
		QTest::addColumn<QRgb> ("first");

		// RGB32 is neither of the two accepted formats, so this row goes through the conversion.
		QImage white { 3, 2, QImage::Format_RGB32 };
		white.fill (Qt::white);
		QImage transparent { 3, 2, QImage::Format_ARGB32 };
		transparent.fill (Qt::transparent);
		// Premultiplied input keeps its format; at full alpha its channels equal the plain ones.
		QImage red { 4, 4, QImage::Format_ARGB32_Premultiplied };
		red.fill (QColor { 255, 0, 0 });
		QTest::newRow ("white") << white << quint64 { 255 } << qRgba (0, 0, 0, 255);
		// Transparent pixels come out opaque.
		QTest::newRow ("transparent") << transparent << quint64 { 0 } << qRgba (255, 255, 255, 255);
		// (11 * 255) / 32
		QTest::newRow ("red") << red << quint64 { 87 } << qRgba (0, 255, 255, 255);
	}

	void invertAndMeasure ()
	{
		QFETCH (QImage, image);
		QFETCH (quint64, brightness);
		QFETCH (QRgb, first);

		QCOMPARE (InvertEffect::InvertAndMeasure (image), brightness);
		QCOMPARE (image.pixel (0, 0), first);
		QVERIFY (image.format () == QImage::Format_ARGB32 || image.format () == QImage::Format_ARGB32_Premultiplied);
	}

	void emptySourceDrawsNothing ()
	{
		// Both images have no pixels; the early return keeps the mean from dividing by 32 * 0.
		QImage empty;
		QCOMPARE (InvertEffect::InvertAndMeasure (empty), quint64 { 0 });
		QImage none { 0, 5, QImage::Format_ARGB32 };
		QCOMPARE (InvertEffect::InvertAndMeasure (none), quint64 { 0 });
	}

	void actionJoinsTheMenuAtTheLastStage ()
	{
		const auto tab = Host_->OpenTab ();
		const auto view = FakeMirvastHostPlugin::GetView (tab);
		const auto action = Plugin_.GetViewsManager ()->GetAction (view);
		QVERIFY (action);
		QCOMPARE (action->shortcut (), QKeySequence { "Ctrl+Shift+I" });
		QVERIFY (action->isCheckable ());
		QVERIFY (!action->isChecked ());

		std::unique_ptr<QMenu> menu { Host_->BuildContextMenu (view) };
		QStringList texts;
		for (const auto item : menu->actions ())
			texts << item->text ();
		// One entry stands for each stage, so a single "Night mode" after "Stage 4" shows that the
		// earlier stages added nothing.
		QCOMPARE (texts, (QStringList { "Stage 0", "Stage 1", "Stage 2", "Stage 3", "Stage 4", "Night mode" }));
		QCOMPARE (menu->actions ().last (), action);
		Host_->CloseTab (Host_->TabCount () - 1);
	}

	void actionSwitchesThePageAtOnce ()
	{
		const auto tab = Host_->OpenTab ();
		const auto view = FakeMirvastHostPlugin::GetView (tab);
		SetPage (view, "white");
		QCOMPARE (CentreOf (view), qRgb (255, 255, 255));

		const auto action = Plugin_.GetViewsManager ()->GetAction (view);
		// No reload comes in between: toggling enables the effect, and the next grab paints white,
		// mean 255, as black.
		action->setChecked (true);
		QCOMPARE (CentreOf (view), qRgb (0, 0, 0));
		action->setChecked (false);
		QCOMPARE (CentreOf (view), qRgb (255, 255, 255));
		Host_->CloseTab (Host_->TabCount () - 1);
	}

	void thresholdChangeReachesEveryView ()
	{
		const auto first = FakeMirvastHostPlugin::GetView (Host_->OpenTab ());
		const auto second = FakeMirvastHostPlugin::GetView (Host_->OpenTab ());
		const auto manager = Plugin_.GetViewsManager ();
		for (const auto view : { first, second })
		{
			SetPage (view, "rgb(160, 160, 160)");
			manager->GetAction (view)->setChecked (true);
			// 160 is not below the default 127, so the page shows 255 - 160 = 95.
			QCOMPARE (CentreOf (view), qRgb (95, 95, 95));
		}

		// Now 160 < 200, so both pages must show their own colour again, though their effects stay
		// enabled.
		XmlSettingsManager::Instance ().setProperty ("NightModeThreshold", 200);
		for (const auto view : { first, second })
		{
			QCOMPARE (manager->GetEffect (view)->GetThreshold (), 200);
			QCOMPARE (CentreOf (view), qRgb (160, 160, 160));
		}
		XmlSettingsManager::Instance ().setProperty ("NightModeThreshold", 127);
		QCOMPARE (manager->GetEffect (first)->GetThreshold (), 127);
		Host_->CloseTab (Host_->TabCount () - 1);
		Host_->CloseTab (Host_->TabCount () - 2);
	}

	void closedViewLeavesBothHashes ()
	{
		const auto manager = Plugin_.GetViewsManager ();
		const auto before = manager->GetViewCount ();
		const auto closing = FakeMirvastHostPlugin::GetView (Host_->OpenTab ());
		const auto staying = FakeMirvastHostPlugin::GetView (Host_->OpenTab ());
		QCOMPARE (manager->GetViewCount (), before + 2);

		// The earlier of the two new tabs goes. From here on its view pointer serves only as a
		// lookup key and must not be dereferenced.
		Host_->CloseTab (Host_->TabCount () - 2);
		QCOMPARE (manager->GetViewCount (), before + 1);
		QVERIFY (!manager->GetAction (closing));
		QVERIFY (!manager->GetEffect (closing));

		std::unique_ptr<QMenu> menu { Host_->BuildContextMenu (staying) };
		QCOMPARE (menu->actions ().last (), manager->GetAction (staying));
		Host_->CloseTab (Host_->TabCount () - 1);
	}

	void enabledByDefault ()
	{
		XmlSettingsManager::Instance ().setProperty ("EnableNightModeByDefault", true);
		const auto view = FakeMirvastHostPlugin::GetView (Host_->OpenTab ());
		// AddView() reads the default once, as the tab opens, so it can be reset before the
		// checks.
		XmlSettingsManager::Instance ().setProperty ("EnableNightModeByDefault", false);
		const auto manager = Plugin_.GetViewsManager ();
		QVERIFY (manager->GetAction (view)->isChecked ());
		QVERIFY (manager->GetEffect (view)->isEnabled ());
		QCOMPARE (view->graphicsEffect (), manager->GetEffect (view));
		Host_->CloseTab (Host_->TabCount () - 1);
	}
};

QTEST_MAIN (NightModeTest)
#include "nightmodetest.moc"
