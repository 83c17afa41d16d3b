// The activity icons checked in their pixels: the circle, its opacity from the rate,
// the hiding threshold and the least rate drawn, the cache, and which kinds are drawn.
#include <QtTest>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <interfaces/pz/constants.h>
#include <plugins/tolvek/vireon/eventssettingsmanager.h>
#include <plugins/tolvek/vireon/iconsmanager.h>
#include "vireonfixture.h"

using namespace Velnor;
using namespace Velnor::Tolvek::Vireon;

namespace
{
	const QByteArray Bob = "bob@example.org";
	const QByteArray Incoming = PZ::TypeIMIncomingMessage.toUtf8 ();
	const QByteArray Highlight = PZ::TypeIMMUCHighlightMessage.toUtf8 ();
	const QByteArray Status = PZ::TypeIMStatusChange.toUtf8 ();
	const QRect Circle { 6, 6, 10, 10 };

	QImage Image (const QIcon& icon)
	{
		return icon.pixmap (IconsManager::IconSize, IconsManager::IconSize).toImage ()
				.convertToFormat (QImage::Format_ARGB32);
	}

	/** Whether every pixel outside the circle's square is transparent. */
	bool TransparentOutside (const QImage& image)
	{
		for (int x = 0; x < image.width (); ++x)
			for (int y = 0; y < image.height (); ++y)
				if (!Circle.contains (x, y) && qAlpha (image.pixel (x, y)) != 0)
					return false;
		return true;
	}

	QColor Centre (const QIcon& icon)
	{
		return QColor::fromRgba (Image (icon).pixel (11, 11));
	}
}

class IconsTest : public QObject
{
	Q_OBJECT

	std::unique_ptr<XmlSettingsManager> Settings_;
	Test::ManualClock Clock_;
	std::unique_ptr<EventsSettingsManager> Kinds_;
	std::unique_ptr<EntryEventsManager> Events_;
	std::unique_ptr<IconsManager> Icons_;

	void Set (int fadeout, int threshold)
	{
		Settings_->setProperty ("FadeoutTime", fadeout);
		Settings_->setProperty ("HidingThreshold", threshold);
	}

	void Tick ()
	{
		QVERIFY (QMetaObject::invokeMethod (Events_.get (), "decayRates"));
	}
private slots:
	void initTestCase ()
	{
		Test::SetApplicationNames ();
	}

	void init ()
	{
		Settings_ = std::make_unique<XmlSettingsManager> ();
		Test::ClearStore (*Settings_);
		Clock_ = {};
		Kinds_ = std::make_unique<EventsSettingsManager> (*Settings_);
		Events_ = std::make_unique<EntryEventsManager> (*Settings_, Clock_.Fn ());
		Icons_ = std::make_unique<IconsManager> (Events_.get (), Kinds_.get (), *Settings_);
	}

	void cleanup ()
	{
		Icons_.reset ();
		Events_.reset ();
		Kinds_.reset ();
		Test::ClearStore (*Settings_);
		Settings_.reset ();
	}

	void opacity_data ()
	{
		QTest::addColumn<int> ("fadeout");
		QTest::addColumn<int> ("threshold");
		QTest::addColumn<qint64> ("age");
		QTest::addColumn<double> ("rate");
		QTest::addColumn<int> ("alpha");

		QTest::newRow ("rate 1: opaque") << 10 << 32 << qint64 { 0 } << 1.0 << 255;
		QTest::newRow ("rate 0.5: half") << 1 << 0 << qint64 { 30 } << 0.5 << 128;
		// The same rate, 0.5, with the threshold above its alpha.
		QTest::newRow ("rate 0.5 hidden at 129") << 7 << 129 << qint64 { 425 } << 0.5 << -1;
		// Above the least rate drawn, below 1/255.
		QTest::newRow ("threshold 0, tiny rate: transparent") << 120 << 0 << qint64 { 7199 } << 1 / 7200.0 << 0;
		// Above 0, below the least rate drawn.
		QTest::newRow ("threshold 0, rate below the least") << 49 << 0 << qint64 { 2940 } << 1.1102230246251565e-16 << -1;
		QTest::newRow ("rate 0") << 1 << 0 << qint64 { 61 } << 0.0 << -1;
		QTest::newRow ("in the future: opaque") << 10 << 32 << qint64 { -120 } << 1 + 2 * (223 / 255.0) / 10 << 255;
	}

