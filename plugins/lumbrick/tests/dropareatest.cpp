/*
 * Sends made-up drag enter, leave and drop events to a window filled by a drop area, then checks
 * whether the enter was accepted, what the area's signals carried and which cursor it shows. A
 * table pairs mixes of image, text and URLs with the payload expected from them, and a null
 * payload there means the drag must be refused. The window helper holds the signal spies, so a
 * test sends events through it and then counts. The last test uses an area without a window and
 * looks at its property, item flag and change signal.
 */
#include <QtTest>
#include <QImage>
#include <QMimeData>
#include <QQuickWindow>
#include <plugins/lumbrick/droparea.h>

using namespace Velnor::Lumbrick;

// Rows hold the data by shared pointer, because a QMimeData is a QObject and cannot be copied into
// a test column.
Q_DECLARE_METATYPE (std::shared_ptr<QMimeData>)

namespace
{
	QImage MakeImage ()
	{
		QImage image { 4, 3, QImage::Format_ARGB32 };
		image.fill (Qt::darkCyan);
		return image;
	}

	/* A drop area filling a shown offscreen window; events go through the window,
	 * which picks the items that accept drops, as a real drag does.
	 */
	struct DropWindow
	{
		// Declared first because members are built in this order: the area needs the window's
		// content item as its parent, and the spies need the area.
		QQuickWindow Window_;
		DropArea *Area_;
		QSignalSpy Entered_;
		QSignalSpy Left_;
		QSignalSpy Dropped_;

		DropWindow ()
		: Area_ { new DropArea { Window_.contentItem () } }
		, Entered_ { Area_, &DropArea::dragEntered }
		, Left_ { Area_, &DropArea::dragLeft }
		, Dropped_ { Area_, &DropArea::dataDropped }
		{
			Window_.resize (100, 100);
			// Set by hand, since the content item does not resize its children. The events go to
			// (50, 50), the middle of this 100 by 100 area.
			Area_->setSize ({ 100, 100 });
			Window_.show ();
		}

		bool Enter (const QMimeData *data)
		{
			QDragEnterEvent event { { 50, 50 }, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier };
			QCoreApplication::sendEvent (&Window_, &event);
			return event.isAccepted ();
		}

		void Leave ()
		{
			QDragLeaveEvent event;
			QCoreApplication::sendEvent (&Window_, &event);
		}

		void Drop (const QMimeData *data)
		{
			QDropEvent event { QPointF { 50, 50 }, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier };
			QCoreApplication::sendEvent (&Window_, &event);
		}

		Qt::CursorShape Cursor () const
		{
			// An item without a cursor of its own reports the arrow, so ArrowCursor in the tests
			// means the drag cursor is unset.
			return Area_->cursor ().shape ();
		}
	};
}

class DropAreaTest : public QObject
{
	Q_OBJECT
private slots:
	void drags_data ();
	void drags ();
	void leaveUnsetsCursor ();
	void acceptingDrops ();
};

void DropAreaTest::drags_data ()
{
	QTest::addColumn<std::shared_ptr<QMimeData>> ("data");
	QTest::addColumn<bool> ("accepting");
	QTest::addColumn<QVariant> ("payload");

	const auto make = [] (bool image, bool text, bool urls)
	{
		auto data = std::make_shared<QMimeData> ();
		if (image)
			data->setImageData (MakeImage ());
		if (text)
			data->setText ("dropped words");
		if (urls)
			data->setUrls ({ QUrl { "file:///tmp/a.txt" }, QUrl { "http://127.0.0.1/b" } });
		return data;
	};

	// With both formats present the image is the payload and the text is ignored.
	QTest::newRow ("image with text") << make (true, true, false) << true << QVariant { MakeImage () };
	QTest::newRow ("image alone") << make (true, false, false) << true << QVariant { MakeImage () };
	QTest::newRow ("text alone") << make (false, true, false) << true << QVariant { QString { "dropped words" } };
	QTest::newRow ("text with urls") << make (false, true, true) << true << QVariant { QString { "dropped words" } };
	// QMimeData can present URLs as text, yet URLs without real text must be refused.
	QTest::newRow ("urls alone") << make (false, false, true) << true << QVariant {};
	QTest::newRow ("nothing") << make (false, false, false) << true << QVariant {};
	QTest::newRow ("text, not accepting drops") << make (false, true, false) << false << QVariant {};
}

