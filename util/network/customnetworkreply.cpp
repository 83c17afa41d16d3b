/*
 * Provides a network reply that serves bytes held in memory. SetContent stores them, opens the
 * device and posts the signals; the reader then drains them through readData, with Offset_ marking
 * how far it got.
 */
#include "customnetworkreply.h"
#include <cstring>
#include <QTimer>

namespace Velnor::Util
{
	CustomNetworkReply::CustomNetworkReply (const QUrl& url, QObject *parent)
	: QNetworkReply { parent }
	{
		setUrl (url);
	}

	void CustomNetworkReply::SetError (NetworkError error, const QString& text)
	{
		setError (error, text);
	}

	void CustomNetworkReply::SetHeader (QNetworkRequest::KnownHeaders header, const QVariant& value)
	{
		setHeader (header, value);
	}

	void CustomNetworkReply::SetContentType (const QByteArray& type)
	{
		setHeader (QNetworkRequest::ContentTypeHeader, type);
	}

	void CustomNetworkReply::SetContent (const QByteArray& content)
	{
		Content_ = content;
		Offset_ = 0;

		if (!isOpen ())
		{
			// Opening clears the error text.
			const auto code = error ();
			const auto& text = errorString ();
			// Unbuffered keeps QIODevice from holding bytes of its own, so Content_ and Offset_
			// alone tell what is left.
			open (ReadOnly | Unbuffered);
			if (code != NoError)
				setError (code, text);
		}

		setHeader (QNetworkRequest::ContentLengthHeader, Content_.size ());

		// Sent from the event loop, so a caller may still connect after SetContent returns. With
		// this as context, nothing runs if the reply is deleted first.
		QTimer::singleShot (0, this, &CustomNetworkReply::readyRead);
		QTimer::singleShot (0, this,
				[this]
				{
					setFinished (true);
					emit finished ();
				});
	}

	void CustomNetworkReply::SetContent (const QString& content)
	{
		SetContent (content.toUtf8 ());
	}

	void CustomNetworkReply::abort ()
	{
	}

	qint64 CustomNetworkReply::bytesAvailable () const
	{
		return Content_.size () - Offset_;
	}

	bool CustomNetworkReply::isSequential () const
	{
		return true;
	}

	qint64 CustomNetworkReply::readData (char *data, qint64 maxSize)
	{
		// -1 tells the reader that no more data will come.
		if (Offset_ >= Content_.size ())
			return -1;

		// With 10 bytes, offset 8 and room for 4, it copies 2.
		const auto number = std::min (maxSize, Content_.size () - Offset_);
		std::memcpy (data, Content_.constData () + Offset_, static_cast<size_t> (number));
		Offset_ += number;
		return number;
	}
}
