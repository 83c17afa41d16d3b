#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QtGlobal>

namespace Velnor::TestSupport
{
	/** Keeps the warnings logged while it lives (and passes every message on to the
	 * handler before it). One at a time.
	 */
	class WarningRecorder
	{
		static inline WarningRecorder *Current_ = nullptr;

		QtMessageHandler Previous_;
		mutable QMutex Lock_;
		QStringList Warnings_;
	public:
		WarningRecorder ()
		{
			Current_ = this;
			Previous_ = qInstallMessageHandler (&WarningRecorder::Handle);
		}

		~WarningRecorder ()
		{
			qInstallMessageHandler (Previous_);
			Current_ = nullptr;
		}

		WarningRecorder (const WarningRecorder&) = delete;
		WarningRecorder& operator= (const WarningRecorder&) = delete;

		QStringList Warnings () const
		{
			QMutexLocker locker { &Lock_ };
			return Warnings_;
		}

		/** The warnings that contain the text. */
		QStringList Containing (const QString& text) const
		{
			return Warnings ().filter (text);
		}

		void Clear ()
		{
			QMutexLocker locker { &Lock_ };
			Warnings_.clear ();
		}
	private:
		static void Handle (QtMsgType type, const QMessageLogContext& context, const QString& text)
		{
			if (const auto self = Current_)
			{
				if (type == QtWarningMsg)
				{
					QMutexLocker locker { &self->Lock_ };
					self->Warnings_ << text;
				}
				if (self->Previous_)
					self->Previous_ (type, context, text);
			}
		}
	};
}
