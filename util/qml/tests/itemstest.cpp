/*
 * Drives the tooltip item, the unhide model and the QML error watcher directly and checks what
 * comes out: signals, the visible tooltip, role names and logged warnings. Hover events are sent
 * to items that belong to no window, so no pointer is needed. The tooltip is shared by the whole
 * application, which is why cleanup () hides it after each test.
 */
#include <QtTest>
#include <QElapsedTimer>
#include <QQuickWidget>
#include <QTemporaryDir>
#include <QToolTip>
#include <util/qml/qmlerrorwatcher.h>
#include <util/qml/tooltipitem.h>
#include <util/qml/unhidelistmodel.h>

namespace Velnor::Util
{
	namespace
	{
		// sendEvent () delivers at once, so the caller can check the item's state on its next
		// line.
		void Hover (QQuickItem& item, QEvent::Type type)
		{
			QHoverEvent event { type, { 1, 1 }, { 0, 0 } };
			QCoreApplication::sendEvent (&item, &event);
		}

		QStringList Warnings;

		// Keeps warnings only; messages of other types are dropped while it is installed.
		void Record (QtMsgType type, const QMessageLogContext&, const QString& msg)
		{
			if (type == QtWarningMsg)
				Warnings << msg;
		}

		// Returns an empty name if the file can't be opened. The QFile closes on return, so the
		// data is written out before the caller loads it.
		QString WriteFile (const QTemporaryDir& dir, const QString& name, const QByteArray& data)
		{
			QFile file { dir.filePath (name) };
			if (!file.open (QIODevice::WriteOnly))
				return {};
			file.write (data);
			return file.fileName ();
		}
	}

	class ItemsTest : public QObject
	{
		Q_OBJECT
	private slots:
		void cleanup ()
		{
			QToolTip::hideText ();
			QTRY_VERIFY (!QToolTip::isVisible ());
		}

		void textEmitsOnChange ()
		{
			ToolTipItem item;
			QSignalSpy spy { &item, &ToolTipItem::textChanged };
			item.setProperty ("text", "hello");
			item.SetText ("hello");
			QCOMPARE (spy.count (), 1);
			QCOMPARE (item.property ("text").toString (), QString { "hello" });
			item.SetText ({});
			QCOMPARE (spy.count (), 2);
		}

		void hoverTracksMouse ()
		{
			ToolTipItem item;
			QVERIFY (item.acceptHoverEvents ());
			QSignalSpy spy { &item, &ToolTipItem::containsMouseChanged };
			Hover (item, QEvent::HoverEnter);
			QVERIFY (item.property ("containsMouse").toBool ());
			// Each event emits, even when the value stays the same: two enters give 2 signals, two
			// leaves bring them to 4.
			Hover (item, QEvent::HoverEnter);
			QCOMPARE (spy.count (), 2);
			Hover (item, QEvent::HoverLeave);
			QVERIFY (!item.ContainsMouse ());
			Hover (item, QEvent::HoverLeave);
			QCOMPARE (spy.count (), 4);
		}

		void showsAfterASecond ()
		{
			ToolTipItem item;
			item.SetText ("the tip");
			QElapsedTimer timer;
			timer.start ();
			Hover (item, QEvent::HoverEnter);
			QTest::qWait (500);
			// The wait can overrun on a busy machine, so the tip must be absent only if less than
			// 950 ms really passed.
			if (timer.elapsed () < 950)
				QVERIFY (!QToolTip::isVisible ());
			QTRY_VERIFY (QToolTip::isVisible ());
			QVERIFY (timer.elapsed () >= 1000);
			QCOMPARE (QToolTip::text (), QString { "the tip" });
		}

		void leavingCancels ()
		{
			ToolTipItem item;
			item.SetText ("never");
			Hover (item, QEvent::HoverEnter);
			QTest::qWait (600);
			Hover (item, QEvent::HoverLeave);
			// 600 ms and 700 ms make 1300 ms since entering: a timer that leaving didn't stop
			// would have fired by now.
			QTest::qWait (700);
			QVERIFY (!QToolTip::isVisible ());

			// Entering again waits the full second anew.
			QElapsedTimer timer;
			timer.start ();
			Hover (item, QEvent::HoverEnter);
			QTest::qWait (600);
			if (timer.elapsed () < 950)
				QVERIFY (!QToolTip::isVisible ());
			QTRY_VERIFY (QToolTip::isVisible ());
			QVERIFY (timer.elapsed () >= 1000);
		}

		void unhideRoleNames ()
		{
			UnhideListModel model { nullptr };
			const QHash<int, QByteArray> expected
			{
				{ 257, "itemClass" },
				{ 258, "itemName" },
				{ 259, "itemDescr" },
				{ 260, "itemIcon" },
			};
			QCOMPARE (model.roleNames (), expected);
		}

		void errorWatcherLogsErrors ()
		{
			QTemporaryDir dir;
			const auto& broken = WriteFile (dir, "broken.qml", "import QtQuick 2.5\nItem {\n\twidth: \n");
			const auto& good = WriteFile (dir, "good.qml", "import QtQuick 2.5\nItem {}\n");

			QQuickWidget widget;
			const auto watcher = new QmlErrorWatcher { &widget };
			QCOMPARE (watcher->parent (), &widget);

			Warnings.clear ();
			// Restored before the checks below, since a failed check returns at once and would
			// leave Record () installed.
			const auto old = qInstallMessageHandler (&Record);
			widget.setSource (QUrl::fromLocalFile (broken));
			const auto afterBroken = Warnings;
			Warnings.clear ();
			widget.setSource (QUrl::fromLocalFile (good));
			const auto afterGood = Warnings;
			Warnings.clear ();
			widget.setSource (QUrl::fromLocalFile (broken));
			const auto afterBrokenAgain = Warnings;
			qInstallMessageHandler (old);

			QCOMPARE (widget.status (), QQuickWidget::Error);
			QStringList expected { "Velnor::Util::QmlErrorWatcher::QmlErrorWatcher(QQuickWidget*) view errors:" };
			for (const auto& error : widget.errors ())
				expected << '\t' + error.toString ();
			QVERIFY (expected.size () > 1);
			QVERIFY (expected.at (1).contains ("broken.qml:"));
			// Only the tail is compared, as other warnings may come before the watcher's. With
			// five recorded and two expected, mid (3) gives the last two.
			QCOMPARE (afterBroken.mid (afterBroken.size () - expected.size ()), expected);
			QVERIFY (!afterGood.join ('\n').contains ("view errors"));
			QCOMPARE (afterBrokenAgain.mid (afterBrokenAgain.size () - expected.size ()), expected);
		}
	};
}

QTEST_MAIN (Velnor::Util::ItemsTest)
#include "itemstest.moc"
