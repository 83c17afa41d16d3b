/*
 * Calls the stored function synchronously, before the watched object handles its close event, and
 * lets every event through.
 */
#include "closeeventfilter.h"
#include <QEvent>

namespace Velnor::Util::SvcAuth
{
	CloseEventFilter::CloseEventFilter (std::function<void ()> handler, QObject *parent)
	: QObject { parent }
	, Handler_ { std::move (handler) }
	{
	}

	bool CloseEventFilter::eventFilter (QObject*, QEvent *event)
	{
		if (event->type () == QEvent::Close)
			Handler_ ();
		return false;
	}
}