	void opacity ()
	{
		QFETCH (int, fadeout);
		QFETCH (int, threshold);
		QFETCH (qint64, age);
		QFETCH (double, rate);
		QFETCH (int, alpha);

		Set (fadeout, threshold);
		Events_->RecordEvent (Bob, Incoming);
		Clock_.Advance (age);
		Tick ();

		const auto got = Events_->GetEventRate (Bob, Incoming);
		QVERIFY2 (qAbs (got - rate) <= rate * 1e-9, qPrintable (QString::number (got, 'g', 17)));

		const auto& icons = Icons_->GetEntryIcons (Bob);
		if (alpha < 0)
		{
			QVERIFY (icons.isEmpty ());
			return;
		}

		QCOMPARE (icons.size (), 1);
		const auto& image = Image (icons.value (0));
		QCOMPARE (image.size (), (QSize { 22, 22 }));
		QVERIFY (TransparentOutside (image));

		const auto& centre = Centre (icons.value (0));
		QVERIFY2 (qAbs (centre.alpha () - alpha) <= 1, qPrintable (QString::number (centre.alpha ())));
		if (alpha == 255)
			QCOMPARE (centre.rgb (), QColor (255, 0, 255).rgb ());
	}

	// The circle fills its square but for the rounded corners (the rasterizer leaves the
	// top row of the square empty).
	void circleShape ()
	{
		const auto& image = Image (IconsManager::DrawIcon (Qt::red));
		QCOMPARE (image.size (), (QSize { 22, 22 }));
		QVERIFY (TransparentOutside (image));
		for (const auto& inside : { QPoint { 11, 7 }, QPoint { 6, 11 }, QPoint { 15, 11 }, QPoint { 11, 15 } })
			QCOMPARE (qAlpha (image.pixel (inside)), 255);
		QCOMPARE (qAlpha (image.pixel (6, 6)), 0);
		QCOMPARE (qAlpha (image.pixel (15, 15)), 0);
	}

	// Asked once, an entry without events is cached empty and not drawn again when asked.
	void withoutEventsCachedOnce ()
	{
		Set (10, 32);
		QVERIFY (Icons_->GetEntryIcons ("dave").isEmpty ());

		// Events that nobody announces: only a rebuild would show them.
		Events_->blockSignals (true);
		Events_->RecordEvent ("dave", Incoming);
		Events_->RecordEvent ("erin", Incoming);
		Events_->blockSignals (false);

		QVERIFY (Icons_->GetEntryIcons ("dave").isEmpty ());
		QCOMPARE (Icons_->GetEntryIcons ("erin").size (), 1);
	}

	void uncheckedKindNeverDrawn ()
	{
		Set (10, 0);
		Events_->RecordEvent (Bob, Status);
		QVERIFY (Icons_->GetEntryIcons (Bob).isEmpty ());

		// Checked, the same event shows.
		qobject_cast<QStandardItemModel*> (Kinds_->GetModel ())->item (3, 0)->setCheckState (Qt::Checked);
		QCOMPARE (Icons_->GetEntryIcons (Bob).size (), 1);
		QCOMPARE (Centre (Icons_->GetEntryIcons (Bob).value (0)).rgb (), QColor (0, 255, 255).rgb ());
	}

	void twoKindsThenOne ()
	{
		Set (10, 51);
		QSignalSpy updated { Icons_.get (), &IconsManager::iconUpdated };
		Events_->RecordEvent (Bob, Incoming);
		Clock_.Advance (540);
		Events_->RecordEvent (Bob, Highlight);
		QCOMPARE (updated.size (), 2);

		QStringList colours;
		for (const auto& icon : Icons_->GetEntryIcons (Bob))
			colours << Centre (icon).name ();
		std::sort (colours.begin (), colours.end ());
		QCOMPARE (colours, (QStringList { "#ff0000", "#ff00ff" }));

		// The message fades below the threshold at 10 minutes, the highlight stays.
		Clock_.Advance (120);
		Tick ();
		QCOMPARE (updated.size (), 3);
		QCOMPARE (updated.last ().value (0).toByteArray (), Bob);
		const auto& icons = Icons_->GetEntryIcons (Bob);
		QCOMPARE (icons.size (), 1);
		QCOMPARE (Centre (icons.value (0)).rgb (), QColor (255, 0, 0).rgb ());
	}

	// A new colour or threshold redraws every cached entry at once, without announcing it.
	void settingsRedrawCache ()
	{
		Set (10, 0);
		Events_->RecordEvent (Bob, Incoming);
		QSignalSpy updated { Icons_.get (), &IconsManager::iconUpdated };

		QVERIFY (QMetaObject::invokeMethod (Kinds_.get (), "modifyRequested",
				Q_ARG (QString, {}), Q_ARG (int, 1), Q_ARG (QVariantList, (QVariantList { {}, QColor { Qt::blue } }))));
		QCOMPARE (Centre (Icons_->GetEntryIcons (Bob).value (0)).rgb (), QColor { Qt::blue }.rgb ());

		// Half way at threshold 0; a higher threshold slows the fading.
		Clock_.Advance (300);
		Tick ();
		QCOMPARE (Centre (Icons_->GetEntryIcons (Bob).value (0)).alpha (), 128);
		updated.clear ();
		Settings_->setProperty ("HidingThreshold", 200);
		QVERIFY (qAbs (Centre (Icons_->GetEntryIcons (Bob).value (0)).alpha () - 228) <= 1);
		QVERIFY (updated.isEmpty ());
	}
};

QTEST_MAIN (IconsTest)
#include "iconstest.moc"
