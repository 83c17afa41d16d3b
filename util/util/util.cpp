/*
 * Independent helpers that format values as text, draw small images and unpack data from actions.
 * They call none of each other and share no state; the one thing kept between calls is the list of
 * unit names in MakePrettySize. Bad input is mostly answered with a plain result, such as the null
 * pixmap handed back, while GetSummarySelectedRows throws for a wrong sender.
 */
#include "util.h"
#include <stdexcept>
#include <QAction>
#include <QBuffer>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QTime>
#include <QUrl>
#include <QtDebug>
#include <interfaces/structures.h>
#include <util/util/signature.h>

namespace Velnor::Util
{
	QString MakeTimeFromLong (quint32 seconds)
	{
		// 90061 seconds give 1 day and a rest of 3661, shown as 01:01:01. The rest stays below
		// 86400, so addSecs cannot wrap past midnight.
		const auto days = seconds / 86400;
		const auto rest = seconds % 86400;

		QString result;
		if (days)
			result += QObject::tr ("%n day(s), ", "", static_cast<int> (days));
		result += QTime { 0, 0 }.addSecs (static_cast<int> (rest)).toString ();
		return result;
	}

	QString MakePrettySize (qint64 size)
	{
		// Translated once: a translator installed later does not change the units.
		static const QStringList units
		{
			QObject::tr (" b"),
			QObject::tr (" KiB"),
			QObject::tr (" MiB"),
			QObject::tr (" GiB")
		};

		auto value = static_cast<double> (size);
		int unit = 0;
		// Stops at the last unit, so 1536 gives 1.5 KiB but 2 TiB gives 2048.0 GiB. A negative
		// size is never divided and stays in bytes.
		for (; unit < 3 && value >= 1024; ++unit)
			value /= 1024;

		return QString::number (value, 'f', 1) + units.at (unit);
	}

	QString GetUserText (const Entity& p)
	{
		// Remains the text for a byte payload of 100 bytes or more; the other branches replace it.
		QString string = QObject::tr ("Too long to show");

		const auto& userName = p.Additional_.value ("UserVisibleName");
		if (p.Additional_.contains ("UserVisibleName") && userName.canConvert<QString> ())
			string = userName.toString ();
		else if (p.Payload_.canConvert<QByteArray> ())
		{
			const auto& bytes = p.Payload_.toByteArray ();
			if (bytes.size () < 100)
				string = QString::fromUtf8 (bytes);
		}
		else if (p.Payload_.canConvert<QUrl> ())
		{
			string = p.Payload_.toUrl ().toString ();
			// 97 characters and three dots keep the result at exactly 100.
			if (string.size () > 100)
				string = string.left (97) + "...";
		}
		else
			string = QObject::tr ("Binary entity");

		if (!p.Mime_.isEmpty ())
			string += QObject::tr ("<br /><br />of type <code>%1</code>").arg (p.Mime_);

		const auto& source = p.Additional_.value ("SourceURL").toUrl ();
		if (!source.isEmpty ())
		{
			auto sourceText = source.toString ();
			if (sourceText.size () > 63)
				sourceText = sourceText.left (60) + "...";
			string += QObject::tr ("<br />from %1").arg (sourceText);
		}

		return string;
	}

	QString GetAsBase64Src (const QImage& image)
	{
		QBuffer buffer;
		buffer.open (QIODevice::ReadWrite);
		// PNG is lossless at every level; Qt's writer takes 100 for no compression at all.
		image.save (&buffer, "PNG");
		return QString ("data:image/png;base64,%1")
				.arg (QString::fromLatin1 (buffer.buffer ().toBase64 ()));
	}

	QPixmap DrawOverlayText (QPixmap px,
			const QString& text, QFont font, const QPen& pen, const QBrush& brush)
	{
		if (px.isNull ())
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "null pixmap";
			return px;
		}

		// The cast truncates: a height of 32 gives 14 pixels, and a height of 10 gives 4, which is
		// raised to 6.
		font.setPixelSize (std::max (6, static_cast<int> (px.height () * 0.45)));

		const QFontMetrics metrics { font };
		// The padding is a fifth of the pixmap, not of the text. If text and padding are wider
		// than the pixmap, "#" is drawn instead, in a box that still has the measured width.
		const auto width = metrics.horizontalAdvance (text) + 0.2 * px.width ();
		const auto height = metrics.height () + 0.2 * px.height ();
		const QRect rect
		{
			static_cast<int> (px.width () - width),
			static_cast<int> (px.height () - height),
			static_cast<int> (width),
			static_cast<int> (height)
		};

		QPainter p { &px };
		p.setBrush (brush);
		p.setFont (font);
		p.setPen (pen);
		p.setRenderHint (QPainter::Antialiasing);
		p.setRenderHint (QPainter::TextAntialiasing);
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED
		p.setRenderHint (QPainter::HighQualityAntialiasing);
QT_WARNING_POP
		p.drawRoundedRect (rect, 4, 4, Qt::AbsoluteSize);
		p.drawText (rect, Qt::AlignCenter, width > px.width () ? "#" : text);
		// Ends painting before px is handed back, as the painter would otherwise still be active
		// on it while the return value is made.
		p.end ();

		return px;
	}

	QAction* CreateSeparator (QObject *parent)
	{
		const auto result = new QAction { parent };
		result->setSeparator (true);
		return result;
	}

	quint64 Handle2Num (void *handle)
	{
		// quintptr has the width of a pointer, so a 32-bit address is widened with zeros and not
		// by its sign.
		return reinterpret_cast<quintptr> (handle);
	}

	QModelIndexList GetSummarySelectedRows (QObject *sender)
	{
		const auto senderAct = qobject_cast<QAction*> (sender);
		if (!senderAct)
		{
			QString debugText;
			QDebug { &debugText }.nospace () << sender;
			throw std::runtime_error { ("sender is not a QAction* " + debugText).toLocal8Bit ().constData () };
		}

		// The property may hold the list itself or something Qt can convert to it; an unset
		// property ends in the empty list.
		auto value = senderAct->property ("SelectedRows");
		const auto listType = qMetaTypeId<QModelIndexList> ();
		if (value.userType () == listType)
			return value.value<QModelIndexList> ();
		if (value.convert (listType))
			return value.value<QModelIndexList> ();
		return {};
	}
}
