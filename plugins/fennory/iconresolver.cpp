/*
 * Renders theme icons in the thread the object lives in while worker threads block for the result.
 * Resolve() queues a call and sleeps on Done_; the queued call renders without the lock, stores
 * the bytes under it and wakes the waiters. Cancel() wakes them too.
 */
#include "iconresolver.h"
#include <QIcon>
#include <QPixmap>
#include <util/util/util.h>

namespace Velnor::Fennory
{
	IconResolver::IconResolver (QObject *parent)
	: QObject { parent }
	{
	}

	namespace
	{
		// Shared by the waiter and the queued call, so the call can still store its result after
		// Cancel() has let the waiter go.
		struct Request
		{
			QByteArray Result_;
			bool Ready_ = false;
		};
	}

	QByteArray IconResolver::Resolve (const QString& mime, int dim)
	{
		const auto request = std::make_shared<Request> ();
		{
			QMutexLocker locker { &Lock_ };
			if (Cancelled_)
				return {};
			++Waiting_;
		}

		QMetaObject::invokeMethod (this,
				[this, request, mime, dim]
				{
					QByteArray result;
					resolveMime (mime, result, dim);
					QMutexLocker locker { &Lock_ };
					request->Result_ = result;
					request->Ready_ = true;
					Done_.wakeAll ();
				},
				Qt::QueuedConnection);

		QMutexLocker locker { &Lock_ };
		// wakeAll() wakes all waiters, so each checks its own request again.
		while (!request->Ready_ && !Cancelled_)
			Done_.wait (&Lock_);
		--Waiting_;
		return request->Result_;
	}

	void IconResolver::Cancel ()
	{
		QMutexLocker locker { &Lock_ };
		Cancelled_ = true;
		Done_.wakeAll ();
	}

	int IconResolver::GetWaitingCount ()
	{
		QMutexLocker locker { &Lock_ };
		return Waiting_;
	}

	void IconResolver::resolveMime (const QString& mime, QByteArray& out, int dim)
	{
		auto name = mime;
		name.replace ('/', '-');
		auto icon = QIcon::fromTheme (name);
		// A name such as application-x-tar is tried next as application-tar.
		if (icon.isNull ())
			icon = QIcon::fromTheme (name.remove ("x-"));
		if (icon.isNull ())
			icon = QIcon::fromTheme ("application-octet-stream");

		const auto& image = icon.pixmap (dim, dim).toImage ();
		out = Util::GetAsBase64Src (image).toLatin1 ();
	}
}
