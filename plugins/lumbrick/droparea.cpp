/*
 * Turns drags over a QML item into signals that carry an image or a text. The enter and drop
 * handlers both get their value from GetPayload, where null means nothing usable. An accepted drag
 * changes the cursor, so leaving and dropping both have to restore it.
 */
#include "droparea.h"
#include <QCursor>
#include <QMimeData>

namespace Velnor::Lumbrick
{
	DropArea::DropArea (QQuickItem *parent)
	: QQuickItem { parent }
	{
		setFlag (ItemAcceptsDrops, true);
	}

	bool DropArea::GetAcceptingDrops () const
	{
		return flags () & ItemAcceptsDrops;
	}

	void DropArea::SetAcceptingDrops (bool accepting)
	{
		// The item flag is the only state, and setting an equal value emits nothing.
		if (accepting == GetAcceptingDrops ())
			return;

		setFlag (ItemAcceptsDrops, accepting);
		emit acceptingDropsChanged (accepting);
	}

	QVariant DropArea::GetPayload (const QMimeData *data)
	{
		if (!data)
			return {};
		if (data->hasImage ())
			return data->imageData ();
		// hasText () also holds for a bare list of URLs, which is no text here.
		if (data->hasFormat (QStringLiteral ("text/plain")))
			return data->text ();
		return {};
	}

	void DropArea::dragEnterEvent (QDragEnterEvent *event)
	{
		const auto& payload = GetPayload (event->mimeData ());
		if (payload.isNull ())
		{
			event->ignore ();
			return;
		}

		event->acceptProposedAction ();
		setCursor (Qt::DragCopyCursor);
		emit dragEntered (payload);
	}

	void DropArea::dragLeaveEvent (QDragLeaveEvent*)
	{
		unsetCursor ();
		emit dragLeft ();
	}

	void DropArea::dropEvent (QDropEvent *event)
	{
		unsetCursor ();
		const auto& payload = GetPayload (event->mimeData ());
		if (!payload.isNull ())
			event->acceptProposedAction ();
		// Emitted for a null payload too, so receivers must expect one.
		emit dataDropped (payload);
	}
}
