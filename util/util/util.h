#pragma once

#include <QBrush>
#include <QFont>
#include <QModelIndexList>
#include <QPen>
#include <QPixmap>
#include <QString>
#include "utilconfig.h"

class QAction;
class QImage;
class QObject;

namespace Velnor
{
	struct Entity;
}

namespace Velnor::Util
{
	/** A duration as "[N day(s), ]HH:mm:ss". */
	UTIL_API QString MakeTimeFromLong (quint32 seconds);

	/** A size in bytes with one decimal and a binary unit up to GiB. */
	UTIL_API QString MakePrettySize (qint64 size);

	/** A short rich-text summary of the entity for the user. */
	UTIL_API QString GetUserText (const Entity& entity);

	/** The image as a "data:image/png;base64,..." URL: a lossless PNG with the writer's default compression. */
	UTIL_API QString GetAsBase64Src (const QImage& image);

	/** Draws the text in a rounded box in the bottom right corner of the pixmap. */
	UTIL_API QPixmap DrawOverlayText (QPixmap px, const QString& text,
			QFont font, const QPen& pen, const QBrush& brush);

	/** A new separator action owned by the parent. */
	UTIL_API QAction* CreateSeparator (QObject* parent);

	/** The address value of the handle. */
	UTIL_API quint64 Handle2Num (void* handle);

	/** The "SelectedRows" property of the action that is the sender.
	 *
	 * @throw std::runtime_error if the sender is not a QAction.
	 */
	UTIL_API QModelIndexList GetSummarySelectedRows (QObject* sender);
}