void DropAreaTest::drags ()
{
	QFETCH (std::shared_ptr<QMimeData>, data);
	QFETCH (bool, accepting);
	QFETCH (QVariant, payload);

	DropWindow w;
	w.Area_->SetAcceptingDrops (accepting);

	const auto accepted = w.Enter (data.get ());
	// The payload column doubles as the verdict: a null one means the enter must not be accepted.
	QCOMPARE (accepted, !payload.isNull ());
	if (payload.isNull ())
	{
		QCOMPARE (w.Entered_.size (), 0);
		QCOMPARE (w.Cursor (), Qt::ArrowCursor);
	}
	else
	{
		QCOMPARE (w.Entered_.size (), 1);
		QCOMPARE (w.Entered_.at (0).at (0).value<QVariant> (), payload);
		QCOMPARE (w.Cursor (), Qt::DragCopyCursor);
	}

	// Sent after a refused enter too, to see that such a drop emits nothing.
	w.Drop (data.get ());
	if (payload.isNull ())
		QCOMPARE (w.Dropped_.size (), 0);
	else
	{
		QCOMPARE (w.Dropped_.size (), 1);
		const auto& dropped = w.Dropped_.at (0).at (0).value<QVariant> ();
		QCOMPARE (dropped, payload);
		// Comparing two QVariants may convert one to the other's type, so the type is compared
		// separately.
		QCOMPARE (dropped.userType (), payload.userType ());
	}
	QCOMPARE (w.Cursor (), Qt::ArrowCursor);
	// A drop ends the drag without dragLeft; the cursor is reset all the same.
	QCOMPARE (w.Left_.size (), 0);
}

void DropAreaTest::leaveUnsetsCursor ()
{
	DropWindow w;
	QMimeData data;
	data.setText ("passing by");

	QVERIFY (w.Enter (&data));
	QCOMPARE (w.Cursor (), Qt::DragCopyCursor);

	w.Leave ();
	QCOMPARE (w.Left_.size (), 1);
	QCOMPARE (w.Cursor (), Qt::ArrowCursor);
	QCOMPARE (w.Dropped_.size (), 0);
}

void DropAreaTest::acceptingDrops ()
{
	DropArea area;
	QVERIFY (area.GetAcceptingDrops ());
	QVERIFY (area.flags () & QQuickItem::ItemAcceptsDrops);

	QSignalSpy changed { &area, &DropArea::acceptingDropsChanged };
	// The area accepts drops from the start, so this sets the value it already has and must not
	// signal.
	area.SetAcceptingDrops (true);
	QCOMPARE (changed.size (), 0);

	// Goes through the property system, as a QML binding would, and must also clear the item flag
	// that the window looks at.
	QVERIFY (area.setProperty ("acceptingDrops", false));
	QCOMPARE (changed.size (), 1);
	QCOMPARE (changed.at (0).at (0).toBool (), false);
	QVERIFY (!(area.flags () & QQuickItem::ItemAcceptsDrops));

	area.SetAcceptingDrops (false);
	QCOMPARE (changed.size (), 1);

	area.SetAcceptingDrops (true);
	QCOMPARE (changed.size (), 2);
	QCOMPARE (changed.at (1).at (0).toBool (), true);
	QVERIFY (area.property ("acceptingDrops").toBool ());
}

QTEST_MAIN (DropAreaTest)
#include "dropareatest.moc"
